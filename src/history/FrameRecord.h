#pragma once

#include <cstdint>

struct SimState;
struct SimulationParameters;

// One frame as the history keeps it, in 16 bytes: the inputs as a bit mask,
// the threshold the step used, the counters after the step and the signals.
// The frame's number is not stored: the history knows it from the position.
struct FrameRecord {
    // Inputs beyond this many do not fit the mask.
    static constexpr int32_t MaxInputs = 16;

    enum Flag : uint8_t {
        B = 1 << 0,       // the unit fired
        Trained = 1 << 1, // N > M after the step
        C = 1 << 2,       // a trained firing
        Swf = 1 << 3,
        Sw = 1 << 4,
        Ob = 1 << 5,
    };

    float R;         // the threshold this step used
    int32_t N;       // after the step
    int32_t Z;       // after the step
    uint16_t Inputs; // bit i - 1 holds input i
    uint8_t Ones;    // number of inputs that are 1
    uint8_t Flags;   // Flag bits

    bool has(Flag flag) const { return (Flags & flag) != 0; }
    int32_t input(int32_t i) const { return (Inputs >> (i - 1)) & 1; }

    // The frame that `state` holds right after its step. Throws
    // std::out_of_range for more than MaxInputs inputs, std::logic_error
    // without a neuron.
    static FrameRecord FromState(const SimState &state);
    // The state that the frame was recorded from, as far as a display reads
    // it: the inputs with their count, Sw and Ob, and a neuron of the run's
    // `parameters` with the step's B, C, Swf, Trained, N, Z and R (Ob
    // included). `frames` is the frame counter. FromState gives this record
    // back.
    SimState ToState(const SimulationParameters &parameters, int32_t frames) const;

    bool operator==(const FrameRecord &) const = default;
};

static_assert(sizeof(FrameRecord) == 16, "a frame record stays at 16 bytes");
