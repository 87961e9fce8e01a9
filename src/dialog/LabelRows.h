#pragma once

#include "NumberAdvances.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QRect>
#include <QStringList>

#include <memory>
#include <vector>

class QLabel;

// Labels that share a line with the controls they name: a caption alone
// before its control, or a caption and the value label it introduces. A row
// ends a gap before the next control on its line.
//
// A label keeps its designed place and font while its text fits. Where the
// caption reaches its value, the value label moves right, into the room left
// before the row's end. Where that is not enough (a font wider than the
// designed one), the row's fonts are narrowed step by step down to
// MinStretch, then made smaller down to MinPixels, until every text fits:
// the caption before its value with ValueGap clear pixels between their
// glyphs, the last text ControlGap clear pixels before the row's end. A
// value label is fitted for the widest of the texts it may show, so that its
// font stays the same while it changes. A label's box may reach under the
// control that ends its row (the controls lie above the labels); its text
// never does.
class LabelRows {
public:
    static constexpr int ValueGap = 3;
    static constexpr int ControlGap = 2;
    static constexpr int MinStretch = 80;
    static constexpr int StretchStep = 5;
    static constexpr int MinPixels = 8;

    // A row of `caption` alone, or with `value` (then `valueTexts` are the
    // widest texts the value may show besides its current one). `end` is the
    // first column, in the labels' parent, that belongs to the next control.
    void addRow(QLabel *caption, int end);
    void addRow(QLabel *caption, QLabel *value, const QStringList &valueTexts, int end);

    bool contains(const QLabel *label) const { return m_rowOf.contains(label); }
    // The advances of numbers in `font`, one set for each font, made when
    // the font is first asked for.
    NumberAdvances &numberAdvances(const QFont &font);
    // Fits the label's row again after its text has changed.
    void textChanged(QLabel *label);

private:
    struct Designed {
        QLabel *label = nullptr;
        QRect geometry;
        QFont font;
    };
    struct Row {
        Designed caption;
        Designed value; // no label for a caption alone
        QStringList valueTexts;
        int end = 0;
        int step = 0;         // the fitting step in use: 0 is the designed font
        int valueFirstInk = 0; // where the value's glyphs may begin, after the caption's gap
        QHash<QString, QRect> valueInks; // glyph rectangles of the value's texts, in its font
        // The value's size hint, for a whole number of this advance in the
        // value's font (see NumberAdvances), and the advances in that font.
        QSize numberHint;
        qreal numberAdvance = -1;
        NumberAdvances *numbers = nullptr;
    };

    static Designed designed(QLabel *label);
    // Whether the value's present text has its glyphs within the room that
    // the row keeps for its value (or has none).
    bool valueInRoom(Row &row);
    // The value's size hint: measured again only for a text that can need
    // other room than the last number measured.
    QSize valueHint(Row &row);
    // The advances of numbers in the value's present font.
    NumberAdvances &valueNumbers(Row &row);
    // The glyphs of the value's present text, relative to its left edge.
    static QRect valueInk(Row &row);
    static QFont fontAt(const Designed &label, int step);
    static bool stepExists(const Designed &label, int step);
    // Lays the row out at `step`; returns whether every text fits.
    static bool layOut(Row &row, int step);
    void fit(Row &row);

    QList<Row> m_rows;
    std::vector<std::unique_ptr<NumberAdvances>> m_numberAdvances;
    QHash<const QLabel *, qsizetype> m_rowOf;
};
