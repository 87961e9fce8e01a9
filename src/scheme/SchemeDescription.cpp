/*
 * Builds the summary in one pass: the inputs and R are turned into text first, then fill one
 * template with the other values; without a neuron a fixed text is returned.
 */
#include "SchemeDescription.h"

#include "neuron/SimpleNeuron.h"
#include "numbertext/NumberFormat.h"
#include "simulation/SimState.h"

#include <QStringList>

#include <cstdint>

namespace {

constexpr int ThresholdDigits = 4;

} // namespace

QString DescribeScheme(const SimState &state, const QString &decimalSeparator)
{
    const SimpleNeuron *neuron = state.Neuron.get();
    if (!neuron)
        return QStringLiteral("No run yet. b = 0, c = 0, N = 0, Z = 0, Ob = 0, Sw = 0, Swf = 0.");

    QStringList inputs;
    // Inputs are indexed from 1, so the last index equals the size.
    for (int32_t i = 1; i <= state.Inputs.size(); ++i)
        inputs << QString::number(state.Inputs[i]);
    const QString inputText = inputs.isEmpty() ? QStringLiteral("none yet") : inputs.join(u' ');
    // R is 0 only before the neuron's first step.
    const QString threshold = neuron->R == 0.0f ? QStringLiteral("not used yet")
                                                : FormatGeneral(neuron->R, ThresholdDigits, decimalSeparator);
    // The two-string arg() fills %1 and %2 together; each later call takes the lowest marker left,
    // so their order must match the template.
    return QStringLiteral("Inputs: %1. R = %2. N = %3, Z = %4. b = %5, c = %6, Ob = %7, Sw = %8, Swf = %9.")
        .arg(inputText, threshold)
        .arg(neuron->N)
        .arg(neuron->Z)
        .arg(int(neuron->B))
        .arg(int(neuron->C))
        .arg(state.Ob)
        .arg(int(state.Sw))
        .arg(int(neuron->Swf));
}
