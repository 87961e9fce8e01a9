// libFuzzer target: StrToFloat against the reference reading of
// floating-point text, value included (exact decimal, rounded to nearest).
//
// The first byte names the decimal separator: ',' and '.' stand for
// themselves, ':' for the two-character "..", any other byte picks one of the
// three by its value modulo 3. The remaining bytes are the text.

#include "ConversionReference.h"
#include "FuzzSupport.h"

#include "numbertext/NumberConversion.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace {

// The same separator in two forms: `ascii` goes into the report, `units` into both the reference
// and the converter.
struct Separator {
    const char *ascii;
    const char16_t *units;
};

constexpr Separator Separators[] = {{",", u","}, {".", u"."}, {"..", u".."}};

// An empty input has no first byte and gets the comma. The comma needs its own case because the
// remainder would choose differently: ',' is 44 and 44 % 3 = 2, the entry for "..". An unnamed
// byte such as 'A' (65) does land there.
const Separator &separatorFor(const uint8_t *data, std::size_t size)
{
    if (size == 0)
        return Separators[0];
    switch (data[0]) {
    case ',':
        return Separators[0];
    case '.':
        return Separators[1];
    case ':':
        return Separators[2];
    default:
        return Separators[data[0] % 3];
    }
}

// Overflow has to be ruled out before the call to roundedMagnitude, which returns nullopt for it;
// past that check the dereference has a value. Negating keeps the sign of a zero, so "-0" is
// reported as -0.
std::string describeExpectation(const std::optional<reference::FloatText> &parsed, reference::Magnitude magnitude)
{
    if (!parsed)
        return "rejects (not a number text)";
    if (magnitude == reference::Magnitude::Overflow)
        return "rejects (overflow)";
    const std::optional<long double> rounded = reference::roundedMagnitude(*parsed);
    return "accepts " + fuzz::describe(parsed->negative ? -*rounded : *rounded);
}

// Must be called only for an accepted text. The sign is compared by its bit, so "-0" demands -0.0.
// Zero is settled before `exact` is touched, because classify can return Zero without building it:
// "1e-5000" gives 1 - 5000 = -4999, which is below its limit of -4952.
bool isReferenceValue(const reference::FloatText &text, reference::Magnitude magnitude,
                      const std::optional<reference::ExactValue> &exact, long double value)
{
    if (!std::isfinite(value) || std::signbit(value) != text.negative)
        return false;
    if (magnitude == reference::Magnitude::Zero)
        return value == 0;
    return reference::roundingSide(*exact, std::fabs(value)) == 0;
}

void checkOne(const uint8_t *data, std::size_t size, const Separator &separator, const fuzz::DecodedText &input)
{
    const std::optional<reference::FloatText> parsed = reference::parseFloat(input.units, separator.units);
    std::optional<reference::ExactValue> exact;
    // Overflow is only a filler for a text that did not parse; describeExpectation looks at
    // `parsed` first.
    const reference::Magnitude magnitude = parsed ? reference::classify(*parsed, &exact) : reference::Magnitude::Overflow;
    const bool accepted = parsed && magnitude != reference::Magnitude::Overflow;
    const auto fail = [&](const std::string &actual) {
        fuzz::mismatch("StrToFloat", data, size, input, separator.ascii, describeExpectation(parsed, magnitude), actual);
    };

    fuzz::checkConversion([&] { return StrToFloat(input.text, QString::fromUtf16(separator.units)); },
                          [&](long double value) {
                              // `accepted` implies `parsed`, so testing it first guards the
                              // dereference.
                              if (!accepted || !isReferenceValue(*parsed, magnitude, exact, value))
                                  fail("accepts " + fuzz::describe(value));
                          },
                          accepted, u"'" + input.units + u"' is not a valid floating point value", fail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const Separator &separator = separatorFor(data, size);
    // With no separator byte to skip, the pointer stays put; the empty text is still checked.
    const uint8_t *text = size == 0 ? data : data + 1;
    const std::size_t textSize = size == 0 ? 0 : size - 1;
    for (const fuzz::DecodedText &input : fuzz::decodings(text, textSize))
        checkOne(data, size, separator, input);
    return 0;
}
