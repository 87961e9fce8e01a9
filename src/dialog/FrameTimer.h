#pragma once

#include <cstdint>

class QTimer;

// The frame timer by its interval: 0 means disarmed, a positive interval
// fires at that many milliseconds, precisely. (A QTimer started with 0 would
// fire continuously instead.)
class FrameTimer {
public:
    explicit FrameTimer(QTimer &timer);

    void setInterval(int32_t milliseconds);
    int32_t interval() const { return m_interval; }
    bool isArmed() const { return m_interval > 0; }

private:
    QTimer &m_timer;
    int32_t m_interval = 0;
};
