#pragma once

#include <QString>

#include <cstdint>

// General number format: the shortest of fixed or scientific notation with at
// most `precision` (1 to 17) significant digits, rounded half away from zero,
// trailing zeros removed. Fixed notation is used while the decimal exponent
// lies in -5 .. precision - 1, scientific ("1,5E-7", "2E20") otherwise. The
// digits are ASCII and the only locale-dependent part is `decimalSeparator`:
// the text is the same whatever locale the process runs under.
QString FormatGeneral(double value, int precision, const QString &decimalSeparator);

// Text of a slider position read as hundredths: 75 gives "0,75", 70 "0,7",
// 100 "1" (with a comma separator).
QString FractionText(int32_t position, const QString &decimalSeparator);

// The threshold with one significant digit: 0.8794 gives "0,9", 0.75 "0,8".
QString ThresholdText(float r, const QString &decimalSeparator);
