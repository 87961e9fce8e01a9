#pragma once

#include "ExperimentDefinition.h"
#include "simulation/ParameterSet.h"

#include <atomic>
#include <cstdint>

// What one run of an experiment came to.
struct RunOutcome {
    // The frame of the event, or the count over the first F frames; for a run
    // that reached the cap without its event, the cap.
    int64_t Value = 0;
    bool Censored = false;
    // The frames the run stepped through.
    int64_t Frames = 0;
    // The run was cancelled before it ended; Value means nothing then.
    bool Cancelled = false;
};

// Where a run reports its frames and looks for a cancel, every few thousand
// frames. Both may be null.
struct RunControlFlags {
    const std::atomic<bool> *Cancel = nullptr;
    std::atomic<uint64_t> *Frames = nullptr;
};

// Runs the neuron from `seed` with `parameters` exactly as the Demonstration
// page runs it (the same draws, the same step) until the measure is known,
// and returns it. Nothing is kept per frame.
RunOutcome MeasureRun(const SimulationParameters &parameters, uint32_t seed, ExperimentMeasure measure,
                      int32_t cap, int32_t countFrames, RunControlFlags flags = {});
