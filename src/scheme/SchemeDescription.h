#pragma once

#include <QString>

struct SimState;

// The scheme's current values in words, for screen readers: the inputs, R,
// N, Z, b, c, Ob, Sw and Swf.
QString DescribeScheme(const SimState &state, const QString &decimalSeparator);
