/*
 * Converts the dialog's texts to numbers and adds range checks of its own, reporting a value out
 * of range with the same exception type as an unreadable text.
 */
#include "SimulationParameters.h"

#include "numbertext/NumberConversion.h"

#include <cfloat>
#include <cmath>

namespace {

float toSingle(const QString &text, const QString &decimalSeparator)
{
    // The range is tested before narrowing to float: 1e39 lies above FLT_MAX (about 3.4e38) and
    // throws.
    const long double value = StrToFloat(text, decimalSeparator);
    if (std::fabs(value) > static_cast<long double>(FLT_MAX))
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return static_cast<float>(value);
}

int32_t toPause(const QString &text)
{
    const int32_t pause = StrToInt(text);
    // 0 passes, as it stands for a run without timed frames; -1 throws.
    if (pause < 0)
        throw ConversionError(QStringLiteral("'%1' is not a valid pause").arg(text));
    return pause;
}

} // namespace

void ReadParameters(SimulationParameters &parameters, const ParameterTexts &texts)
{
    const QString &decimalSeparator = texts.DecimalSeparator;
    // Filled apart from `parameters`, so a throw at a later text cannot leave a half-changed set
    // behind.
    SimulationParameters read;
    read.InputCount = StrToInt(texts.InputCount);
    read.M = StrToInt(texts.M);
    read.L = StrToInt(texts.L);
    read.RMin = toSingle(texts.RMin, decimalSeparator);
    read.RMax = toSingle(texts.RMax, decimalSeparator);
    read.ProbOne = toSingle(texts.ProbOne, decimalSeparator);
    read.ProbSw = toSingle(texts.ProbSw, decimalSeparator);
    read.PauseMs = toPause(texts.PauseMs);
    parameters = read;
}
