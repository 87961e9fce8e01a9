#pragma once

#include "LinearCongruentialGenerator.h"
#include "SimState.h"
#include "SimulationParameters.h"

#include <cstdint>

class FrameObserver;
class TimeOfDayClock;

// The parameter set, the simulation state and the frame step over them.
class Simulation {
public:
    explicit Simulation(const TimeOfDayClock &clock);

    SimulationParameters Parameters;
    SimState State;

    // A fresh neuron from the current parameter set, replacing the old one.
    void NewNeuron();

    // Replaces Inputs (1..n), Ones and Sw with a new draw. The generator is
    // seeded from the clock at the first draw of the program and continues
    // its sequence from then on.
    void GenerateInputs(int32_t n);

    // One frame: draw, count, step the neuron. Requires a neuron. The observer,
    // when given, is told at each display point. A failing step propagates its
    // exception after Inputs, Ones, Sw and Frames have changed; Ob and the
    // neuron then keep their previous values.
    void NextFrame(FrameObserver *observer = nullptr);

    LinearCongruentialGenerator &Generator() { return m_generator; }

private:
    const TimeOfDayClock &m_clock;
    LinearCongruentialGenerator m_generator;
    bool m_seeded = false;
};
