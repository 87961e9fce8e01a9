#pragma once

// The test suite's fixtures serve the benchmarks too: a clock that stands
// still (so that every run draws the same inputs), a beeper that counts, and
// the designed parameter set.
#include "CountingBeeper.h"
#include "FixedClock.h"
#include "TestSupport.h"

#include <cstdint>

// The designed parameter set with n inputs.
inline SimulationParameters DesignedParameters(int32_t n = 5)
{
    SimulationParameters p = designedParameters();
    p.InputCount = n;
    return p;
}
