#include "FittedLabels.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

constexpr int StretchSteps = (100 - FittedLabels::MinStretch) / FittedLabels::StretchStep;

int stretchAt(int step)
{
    return 100 - std::min(step, StretchSteps) * FittedLabels::StretchStep;
}

int pixelsAt(int designedPixels, int step)
{
    return std::max(FittedLabels::MinPixels, designedPixels - std::max(0, step - StretchSteps));
}

// The glyphs' columns of `text`, relative to the label's left edge.
struct InkColumns {
    int left = INT_MAX;
    int right = INT_MIN;
    void add(const QFontMetrics &metrics, const QString &text)
    {
        if (text.trimmed().isEmpty())
            return;
        const QRect ink = metrics.tightBoundingRect(text);
        left = std::min(left, ink.left());
        right = std::max(right, ink.right());
    }
    bool empty() const { return left > right; }
};

} // namespace

// --- Rows ------------------------------------------------------------------

void FittedLabels::addRow(QLabel *caption, int end)
{
    addRow(caption, nullptr, {}, end);
}

void FittedLabels::addRow(QLabel *caption, QLabel *value, const QStringList &valueTexts, int end)
{
    Row row;
    row.caption = designed(caption);
    row.value = value ? designed(value) : Designed{};
    row.valueTexts = valueTexts;
    row.end = end;
    m_rowOf.insert(caption, m_rows.size());
    if (value)
        m_rowOf.insert(value, m_rows.size());
    m_rows.append(row);
    fitRow(m_rows.last());
}

void FittedLabels::addPendingRow(QLabel *caption, QLabel *value, const QStringList &valueTexts, int end)
{
    m_pendingRows.append({caption, value, valueTexts, end});
}

void FittedLabels::fitPendingRows(const QWidget &area)
{
    // Taken first: fitting a row writes no texts, but the list is not walked
    // while it may change.
    QList<PendingRow> rows;
    for (qsizetype i = 0; i < m_pendingRows.size();) {
        if (area.isAncestorOf(m_pendingRows.at(i).caption))
            rows.append(m_pendingRows.takeAt(i));
        else
            ++i;
    }
    for (const PendingRow &row : std::as_const(rows))
        addRow(row.caption, row.value, row.valueTexts, row.end);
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
    addRow(row.caption, row.value, row.valueTexts, row.end);
}

FittedLabels::Designed FittedLabels::designed(QLabel *label)
{
    return {label, label->geometry(), label->font()};
}

QFont FittedLabels::fontAt(const Designed &label, int step)
{
    QFont font = label.font;
    if (step == 0)
        return font;
    font.setStretch(stretchAt(step));
    font.setPixelSize(pixelsAt(label.font.pixelSize(), step));
    return font;
}

bool FittedLabels::stepExists(const Designed &label, int step)
{
    return step <= StretchSteps || pixelsAt(label.font.pixelSize(), step - 1) > MinPixels;
}

void FittedLabels::rowTextChanged(Row &row, QLabel *label)
{
    // Within the room that the row keeps for its value: nothing moves, and
    // the value's box grows where the text needs more of it.
    if (row.value.label == label && valueInRoom(row)) {
        holdValue(row);
        return;
    }
    if (layOut(row, row.step))
        return;
    // A text wider than any foreseen: the row makes room for it from now on.
    if (row.value.label == label)
        row.valueTexts.append(label->text());
    fitRow(row);
}

bool FittedLabels::valueInRoom(Row &row)
{
    // Read-outs show few different texts (counts go on growing: the cache
    // starts again when full).
    constexpr qsizetype MaxCachedInks = 64;
    QLabel *value = row.value.label;
    const QString text = value->text();
    auto extent = row.valueInks.constFind(text);
    if (extent == row.valueInks.constEnd()) {
        if (row.valueInks.size() >= MaxCachedInks)
            row.valueInks.clear();
        const QFontMetricsF metrics(value->font());
        // The text's advance, rounded up, and a pixel more: at least the
        // width the label asks for the text (its size hint), which costs
        // several times as much to work out at every frame.
        const int advance = static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 1;
        extent = row.valueInks.insert(text, {value->fontMetrics().tightBoundingRect(text), advance});
    }
    const QRect placed = extent->ink.translated(value->x(), 0);
    return placed.isEmpty() || (placed.left() >= row.valueFirstInk && row.end - placed.right() - 1 >= ControlGap);
}

void FittedLabels::holdValue(Row &row)
{
    // After valueInRoom(), which has measured the text.
    QLabel *value = row.value.label;
    const auto extent = row.valueInks.constFind(value->text());
    if (extent == row.valueInks.constEnd())
        return;
    // The glyphs, which stay within the row, and the label's own size for
    // the text, which may reach beyond it.
    const int inkWidth = extent->ink.isEmpty() ? 0 : extent->ink.right() + 1 + InkMargin;
    const int needed = std::max(extent->advanceWidth, std::min(inkWidth, row.end - value->x()));
    if (value->width() < needed)
        value->resize(std::max(needed, value->sizeHint().width()), value->height());
}

void FittedLabels::fitRow(Row &row)
{
    for (int step = row.step;; ++step) {
        const bool last = !stepExists(row.caption, step + 1)
                          && (!row.value.label || !stepExists(row.value, step + 1));
        if (layOut(row, step) || last) {
            if (step != row.step)
                row.valueInks.clear();
            row.step = step;
            return;
        }
    }
}

bool FittedLabels::layOut(Row &row, int step)
{
    QLabel *caption = row.caption.label;
    const QFont captionFont = fontAt(row.caption, step);
    const QFontMetrics captionMetrics(captionFont);
    InkColumns captionInk;
    captionInk.add(captionMetrics, caption->text());
    const int captionLeft = row.caption.geometry.x();
    int lastInk = captionInk.empty() ? captionLeft - 1 : captionLeft + captionInk.right;

    caption->setFont(captionFont);
    const QSize captionSize = row.caption.geometry.size().expandedTo(caption->sizeHint());
    caption->setGeometry(QRect(QPoint(captionLeft, row.caption.geometry.y()), captionSize));

    if (QLabel *value = row.value.label) {
        const QFont valueFont = fontAt(row.value, step);
        const QFontMetrics valueMetrics(valueFont);
        InkColumns valueInk;
        for (const QString &text : row.valueTexts)
            valueInk.add(valueMetrics, text);
        valueInk.add(valueMetrics, value->text());
        int valueLeft = row.value.geometry.x();
        row.valueFirstInk = lastInk + 1 + ValueGap;
        if (!valueInk.empty()) {
            valueLeft = std::max(valueLeft, lastInk + 1 + ValueGap - valueInk.left);
            lastInk = valueLeft + valueInk.right;
        }
        value->setFont(valueFont);
        // The box holds the glyphs of every text foreseen and no more of the
        // row: a new text repaints the box, not the room up to the row's end.
        const int inkWidth = valueInk.empty() ? 0 : valueInk.right + 1 + InkMargin;
        const QSize valueSize = row.value.geometry.size().expandedTo(value->sizeHint()).expandedTo(
            QSize(std::min(inkWidth, row.end - valueLeft), 0));
        value->setGeometry(QRect(QPoint(valueLeft, row.value.geometry.y()), valueSize));
    }
    return row.end - lastInk - 1 >= ControlGap;
}

// --- Labels alone ----------------------------------------------------------

void FittedLabels::adopt(QLabel *label)
{
    if (m_rowOf.contains(label) || pendingRowOf(label) >= 0)
        return;
    m_designedSizes.insert(label, label->size());
    fitSingle(label);
}

void FittedLabels::fitSingle(QLabel *label)
{
    const QSize designed = m_designedSizes.value(label, label->size());
    label->resize(designed.expandedTo(label->sizeHint()));
}

// --- Texts -----------------------------------------------------------------

void FittedLabels::setText(QLabel *label, const QString &text)
{
    // The same text again: the label fits it already.
    if (label->text() == text)
        return;
    if (!m_pendingRows.isEmpty())
        fitPendingRowOf(label);
    label->setText(text);
    if (const auto row = m_rowOf.constFind(label); row != m_rowOf.constEnd())
        rowTextChanged(m_rows[*row], label);
    else
        fitSingle(label);
}
