#include "ExperimentSummary.h"

#include <algorithm>
#include <cmath>

namespace {

struct Ranked {
    int64_t Value;
    bool Censored;
    bool operator<(const Ranked &other) const
    {
        return Censored != other.Censored ? other.Censored : Value < other.Value;
    }
};

RunQuantile QuantileOf(const std::vector<Ranked> &sorted, double q)
{
    const double position = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double fraction = position - static_cast<double>(below);
    const bool usesAbove = fraction > 0;
    if (sorted[below].Censored || (usesAbove && sorted[above].Censored))
        return {0, true};
    const double low = static_cast<double>(sorted[below].Value);
    const double high = static_cast<double>(sorted[above].Value);
    return {low + fraction * (high - low), false};
}

} // namespace

ValueSummary Summarise(const std::vector<RunResult> &runs)
{
    ValueSummary summary;
    summary.Runs = static_cast<int32_t>(runs.size());
    if (runs.empty())
        return summary;
    std::vector<Ranked> sorted;
    sorted.reserve(runs.size());
    double sum = 0;
    bool anyEvent = false;
    for (const RunResult &run : runs) {
        sorted.push_back({run.Value, run.Censored});
        sum += static_cast<double>(run.Value);
        if (run.Censored) {
            ++summary.Censored;
        } else {
            summary.Least = anyEvent ? std::min(summary.Least, run.Value) : run.Value;
            summary.Greatest = anyEvent ? std::max(summary.Greatest, run.Value) : run.Value;
            anyEvent = true;
        }
    }
    summary.Mean = sum / static_cast<double>(runs.size());
    if (runs.size() > 1) {
        double squares = 0;
        for (const RunResult &run : runs)
            squares += (static_cast<double>(run.Value) - summary.Mean) * (static_cast<double>(run.Value) - summary.Mean);
        summary.StandardDeviation = std::sqrt(squares / static_cast<double>(runs.size() - 1));
    }
    std::sort(sorted.begin(), sorted.end());
    summary.LowerQuartile = QuantileOf(sorted, 0.25);
    summary.Median = QuantileOf(sorted, 0.5);
    summary.UpperQuartile = QuantileOf(sorted, 0.75);
    return summary;
}
