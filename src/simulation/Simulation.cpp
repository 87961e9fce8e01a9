/*
 * Builds a neuron for each run and advances it frame by frame on pseudo-random inputs. NewNeuron
 * and ReplayRun both end in startRun, which records the run's origin and selects the generator;
 * NextFrame then draws, counts and steps, telling the observer between these stages. New runs
 * share one generator, while a replay reseeds a separate one.
 */
#include "Simulation.h"

#include "FrameObserver.h"
#include "InputDraw.h"
#include "TimeOfDayClock.h"

#include <limits>
#include <memory>
#include <stdexcept>

#include "neuron/OneBasedIntArray.h"
#include "neuron/SimpleNeuron.h"

Simulation::Simulation(const TimeOfDayClock &clock) : m_clock(clock) {}

void Simulation::startRun(const RunOrigin &origin, bool replay)
{
    m_origin = origin;
    m_origin.Replay = replay;
    m_replaying = replay;
    if (replay)
        m_replayGenerator.setSeed(origin.Seed);
    ++m_runNumber;
    // Built from Parameters rather than from `origin`, so both callers make the two equal before
    // they get here.
    State.Neuron = std::make_unique<SimpleNeuron>(Parameters.InputCount, Parameters.M, Parameters.L,
                                                  Parameters.RMin, Parameters.RMax);
}

void Simulation::NewNeuron()
{
    if (m_runSeed) {
        m_generator.setSeed(*m_runSeed);
        // Without this the first draw would seed from the clock and overwrite the run seed.
        m_seeded = true;
    }
    RunOrigin origin;
    origin.Parameters = Parameters;
    // Nothing draws between here and the run's first frame.
    origin.Seed = m_generator.seed();
    origin.SeedKnown = m_seeded;
    startRun(origin, false);
}

void Simulation::ReplayRun(const RunOrigin &origin)
{
    if (!origin.SeedKnown)
        throw std::logic_error("a replay needs the seed of the run it repeats");
    Parameters = origin.Parameters;
    startRun(origin, true);
}

void Simulation::GenerateInputs(int32_t n)
{
    // The draws go into the last frame's array where it has the length: every
    // input is drawn anew.
    if (State.Inputs.size() != n)
        State.Inputs = OneBasedIntArray(n);
    if (!m_replaying && !m_seeded) {
        m_generator.setSeed(static_cast<uint32_t>(m_clock.millisecondsOfDayUtc()));
        m_seeded = true;
    }
    LinearCongruentialGenerator &generator = m_replaying ? m_replayGenerator : m_generator;
    // A run begun before the clock seeding learns its seed here. It has to be taken before
    // DrawInputs moves the generator on, or a replay would miss the first frame's draws.
    if (!m_origin.SeedKnown) {
        m_origin.Seed = generator.seed();
        m_origin.SeedKnown = true;
    }

    bool sw = false;
    const int32_t ones = DrawInputs(generator, Parameters.ProbOne, Parameters.ProbSw, State.Inputs, sw);

    State.Ones = ones;
    State.Sw = sw;
}

void Simulation::NextFrame(FrameObserver *observer)
{
    if (!State.Neuron)
        throw std::logic_error("a frame needs a neuron");

    GenerateInputs(Parameters.InputCount);
    if (observer)
        observer->ShowOnes(State);

    // The count stays at 2147483647 once there, as overflowing a signed integer is undefined.
    if (State.Frames < std::numeric_limits<int32_t>::max())
        ++State.Frames;
    if (observer)
        observer->ShowFrames(State);

    if (observer)
        observer->ShowSw(State);

    State.Ob = State.Neuron->Step(State.Inputs, State.Sw) ? 1 : 0;

    if (observer)
        observer->ShowStep(State);
}
