#pragma once

#include "simulation/ParameterSet.h"

#include <cstdint>
#include <string>

// The parameter an experiment varies; the others stay as the base set has them.
enum class SweptParameter { InputCount, M, L, RMax, RMin, ProbOne, ProbSw };

// What each run of an experiment measures.
enum class ExperimentMeasure {
    FramesUntilTrained, // the first frame with N > M
    FramesUntilSwf,     // the first frame with Swf = 1
    Firings,            // frames with b = 1 among the first F frames
    TrainedFirings,     // frames with c = 1 (Z) among the first F frames
    ObFrames,           // frames with Ob = 1 among the first F frames
};

// True for the measures that wait for an event and stop at the cap; the
// others count over a fixed number of frames.
bool MeasureWaitsForEvent(ExperimentMeasure measure);

// An experiment: a sweep of one parameter over From, From + Step, ... up to
// To, RunsPerValue runs for each value, each run from a seed of its own
// derived from Seed. Whole parameters (n, M, L) are given as they are, the
// reals in hundredths, as the Data-in page sets them (75 for 0.75).
struct ExperimentDefinition {
    SimulationParameters Base;
    SweptParameter Swept = SweptParameter::ProbOne;
    int32_t From = 0;
    int32_t To = 0;
    int32_t Step = 1;
    int32_t RunsPerValue = 100;
    ExperimentMeasure Measure = ExperimentMeasure::FramesUntilTrained;
    // Frames after which a run that waits for its event gives up (censored).
    int32_t Cap = 100000;
    // The frames that a counting measure counts over (F).
    int32_t CountFrames = 1000;
    uint32_t Seed = 0;

    bool operator==(const ExperimentDefinition &) const = default;
};

// The range a swept parameter may take, in the units of From and To.
struct SweepRange {
    int32_t Lowest;
    int32_t Highest;
};
SweepRange RangeOf(SweptParameter parameter);
// The step a sweep of the parameter may take: one unit (0.01 for the reals)
// up to the width of its range.
int32_t LargestStep(SweptParameter parameter);
// True for the parameters given in hundredths (R_max, R_min, P(1), P(Sw)).
bool IsHundredths(SweptParameter parameter);
// The greatest cap and F, and the most runs per value.
constexpr int32_t MaxFramesPerRun = 10000000;
constexpr int32_t MaxRunsPerValue = 1000;

// Empty when the definition can run, otherwise what is wrong with it.
std::string CheckDefinition(const ExperimentDefinition &definition);

// The number of values the sweep takes (From to To by Step, both ends
// included when the step lands on To).
int32_t ValueCount(const ExperimentDefinition &definition);
// The value at `index` in the parameter's units (hundredths for the reals).
int32_t SweptValue(const ExperimentDefinition &definition, int32_t index);
// The run's parameter set for the value at `index`: the base set with the
// swept parameter replaced. R_min and R_max stay in order as on the Data-in
// page: a swept R_max below R_min takes R_min down with it, a swept R_min
// above R_max takes R_max up.
SimulationParameters ParametersForValue(const ExperimentDefinition &definition, int32_t index);
// A real parameter's 32-bit value from its hundredths.
float FromHundredths(int32_t hundredths);

// The generator seed of run `run` of the value at `valueIndex`, mixed from the
// experiment's seed (splitmix64), so that neighbouring runs start unalike.
uint32_t RunSeed(uint32_t experimentSeed, int32_t valueIndex, int32_t run);
