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

// The distribution of a sum of geometric waits, up to a cap.
struct WaitTheory {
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

// The theory of the measure for a parameter set, where there is one: the
// frames until trained and until Swf. None for the counting measures.
std::optional<WaitTheory> TheoryFor(const SimulationParameters &parameters, ExperimentMeasure measure, int32_t cap,
                                    const std::atomic<bool> *cancel = nullptr);
