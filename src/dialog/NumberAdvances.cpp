#include "NumberAdvances.h"

#include <QString>

NumberAdvances::NumberAdvances(const QFont &font) : m_font(font), m_metrics(font) {}

qreal NumberAdvances::digit(int d)
{
    std::optional<qreal> &known = m_digits[static_cast<std::size_t>(d)];
    if (!known)
        known = m_metrics.horizontalAdvance(QString(QChar(u'0' + d)));
    return *known;
}

qreal NumberAdvances::pair(int left, int right)
{
    std::optional<qreal> &known = m_pairs[static_cast<std::size_t>(left * 10 + right)];
    if (!known) {
        const QChar both[] = {QChar(u'0' + left), QChar(u'0' + right)};
        known = m_metrics.horizontalAdvance(QString(both, 2)) - digit(left) - digit(right);
    }
    return *known;
}

std::optional<qreal> NumberAdvances::of(QStringView digits)
{
    if (!m_trusted || digits.isEmpty())
        return std::nullopt;
    qreal advance = 0;
    int previous = -1;
    for (QChar c : digits) {
        const int d = c.unicode() - u'0';
        advance += digit(d);
        if (previous >= 0)
            advance += pair(previous, d);
        previous = d;
    }
    return advance;
}

void NumberAdvances::check(QStringView digits, qreal measured)
{
    const std::optional<qreal> worked = of(digits);
    if (worked && *worked != measured)
        m_trusted = false;
}
