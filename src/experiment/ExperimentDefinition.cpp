#include "ExperimentDefinition.h"

#include <algorithm>

bool MeasureWaitsForEvent(ExperimentMeasure measure)
{
    return measure == ExperimentMeasure::FramesUntilTrained || measure == ExperimentMeasure::FramesUntilSwf;
}

SweepRange RangeOf(SweptParameter parameter)
{
    switch (parameter) {
    case SweptParameter::InputCount:
        return {2, 11};
    case SweptParameter::M:
    case SweptParameter::L:
        return {1, 20};
    case SweptParameter::RMax:
    case SweptParameter::RMin:
    case SweptParameter::ProbOne:
        return {1, 100};
    case SweptParameter::ProbSw:
        return {0, 100};
    }
    return {0, 0};
}

int32_t LargestStep(SweptParameter parameter)
{
    const SweepRange range = RangeOf(parameter);
    return std::max(1, range.Highest - range.Lowest);
}

bool IsHundredths(SweptParameter parameter)
{
    return parameter == SweptParameter::RMax || parameter == SweptParameter::RMin
           || parameter == SweptParameter::ProbOne || parameter == SweptParameter::ProbSw;
}

std::string CheckDefinition(const ExperimentDefinition &definition)
{
    const SweepRange range = RangeOf(definition.Swept);
    if (definition.From < range.Lowest || definition.From > range.Highest || definition.To < range.Lowest
        || definition.To > range.Highest)
        return "the range lies outside what the parameter can take";
    if (definition.To < definition.From)
        return "the range ends before it starts";
    if (definition.Step < 1)
        return "the step is not positive";
    if (definition.RunsPerValue < 1 || definition.RunsPerValue > MaxRunsPerValue)
        return "the runs per value lie outside 1 to 1000";
    if (definition.Cap < 1 || definition.Cap > MaxFramesPerRun)
        return "the cap lies outside 1 to 10,000,000 frames";
    if (definition.CountFrames < 1 || definition.CountFrames > MaxFramesPerRun)
        return "F lies outside 1 to 10,000,000 frames";
    const SimulationParameters &base = definition.Base;
    if (base.InputCount < 2 || base.M < 1 || base.L < 1)
        return "the base parameter set has not been read";
    return {};
}

int32_t ValueCount(const ExperimentDefinition &definition)
{
    if (definition.Step < 1 || definition.To < definition.From)
        return 0;
    return (definition.To - definition.From) / definition.Step + 1;
}

int32_t SweptValue(const ExperimentDefinition &definition, int32_t index)
{
    return definition.From + index * definition.Step;
}

float FromHundredths(int32_t hundredths)
{
    return static_cast<float>(static_cast<long double>(hundredths) / 100.0L);
}

SimulationParameters ParametersForValue(const ExperimentDefinition &definition, int32_t index)
{
    SimulationParameters p = definition.Base;
    const int32_t value = SweptValue(definition, index);
    switch (definition.Swept) {
    case SweptParameter::InputCount:
        p.InputCount = value;
        break;
    case SweptParameter::M:
        p.M = value;
        break;
    case SweptParameter::L:
        p.L = value;
        break;
    case SweptParameter::RMax:
        p.RMax = FromHundredths(value);
        p.RMin = std::min(p.RMin, p.RMax);
        break;
    case SweptParameter::RMin:
        p.RMin = FromHundredths(value);
        p.RMax = std::max(p.RMax, p.RMin);
        break;
    case SweptParameter::ProbOne:
        p.ProbOne = FromHundredths(value);
        break;
    case SweptParameter::ProbSw:
        p.ProbSw = FromHundredths(value);
        break;
    }
    return p;
}

namespace {

uint64_t SplitMix64(uint64_t state)
{
    uint64_t z = state + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

uint32_t RunSeed(uint32_t experimentSeed, int32_t valueIndex, int32_t run)
{
    // The runs are numbered through the whole experiment, as if every value
    // had the most runs, so that more runs per value keep the seeds of the
    // first ones; each number steps the splitmix64 state by its constant, and
    // the output's high half is the run's seed.
    const uint64_t number = static_cast<uint64_t>(valueIndex) * static_cast<uint64_t>(MaxRunsPerValue)
                            + static_cast<uint64_t>(run);
    const uint64_t mixed = SplitMix64((static_cast<uint64_t>(experimentSeed) << 32) + number * 0x9E3779B97F4A7C15ull);
    return static_cast<uint32_t>(mixed >> 32);
}
