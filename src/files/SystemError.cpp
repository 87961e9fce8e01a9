#include "SystemError.h"

#include <cstring>

QString SystemErrorText(int errorNumber)
{
    char buffer[256] = {};
    // GNU strerror_r: returns the text, which need not be in `buffer`.
    const char *text = strerror_r(errorNumber, buffer, sizeof buffer);
    if (!text || !*text)
        return QStringLiteral("error %1").arg(errorNumber);
    return QString::fromLocal8Bit(text);
}
