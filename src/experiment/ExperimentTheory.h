#pragma once

#include "ExperimentDefinition.h"
#include "simulation/ParameterSet.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

// The exact theory of the waiting measures. At count N the unit fires in a
// frame with probability p_N: the binomial probability that the count of ones
// among n inputs is one that the unit, with that N, fires on. The frames until
// the K-th firing are then the sum of K geometric waits with p_0 ... p_(K-1).

// The probability of a 1 as the generator realises it: the share of the
// generator's 2^32 states whose draw lies below `probability`.
long double RealisedProbability(float probability);

// p_N for N = 0 .. counts - 1. Which counts of ones fire is asked of the
// model itself: a unit with that N steps on each count, so that the 32-bit R
// and the comparison (equality fires) are the unit's own.
std::vector<long double> FireProbabilities(const SimulationParameters &parameters, int32_t counts);

// The firings a waiting measure needs: M + 1 until trained, M + L + 1 until
// Swf; 0 for the counting measures.
int32_t FiringsNeeded(const SimulationParameters &parameters, ExperimentMeasure measure);

// The distribution of a sum of geometric waits, up to a cap; or, for the
// counts of firings within F frames, of the count.
struct WaitTheory {
    // The figures are counts within F frames, not frames: a quartile of 0 is
    // a count of 0, and nothing is beyond a cap.
    bool Counts = false;
    // Some p_N is 0: the event never happens.
    bool Never = false;
    long double Mean = 0;              // sum of 1/p_N
    long double StandardDeviation = 0; // sqrt of the sum of (1 - p_N)/p_N^2
    // The mean of the wait cut at the cap, as the capped runs measure it.
    long double CappedMean = 0;
    // The chance that a run reaches the cap without the event.
    long double BeyondCap = 0;
    // The smallest frame by which at least a quarter, half, three quarters of
    // the runs have had the event; 0 where that lies beyond the cap.
    int64_t LowerQuartile = 0;
    int64_t Median = 0;
    int64_t UpperQuartile = 0;
};
// Its cost grows with the cap (frames times firings); `cancel`, when set,
// ends the work early, leaving a theory that means nothing.
WaitTheory WaitForFirings(const std::vector<long double> &fireProbabilities, int32_t cap,
                          const std::atomic<bool> *cancel = nullptr);

// The firings (from = 0) or the trained firings (from = M, Z = N - M) among
// the first F frames: the distribution of N after F frames, frame by frame.
// Its cost grows with F times the spread of N, so it is worked out for F up
// to MaxCountTheoryFrames.
constexpr int32_t MaxCountTheoryFrames = 100000;
WaitTheory FiringsWithin(const SimulationParameters &parameters, int32_t frames, int32_t from,
                         const std::atomic<bool> *cancel = nullptr);

// The theory of the measure for a parameter set, where there is one: the
// frames until trained and until Swf, and the firings and trained firings
// within F frames (F up to MaxCountTheoryFrames). None for the frames with
// Ob = 1, which depend on Sw as well.
std::optional<WaitTheory> TheoryFor(const SimulationParameters &parameters, ExperimentMeasure measure, int32_t cap,
                                    int32_t countFrames, const std::atomic<bool> *cancel = nullptr);
