#pragma once

#include "neuron/OneBasedIntArray.h"
#include "neuron/SimpleNeuron.h"

#include <cstdint>
#include <memory>

// What lives between frames: the neuron of the current run and the values of
// the last frame that the displays read.
struct SimState {
    std::unique_ptr<SimpleNeuron> Neuron; // empty until the first Run or Step
    int32_t Frames = 0;                   // frames since the last Run or Stop
    int32_t Ones = 0;                     // number of 1s in Inputs
    bool Sw = false;                      // switch signal of the current frame
    int32_t Ob = 0;                       // 0 or 1, returned by the last step
    OneBasedIntArray Inputs;              // current input vector, 1..n
};
