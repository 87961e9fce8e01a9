#pragma once

#include "FrameHistory.h"
#include "simulation/RunOrigin.h"

#include <cstdint>

class Simulation;

// A run's origin and its frames at one moment (FrameHistory::Snapshot), for
// a reader on another thread.
struct RunSnapshot {
    RunOrigin Origin;
    FrameSnapshot Frames;
};

// The frames of the simulation's current run, with the origin the run
// started from. A new run starts the history over.
class RunHistory {
public:
    explicit RunHistory(int64_t capacity = FrameHistory::DefaultCapacity);

    // Follows the simulation to its current run: when a new run has started
    // since, forgets the frames of the last one. True when it did.
    bool Follow(const Simulation &simulation);
    // Records the frame that the simulation has just stepped.
    void Record(const Simulation &simulation);

    const FrameHistory &Frames() const { return m_frames; }
    const RunOrigin &Origin() const { return m_origin; }
    RunSnapshot Snapshot() const { return {m_origin, m_frames.Snapshot()}; }
    // Whether a run has been followed at all.
    bool HasRun() const { return m_runNumber != 0; }
    // The simulation's number of the run followed (0 before the first).
    uint64_t RunNumber() const { return m_runNumber; }

private:
    FrameHistory m_frames;
    RunOrigin m_origin;
    uint64_t m_runNumber = 0;
};
