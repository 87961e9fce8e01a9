#include "NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int FractionPrecision = 15;
constexpr int ThresholdPrecision = 1;
// A double carries 17 significant decimal digits.
constexpr int MaxPrecision = 17;
constexpr int SmallestFixedExponent = -5;
constexpr long double Hundredth = 0.01L;

} // namespace

QString FormatGeneral(double value, int precision, const QString &decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0.0)
        return QStringLiteral("0");
    precision = std::clamp(precision, 1, MaxPrecision);

    // Qt writes the scientific form "d.ddde-xx" with ASCII digits and a point,
    // whatever the locale of the process, rounded correctly from the exact
    // binary value and half away from zero. Only the layout is done here.
    const QString scientific = QString::number(std::fabs(value), 'e', precision - 1);
    const qsizetype exponentMark = scientific.indexOf(u'e');
    QString digits = scientific.first(exponentMark);
    digits.remove(u'.');
    const int exponent = scientific.sliced(exponentMark + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString result;
    if (value < 0)
        result += u'-';

    const int digitCount = int(digits.size());
    if (exponent < SmallestFixedExponent || exponent >= precision) {
        result += digits.front();
        if (digitCount > 1) {
            result += decimalSeparator;
            result += digits.sliced(1);
        }
        result += u'E';
        result += QString::number(exponent);
    } else if (exponent >= 0) {
        const int integerDigits = exponent + 1;
        if (digitCount <= integerDigits) {
            result += digits;
            result += QString(integerDigits - digitCount, u'0');
        } else {
            result += digits.first(integerDigits);
            result += decimalSeparator;
            result += digits.sliced(integerDigits);
        }
    } else {
        result += u'0';
        result += decimalSeparator;
        result += QString(-exponent - 1, u'0');
        result += digits;
    }
    return result;
}

QString FractionText(int32_t position, const QString &decimalSeparator)
{
    // Formed in extended precision; 15 digits are far inside what a double
    // keeps of it.
    const long double fraction = static_cast<long double>(position) * Hundredth;
    return FormatGeneral(static_cast<double>(fraction), FractionPrecision, decimalSeparator);
}

QString ThresholdText(float r, const QString &decimalSeparator)
{
    return FormatGeneral(r, ThresholdPrecision, decimalSeparator);
}
