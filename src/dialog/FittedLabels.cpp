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

void FittedLabels::fitPendingRowOf(const QLabel *label)
{
    for (qsizetype i = 0; i < m_pendingRows.size(); ++i) {
        const PendingRow &row = m_pendingRows.at(i);
        if (row.caption == label || row.value == label) {
            const PendingRow taken = m_pendingRows.takeAt(i);
            m_rows.addRow(taken.caption, taken.value, taken.valueTexts, taken.end);
            return;
        }
    }
}

namespace {

// Digits only, as the counters are written.
bool isWholeNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

void FittedLabels::adopt(QLabel *label)
{
    if (m_rows.contains(label))
        return;
    for (const PendingRow &row : std::as_const(m_pendingRows)) {
        if (row.caption == label || row.value == label)
            return;
    }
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
    const bool number = isWholeNumber(text);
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
    NumberAdvances &advances = numberAdvances(label->font());
    const qreal measured = QFontMetricsF(label->font()).horizontalAdvance(text);
    advances.check(text, measured);
    m_fittedNumbers.insert(label, {measured, label->style(), &advances});
}

NumberAdvances &FittedLabels::numberAdvances(const QFont &font)
{
    for (const std::unique_ptr<NumberAdvances> &advances : m_numberAdvances) {
        if (advances->font() == font)
            return *advances;
    }
    return *m_numberAdvances.emplace_back(std::make_unique<NumberAdvances>(font));
}
