#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>

#include <array>
#include <optional>

// The advance of a whole number written in one font, worked out from the
// advances of its digits and of each neighbouring pair of them, each shaped
// once when first needed. That is the advance the number has when shaped
// whole as long as the font moves digits against each other in pairs only
// (kerning); a number measured whole that comes out otherwise turns the
// working out off for the font.
class NumberAdvances {
public:
    explicit NumberAdvances(const QFont &font);

    const QFont &font() const { return m_font; }
    // The advance of `digits` (0 to 9 only), unless the working out is off.
    std::optional<qreal> of(QStringView digits);
    // `digits` shaped whole came out `measured`: checks the working out.
    void check(QStringView digits, qreal measured);

private:
    qreal digit(int d);
    qreal pair(int left, int right);

    QFont m_font;
    QFontMetricsF m_metrics;
    bool m_trusted = true;
    std::array<std::optional<qreal>, 10> m_digits;
    std::array<std::optional<qreal>, 100> m_pairs; // the pair's own adjustment
};
