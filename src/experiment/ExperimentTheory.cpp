#include "ExperimentTheory.h"

#include "neuron/OneBasedIntArray.h"
#include "neuron/SimpleNeuron.h"

#include <algorithm>
#include <cmath>

long double RealisedProbability(float probability)
{
    // A draw is its state divided by 2^32, so it lies below p exactly for the
    // states below p * 2^32 (a product that a long double holds exactly).
    constexpr long double States = 4294967296.0L;
    const long double bound = static_cast<long double>(probability) * States;
    if (bound <= 0)
        return 0;
    if (bound >= States)
        return 1;
    return std::ceil(bound) / States;
}

std::vector<long double> FireProbabilities(const SimulationParameters &parameters, int32_t counts)
{
    const int32_t n = parameters.InputCount;
    const long double one = RealisedProbability(parameters.ProbOne);

    // The binomial probability of each count of ones.
    std::vector<long double> ofCount(static_cast<std::size_t>(n) + 1);
    long double choose = 1;
    for (int32_t a = 0; a <= n; ++a) {
        ofCount[static_cast<std::size_t>(a)] = choose * std::pow(one, static_cast<long double>(a))
                                               * std::pow(1 - one, static_cast<long double>(n - a));
        choose = choose * static_cast<long double>(n - a) / static_cast<long double>(a + 1);
    }

    std::vector<OneBasedIntArray> withOnes;
    for (int32_t a = 0; a <= n; ++a) {
        OneBasedIntArray inputs(n);
        for (int32_t i = 1; i <= a; ++i)
            inputs[i] = 1;
        withOnes.push_back(inputs);
    }

    std::vector<long double> result;
    result.reserve(static_cast<std::size_t>(std::max(counts, 0)));
    const SimpleNeuron fresh(n, parameters.M, parameters.L, parameters.RMin, parameters.RMax);
    for (int32_t count = 0; count < counts; ++count) {
        long double p = 0;
        for (int32_t a = 0; a <= n; ++a) {
            SimpleNeuron unit = fresh;
            unit.N = count;
            unit.Step(withOnes[static_cast<std::size_t>(a)], false);
            if (unit.B)
                p += ofCount[static_cast<std::size_t>(a)];
        }
        result.push_back(std::min<long double>(p, 1));
    }
    return result;
}

int32_t FiringsNeeded(const SimulationParameters &parameters, ExperimentMeasure measure)
{
    switch (measure) {
    case ExperimentMeasure::FramesUntilTrained:
        return parameters.M + 1;
    case ExperimentMeasure::FramesUntilSwf:
        return parameters.M + parameters.L + 1;
    default:
        return 0;
    }
}

WaitTheory WaitForFirings(const std::vector<long double> &fireProbabilities, int32_t cap,
                          const std::atomic<bool> *cancel)
{
    WaitTheory theory;
    for (const long double p : fireProbabilities) {
        if (p <= 0) {
            theory.Never = true;
            theory.BeyondCap = 1;
            return theory;
        }
        theory.Mean += 1 / p;
        theory.StandardDeviation += (1 - p) / (p * p);
    }
    theory.StandardDeviation = std::sqrt(theory.StandardDeviation);
    if (fireProbabilities.empty())
        return theory;

    // Beyond this the remaining chance changes none of the figures.
    constexpr long double Negligible = 1e-18L;

    // Every wait must end within the cap for the event to come by it, so the
    // chance of that is below cap * p for the least p: where that is
    // negligible, every run reaches the cap.
    const long double least = *std::min_element(fireProbabilities.begin(), fireProbabilities.end());
    if (static_cast<long double>(cap) * least < Negligible) {
        theory.CappedMean = cap;
        theory.BeyondCap = 1;
        return theory;
    }

    // waiting[k]: the chance that k firings have happened by frame t and the
    // event not yet. Each frame moves part of each count on to the next.
    const std::size_t firings = fireProbabilities.size();
    std::vector<long double> waiting(firings + 1, 0);
    waiting[0] = 1;
    long double done = 0;
    long double survival = 1;
    int64_t frame = 0;
    while (frame < cap && survival > Negligible) {
        theory.CappedMean += survival;
        ++frame;
        if (cancel && frame % 65536 == 0 && cancel->load(std::memory_order_relaxed))
            break;
        // From the highest count down, each count's share that moves on is
        // taken from the count before any comes in from the count below; the
        // count's new chance is kept in a register until that has come.
        std::size_t k = firings - 1;
        long double moved = waiting[k] * fireProbabilities[k];
        done += moved;
        long double kept = waiting[k] - moved;
        while (k-- > 0) {
            moved = waiting[k] * fireProbabilities[k];
            waiting[k + 1] = kept + moved;
            kept = waiting[k] - moved;
        }
        waiting[0] = kept;
        survival = 1 - done;
        if (theory.LowerQuartile == 0 && done >= 0.25L)
            theory.LowerQuartile = frame;
        if (theory.Median == 0 && done >= 0.5L)
            theory.Median = frame;
        if (theory.UpperQuartile == 0 && done >= 0.75L)
            theory.UpperQuartile = frame;
    }
    theory.BeyondCap = frame < cap ? 0 : std::max<long double>(survival, 0);
    return theory;
}

WaitTheory FiringsWithin(const SimulationParameters &parameters, int32_t frames, int32_t from,
                         const std::atomic<bool> *cancel)
{
    WaitTheory theory;
    theory.Counts = true;
    // chance[k]: the chance that N is k after the frames so far; only the
    // counts from low to high carry more than a negligible chance.
    constexpr long double Negligible = 1e-30L;
    std::vector<long double> chance(static_cast<std::size_t>(frames) + 2, 0);
    chance[0] = 1;
    std::size_t low = 0;
    std::size_t high = 0;
    std::vector<long double> fire = FireProbabilities(parameters, 64);
    for (int32_t frame = 0; frame < frames; ++frame) {
        if (cancel && frame % 1024 == 0 && cancel->load(std::memory_order_relaxed))
            return theory;
        if (high + 1 >= fire.size())
            fire = FireProbabilities(parameters, static_cast<int32_t>(std::min<std::size_t>(
                                                     2 * fire.size(), static_cast<std::size_t>(frames) + 2)));
        for (std::size_t k = high + 1; k-- > low;) {
            const long double moved = chance[k] * fire[k];
            chance[k + 1] += moved;
            chance[k] -= moved;
        }
        ++high;
        while (low < high && chance[low] < Negligible)
            ++low;
        while (high > low && chance[high] < Negligible)
            --high;
    }

    // The measure is N, or N - from where N exceeds from, else 0.
    auto measureOf = [from](std::size_t k) {
        return static_cast<int64_t>(k) > from ? static_cast<int64_t>(k) - from : int64_t{0};
    };
    long double total = 0;
    long double sum = 0;
    long double squares = 0;
    for (std::size_t k = low; k <= high; ++k) {
        const auto value = static_cast<long double>(measureOf(k));
        total += chance[k];
        sum += chance[k] * value;
        squares += chance[k] * value * value;
    }
    theory.Mean = sum / total;
    theory.StandardDeviation = std::sqrt(std::max<long double>(squares / total - theory.Mean * theory.Mean, 0));
    theory.CappedMean = theory.Mean;
    long double below = 0;
    bool lower = false;
    bool median = false;
    for (std::size_t k = low; k <= high; ++k) {
        below += chance[k] / total;
        if (!lower && below >= 0.25L) {
            theory.LowerQuartile = measureOf(k);
            lower = true;
        }
        if (!median && below >= 0.5L) {
            theory.Median = measureOf(k);
            median = true;
        }
        if (below >= 0.75L) {
            theory.UpperQuartile = measureOf(k);
            break;
        }
    }
    return theory;
}

std::optional<WaitTheory> TheoryFor(const SimulationParameters &parameters, ExperimentMeasure measure, int32_t cap,
                                    int32_t countFrames, const std::atomic<bool> *cancel)
{
    switch (measure) {
    case ExperimentMeasure::FramesUntilTrained:
    case ExperimentMeasure::FramesUntilSwf:
        return WaitForFirings(FireProbabilities(parameters, FiringsNeeded(parameters, measure)), cap, cancel);
    case ExperimentMeasure::Firings:
    case ExperimentMeasure::TrainedFirings:
        if (countFrames > MaxCountTheoryFrames)
            return std::nullopt;
        return FiringsWithin(parameters, countFrames, measure == ExperimentMeasure::Firings ? 0 : parameters.M, cancel);
    case ExperimentMeasure::ObFrames:
        break;
    }
    return std::nullopt;
}
