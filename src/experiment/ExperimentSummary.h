#pragma once

#include "ExperimentRunner.h"

#include <cstdint>
#include <vector>

// A quantile of the runs of one value; beyond the cap when the runs it falls
// on reached the cap without their event.
struct RunQuantile {
    double Value = 0;
    bool BeyondCap = false;
};

// What the runs of one value came to, together.
struct ValueSummary {
    int32_t Runs = 0;
    int32_t Censored = 0;
    // Mean and standard deviation (n - 1) of the results, a censored run
    // counted at the cap: for censored runs a lower bound.
    double Mean = 0;
    double StandardDeviation = 0;
    // Quartiles as a spreadsheet's QUARTILE.INC gives them (linear between
    // the ranks), a censored run ranked above every other.
    RunQuantile LowerQuartile;
    RunQuantile Median;
    RunQuantile UpperQuartile;
    // The least and greatest result of a run that had its event.
    int64_t Least = 0;
    int64_t Greatest = 0;
};

ValueSummary Summarise(const std::vector<RunResult> &runs);
