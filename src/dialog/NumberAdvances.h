#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QRect>
#include <QRectF>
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

    // Whether `text` is a whole number as the counters write it: digits only.
    static bool isNumber(QStringView text);

    const QFont &font() const { return m_font; }
    // The advance of `digits` (0 to 9 only), unless the working out is off.
    std::optional<qreal> of(QStringView digits);
    // `digits` shaped whole came out `measured`: checks the working out.
    void check(QStringView digits, qreal measured);

    // Columns, from the number's left edge, that hold its glyphs: those of
    // its tight bounding rectangle (QFontMetrics::tightBoundingRect) with
    // InkMargin more on each side, worked out from each digit's glyphs at
    // its place. Only once a number's rectangle measured whole has been
    // found within its columns, and never after one was not.
    static constexpr int InkMargin = 2;
    struct Columns {
        int left = 0;
        int right = 0; // the last column
    };
    std::optional<Columns> inkColumns(QStringView digits);
    // `digits` measured whole have the tight bounding rectangle `measured`:
    // checks the columns worked out.
    void checkInk(QStringView digits, const QRect &measured);

private:
    qreal digit(int d);
    qreal pair(int left, int right);
    const QRectF &digitInk(int d);
    std::optional<Columns> workedOutColumns(QStringView digits);

    QFont m_font;
    QFontMetricsF m_metrics;
    bool m_trusted = true;
    enum class Inks { Unchecked, Trusted, Off } m_inksState = Inks::Unchecked;
    std::array<std::optional<qreal>, 10> m_digits;
    std::array<std::optional<qreal>, 100> m_pairs; // the pair's own adjustment
    std::array<std::optional<QRectF>, 10> m_inks;
};
