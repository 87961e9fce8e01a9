#pragma once

#include "ParameterSet.h"

#include <QString>

#include <cstdint>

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
