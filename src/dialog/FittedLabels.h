#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

// Labels that keep their designed top-left corner and grow to fit their text,
// never below their designed size.
//
// Labels that share a line with the controls they name are fitted to that
// line as a row: a caption alone before its control, or a caption and the
// value label it introduces. A row ends a gap before the next control on its
// line. A label of a row keeps its designed place and font while its text
// fits. Where the caption reaches its value, the value label moves right,
// into the room left before the row's end. Where that is not enough (a font
// wider than the designed one), the row's fonts are narrowed step by step
// down to MinStretch, then made smaller down to MinPixels, until every text
// fits: the caption before its value with ValueGap clear pixels between
// their glyphs, the last text ControlGap clear pixels before the row's end.
// A value label is fitted for the widest of the texts it may show, so that
// its font stays the same while it changes. Its box holds the glyphs of
// those texts and of every text it has shown since (it grows, and never
// shrinks until the row is fitted again), and no more of the row: a new
// text repaints that box, not the room up to the row's end. A label's box
// may reach under the control that ends its row (the controls lie above
// the labels); its text never does.
class FittedLabels {
public:
    static constexpr int ValueGap = 3;
    static constexpr int ControlGap = 2;
    static constexpr int MinStretch = 80;
    static constexpr int StretchStep = 5;
    static constexpr int MinPixels = 8;
    // Pixels a value's box holds beyond its glyphs' rectangle, for their
    // smoothed edges.
    static constexpr int InkMargin = 2;

    // A row of `caption` alone, or with the `value` it introduces (then
    // `valueTexts` are the widest texts the value may show besides its
    // current one). `end` is the first column, in the labels' parent, that
    // belongs to the next control. Its labels are fitted as a row from then
    // on; adopting them changes nothing.
    void addRow(QLabel *caption, int end);
    void addRow(QLabel *caption, QLabel *value, const QStringList &valueTexts, int end);
    // The same row, fitted only once it is needed: when fitPendingRows() is
    // called for a widget it lies in (its labels are about to be seen) or a
    // text is written into one of its labels. Until then its labels keep
    // their designed places and fonts, and fitting them loads no font.
    void addPendingRow(QLabel *caption, QLabel *value, const QStringList &valueTexts, int end);
    // The pending rows whose labels lie within `area` (a page about to be
    // seen); the others stay pending.
    void fitPendingRows(const QWidget &area);
    bool hasPendingRows() const { return !m_pendingRows.isEmpty(); }
    // Takes the label's present size as its designed size and fits it.
    void adopt(QLabel *label);
    // Writes `text` into the label and fits the label (or its row) to it.
    void setText(QLabel *label, const QString &text);

private:
    struct Designed {
        QLabel *label = nullptr;
        QRect geometry;
        QFont font;
    };
    struct TextExtent {
        QRect ink;
        int advanceWidth = 0;
    };
    struct Row {
        Designed caption;
        Designed value; // no label for a caption alone
        QStringList valueTexts;
        int end = 0;
        int step = 0;          // the fitting step in use: 0 is the designed font
        int valueFirstInk = 0; // where the value's glyphs may begin, after the caption's gap
        // Glyph rectangles of the value's texts, in its font, with the
        // width each needs: read-outs come back to the same few texts.
        QHash<QString, TextExtent> valueInks;
    };
    struct PendingRow {
        QLabel *caption;
        QLabel *value;
        QStringList valueTexts;
        int end;
    };

    static Designed designed(QLabel *label);
    static QFont fontAt(const Designed &label, int step);
    static bool stepExists(const Designed &label, int step);
    // Lays the row out at `step`; returns whether every text fits.
    static bool layOut(Row &row, int step);
    void fitRow(Row &row);
    // Fits the label's row again after its text has changed.
    void rowTextChanged(Row &row, QLabel *label);
    // Whether the value's present text has its glyphs within the room that
    // the row keeps for its value (or has none).
    static bool valueInRoom(Row &row);
    // Grows the value's box to hold its present text, measured by
    // valueInRoom(); it never shrinks between two layouts of the row.
    static void holdValue(Row &row);
    void fitSingle(QLabel *label);
    void fitPendingRowOf(const QLabel *label);
    // The index of the pending row that holds `label`, or -1.
    qsizetype pendingRowOf(const QLabel *label) const;

    QList<Row> m_rows;
    QHash<const QLabel *, qsizetype> m_rowOf;
    QList<PendingRow> m_pendingRows;
    QHash<const QLabel *, QSize> m_designedSizes;
};
