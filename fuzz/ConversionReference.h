#pragma once

// A second, deliberately plain reading of the number texts, used by the fuzz
// targets to judge StrToInt and StrToFloat. It works on UTF-16 code units in
// std::u16string and exact integer arithmetic; it never calls the converter,
// strtold or Qt's number parsing.
//
// Integer text: leading blanks (U+0020), then either an optional sign and one
// or more ASCII decimal digits, or "$" and one to eight hexadecimal digits
// (the 32 bits of the value). Nothing may follow. A decimal value must fit a
// 32-bit signed integer.
//
// Floating-point text: leading and trailing blanks, an optional sign, ASCII
// digits with at most one decimal separator, at least one digit before the
// optional exponent ("E" or "e", an optional sign, at least one digit). The
// value is the exact decimal rounded to nearest (ties to even) in x87 extended
// precision: 64-bit significand, subnormals down to 2^-16445. A value that
// rounds past the largest finite number is rejected.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381,
              "the float reference models the x87 80-bit long double");

namespace reference {

inline bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

inline int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

inline bool allDigits(std::u16string_view s)
{
    return std::all_of(s.begin(), s.end(), isAsciiDigit);
}

// ---------------------------------------------------------------------------
// Integers

inline std::optional<int32_t> parseInt(std::u16string_view text)
{
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos)
        return std::nullopt;
    std::u16string_view body = text.substr(first);

    if (body.front() == u'$') {
        const std::u16string_view hex = body.substr(1);
        if (hex.empty() || hex.size() > 8)
            return std::nullopt;
        uint64_t bits = 0;
        for (char16_t c : hex) {
            const int v = hexValue(c);
            if (v < 0)
                return std::nullopt;
            bits = bits * 16 + static_cast<uint64_t>(v);
        }
        // Two's complement reading of the 32 bits.
        const int64_t value = bits >= 0x80000000u ? static_cast<int64_t>(bits) - 0x100000000 : static_cast<int64_t>(bits);
        return static_cast<int32_t>(value);
    }

    bool negative = false;
    if (body.front() == u'+' || body.front() == u'-') {
        negative = body.front() == u'-';
        body.remove_prefix(1);
    }
    if (body.empty() || !allDigits(body))
        return std::nullopt;

    // Significant digits only; more than ten cannot fit 32 bits at all.
    const std::size_t nonZero = body.find_first_not_of(u'0');
    const std::u16string_view significant = nonZero == std::u16string_view::npos ? std::u16string_view() : body.substr(nonZero);
    if (significant.size() > 10)
        return std::nullopt;
    int64_t magnitude = 0;
    for (char16_t c : significant)
        magnitude = magnitude * 10 + (c - u'0');
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < -2147483648LL || value > 2147483647LL)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// ---------------------------------------------------------------------------
// Exact natural numbers, just enough for comparing M * 10^e with N * 2^k.

class Natural {
public:
    Natural() = default;
    explicit Natural(unsigned __int128 v)
    {
        while (v != 0) {
            m_limbs.push_back(static_cast<uint32_t>(v));
            v >>= 32;
        }
    }

    bool isZero() const { return m_limbs.empty(); }

    // this = this * factor + addend
    void mulAdd(uint32_t factor, uint32_t addend)
    {
        uint64_t carry = addend;
        for (uint32_t &limb : m_limbs) {
            const uint64_t t = static_cast<uint64_t>(limb) * factor + carry;
            limb = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0)
            m_limbs.push_back(static_cast<uint32_t>(carry));
    }

    void multiply(const Natural &other)
    {
        if (isZero() || other.isZero()) {
            m_limbs.clear();
            return;
        }
        std::vector<uint32_t> product(m_limbs.size() + other.m_limbs.size(), 0);
        for (std::size_t i = 0; i < m_limbs.size(); ++i) {
            uint64_t carry = 0;
            for (std::size_t j = 0; j < other.m_limbs.size(); ++j) {
                const uint64_t t = static_cast<uint64_t>(m_limbs[i]) * other.m_limbs[j] + product[i + j] + carry;
                product[i + j] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
            product[i + other.m_limbs.size()] = static_cast<uint32_t>(carry);
        }
        m_limbs = std::move(product);
        trim();
    }

    void shiftLeft(int64_t bits)
    {
        if (isZero() || bits == 0)
            return;
        const std::size_t words = static_cast<std::size_t>(bits / 32);
        const unsigned rest = static_cast<unsigned>(bits % 32);
        std::vector<uint32_t> shifted(words, 0);
        uint32_t carry = 0;
        for (uint32_t limb : m_limbs) {
            shifted.push_back(rest == 0 ? limb : (limb << rest) | carry);
            carry = rest == 0 ? 0 : limb >> (32 - rest);
        }
        if (carry != 0)
            shifted.push_back(carry);
        m_limbs = std::move(shifted);
    }

    friend int compare(const Natural &a, const Natural &b)
    {
        if (a.m_limbs.size() != b.m_limbs.size())
            return a.m_limbs.size() < b.m_limbs.size() ? -1 : 1;
        for (std::size_t i = a.m_limbs.size(); i-- > 0;) {
            if (a.m_limbs[i] != b.m_limbs[i])
                return a.m_limbs[i] < b.m_limbs[i] ? -1 : 1;
        }
        return 0;
    }

    static Natural powerOfTen(int64_t exponent)
    {
        // Square and multiply; exponents stay below a few thousand here.
        Natural result(1);
        Natural base(10);
        while (exponent > 0) {
            if (exponent & 1)
                result.multiply(base);
            exponent >>= 1;
            if (exponent > 0)
                base.multiply(base);
        }
        return result;
    }

private:
    void trim()
    {
        while (!m_limbs.empty() && m_limbs.back() == 0)
            m_limbs.pop_back();
    }

    std::vector<uint32_t> m_limbs; // least significant first
};

// ---------------------------------------------------------------------------
// Floating point

struct FloatText {
    bool negative = false;
    Natural mantissa;            // all mantissa digits as one integer
    std::size_t significantDigits = 0; // of mantissa, without leading zeros
    int64_t decimalExponent = 0; // value = mantissa * 10^decimalExponent
};

// The separator is expected to hold no digit, blank, sign, "e" or "E"; the
// fuzz targets only use such separators.
inline std::optional<FloatText> parseFloat(std::u16string_view text, std::u16string_view separator)
{
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos)
        return std::nullopt;
    const std::size_t last = text.find_last_not_of(u' ');
    std::u16string_view body = text.substr(first, last - first + 1);

    FloatText result;
    if (body.front() == u'+' || body.front() == u'-') {
        result.negative = body.front() == u'-';
        body.remove_prefix(1);
    }

    std::u16string_view mantissa = body;
    std::u16string_view exponent;
    bool hasExponent = false;
    const std::size_t e = body.find_first_of(u"eE");
    if (e != std::u16string_view::npos) {
        mantissa = body.substr(0, e);
        exponent = body.substr(e + 1);
        hasExponent = true;
    }

    std::u16string_view whole = mantissa;
    std::u16string_view fraction;
    if (!separator.empty()) {
        const std::size_t s = mantissa.find(separator);
        if (s != std::u16string_view::npos) {
            whole = mantissa.substr(0, s);
            fraction = mantissa.substr(s + separator.size());
        }
    }
    if (!allDigits(whole) || !allDigits(fraction) || whole.size() + fraction.size() == 0)
        return std::nullopt;

    int64_t exponentValue = 0;
    if (hasExponent) {
        bool exponentNegative = false;
        if (!exponent.empty() && (exponent.front() == u'+' || exponent.front() == u'-')) {
            exponentNegative = exponent.front() == u'-';
            exponent.remove_prefix(1);
        }
        if (exponent.empty() || !allDigits(exponent))
            return std::nullopt;
        // Saturates far beyond any exponent that could still matter.
        for (char16_t c : exponent)
            exponentValue = std::min<int64_t>(exponentValue * 10 + (c - u'0'), 1000000000);
        if (exponentNegative)
            exponentValue = -exponentValue;
    }

    bool leading = true;
    for (std::u16string_view part : {whole, fraction}) {
        for (char16_t c : part) {
            if (leading && c == u'0')
                continue;
            leading = false;
            result.mantissa.mulAdd(10, static_cast<uint32_t>(c - u'0'));
            ++result.significantDigits;
        }
    }
    result.decimalExponent = exponentValue - static_cast<int64_t>(fraction.size());
    return result;
}

// The exact value as a fraction, for texts whose exponent is in a range
// where the value can be anything but zero or overflow.
class ExactValue {
public:
    explicit ExactValue(const FloatText &text)
        : m_numerator(text.mantissa)
        , m_denominator(1)
    {
        if (text.decimalExponent >= 0)
            m_numerator.multiply(Natural::powerOfTen(text.decimalExponent));
        else
            m_denominator = Natural::powerOfTen(-text.decimalExponent);
    }

    // Sign of value - n * 2^binaryExponent.
    int compareWith(unsigned __int128 n, int64_t binaryExponent) const
    {
        Natural left = m_numerator;
        Natural right = m_denominator;
        right.multiply(Natural(n));
        if (binaryExponent >= 0)
            right.shiftLeft(binaryExponent);
        else
            left.shiftLeft(-binaryExponent);
        return compare(left, right);
    }

private:
    Natural m_numerator;
    Natural m_denominator;
};

enum class Magnitude { Zero, Finite, Overflow };

// Where the exact magnitude falls; Zero means it rounds to zero. The exact
// value is kept in *exact when it had to be built.
inline Magnitude classify(const FloatText &text, std::optional<ExactValue> *exact = nullptr)
{
    if (text.mantissa.isZero())
        return Magnitude::Zero;
    const int64_t digits = static_cast<int64_t>(text.significantDigits);
    // value >= 10^(digits - 1 + e) >= 1e4934 > LDBL_MAX
    if (digits - 1 + text.decimalExponent >= 4934)
        return Magnitude::Overflow;
    // value < 10^(digits + e) <= 1e-4952 < 2^-16446, half the least subnormal
    if (digits + text.decimalExponent <= -4952)
        return Magnitude::Zero;

    std::optional<ExactValue> local;
    std::optional<ExactValue> &value = exact ? *exact : local;
    value.emplace(text);
    // LDBL_MAX + half an ulp = (2^65 - 1) * 2^16319 rounds (to even) to infinity.
    const unsigned __int128 overflowEdge = (static_cast<unsigned __int128>(1) << 65) - 1;
    if (value->compareWith(overflowEdge, 16319) >= 0)
        return Magnitude::Overflow;
    // Half the least subnormal and below round (to even) to zero.
    if (value->compareWith(1, -16446) <= 0)
        return Magnitude::Zero;
    return Magnitude::Finite;
}

// Where the exact value lies against the numbers that round to the
// non-negative finite x (nearest, ties to even): -1 below them, 0 among them,
// +1 above them. Checks the value against the midpoints from x to its two
// neighbours.
inline int roundingSide(const ExactValue &value, long double x)
{
    if (x == 0)
        return value.compareWith(1, -16446) <= 0 ? 0 : 1;

    int ex = 0;
    (void)std::frexp(x, &ex); // x = f * 2^ex, f in [0.5, 1)
    const int64_t q = std::max<int64_t>(ex - 64, -16445); // the ulp of x is 2^q
    const uint64_t n = static_cast<uint64_t>(std::ldexp(x, static_cast<int>(-q))); // x = n * 2^q exactly
    const unsigned __int128 n2 = static_cast<unsigned __int128>(n) * 2;
    const bool even = (n & 1) == 0;

    // Below the least significand of a normal binade the gap is half as wide.
    const bool binadeBottom = n == (uint64_t(1) << 63) && q > -16445;
    const int lower = binadeBottom ? value.compareWith(n2 * 2 - 1, q - 2) : value.compareWith(n2 - 1, q - 1);
    if (lower < 0 || (lower == 0 && !even))
        return -1;
    const int upper = value.compareWith(n2 + 1, q - 1);
    if (upper > 0 || (upper == 0 && !even))
        return 1;
    return 0;
}

// The magnitude of the text rounded, found by bisecting the ordered
// non-negative numbers: index n < 2^63 is n * 2^-16445 (zero and the
// subnormals), index b * 2^63 + (m - 2^63) is m * 2^(b - 16383 - 63). Only for
// reports: the checks use roundingSide directly.
inline std::optional<long double> roundedMagnitude(const FloatText &text)
{
    std::optional<ExactValue> exact;
    switch (classify(text, &exact)) {
    case Magnitude::Overflow:
        return std::nullopt;
    case Magnitude::Zero:
        return 0.0L;
    case Magnitude::Finite:
        break;
    }
    const unsigned __int128 binade = static_cast<unsigned __int128>(1) << 63;
    const auto numberAt = [&](unsigned __int128 index) {
        if (index < binade)
            return std::ldexp(static_cast<long double>(static_cast<uint64_t>(index)), -16445);
        const int b = static_cast<int>(index / binade);
        const uint64_t m = static_cast<uint64_t>(index % binade + binade);
        return std::ldexp(static_cast<long double>(m), b - 16383 - 63);
    };
    unsigned __int128 low = 0;
    unsigned __int128 high = 32767 * binade - 1; // the largest finite number
    while (low < high) {
        const unsigned __int128 middle = low + (high - low) / 2;
        const int side = roundingSide(*exact, numberAt(middle));
        if (side == 0)
            return numberAt(middle);
        if (side < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return numberAt(low);
}

} // namespace reference
