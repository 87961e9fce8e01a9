#include "HistoryRecorder.h"

#include "RunHistory.h"

HistoryRecorder::HistoryRecorder(const Simulation &simulation, RunHistory &history)
    : m_simulation(simulation), m_history(history)
{
}

void HistoryRecorder::FrameStepped()
{
    m_history.Record(m_simulation);
    if (m_changed)
        m_changed();
}

void HistoryRecorder::RunMayHaveStarted()
{
    if (m_history.Follow(m_simulation) && m_changed)
        m_changed();
}
