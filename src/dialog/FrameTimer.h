#pragma once

#include <QMetaObject>

#include <chrono>
#include <cstdint>
#include <functional>

class QTimer;

// The frame timer by its interval: 0 means disarmed, a positive interval
// fires at that many milliseconds, precisely. (A QTimer started with 0 would
// fire continuously instead.)
//
// Ticks are due on a grid of deadlines, one interval apart from the moment
// the timer is armed, and each is scheduled from its deadline: Qt rounds
// every wait up to a whole millisecond from the moment it starts waiting,
// so a tick comes a little late, and a repeating timer that falls a whole
// interval behind leaves that tick out (at a 1 ms pause about one in ten).
// Here a tick due by the time the last one is done follows at once, and the
// frames keep the pause's rate, also across a short hold-up (a repaint of
// another page): the ticks it held up follow one another at once. A timer
// further behind its next deadline than an interval, or than 20 ms at short
// pauses (the process was held up for long), starts the grid again from now
// rather than catch up on all it missed.
class FrameTimer {
public:
    using Clock = std::chrono::steady_clock;
    // The clock the deadlines are kept on (tests give one of their own).
    using Now = std::function<Clock::time_point()>;

    explicit FrameTimer(QTimer &timer, Now now = &Clock::now);
    ~FrameTimer();
    FrameTimer(const FrameTimer &) = delete;
    FrameTimer &operator=(const FrameTimer &) = delete;

    void setInterval(int32_t milliseconds);
    // A new pause for an armed timer, from the next tick on: that tick is due
    // the new pause after the one before it (at once, if that has passed),
    // and the ticks keep to the new grid. A timer that is disarmed stays so;
    // 0 disarms it.
    void changeInterval(int32_t milliseconds);
    int32_t interval() const { return m_interval; }
    bool isArmed() const { return m_interval > 0; }

private:
    void scheduleNextTick();

    QTimer &m_timer;
    Now m_now;
    QMetaObject::Connection m_tick;
    int32_t m_interval = 0;
    Clock::time_point m_deadline;
};
