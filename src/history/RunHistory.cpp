#include "RunHistory.h"

#include "FrameRecord.h"

#include "simulation/Simulation.h"

RunHistory::RunHistory(int64_t capacity) : m_frames(capacity) {}

bool RunHistory::Follow(const Simulation &simulation)
{
    const bool newRun = simulation.RunNumber() != m_runNumber;
    if (newRun) {
        m_frames.Clear();
        m_runNumber = simulation.RunNumber();
    }
    // The seed becomes known at the run's first draw.
    m_origin = simulation.Origin();
    return newRun;
}

void RunHistory::Record(const Simulation &simulation)
{
    Follow(simulation);
    m_frames.Append(FrameRecord::FromState(simulation.State));
}
