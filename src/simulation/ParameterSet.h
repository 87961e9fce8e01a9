#pragma once

#include <cstdint>

// The values that a run uses, converted from the dialog's texts when a run
// starts. All zero until the first successful read.
struct SimulationParameters {
    int32_t InputCount = 0; // n
    int32_t M = 0;
    int32_t L = 0;
    float RMin = 0.0f;
    float RMax = 0.0f;
    float ProbOne = 0.0f; // probability that an input is 1
    float ProbSw = 0.0f;  // probability that Sw is 1 in a frame
    int32_t PauseMs = 0;  // timer interval between frames; 0 means Step only

    bool operator==(const SimulationParameters &) const = default;
};
