#pragma once

#include "SimulationParameters.h"

#include <cstdint>

// What a run starts from: its parameter set and the state of the input
// generator before the run's first draw. A run started again from the same
// origin draws the same inputs and Sw and steps through the same frames.
struct RunOrigin {
    SimulationParameters Parameters;
    uint32_t Seed = 0;
    // The generator is seeded from the clock at the program's first draw, so
    // before that draw a run's seed is not known yet.
    bool SeedKnown = false;
    // The run replays an earlier one.
    bool Replay = false;
};
