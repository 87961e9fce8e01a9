#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// A text that does not convert to a number. The message names the text.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    // The whole message, even where the text holds characters that what()
    // cannot carry (a NUL ends a C string).
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Integer text: leading blanks, then either an optional sign and decimal
// digits, or "$" and one to eight hexadecimal digits (read as the 32 bits of
// the value). Nothing may follow, not even a blank. A decimal value must fit a
// 32-bit signed integer. Throws ConversionError with
// "'<text>' is not a valid integer value".
int32_t StrToInt(const QString &text);

// Floating-point text: leading and trailing blanks, an optional sign, decimal
// digits with at most one decimal separator, and an optional exponent ("E" or
// "e", an optional sign, digits). The value must be finite in extended
// precision. Throws ConversionError with
// "'<text>' is not a valid floating point value".
long double StrToFloat(const QString &text, const QString &decimalSeparator);
