#pragma once

#include "ExperimentDefinition.h"
#include "ExperimentTheory.h"
#include "simulation/ParameterSet.h"

#include <atomic>
#include <cstdint>
#include <optional>

// TheoryFor, keeping the theories worked out last: an experiment run again
// with another seed or another number of runs per value, or over values it
// had before, has their theory at once (a theory may take a good part of a
// second to work out, and depends on neither). The same figures as
// TheoryFor; a theory whose working out was cancelled is not kept. Safe on
// any thread; two threads that ask for the same theory at once may both work
// it out.
std::optional<WaitTheory> KeptTheoryFor(const SimulationParameters &parameters, ExperimentMeasure measure,
                                        int32_t cap, int32_t countFrames, const std::atomic<bool> *cancel = nullptr);
