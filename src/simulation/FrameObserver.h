#pragma once

struct SimState;

// The display points of a frame, called by Simulation::NextFrame in this
// order. A frame whose neuron step fails stops before ShowStep. Before the
// first frame of each run, ShowRunStart is told of the fresh run.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void ShowRunStart(const SimState &state) = 0; // new neuron, no frame yet
    virtual void ShowOnes(const SimState &state) = 0;   // inputs drawn
    virtual void ShowFrames(const SimState &state) = 0; // frame counted
    virtual void ShowSw(const SimState &state) = 0;     // before the step
    virtual void ShowStep(const SimState &state) = 0;   // after the step
};
