#include "FittedLabels.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QStringList>

#include <optional>
#include <utility>

void FittedLabels::addRow(QLabel *caption, int end)
{
    m_rows.addRow(caption, end);
}

void FittedLabels::addRow(QLabel *caption, QLabel *value, const QStringList &valueTexts, int end)
{
    m_rows.addRow(caption, value, valueTexts, end);
}

void FittedLabels::addPendingRow(QLabel *caption, QLabel *value, const QStringList &valueTexts, int end)
{
    m_pendingRows.append({caption, value, valueTexts, end});
}

void FittedLabels::fitPendingRows()
{
    // Taken first: fitting a row writes no texts, but the list is not walked
    // while it may change.
    const QList<PendingRow> rows = std::exchange(m_pendingRows, {});
    for (const PendingRow &row : rows)
        m_rows.addRow(row.caption, row.value, row.valueTexts, row.end);
}

qsizetype FittedLabels::pendingRowOf(const QLabel *label) const
{
    for (qsizetype i = 0; i < m_pendingRows.size(); ++i) {
        const PendingRow &row = m_pendingRows.at(i);
        if (row.caption == label || row.value == label)
            return i;
    }
    return -1;
}

void FittedLabels::fitPendingRowOf(const QLabel *label)
{
    const qsizetype pending = pendingRowOf(label);
    if (pending < 0)
        return;
    const PendingRow row = m_pendingRows.takeAt(pending);
    m_rows.addRow(row.caption, row.value, row.valueTexts, row.end);
}

void FittedLabels::adopt(QLabel *label)
{
    if (m_rows.contains(label) || pendingRowOf(label) >= 0)
        return;
    m_designedSizes.insert(label, label->size());
    fit(label);
}

void FittedLabels::setText(QLabel *label, const QString &text)
{
    // The same text again: the label fits it already.
    if (label->text() == text)
        return;
    if (!m_pendingRows.isEmpty())
        fitPendingRowOf(label);
    label->setText(text);
    if (m_rows.contains(label))
        m_rows.textChanged(label);
    else
        fit(label);
}

void FittedLabels::fit(QLabel *label)
{
    // A number that advances as far as the one the label was last fitted to
    // needs the same room: its advance is worked out from its digits, and
    // the label keeps its size without laying the text out again.
    const QString text = label->text();
    const bool number = NumberAdvances::isNumber(text);
    const auto fitted = m_fittedNumbers.constFind(label);
    if (number && fitted != m_fittedNumbers.constEnd() && fitted->style == label->style()
        && fitted->advances->font() == label->font()) {
        const std::optional<qreal> advance = fitted->advances->of(text);
        if (advance && *advance == fitted->advance)
            return;
    }

    const QSize designed = m_designedSizes.value(label, label->size());
    label->resize(designed.expandedTo(label->sizeHint()));
    if (!number) {
        m_fittedNumbers.remove(label);
        return;
    }
    NumberAdvances &advances = m_rows.numberAdvances(label->font());
    const qreal measured = QFontMetricsF(label->font()).horizontalAdvance(text);
    advances.check(text, measured);
    m_fittedNumbers.insert(label, {measured, label->style(), &advances});
}
