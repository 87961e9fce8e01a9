#pragma once

#include <QString>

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

// The texts that hold the parameters between runs, and the decimal separator
// that the four real texts are written with.
struct ParameterTexts {
    QString InputCount;
    QString M;
    QString L;
    QString RMin;
    QString RMax;
    QString ProbOne;
    QString ProbSw;
    QString PauseMs;
    QString DecimalSeparator;
};

// Converts every text; stores the whole set into `parameters` only when all of
// them converted. On the first failure throws ConversionError and leaves
// `parameters` as it was. A negative pause is refused like an unreadable one,
// and so is a real that does not fit a 32-bit float.
void ReadParameters(SimulationParameters &parameters, const ParameterTexts &texts);
