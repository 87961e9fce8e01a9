#pragma once

#include "OneBasedIntArray.h"

#include <cstdint>
#include <optional>

// A threshold unit over n binary inputs. It fires when the fraction of active
// inputs reaches its threshold R; R starts at 1 and relaxes towards RMin as the
// unit keeps firing, reaching RMax once it has fired M times. Once it has
// fired more than M times the unit is trained: each firing from then on (C) is
// counted in Z and sets the output latch Ob, which the switch signal Sw
// resets. Once Z exceeds L, Swf is raised as well.
//
// The fields are public: the display reads them directly after each step.
class SimpleNeuron {
public:
    SimpleNeuron(int32_t inputCount, int32_t m, int32_t l, float rMin, float rMax);

    // One step on inputs[1..InputCount] (each 0 or 1) and the switch signal.
    // Returns the new Ob. Throws std::invalid_argument when the vector holds
    // fewer than InputCount elements.
    bool Step(const OneBasedIntArray &inputs, bool sw);

    // The threshold that a step taken with N == n would use.
    float ThresholdFor(int32_t n) const;

    float RMin;
    float RMax;
    int32_t M;
    int32_t L;
    int32_t InputCount;
    bool Trained = false;
    bool Ob = false;
    bool B = false;
    bool C = false;
    bool Swf = false;
    int32_t N = 0;
    int32_t Z = 0;
    float R = 0.0f;

private:
    // What the threshold takes from RMin and RMax alone: whether it is 1
    // whatever N, else RMin and ln q, where q = 1 - (RMax - RMin) / (1 - RMin).
    struct ThresholdBase {
        bool AlwaysOne = true;
        long double RMin = 0;
        long double LogQ = 0;
        // The same in doubles, for thresholdInDoubles.
        double RMinDouble = 0;
        double LogQDouble = 0;
    };
    static ThresholdBase baseFor(float rMin, float rMax);
    // The threshold for N == n > 0 from that base.
    static float thresholdWith(const ThresholdBase &base, int32_t m, int32_t n);
    // The same threshold worked out in doubles, several times faster, where
    // that gives the same float for certain; none elsewhere.
    static std::optional<float> thresholdInDoubles(const ThresholdBase &base, int32_t m, int32_t n);

    // The threshold for N, worked out again only when N or M differ from
    // the last step's (N changes only when the unit fires), and its base only
    // when RMin or RMax do: the working out takes a logarithm and a power in
    // extended precision.
    float thresholdForStep();

    struct LastThreshold {
        bool Known = false;
        uint32_t RMinBits = 0;
        uint32_t RMaxBits = 0;
        ThresholdBase Base;
        bool RKnown = false;
        int32_t N = 0;
        int32_t M = 0;
        float R = 0.0f;
    };
    LastThreshold m_lastThreshold;
};
