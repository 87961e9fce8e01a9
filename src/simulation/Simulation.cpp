#include "Simulation.h"

#include "FrameObserver.h"
#include "TimeOfDayClock.h"

#include <limits>
#include <memory>
#include <stdexcept>

Simulation::Simulation(const TimeOfDayClock &clock) : m_clock(clock) {}

void Simulation::NewNeuron()
{
    State.Neuron = std::make_unique<SimpleNeuron>(Parameters.InputCount, Parameters.M, Parameters.L,
                                                  Parameters.RMin, Parameters.RMax);
}

void Simulation::GenerateInputs(int32_t n)
{
    OneBasedIntArray inputs(n);
    if (!m_seeded) {
        m_generator.setSeed(static_cast<uint32_t>(m_clock.millisecondsOfDayUtc()));
        m_seeded = true;
    }

    const long double probOne = Parameters.ProbOne;
    int32_t ones = 0;
    for (int32_t i = 1; i <= inputs.size(); ++i) {
        inputs[i] = m_generator.next() < probOne ? 1 : 0;
        ones += inputs[i];
    }
    const bool sw = m_generator.next() < static_cast<long double>(Parameters.ProbSw);

    State.Inputs = std::move(inputs);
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
