#include "SimpleNeuron.h"

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

// Counters stop at the largest 32-bit value instead of wrapping around.
void saturatingIncrement(int32_t &counter)
{
    if (counter < std::numeric_limits<int32_t>::max())
        ++counter;
}

} // namespace

SimpleNeuron::SimpleNeuron(int32_t inputCount, int32_t m, int32_t l, float rMin, float rMax)
    : RMin(rMin), RMax(rMax), M(m), L(l), InputCount(inputCount)
{
}

SimpleNeuron::ThresholdBase SimpleNeuron::baseFor(float rMinValue, float rMaxValue)
{
    // Everything below is evaluated in extended precision (long double) from
    // the 32-bit fields and rounded to float once, at the end.
    ThresholdBase base;
    base.RMin = rMinValue;
    const long double rMin = base.RMin;
    const long double rMax = rMaxValue;
    const long double one = 1.0L;

    // With RMin == 1 the threshold can only be 1. With RMax == 1 the base q is
    // 0, and 0 raised to the positive power M/N is 0, which gives R == 1 too.
    // Both are limits of the formula that ln() cannot evaluate directly.
    if (rMin >= one)
        return base;
    const long double q = one - (rMax - rMin) / (one - rMin);
    if (q <= 0.0L)
        return base;
    base.AlwaysOne = false;
    base.LogQ = std::log(q);
    base.RMinDouble = static_cast<double>(base.RMin);
    base.LogQDouble = static_cast<double>(base.LogQ);
    return base;
}

float SimpleNeuron::thresholdWith(const ThresholdBase &base, int32_t m, int32_t n)
{
    if (n == 0 || base.AlwaysOne)
        return 1.0f;
    if (const std::optional<float> r = thresholdInDoubles(base, m, n))
        return *r;
    const long double one = 1.0L;
    const long double exponent = static_cast<long double>(m) / static_cast<long double>(n);
    const long double power = std::exp(base.LogQ * exponent);
    return static_cast<float>(base.RMin + (one - base.RMin) * (one - power));
}

std::optional<float> SimpleNeuron::thresholdInDoubles(const ThresholdBase &base, int32_t m, int32_t n)
{
    // The formula in doubles lies within 10 units of the double's last place
    // (2^-53) of the exact value, for a power of at most 1 (an exponent
    // x <= 0, which the first check asks) and R_min in [0, 1): rounding in
    // the quotient, the product and the exponent's argument (3 units, times
    // |x| e^x <= 1/e in the power), the exponential (within 1 unit in the C
    // library, 4 counted), the subtraction, product and sum after it (3). The
    // extended-precision working lies closer still. Where the double lies
    // farther than Margin, a thousand times that, from the midpoints between
    // the float it rounds to and that float's neighbours, both round to the
    // same float; elsewhere (one threshold in about 6,000 over the sliders'
    // values) the working in extended precision decides. Both were compared
    // over every pair of the sliders' R_min and R_max, every M and N up to
    // 3,000, and millions of other reals, M and N: the same floats.
    constexpr double Margin = 1e-12;
    const double rMin = base.RMinDouble;
    const double x = base.LogQDouble * (static_cast<double>(m) / static_cast<double>(n));
    if (!(x <= 0.0 && x >= -700.0) || !(rMin >= 0.0 && rMin < 1.0))
        return std::nullopt;
    const double r = rMin + (1.0 - rMin) * (1.0 - std::exp(x));
    const float rounded = static_cast<float>(r);
    // The neighbours of a positive float are the next bit patterns.
    if (!(rounded > 0.0f && rounded <= 1.0f))
        return std::nullopt;
    const uint32_t bits = std::bit_cast<uint32_t>(rounded);
    const double here = static_cast<double>(rounded);
    const double below = (static_cast<double>(std::bit_cast<float>(bits - 1)) + here) / 2;
    const double above = (static_cast<double>(std::bit_cast<float>(bits + 1)) + here) / 2;
    if (r - below > Margin && above - r > Margin)
        return rounded;
    return std::nullopt;
}

float SimpleNeuron::ThresholdFor(int32_t n) const
{
    if (n == 0)
        return 1.0f;
    return thresholdWith(baseFor(RMin, RMax), M, n);
}

float SimpleNeuron::thresholdForStep()
{
    // The reals compared bit for bit: the same bits give the same threshold.
    const uint32_t rMinBits = std::bit_cast<uint32_t>(RMin);
    const uint32_t rMaxBits = std::bit_cast<uint32_t>(RMax);
    LastThreshold &last = m_lastThreshold;
    if (!last.Known || last.RMinBits != rMinBits || last.RMaxBits != rMaxBits) {
        last.Base = baseFor(RMin, RMax);
        last.RMinBits = rMinBits;
        last.RMaxBits = rMaxBits;
        last.Known = true;
        last.RKnown = false;
    }
    if (!last.RKnown || last.N != N || last.M != M) {
        last.R = thresholdWith(last.Base, M, N);
        last.N = N;
        last.M = M;
        last.RKnown = true;
    }
    return last.R;
}

bool SimpleNeuron::Step(const OneBasedIntArray &inputs, bool sw)
{
    if (inputs.size() < InputCount)
        throw std::invalid_argument("input vector shorter than the neuron's input count");

    int64_t active = 0;
    for (int32_t i = 1; i <= InputCount; ++i)
        active += inputs[i];

    R = thresholdForStep();

    const long double fraction = static_cast<long double>(active) / static_cast<long double>(InputCount);
    B = fraction >= static_cast<long double>(R);
    if (B)
        saturatingIncrement(N);
    Trained = N > M;
    C = B && Trained;
    if (C)
        saturatingIncrement(Z);
    Swf = C && Z > L;
    Ob = !sw && (C || Ob);
    return Ob;
}
