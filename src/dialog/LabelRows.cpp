/*
 * Fits captions and values before the next control by trying narrower, then smaller fonts. addRow
 * records the labels as designed and runs fit, which calls layOut at rising steps until one fits
 * or none is left. layOut sets fonts and boxes as it goes, so the last step tried is what the
 * labels show. textChanged takes the cheapest way that works: a resize, then a layout at the
 * present step, then fit. A row's step never falls, so fonts once narrowed stay so when texts get
 * shorter.
 */
#include "LabelRows.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

constexpr int StretchSteps = (100 - LabelRows::MinStretch) / LabelRows::StretchStep;

int stretchAt(int step)
{
    return 100 - std::min(step, StretchSteps) * LabelRows::StretchStep;
}

// The size falls only after the stretch has reached its end at step 4: a font of 11 pixels keeps
// 11 up to step 4, has 10 at step 5 and 8 from step 7 on. The designed font must be sized in
// pixels, as pixelSize() is -1 for one set in points.
int pixelsAt(int designedPixels, int step)
{
    return std::max(LabelRows::MinPixels, designedPixels - std::max(0, step - StretchSteps));
}

// The glyphs' columns of `text`, relative to the label's left edge.
struct InkColumns {
    int left = INT_MAX;
    int right = INT_MIN;
    void add(const QFontMetrics &metrics, const QString &text)
    {
        // Blank text has no glyphs and leaves the columns as they are. With nothing added, left
        // stays above right, which is what empty() tests.
        if (text.trimmed().isEmpty())
            return;
        const QRect ink = metrics.tightBoundingRect(text);
        left = std::min(left, ink.left());
        right = std::max(right, ink.right());
    }
    bool empty() const { return left > right; }
};

} // namespace

// Geometry and font are taken as they are now, so a label must have its designed place and font
// before addRow is called.
LabelRows::Designed LabelRows::designed(QLabel *label)
{
    return {label, label->geometry(), label->font()};
}

QFont LabelRows::fontAt(const Designed &label, int step)
{
    // Each step starts from the designed font, not from the one in use, so steps do not add up.
    QFont font = label.font;
    if (step == 0)
        return font;
    font.setStretch(stretchAt(step));
    font.setPixelSize(pixelsAt(label.font.pixelSize(), step));
    return font;
}

// A step exists while it still changes the font: from 11 pixels, step 7 does, since step 6 has 9,
// but step 8 does not, since step 7 already has 8.
bool LabelRows::stepExists(const Designed &label, int step)
{
    return step <= StretchSteps || pixelsAt(label.font.pixelSize(), step - 1) > MinPixels;
}

void LabelRows::addRow(QLabel *caption, int end)
{
    addRow(caption, nullptr, {}, end);
}

void LabelRows::addRow(QLabel *caption, QLabel *value, const QStringList &valueTexts, int end)
{
    Row row;
    row.caption = designed(caption);
    row.value = value ? designed(value) : Designed{};
    row.valueTexts = valueTexts;
    row.end = end;
    // An index and not a pointer, since appending a row may move the others in memory.
    m_rowOf.insert(caption, m_rows.size());
    if (value)
        m_rowOf.insert(value, m_rows.size());
    m_rows.append(row);
    fit(m_rows.last());
}

void LabelRows::textChanged(QLabel *label)
{
    const auto found = m_rowOf.constFind(label);
    if (found == m_rowOf.constEnd())
        return;
    Row &row = m_rows[*found];
    if (row.value.label == label && valueInRoom(row)) {
        // Within the room that the row keeps for its value: only the box.
        label->resize(row.value.geometry.size().expandedTo(valueHint(row)));
        return;
    }
    // The step is unchanged, so the fonts and the cached glyph rectangles stay valid.
    if (layOut(row, row.step))
        return;
    // A text wider than any foreseen: the row makes room for it from now on.
    if (row.value.label == label)
        row.valueTexts.append(label->text());
    fit(row);
}

bool LabelRows::valueInRoom(Row &row)
{
    QLabel *value = row.value.label;
    const auto inRoom = [&](int left, int right) {
        // With the row's end at 100, the last glyph column may be 97: 100 - 97 - 1 leaves the two
        // clear columns 98 and 99.
        return left >= row.valueFirstInk && row.end - right - 1 >= ControlGap;
    };
    // A whole number whose glyphs, worked out from its digits with a margin,
    // lie within the room has its tight glyph rectangle there too: it is not
    // laid out to measure it.
    const QString text = value->text();
    const bool number = NumberAdvances::isNumber(text);
    if (number) {
        const std::optional<NumberAdvances::Columns> columns = valueNumbers(row).inkColumns(text);
        if (columns && inRoom(value->x() + columns->left, value->x() + columns->right))
            return true;
    }
    const QRect measured = valueInk(row);
    if (number)
        valueNumbers(row).checkInk(text, measured);
    const QRect ink = measured.translated(value->x(), 0);
    return ink.isEmpty() || inRoom(ink.left(), ink.right());
}

NumberAdvances &LabelRows::valueNumbers(Row &row)
{
    QLabel *value = row.value.label;
    // A new font drops the last advance, so that valueHint cannot return a hint measured in the
    // old font.
    if (!row.numbers || row.numbers->font() != value->font()) {
        row.numbers = &numberAdvances(value->font());
        row.numberAdvance = -1;
    }
    return *row.numbers;
}

QSize LabelRows::valueHint(Row &row)
{
    // A whole number that advances as far as the last one measured, in the
    // same font, has the same size hint: its advance is worked out from its
    // digits instead of laying the text out again.
    QLabel *value = row.value.label;
    const QString text = value->text();
    if (!NumberAdvances::isNumber(text)) {
        row.numberAdvance = -1;
        return value->sizeHint();
    }
    const std::optional<qreal> advance = valueNumbers(row).of(text);
    if (advance && *advance == row.numberAdvance)
        return row.numberHint;
    row.numberHint = value->sizeHint();
    row.numberAdvance = QFontMetricsF(value->font()).horizontalAdvance(text);
    row.numbers->check(text, row.numberAdvance);
    return row.numberHint;
}

NumberAdvances &LabelRows::numberAdvances(const QFont &font)
{
    for (const std::unique_ptr<NumberAdvances> &advances : m_numberAdvances) {
        if (advances->font() == font)
            return *advances;
    }
    // Rows keep pointers to these sets. Each set is allocated by itself, so the pointers hold when
    // the vector grows.
    return *m_numberAdvances.emplace_back(std::make_unique<NumberAdvances>(font));
}

QRect LabelRows::valueInk(Row &row)
{
    // Read-outs show few different texts (counts go on growing: the cache
    // starts again when full).
    constexpr qsizetype MaxCachedInks = 64;
    const QString text = row.value.label->text();
    auto ink = row.valueInks.constFind(text);
    if (ink == row.valueInks.constEnd()) {
        if (row.valueInks.size() >= MaxCachedInks)
            row.valueInks.clear();
        ink = row.valueInks.insert(text, row.value.label->fontMetrics().tightBoundingRect(text));
    }
    return *ink;
}

void LabelRows::fit(Row &row)
{
    for (int step = row.step;; ++step) {
        // A label out of steps keeps its smallest font while the other goes on. With no step left
        // for either, the layout stands even if it does not fit.
        const bool last = !stepExists(row.caption, step + 1)
                          && (!row.value.label || !stepExists(row.value, step + 1));
        if (layOut(row, step) || last) {
            // The cached rectangles were measured in the font of the old step.
            if (step != row.step)
                row.valueInks.clear();
            row.step = step;
            return;
        }
    }
}

bool LabelRows::layOut(Row &row, int step)
{
    QLabel *caption = row.caption.label;
    const QFont captionFont = fontAt(row.caption, step);
    const QFontMetrics captionMetrics(captionFont);
    InkColumns captionInk;
    captionInk.add(captionMetrics, caption->text());
    const int captionLeft = row.caption.geometry.x();
    // Without glyphs, the column before the caption counts as the last one used, so the gap is
    // measured from the caption's left edge.
    int lastInk = captionInk.empty() ? captionLeft - 1 : captionLeft + captionInk.right;

    caption->setFont(captionFont);
    // The size hint depends on the font, so it is read after setFont.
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
            // The leftmost glyph of all the texts sets the place, so the label need not move as
            // they change. With lastInk 50, glyphs may begin at 54; if the leftmost begins at
            // column 1 of the label, the label goes to 53, unless its designed place is further
            // right.
            valueLeft = std::max(valueLeft, lastInk + 1 + ValueGap - valueInk.left);
            lastInk = valueLeft + valueInk.right;
        }
        value->setFont(valueFont);
        const QSize valueSize = row.value.geometry.size().expandedTo(value->sizeHint());
        value->setGeometry(QRect(QPoint(valueLeft, row.value.geometry.y()), valueSize));
    }
    return row.end - lastInk - 1 >= ControlGap;
}
