/*
 * Writes floating-point numbers as short decimal text with the caller's decimal separator. The
 * value is first expanded to many more digits than are wanted, then rounded on the digit string,
 * stripped of trailing zeros and laid out either in fixed notation or with an exponent. The two
 * wrappers at the end only choose the precision and, for a position, scale it to hundredths.
 */
#include "NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int FractionPrecision = 15;
constexpr int ThresholdPrecision = 1;
constexpr int MaxPrecision = 18;
// Digits taken from the exact binary value before rounding to `precision`.
constexpr int GuardDigits = 40;
constexpr int SmallestFixedExponent = -5;

} // namespace

QString FormatGeneral(long double value, int precision, const QString &decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal too, so it gives "0" without a sign.
    if (value == 0.0L)
        return QStringLiteral("0");

    if (precision < 1)
        precision = 1;
    // The cap also keeps the rounding's look at digits[precision] inside the 41 digits printed.
    if (precision > MaxPrecision)
        precision = MaxPrecision;

    const bool negative = value < 0;
    char buffer[GuardDigits + 32];
    std::snprintf(buffer, sizeof buffer, "%.*Le", GuardDigits, std::fabs(value));

    // buffer: d.ddddd...e[+-]xx
    std::string digits;
    const char *p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            digits += *p;
    }
    int exponent = std::atoi(p + 1);

    // Round half away from zero at `precision` digits.
    std::string kept = digits.substr(0, static_cast<std::size_t>(precision));
    // The sign is held apart, so rounding the magnitude up moves away from zero.
    if (digits[static_cast<std::size_t>(precision)] >= '5') {
        int i = precision - 1;
        for (; i >= 0; --i) {
            if (kept[static_cast<std::size_t>(i)] == '9') {
                kept[static_cast<std::size_t>(i)] = '0';
            } else {
                ++kept[static_cast<std::size_t>(i)];
                break;
            }
        }
        // Every kept digit was 9: 9.96 at precision 2 goes from "99" to "00", then "10" with the
        // exponent raised to 1.
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            kept.pop_back();
            ++exponent;
        }
    }
    while (kept.size() > 1 && kept.back() == '0')
        kept.pop_back();

    QString result;
    if (negative)
        result += u'-';

    const int digitCount = static_cast<int>(kept.size());
    // At precision 1, 12 keeps "1" with exponent 1 and becomes "1E1"; 0.00001 still stays fixed,
    // 0.000001 becomes "1E-6".
    if (exponent < SmallestFixedExponent || exponent >= precision) {
        result += QLatin1Char(kept[0]);
        if (digitCount > 1) {
            result += decimalSeparator;
            result += QLatin1String(kept.data() + 1, digitCount - 1);
        }
        result += u'E';
        result += QString::number(exponent);
    } else if (exponent >= 0) {
        const int integerDigits = exponent + 1;
        if (digitCount <= integerDigits) {
            result += QLatin1String(kept.data(), digitCount);
            // Puts back zeros stripped above or lost to rounding: 1500 is kept as "15" and needs
            // two.
            result += QString(integerDigits - digitCount, u'0');
        } else {
            result += QLatin1String(kept.data(), integerDigits);
            result += decimalSeparator;
            result += QLatin1String(kept.data() + integerDigits, digitCount - integerDigits);
        }
    } else {
        result += u'0';
        result += decimalSeparator;
        result += QString(-exponent - 1, u'0');
        result += QLatin1String(kept.data(), digitCount);
    }
    return result;
}

QString FractionText(int32_t position, const QString &decimalSeparator)
{
    // Position 7 gives 0.07; rounding to 15 digits hides the binary error of the product.
    return FormatGeneral(static_cast<long double>(position) * 0.01L, FractionPrecision, decimalSeparator);
}

QString ThresholdText(float r, const QString &decimalSeparator)
{
    // The float widens exactly, so 0.25 is a true tie and gives "0.3".
    return FormatGeneral(r, ThresholdPrecision, decimalSeparator);
}
