#pragma once

#include "LabelRows.h"
#include "NumberAdvances.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QStringList>


class QFont;
class QLabel;
class QString;
class QStyle;

// Labels that keep their designed top-left corner and grow to fit their text,
// never below their designed size. Labels that share a line with the
// controls they name are fitted to that line as a row (see LabelRows).
class FittedLabels {
public:
    // A row of `caption` alone, or with the `value` it introduces, ending
    // before column `end` (see LabelRows::addRow). Its labels are fitted as
    // a row from then on; adopting them changes nothing.
    void addRow(QLabel *caption, int end);
    void addRow(QLabel *caption, QLabel *value, const QStringList &valueTexts, int end);
    // The same row, fitted only once it is needed: when fitPendingRows() is
    // called (its labels are about to be seen) or a text is written into one
    // of its labels. Until then its labels keep their designed places and
    // fonts, and fitting them loads no font.
    void addPendingRow(QLabel *caption, QLabel *value, const QStringList &valueTexts, int end);
    void fitPendingRows();
    bool hasPendingRows() const { return !m_pendingRows.isEmpty(); }
    // Takes the label's present size as its designed size and fits it.
    void adopt(QLabel *label);
    // Writes `text` into the label and fits the label (or its row) to it.
    void setText(QLabel *label, const QString &text);

private:
    void fit(QLabel *label);
    void fitPendingRowOf(const QLabel *label);
    // The index of the pending row that holds `label`, or -1.
    qsizetype pendingRowOf(const QLabel *label) const;

    struct PendingRow {
        QLabel *caption;
        QLabel *value;
        QStringList valueTexts;
        int end;
    };
    QList<PendingRow> m_pendingRows;

    QHash<QLabel *, QSize> m_designedSizes;
    LabelRows m_rows;
    // Labels last fitted to a whole number: its advance, and the advances
    // of numbers in the label's font (shared with the rows').
    struct FittedNumber {
        qreal advance;
        const QStyle *style;
        NumberAdvances *advances;
    };
    QHash<QLabel *, FittedNumber> m_fittedNumbers;
};
