#pragma once

// Shared by the fuzz targets: the ways the input bytes become text, the check
// of how a conversion ended, and the report of a disagreement between a
// converter and the reference.

#include "numbertext/NumberConversion.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace fuzz {

// One text made from the bytes, with the code units the reference reads.
struct DecodedText {
    const char *decoding;
    QString text;
    std::u16string units;
};

// The bytes read three ways: as UTF-8 (what a user types), as Latin-1 (every
// byte one character, so U+00A0 and the like appear directly) and as raw
// little-endian UTF-16 code units (NULs, lone surrogates, anything).
inline std::vector<DecodedText> decodings(const uint8_t *data, std::size_t size)
{
    std::vector<DecodedText> result;
    const char *bytes = reinterpret_cast<const char *>(data);

    QString utf8 = QString::fromUtf8(bytes, static_cast<qsizetype>(size));
    std::u16string utf8Units(reinterpret_cast<const char16_t *>(utf8.utf16()), static_cast<std::size_t>(utf8.size()));
    result.push_back({"UTF-8", std::move(utf8), std::move(utf8Units)});

    std::u16string latin1Units;
    for (std::size_t i = 0; i < size; ++i)
        latin1Units.push_back(static_cast<char16_t>(data[i]));
    result.push_back({"Latin-1", QString::fromLatin1(bytes, static_cast<qsizetype>(size)), std::move(latin1Units)});

    std::u16string utf16Units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        utf16Units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    // Copied unit by unit: no byte order mark handling, no replacement.
    QString utf16(reinterpret_cast<const QChar *>(utf16Units.data()), static_cast<qsizetype>(utf16Units.size()));
    result.push_back({"UTF-16LE", std::move(utf16), std::move(utf16Units)});
    return result;
}

inline std::string describeUnits(std::u16string_view units)
{
    std::string out;
    char buffer[16];
    for (char16_t c : units) {
        if (c >= 0x20 && c < 0x7f && c != u'\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}

inline std::string describeBytes(const uint8_t *data, std::size_t size)
{
    std::string out;
    char buffer[8];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(buffer, sizeof buffer, "%s%02X", i == 0 ? "" : " ", data[i]);
        out += buffer;
    }
    return out;
}

inline std::string describe(long double value)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.21Lg (%La)", value, value);
    return buffer;
}

[[noreturn]] inline void mismatch(const char *target, const uint8_t *data, std::size_t size, const DecodedText &input,
                                  const std::string &separator, const std::string &expected, const std::string &actual)
{
    std::fprintf(stderr,
                 "\n==== %s: converter and reference disagree ====\n"
                 "input bytes (%zu): %s\n"
                 "decoded as %s: '%s'\n",
                 target, size, describeBytes(data, size).c_str(), input.decoding, describeUnits(input.units).c_str());
    if (!separator.empty())
        std::fprintf(stderr, "decimal separator: '%s'\n", separator.c_str());
    std::fprintf(stderr, "reference: %s\nconverter: %s\n\n", expected.c_str(), actual.c_str());
    std::fflush(stderr);
    std::abort();
}

// Runs one conversion and checks how it ended. `judge` checks a result that
// came back; a rejection must be expected (`accepted` false) and carry
// exactly `message`; nothing but ConversionError may be thrown. Every
// disagreement goes to `fail`, which does not return.
template <typename Convert, typename Judge, typename Fail>
void checkConversion(Convert convert, Judge judge, bool accepted, const std::u16string &message, Fail fail)
{
    try {
        judge(convert());
    } catch (const ConversionError &error) {
        const std::u16string actual = error.message().toStdU16String();
        if (accepted)
            fail("rejects: " + describeUnits(actual));
        if (actual != message)
            fail("rejects with the message '" + describeUnits(actual) + "'");
    } catch (const std::exception &error) {
        fail(std::string("throws another exception: ") + error.what());
    } catch (...) {
        fail("throws something that is no std::exception");
    }
}

} // namespace fuzz
