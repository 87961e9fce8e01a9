#include "FrameTimer.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// How far behind its deadlines the timer may fall and still catch up: a
// hold-up this short (the History page's repaint, at most a screen refresh
// apart) costs no frames, only their pauses.
constexpr std::chrono::milliseconds MaxCatchUp(20);

} // namespace

FrameTimer::FrameTimer(QTimer &timer, Now now) : m_timer(timer), m_now(std::move(now))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    m_timer.stop();
    // Connected before the dialog's handler: the next tick is scheduled
    // before this one's frame is drawn.
    m_tick = QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { scheduleNextTick(); });
}

FrameTimer::~FrameTimer()
{
    QObject::disconnect(m_tick);
}

void FrameTimer::setInterval(int32_t milliseconds)
{
    if (milliseconds <= 0) {
        m_interval = 0;
        m_timer.stop();
        return;
    }
    m_interval = milliseconds;
    m_deadline = m_now() + std::chrono::milliseconds(milliseconds);
    m_timer.start(milliseconds);
}

void FrameTimer::changeInterval(int32_t milliseconds)
{
    if (m_interval <= 0 || milliseconds <= 0) {
        if (milliseconds <= 0)
            setInterval(0);
        return;
    }
    if (milliseconds == m_interval)
        return;
    // The deadline due follows the last one by the old pause.
    m_deadline += std::chrono::milliseconds(milliseconds) - std::chrono::milliseconds(m_interval);
    m_interval = milliseconds;
    const Clock::time_point now = m_now();
    if (m_deadline < now)
        m_deadline = now;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - now);
    m_timer.start(std::max(wait, std::chrono::milliseconds(0)));
}

void FrameTimer::scheduleNextTick()
{
    if (m_interval <= 0)
        return;
    const std::chrono::milliseconds interval(m_interval);
    const Clock::time_point now = m_now();
    m_deadline += interval;
    // Further behind than it may catch up on, or a tick that came early
    // (sent by hand): the deadlines start again from now.
    if (now > m_deadline + std::max<std::chrono::milliseconds>(interval, MaxCatchUp) || m_deadline > now + interval)
        m_deadline = now + interval;
    // Never early: the wait is rounded up to whole milliseconds.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - now);
    m_timer.start(std::max(wait, std::chrono::milliseconds(0)));
}
