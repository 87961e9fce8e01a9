#include "NumberAdvances.h"

#include <QString>

#include <algorithm>
#include <cmath>

NumberAdvances::NumberAdvances(const QFont &font) : m_font(font), m_metrics(font) {}

bool NumberAdvances::isNumber(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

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

const QRectF &NumberAdvances::digitInk(int d)
{
    std::optional<QRectF> &known = m_inks[static_cast<std::size_t>(d)];
    if (!known)
        known = m_metrics.tightBoundingRect(QString(QChar(u'0' + d)));
    return *known;
}

std::optional<NumberAdvances::Columns> NumberAdvances::inkColumns(QStringView digits)
{
    if (m_inksState != Inks::Trusted)
        return std::nullopt;
    return workedOutColumns(digits);
}

void NumberAdvances::checkInk(QStringView digits, const QRect &measured)
{
    if (m_inksState == Inks::Off)
        return;
    const std::optional<Columns> worked = workedOutColumns(digits);
    const bool within = worked && !measured.isEmpty() && worked->left <= measured.left()
                        && worked->right >= measured.right();
    m_inksState = within ? Inks::Trusted : Inks::Off;
}

std::optional<NumberAdvances::Columns> NumberAdvances::workedOutColumns(QStringView digits)
{
    if (!m_trusted || digits.isEmpty())
        return std::nullopt;
    // A pair's adjustment moves the digit after it (as kerning does).
    qreal place = 0;
    qreal left = 0;
    qreal right = 0;
    int previous = -1;
    for (QChar c : digits) {
        const int d = c.unicode() - u'0';
        if (previous >= 0)
            place += digit(previous) + pair(previous, d);
        const QRectF &ink = digitInk(d);
        if (ink.isEmpty())
            return std::nullopt;
        left = previous < 0 ? place + ink.left() : std::min(left, place + ink.left());
        right = previous < 0 ? place + ink.right() : std::max(right, place + ink.right());
        previous = d;
    }
    return Columns{static_cast<int>(std::floor(left)) - InkMargin, static_cast<int>(std::ceil(right)) + InkMargin};
}
