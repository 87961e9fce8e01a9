/*
 * Turns typed text into numbers, checking every character itself and throwing ConversionError with
 * the full original text on the first mismatch. Integers are accumulated digit by digit.
 * Floating-point text is first rewritten into a plain ASCII numeral with "." as its point, and
 * only that numeral reaches the C library, so neither the process locale nor the library's laxer
 * syntax affects what is accepted.
 */
#include "NumberConversion.h"

#include <QChar>
#include <QStringView>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <new>
#include <string>

namespace {

constexpr QChar Blank = u' ';
// Eight digits of four bits fill a uint32_t exactly, so the shifts in StrToInt never push a set
// bit out.
constexpr int MaxHexDigits = 8;

[[noreturn]] void failInteger(const QString &text)
{
    throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

[[noreturn]] void failFloat(const QString &text)
{
    throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

// Only ASCII digits count, unlike QChar::isDigit, which keeps the narrowing casts to char in
// StrToFloat lossless.
bool isDecimalDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int hexDigitValue(QChar c)
{
    if (isDecimalDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// strtold in the "C" locale, whatever the process locale is.
long double parseCLocale(const std::string &ascii)
{
    // Created on the first call and kept for the life of the process, so it is never freed.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (cLocale == static_cast<locale_t>(nullptr))
        throw std::bad_alloc(); // newlocale fails only when out of memory
    // No end pointer is needed: StrToFloat passes only text it has already matched in full.
    return strtold_l(ascii.c_str(), nullptr, cLocale);
}

} // namespace

int32_t StrToInt(const QString &text)
{
    const qsizetype length = text.size();
    qsizetype pos = 0;
    while (pos < length && text[pos] == Blank)
        ++pos;
    if (pos == length)
        failInteger(text);

    if (text[pos] == u'$') {
        ++pos;
        const qsizetype digits = length - pos;
        if (digits < 1 || digits > MaxHexDigits)
            failInteger(text);
        uint32_t value = 0;
        for (; pos < length; ++pos) {
            const int digit = hexDigitValue(text[pos]);
            if (digit < 0)
                failInteger(text);
            value = (value << 4) | static_cast<uint32_t>(digit);
        }
        // The bits are taken as two's complement: "$7FFFFFFF" is 2147483647 and "$FFFFFFFF" is -1.
        return static_cast<int32_t>(value);
    }

    bool negative = false;
    if (text[pos] == u'+' || text[pos] == u'-') {
        negative = text[pos] == u'-';
        ++pos;
    }
    if (pos == length)
        failInteger(text);

    // Accumulated as a magnitude; stops as soon as it leaves the 32-bit range.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : static_cast<int64_t>(std::numeric_limits<int32_t>::max());
    // The limit is one larger for negatives, so "-2147483648" passes and "2147483648" fails.
    // Checking after each digit keeps the 64-bit product from overflowing, however long the text
    // is.
    int64_t magnitude = 0;
    for (; pos < length; ++pos) {
        if (!isDecimalDigit(text[pos]))
            failInteger(text);
        magnitude = magnitude * 10 + (text[pos].unicode() - u'0');
        if (magnitude > limit)
            failInteger(text);
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

long double StrToFloat(const QString &text, const QString &decimalSeparator)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == Blank)
        ++begin;
    while (end > begin && text[end - 1] == Blank)
        --end;

    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(end - begin) + 2);
    qsizetype pos = begin;

    if (pos < end && (text[pos] == u'+' || text[pos] == u'-')) {
        ascii += static_cast<char>(text[pos].unicode());
        ++pos;
    }

    // Counts digits on both sides of the separator, so "5." and ".5" pass but "." alone fails.
    int mantissaDigits = 0;
    bool separatorSeen = false;
    while (pos < end) {
        if (isDecimalDigit(text[pos])) {
            ascii += static_cast<char>(text[pos].unicode());
            ++mantissaDigits;
            ++pos;
        } else if (!separatorSeen && !decimalSeparator.isEmpty()
                   && QStringView(text).sliced(pos, end - pos).startsWith(decimalSeparator)) {
            // The separator may be several characters long. An empty one is excluded above because
            // startsWith would match it anywhere.
            ascii += '.';
            separatorSeen = true;
            pos += decimalSeparator.size();
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        failFloat(text);

    if (pos < end && (text[pos] == u'e' || text[pos] == u'E')) {
        ascii += 'e';
        ++pos;
        if (pos < end && (text[pos] == u'+' || text[pos] == u'-')) {
            ascii += static_cast<char>(text[pos].unicode());
            ++pos;
        }
        int exponentDigits = 0;
        while (pos < end && isDecimalDigit(text[pos])) {
            ascii += static_cast<char>(text[pos].unicode());
            ++exponentDigits;
            ++pos;
        }
        // Without this check strtold_l would read "1e+" as 1 and silently drop the rest.
        if (exponentDigits == 0)
            failFloat(text);
    }
    if (pos != end)
        failFloat(text);

    const long double value = parseCLocale(ascii);
    // Overflow comes back as infinity and is refused; a value too small to represent is not an
    // error here.
    if (!std::isfinite(value))
        failFloat(text);
    return value;
}
