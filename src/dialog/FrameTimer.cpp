#include "FrameTimer.h"

#include <QTimer>

FrameTimer::FrameTimer(QTimer &timer) : m_timer(timer)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(false);
    m_timer.stop();
}

void FrameTimer::setInterval(int32_t milliseconds)
{
    if (milliseconds <= 0) {
        m_interval = 0;
        m_timer.stop();
        return;
    }
    m_interval = milliseconds;
    m_timer.start(milliseconds);
}
