#pragma once

#include "LinearCongruentialGenerator.h"
#include "RunOrigin.h"
#include "SimState.h"
#include "SimulationParameters.h"

#include <cstdint>
#include <optional>

class FrameObserver;
class TimeOfDayClock;

// The parameter set, the simulation state and the frame step over them.
class Simulation {
public:
    explicit Simulation(const TimeOfDayClock &clock);

    SimulationParameters Parameters;
    SimState State;

    // A fresh neuron from the current parameter set, replacing the old one:
    // a new run, which draws on from the program's generator, or from the
    // run seed when one is set.
    void NewNeuron();

    // A seed every new run starts from (typed on the History page or given
    // by a lesson), instead of drawing on: such runs are the same frame for
    // frame, and a replay of one is too. Nothing clears it but this.
    void SetRunSeed(std::optional<uint32_t> seed) { m_runSeed = seed; }
    std::optional<uint32_t> RunSeed() const { return m_runSeed; }

    // A new run from `origin` (whose seed must be known): Parameters become
    // the origin's and a fresh neuron is built; the run's draws start from
    // the origin's generator state, on a generator of its own, so that it
    // repeats the original frame for frame and leaves the program's
    // generator where it was.
    void ReplayRun(const RunOrigin &origin);

    // The origin of the current run; its seed becomes known at the run's
    // first draw.
    const RunOrigin &Origin() const { return m_origin; }
    // Counts the runs (NewNeuron and ReplayRun); 0 before the first.
    uint64_t RunNumber() const { return m_runNumber; }

    // Replaces Inputs (1..n), Ones and Sw with a new draw. The generator is
    // seeded from the clock at the first draw of the program and continues
    // its sequence from then on.
    void GenerateInputs(int32_t n);

    // One frame: draw, count, step the neuron. Requires a neuron. The observer,
    // when given, is told at each display point. A failing step propagates its
    // exception after Inputs, Ones, Sw and Frames have changed; Ob and the
    // neuron then keep their previous values.
    void NextFrame(FrameObserver *observer = nullptr);

    // The program's generator (a replay draws from one of its own).
    LinearCongruentialGenerator &Generator() { return m_generator; }

private:
    void startRun(const RunOrigin &origin, bool replay);

    const TimeOfDayClock &m_clock;
    LinearCongruentialGenerator m_generator;
    bool m_seeded = false;
    LinearCongruentialGenerator m_replayGenerator;
    bool m_replaying = false;
    RunOrigin m_origin;
    uint64_t m_runNumber = 0;
    std::optional<uint32_t> m_runSeed;
};
