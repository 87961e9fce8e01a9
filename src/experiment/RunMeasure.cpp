/*
 * Steps one neuron from a seed, drawing inputs anew for each frame, until the measure is settled.
 * A waiting measure ends at its event or at the cap, while a counting measure runs through
 * countFrames and adds up the frames that qualify. Frames go in slices, and between slices the run
 * looks for a cancel and reports its progress.
 */
#include "RunMeasure.h"

#include "neuron/OneBasedIntArray.h"
#include "neuron/SimpleNeuron.h"
#include "simulation/InputDraw.h"
#include "simulation/LinearCongruentialGenerator.h"

#include <algorithm>

namespace {

// Frames between two looks at the cancel flag: a fraction of a millisecond.
constexpr int64_t FramesPerSlice = 2048;

} // namespace

RunOutcome MeasureRun(const SimulationParameters &parameters, uint32_t seed, ExperimentMeasure measure,
                      int32_t cap, int32_t countFrames, RunControlFlags flags)
{
    LinearCongruentialGenerator generator(seed);
    SimpleNeuron neuron(parameters.InputCount, parameters.M, parameters.L, parameters.RMin, parameters.RMax);
    OneBasedIntArray inputs(parameters.InputCount);
    bool sw = false;

    const bool waits = MeasureWaitsForEvent(measure);
    const int64_t limit = waits ? cap : countFrames;
    RunOutcome outcome;
    int64_t count = 0;
    int64_t frame = 0;
    int64_t reported = 0;
    bool done = false;
    while (!done && frame < limit) {
        if (flags.Cancel && flags.Cancel->load(std::memory_order_relaxed)) {
            outcome.Cancelled = true;
            break;
        }
        // The last slice is cut at the limit: with a limit of 5000 the slices end at 2048, 4096
        // and 5000.
        const int64_t sliceEnd = std::min(limit, frame + FramesPerSlice);
        while (frame < sliceEnd) {
            DrawInputs(generator, parameters.ProbOne, parameters.ProbSw, inputs, sw);
            ++frame;
            const bool ob = neuron.Step(inputs, sw);
            bool event = false;
            switch (measure) {
            case ExperimentMeasure::FramesUntilTrained:
                event = neuron.Trained;
                break;
            case ExperimentMeasure::FramesUntilSwf:
                event = neuron.Swf;
                break;
            case ExperimentMeasure::Firings:
                count += neuron.B ? 1 : 0;
                break;
            case ExperimentMeasure::TrainedFirings:
                count += neuron.C ? 1 : 0;
                break;
            case ExperimentMeasure::ObFrames:
                count += ob ? 1 : 0;
                break;
            }
            if (event) {
                done = true;
                break;
            }
        }
        // Only the frames since the last report are added, also after an event, which leaves just
        // the inner loop.
        if (flags.Frames)
            flags.Frames->fetch_add(static_cast<uint64_t>(frame - reported), std::memory_order_relaxed);
        reported = frame;
    }

    outcome.Frames = frame;
    if (waits) {
        // An event on the last allowed frame still counts: with a cap of 100 it gives 100
        // uncensored, and no event gives 100 censored.
        outcome.Value = done ? frame : limit;
        outcome.Censored = !done;
    } else {
        outcome.Value = count;
    }
    return outcome;
}
