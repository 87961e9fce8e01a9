#include "HistoryChart.h"

#include "history/FrameHistory.h"
#include "history/FrameRecord.h"
#include "scheme/SchemePalette.h"

#include "history/RunHistory.h"

#include "focus/FocusMark.h"
#include "simulation/SimulationParameters.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLine>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPair>
#include <QPalette>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QRgb>
#include <QSize>
#include <QStringList>
#include <QVector>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <cmath>

namespace {

constexpr int AxisWidth = 22; // labels left of the columns
constexpr int RightMargin = 3;
constexpr int LegendHeight = 13;
constexpr int PanelGap = 3;
constexpr int CountHeight = 22;
constexpr int RowHeight = 6;
constexpr int RowGap = 3;
constexpr int FrameAxisHeight = 12;
constexpr int SmallestThresholdHeight = 20;
// Rows kept free above 1 and below 0, so that the marks there show whole.
constexpr int ValueInset = 2;
constexpr int ChartFontPixels = 10;
constexpr int LegendSampleWidth = 10;
constexpr int LegendSpacing = 6;
// Where the legend starts when it does not fit above the R panel alone, and
// how small its font may get.
constexpr int LegendLeftEdge = 1;
constexpr int SmallestLegendFontPixels = 7;
// A mark of a firing is this tall, one of a frame without a firing a line.
constexpr int FiredMarkHeight = 3;
// Frames get a gap between them from this width on.
constexpr int SeparatedFrameWidth = 4;
constexpr int WheelNotch = 120;
constexpr int WheelScrollColumns = 40;
constexpr int HighlightAlpha = 90;
const QColor GuideColor(112, 112, 112);

QColor Rgb(QRgb rgb)
{
    return QColor::fromRgb(rgb);
}

// The chart draws its lines as rectangles of whole pixels of its own
// coordinates: zoomed, a line then covers the pixels of the zoom exactly,
// where a wider pen would straddle them.
QRect VerticalLine(int x, int y1, int y2)
{
    return QRect(QPoint(x, std::min(y1, y2)), QPoint(x, std::max(y1, y2)));
}

QRect HorizontalLine(int x1, int x2, int y)
{
    return QRect(QPoint(std::min(x1, x2), y), QPoint(std::max(x1, x2), y));
}

// A dashed (4 on, 2 off) or dotted (1 on, 2 off) row from x1 to x2, both
// included, its pattern starting at x1.
struct LinePattern {
    int on;
    int period;
};
constexpr LinePattern Dashed{4, 6};
constexpr LinePattern Dotted{1, 3};

void AddPattern(QVector<QRect> &rects, int x1, int x2, int y, LinePattern pattern)
{
    for (int x = x1; x <= x2; x += pattern.period)
        rects << QRect(QPoint(x, y), QPoint(std::min(x + pattern.on - 1, x2), y));
}

void FillRects(QPainter &painter, const QVector<QRect> &rects, const QColor &color)
{
    if (rects.isEmpty())
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRects(rects);
}

// Only those of `rects` that reach into one of `areas` (all of them where
// there are none): the painter clips the others away, but at a cost for
// each rectangle where its clip is not one rectangle.
void FillRects(QPainter &painter, const QVector<QRect> &rects, const QColor &color, const QVector<QRect> &areas)
{
    if (areas.isEmpty()) {
        FillRects(painter, rects, color);
        return;
    }
    QVector<QRect> reaching;
    for (const QRect &rect : rects)
        if (std::any_of(areas.cbegin(), areas.cend(), [&rect](const QRect &area) { return area.intersects(rect); }))
            reaching << rect;
    FillRects(painter, reaching, color);
}

} // namespace

struct HistoryChart::ColumnMarks {
    QVector<QRect> thresholdLines, nLines, zLines;
    QVector<QRect> firedMarks, quietMarks, swMarks, obMarks;
};

// The frame numbers under both ends of the columns in view, each with the
// box it is aligned in.
struct HistoryChart::FrameNumbers {
    QString firstText;
    QRect firstArea;
    QString lastText; // empty where there is no room for it
    QRect lastArea;
};

struct HistoryChart::Drawing {
    // Which frames the columns show, on how large a chart: where any of it
    // differs, so may every column.
    uint64_t run = 0;
    int64_t firstVisible = 0;
    int viewZoom = 0;
    int columns = 0;
    QSize size;
    qreal zoom = 1.0;
    bool empty = true;
    QVector<QRect> guides;
    // The rest, in the order it is drawn.
    QRect band;        // the frame explained, if in view
    QRect trainedLine; // if in view
    ColumnMarks marks;
    FrameNumbers numbers;
};

HistoryChart::HistoryChart(const RunHistory &history, QWidget *parent) : QWidget(parent), m_history(history)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont chartFont = font();
    chartFont.setPixelSize(ChartFontPixels);
    setFont(chartFont);
    setToolTip(QStringLiteral("Click or Left/Right: choose a frame; Home/End: first/newest frame; wheel or "
                              "Page Up/Down: scroll; Ctrl+wheel or +/-: zoom"));
    m_view.SetColumns(plotRect().width());
}

HistoryChart::~HistoryChart() = default;

void HistoryChart::setZoom(qreal zoom)
{
    if (!(zoom > 0) || zoom == m_zoom)
        return;
    m_zoom = zoom;
    // Zoomed, the texts are drawn as on a screen of that many pixels, where
    // Qt gives up the font's hinting: their widths grow with the zoom alone.
    QFont chartFont = font();
    chartFont.setHintingPreference(zoom == 1.0 ? QFont::PreferDefaultHinting : QFont::PreferNoHinting);
    setFont(chartFont);
    m_background = QImage();
    m_view.SetColumns(plotRect().width());
    updateGeometry();
    update();
}

QSize HistoryChart::drawingSize() const
{
    if (m_zoom == 1.0)
        return size();
    // Whole pixels of the chart's own, within the widget.
    return {static_cast<int>(std::floor(width() / m_zoom + 1e-9)),
            static_cast<int>(std::floor(height() / m_zoom + 1e-9))};
}

QSize HistoryChart::sizeHint() const
{
    return QSize(320, 120) * m_zoom;
}

QSize HistoryChart::minimumSizeHint() const
{
    const QSize designed(AxisWidth + RightMargin + 40, LegendHeight + PanelGap + CountHeight + 2 * (RowGap + RowHeight)
                                                           + FrameAxisHeight + SmallestThresholdHeight);
    if (m_zoom == 1.0)
        return designed;
    return {static_cast<int>(std::ceil(designed.width() * m_zoom)),
            static_cast<int>(std::ceil(designed.height() * m_zoom))};
}

QRect HistoryChart::thresholdRect() const
{
    const QSize size = drawingSize();
    const int fixed = LegendHeight + PanelGap + CountHeight + 2 * (RowGap + RowHeight) + FrameAxisHeight;
    const int height = std::max(SmallestThresholdHeight, size.height() - fixed);
    return {AxisWidth, LegendHeight, std::max(1, size.width() - AxisWidth - RightMargin), height};
}

QRect HistoryChart::countRect() const
{
    const QRect r = thresholdRect();
    return {r.left(), r.bottom() + 1 + PanelGap, r.width(), CountHeight};
}

QRect HistoryChart::swRect() const
{
    const QRect c = countRect();
    return {c.left(), c.bottom() + 1 + RowGap, c.width(), RowHeight};
}

QRect HistoryChart::obRect() const
{
    const QRect sw = swRect();
    return {sw.left(), sw.bottom() + 1 + RowGap, sw.width(), RowHeight};
}

QRect HistoryChart::plotRect() const
{
    const QRect r = thresholdRect();
    return {r.topLeft(), obRect().bottomRight()};
}

int HistoryChart::valueY(double value) const
{
    const QRect r = thresholdRect();
    value = std::clamp(value, 0.0, 1.0);
    return r.top() + ValueInset + static_cast<int>(std::lround((1.0 - value) * (r.height() - 1 - 2 * ValueInset)));
}

QRect HistoryChart::toWidget(const QRect &rect) const
{
    if (m_zoom == 1.0)
        return rect;
    const auto scaled = [this](int length) { return static_cast<int>(std::lround(length * m_zoom)); };
    const int left = scaled(rect.x());
    const int top = scaled(rect.y());
    return {left, top, scaled(rect.x() + rect.width()) - left, scaled(rect.y() + rect.height()) - top};
}

QRect HistoryChart::toChart(const QRect &rect) const
{
    // Outwards, and a column and a row more all round for what the zoom
    // rounds.
    const auto down = [this](int length) { return static_cast<int>(std::floor(length / m_zoom)); };
    const auto up = [this](int length) { return static_cast<int>(std::ceil(length / m_zoom)); };
    return QRect(QPoint(down(rect.left()) - 1, down(rect.top()) - 1),
                 QPoint(up(rect.right() + 1) + 1, up(rect.bottom() + 1) + 1));
}

QRect HistoryChart::plotArea() const
{
    return toWidget(plotRect());
}

QRect HistoryChart::thresholdArea() const
{
    return toWidget(thresholdRect());
}

QRect HistoryChart::countArea() const
{
    return toWidget(countRect());
}

QRect HistoryChart::swRow() const
{
    return toWidget(swRect());
}

QRect HistoryChart::obRow() const
{
    return toWidget(obRect());
}

QRect HistoryChart::legendArea() const
{
    return toWidget(QRect(0, 0, drawingSize().width(), LegendHeight));
}

int HistoryChart::thresholdY(double value) const
{
    const int y = valueY(value);
    if (m_zoom == 1.0)
        return y;
    return static_cast<int>(std::floor((y + 0.5) * m_zoom));
}

void HistoryChart::beginChartCoordinates(QPainter &painter) const
{
    if (m_zoom != 1.0)
        painter.scale(m_zoom, m_zoom);
}

void HistoryChart::syncView()
{
    if (m_history.RunNumber() != m_run) {
        m_run = m_history.RunNumber();
        m_view.Reset();
    }
    m_view.SetColumns(plotRect().width());
    const FrameHistory &frames = m_history.Frames();
    m_view.SetFrames(frames.FirstFrame(), frames.LastFrame());
}

void HistoryChart::refresh()
{
    syncView();
    auto now = std::make_unique<Drawing>(drawing());
    if (!m_shown) {
        update();
    } else {
        // Where the view moved on by whole pixels, the plot's pixels move
        // with it (and the repaints asked for, which Qt moves too), and what
        // is repainted is only where the drawing differs from the one before
        // as moved: the strip uncovered, the new frame, what moved with it.
        const int shift = columnsToScroll(*m_shown, *now);
        if (shift != 0)
            scroll(-static_cast<int>(std::lround(shift * m_zoom)), 0, m_scrollArea);
        if (const QRegion changed = changedArea(*m_shown, *now, shift); !changed.isEmpty())
            update(changed);
    }
    m_shown = std::move(now);
}

void HistoryChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view.SetColumns(plotRect().width());
    m_background = QImage();
}

void HistoryChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange)
        m_background = QImage();
}

int64_t HistoryChart::trainedFrame() const
{
    // Trained, once reached, stays: the first trained frame by bisection.
    const FrameHistory &frames = m_history.Frames();
    if (frames.Empty() || !frames.At(frames.Count() - 1).has(FrameRecord::Trained))
        return 0;
    if (frames.At(0).has(FrameRecord::Trained))
        return frames.Dropped() == 0 ? frames.FirstFrame() : 0; // trained before the oldest frame kept
    int64_t low = 0;                                            // not trained
    int64_t high = frames.Count() - 1;                          // trained
    while (high - low > 1) {
        const int64_t middle = low + (high - low) / 2;
        (frames.At(middle).has(FrameRecord::Trained) ? high : low) = middle;
    }
    return frames.FirstFrame() + high;
}

// Where the legend goes: its font, where each item starts, its captions.
struct HistoryChart::Legend {
    QFont font;
    QStringList captions;
    QVector<int> itemX;
};

HistoryChart::Legend HistoryChart::legend() const
{
    // The legend at its own size where it fits above the R panel; in a
    // narrower chart it starts at the left edge, its items move closer
    // together and its font gets smaller, so that every item is shown.
    Legend legend;
    legend.captions = QStringList{QStringLiteral("R"),     QStringLiteral("a/n fired"), QStringLiteral("not"),
                                  QStringLiteral("R_max"), QStringLiteral("R_min"),     QStringLiteral("trained")};
    const QRect threshold = thresholdRect();
    QFont legendFont = font();
    int x = threshold.left();
    int spacing = LegendSpacing;
    auto legendWidth = [&legend](const QFontMetrics &m, int gap) {
        int width = gap * (static_cast<int>(legend.captions.size()) - 1);
        for (const QString &caption : legend.captions)
            width += LegendSampleWidth + 2 + m.horizontalAdvance(caption);
        return width;
    };
    [&] {
        for (int pixels = ChartFontPixels; pixels >= SmallestLegendFontPixels; --pixels) {
            legendFont.setPixelSize(pixels);
            const QFontMetrics m(legendFont);
            for (const int start : {threshold.left(), LegendLeftEdge}) {
                for (const int gap : {LegendSpacing, LegendSpacing / 2, 2}) {
                    if (start + legendWidth(m, gap) <= threshold.right()) {
                        x = start;
                        spacing = gap;
                        return;
                    }
                }
            }
        }
        x = LegendLeftEdge;
        spacing = 2;
    }();
    legend.font = legendFont;
    const QFontMetrics metrics(legendFont);
    for (const QString &caption : std::as_const(legend.captions)) {
        legend.itemX << x;
        x += LegendSampleWidth + 2 + metrics.horizontalAdvance(caption) + spacing;
    }
    return legend;
}

void HistoryChart::drawBackground(QPainter &painter) const
{
    // What does not change from frame to frame: panels, labels and legend.
    const QPalette &pal = palette();
    painter.fillRect(QRect(QPoint(0, 0), drawingSize()), pal.color(QPalette::Window));

    const QRect threshold = thresholdRect();
    const QRect count = countRect();
    const QRect sw = swRect();
    const QRect ob = obRect();
    painter.fillRect(threshold, pal.color(QPalette::Base));
    painter.fillRect(count, pal.color(QPalette::Base));
    painter.fillRect(sw, Rgb(SchemePalette::FrameFill));
    painter.fillRect(ob, Rgb(SchemePalette::FrameFill));

    const QFontMetrics metrics(font());
    const QColor text = pal.color(QPalette::WindowText);
    for (const AxisLabel &label : axisLabels()) {
        painter.setPen(label.color.isValid() ? label.color : text);
        painter.drawText(label.box, Qt::AlignRight | Qt::AlignTop, label.text);
    }

    const Legend legend = this->legend();
    const int middle = LegendHeight / 2;
    const QFontMetrics legendMetrics(legend.font);
    QVector<QRect> black, red, darkBlue, guideMax, guideMin, green;
    for (int i = 0; i < legend.itemX.size(); ++i) {
        const int x0 = legend.itemX[i];
        switch (i) {
        case 0:
            black << HorizontalLine(x0, x0 + LegendSampleWidth - 1, middle);
            break;
        case 1:
            red << QRect(x0 + 2, middle - 1, LegendSampleWidth - 4, FiredMarkHeight);
            break;
        case 2:
            darkBlue << QRect(x0 + 2, middle, LegendSampleWidth - 4, 1);
            break;
        case 3:
            AddPattern(guideMax, x0, x0 + LegendSampleWidth - 1, middle, Dashed);
            break;
        case 4:
            AddPattern(guideMin, x0, x0 + LegendSampleWidth - 1, middle, Dotted);
            break;
        default:
            green << VerticalLine(x0 + LegendSampleWidth / 2, 2, LegendHeight - 3);
            break;
        }
    }
    FillRects(painter, black, Rgb(SchemePalette::Black));
    FillRects(painter, red, Rgb(SchemePalette::Red));
    FillRects(painter, darkBlue, Rgb(SchemePalette::DarkBlue));
    FillRects(painter, guideMax, GuideColor);
    FillRects(painter, guideMin, GuideColor);
    FillRects(painter, green, Rgb(SchemePalette::DimGreen));
    painter.setFont(legend.font);
    painter.setPen(text);
    for (int i = 0; i < legend.itemX.size(); ++i)
        painter.drawText(QPoint(legend.itemX[i] + LegendSampleWidth + 2, middle + legendMetrics.ascent() / 2 - 1),
                         legend.captions[i]);
    painter.setFont(font());
}

QVector<HistoryChart::AxisLabel> HistoryChart::axisLabels() const
{
    // The captions left of the panels, each right-aligned in the axis
    // column at the top, middle or bottom of its panel.
    const QFontMetrics metrics(font());
    QVector<AxisLabel> labels;
    auto label = [&](const QRect &area, const QString &caption, QColor color, Qt::Alignment vertical) {
        const int y = vertical == Qt::AlignTop      ? area.top() - 1
                      : vertical == Qt::AlignBottom ? area.bottom() + 2 - metrics.height()
                                                    : area.center().y() + 1 - metrics.height() / 2;
        labels << AxisLabel{caption, color, QRect(0, y, AxisWidth - 3, metrics.height())};
    };
    const QRect threshold = thresholdRect();
    const QRect count = countRect();
    label(threshold, QStringLiteral("1"), QColor(), Qt::AlignTop);
    label(threshold, QStringLiteral("0"), QColor(), Qt::AlignBottom);
    label(count, QStringLiteral("N"), Rgb(SchemePalette::DarkBlue), Qt::AlignTop);
    label(count, QStringLiteral("Z"), Rgb(SchemePalette::Teal), Qt::AlignBottom);
    label(swRect(), QStringLiteral("Sw"), QColor(), Qt::AlignVCenter);
    label(obRect(), QStringLiteral("Ob"), QColor(), Qt::AlignVCenter);
    return labels;
}

// What the columns in view show, gathered column by column and drawn kind
// by kind.
void HistoryChart::paintEvent(QPaintEvent *event)
{
    // A repaint of the whole chart draws the frames as they are now. Any
    // other is one that refresh() asked for, or an area uncovered, where the
    // chart has to show what it shows around it: what refresh() worked out.
    QVector<QRect> areas; // of the chart's own coordinates, where in part
    if (!m_shown || QRegion(rect()).subtracted(event->region()).isEmpty()) {
        syncView();
        m_shown = std::make_unique<Drawing>(drawing());
    } else {
        for (const QRect &area : event->region())
            areas << toChart(area);
    }
    ensureBackground();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_background);
    drawFrames(painter, *m_shown, areas);
    drawFocus(painter);
}

HistoryChart::Drawing HistoryChart::drawing() const
{
    Drawing drawing;
    drawing.run = m_run;
    drawing.firstVisible = m_view.FirstVisible();
    drawing.viewZoom = m_view.Zoom();
    drawing.columns = m_view.Columns();
    drawing.size = size();
    drawing.zoom = m_zoom;
    const FrameHistory &frames = m_history.Frames();
    const SimulationParameters &parameters = m_history.Origin().Parameters;
    drawing.empty = frames.Empty() || parameters.InputCount < 1;
    if (drawing.empty)
        return drawing;
    drawing.guides = guides(parameters);
    drawing.band = explainedBand();
    drawing.trainedLine = trainedLine();
    drawing.marks = collectMarks(frames, parameters.InputCount);
    drawing.numbers = frameNumbers(frames);
    return drawing;
}

void HistoryChart::drawFrames(QPainter &painter, const Drawing &drawing, const QVector<QRect> &areas) const
{
    painter.save();
    beginChartCoordinates(painter);
    if (drawing.empty) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(thresholdRect(), Qt::AlignCenter, NoFramesText());
    } else {
        if (!drawing.band.isNull()) {
            QColor band = palette().color(QPalette::Highlight);
            band.setAlpha(HighlightAlpha);
            painter.fillRect(drawing.band, band);
        }
        FillRects(painter, drawing.guides, GuideColor, areas);
        if (!drawing.trainedLine.isNull())
            FillRects(painter, {drawing.trainedLine}, Rgb(SchemePalette::DimGreen));
        drawMarks(painter, drawing.marks, areas);
        drawFrameNumbers(painter, drawing.numbers);
    }
    painter.restore();
}

namespace {

// Columns between two changed places of one kind of mark that one repaint
// spans rather than two.
constexpr int JoinedGap = 8;

// The rectangles added, in column order, as the bounding rectangles of runs
// of them that lie close together.
class Runs {
public:
    explicit Runs(QVector<QRect> &out) : m_out(out) {}
    void add(const QRect &rect)
    {
        if (rect.isEmpty())
            return;
        if (!m_run.isNull() && rect.left() <= m_run.right() + JoinedGap) {
            m_run |= rect;
            return;
        }
        flush();
        m_run = rect;
    }
    void flush()
    {
        if (!m_run.isNull())
            m_out << m_run;
        m_run = QRect();
    }

private:
    QVector<QRect> &m_out;
    QRect m_run;
};

// Adds to `changed` where two lists of rectangles of one colour, each in
// column order (by their left edges), differ once `before` has moved
// `shift` columns left: wherever the rectangles starting in a column are not
// the same in both, those of both. A rectangle whose pixels did not all move
// with the scroll, or did not stay in the scrolled area (`moves` says), is
// never the same; of `before` then also where it was. `into`, where not
// null, holds where the pixels moved stay.
template <typename Moves>
void AddDifference(QVector<QRect> &changed, const QVector<QRect> &before, const QVector<QRect> &after, int shift,
                   const Moves &moves, const QRect &into)
{
    Runs runs(changed);
    auto b = before.cbegin();
    auto a = after.cbegin();
    while (b != before.cend() || a != after.cend()) {
        const int left = std::min(b != before.cend() ? b->left() - shift : std::numeric_limits<int>::max(),
                                  a != after.cend() ? a->left() : std::numeric_limits<int>::max());
        auto bEnd = b;
        while (bEnd != before.cend() && bEnd->left() - shift == left)
            ++bEnd;
        auto aEnd = a;
        while (aEnd != after.cend() && aEnd->left() == left)
            ++aEnd;
        const bool same = std::equal(b, bEnd, a, aEnd,
                                     [shift](const QRect &was, const QRect &is) {
                                         return was.translated(-shift, 0) == is;
                                     })
                          && std::all_of(b, bEnd, moves) && std::all_of(a, aEnd, moves);
        if (!same) {
            for (auto rect = b; rect != bEnd; ++rect) {
                const QRect moved = rect->translated(-shift, 0);
                if (shift == 0 || !moves(*rect)) {
                    runs.add(moved);
                    if (shift != 0)
                        changed << *rect;
                } else {
                    runs.add(into.isNull() ? moved : moved & into);
                }
            }
            for (auto rect = a; rect != aEnd; ++rect)
                runs.add(*rect);
        }
        b = bEnd;
        a = aEnd;
    }
    runs.flush();
}

QVector<QRect> Listed(const QRect &rect)
{
    return rect.isNull() ? QVector<QRect>() : QVector<QRect>{rect};
}

// The rows of `rects`, each in column order.
QVector<QVector<QRect>> Rows(const QVector<QRect> &rects)
{
    std::map<int, QVector<QRect>> byRow;
    for (const QRect &rect : rects)
        byRow[rect.top()] << rect;
    QVector<QVector<QRect>> rows;
    for (auto &[top, row] : byRow) {
        std::stable_sort(row.begin(), row.end(), [](const QRect &l, const QRect &r) { return l.left() < r.left(); });
        rows << row;
    }
    return rows;
}

} // namespace

QRect HistoryChart::inkOf(const QRect &rect) const
{
    // At a whole zoom a rectangle covers the pixels of the zoom exactly; at
    // another the painter may round its edges either way.
    const QRect pixels = toWidget(rect);
    return m_zoom == std::floor(m_zoom) ? pixels : pixels.adjusted(-1, -1, 1, 1);
}

void HistoryChart::findScrollArea()
{
    // Inside the plot the background draws the panels' fills, as wide as
    // the plot, and the window's colour between them; the labels lie to the
    // left, the legend above, the frame numbers below. Checked on the image,
    // not assumed: the rows of the plot (on the device's pixels) that are one
    // colour all along, so that a pixel moved along its row lands on the
    // same background. At a zoom that is not whole, the columns at both ends
    // may round either way.
    m_scrollArea = QRect();
    m_scrollCells = QRect();
    const qreal ratio = m_background.devicePixelRatio();
    if (m_background.isNull() || ratio != std::floor(ratio) || m_background.depth() != 32)
        return;
    const int r = static_cast<int>(ratio);
    QRect area = plotArea() & rect();
    if (m_zoom != std::floor(m_zoom))
        area.adjust(1, 0, -1, 0);
    if (area.width() < 2 || (area.right() + 1) * r > m_background.width()
        || (area.bottom() + 1) * r > m_background.height())
        return;
    const auto even = [&](int y) {
        for (int row = y * r; row < (y + 1) * r; ++row) {
            const QRgb *pixel = reinterpret_cast<const QRgb *>(m_background.constScanLine(row)) + area.left() * r;
            const QRgb first = *pixel;
            if (!std::all_of(pixel, pixel + area.width() * r, [first](QRgb p) { return p == first; }))
                return false;
        }
        return true;
    };
    int top = area.top();
    int bottom = area.bottom();
    while (top <= bottom && !even(top))
        ++top;
    while (bottom >= top && !even(bottom))
        --bottom;
    for (int y = top + 1; y < bottom; ++y)
        if (!even(y))
            return;
    if (top > bottom)
        return;
    m_scrollArea = QRect(area.left(), top, area.width(), bottom - top + 1);
    // The same in the chart's own coordinates: a rectangle's pixels lie in
    // the area where its edges do (each edge's pixel depends on that edge
    // alone).
    const QRect plot = plotRect();
    const auto ink = [this](int x, int y) { return inkOf(QRect(x, y, 1, 1)); };
    int left = plot.left();
    while (left <= plot.right() && ink(left, plot.top()).left() < m_scrollArea.left())
        ++left;
    int right = plot.right();
    while (right >= left && ink(right, plot.top()).right() > m_scrollArea.right())
        --right;
    int cellTop = plot.top();
    while (cellTop <= plot.bottom() && ink(plot.left(), cellTop).top() < m_scrollArea.top())
        ++cellTop;
    int cellBottom = plot.bottom();
    while (cellBottom >= cellTop && ink(plot.left(), cellBottom).bottom() > m_scrollArea.bottom())
        --cellBottom;
    if (left <= right && cellTop <= cellBottom)
        m_scrollCells = QRect(QPoint(left, cellTop), QPoint(right, cellBottom));
}

int HistoryChart::columnsToScroll(const Drawing &before, const Drawing &after)
{
    // Only where the columns show the same run on the same chart, the view
    // moved on by whole columns, and that is a whole number of pixels.
    if (before.run != after.run || before.firstVisible == after.firstVisible || before.viewZoom != after.viewZoom
        || before.columns != after.columns || before.size != after.size || before.zoom != after.zoom
        || before.zoom != m_zoom || before.size != size() || before.empty || after.empty
        || before.guides != after.guides)
        return 0;
    const int64_t frames = after.firstVisible - before.firstVisible;
    int64_t columns = 0;
    if (after.viewZoom <= 0) {
        columns = frames * (int64_t{1} << -after.viewZoom);
    } else {
        const int64_t framesPerColumn = int64_t{1} << after.viewZoom;
        if (frames % framesPerColumn != 0)
            return 0;
        columns = frames / framesPerColumn;
    }
    // Moved further, as much is repainted as in a repaint of it all.
    if (std::abs(columns) > after.columns / 2)
        return 0;
    const double pixels = static_cast<double>(columns) * m_zoom;
    if (pixels != std::floor(pixels))
        return 0;
    ensureBackground();
    if (m_scrollCells.isEmpty() || m_scrollArea.width() <= std::abs(pixels))
        return 0;
    return static_cast<int>(columns);
}

QRegion HistoryChart::changedArea(const Drawing &before, const Drawing &after, int shift) const
{
    if (shift == 0
        && (before.run != after.run || before.firstVisible != after.firstVisible || before.viewZoom != after.viewZoom
            || before.columns != after.columns || before.size != after.size || before.zoom != after.zoom
            || before.empty != after.empty || before.guides != after.guides))
        return QRegion(rect());
    if (after.empty)
        return {};
    // In the chart's coordinates, each part on its own. A part moved with
    // the scroll is the same where its pixels moved wholly and stayed in the
    // scrolled area.
    const auto moves = [&](const QRect &rect) { return shift == 0 || m_scrollCells.contains(rect); };
    const QRect into = shift == 0 ? QRect() : plotRect();
    QVector<QRect> changed;
    AddDifference(changed, Listed(before.band), Listed(after.band), shift, moves, into);
    AddDifference(changed, Listed(before.trainedLine), Listed(after.trainedLine), shift, moves, into);
    if (shift != 0) {
        // The guides' dashes keep their places on the chart: moved by other
        // than their period, a row is drawn again.
        for (const QVector<QRect> &row : Rows(after.guides))
            AddDifference(changed, row, row, shift, moves, into);
    }
    const ColumnMarks &b = before.marks;
    const ColumnMarks &a = after.marks;
    for (const auto &[from, to] : {std::pair{&b.thresholdLines, &a.thresholdLines}, std::pair{&b.nLines, &a.nLines},
                                   std::pair{&b.zLines, &a.zLines}, std::pair{&b.firedMarks, &a.firedMarks},
                                   std::pair{&b.quietMarks, &a.quietMarks}, std::pair{&b.swMarks, &a.swMarks},
                                   std::pair{&b.obMarks, &a.obMarks}})
        AddDifference(changed, *from, *to, shift, moves, into);
    // A frame number's glyphs, with a little room for what reaches out of
    // its box.
    const QFontMetrics metrics(font());
    const auto ink = [&](const QString &text, const QRect &box, int flags) {
        return text.isEmpty() ? QRect() : metrics.boundingRect(box, flags, text).adjusted(-2, -2, 2, 2);
    };
    const FrameNumbers &was = before.numbers;
    const FrameNumbers &is = after.numbers;
    const auto numberChanged = [&](const QString &wasText, const QRect &wasArea, const QString &isText,
                                   const QRect &isArea, int flags) {
        if (shift == 0 && wasText == isText && wasArea == isArea)
            return;
        const QRect wasInk = ink(wasText, wasArea, flags);
        changed << wasInk << ink(isText, isArea, flags);
        // Any of its glyphs that the scroll moved, where they went.
        if (shift != 0 && !wasInk.isEmpty() && m_scrollArea.intersects(inkOf(wasInk)))
            changed << wasInk.translated(-shift, 0);
    };
    numberChanged(was.firstText, was.firstArea, is.firstText, is.firstArea, Qt::AlignLeft | Qt::AlignBottom);
    numberChanged(was.lastText, was.lastArea, is.lastText, is.lastArea, Qt::AlignRight | Qt::AlignBottom);

    // In the widget's pixels, a pixel wider all round for what the zoom
    // rounds the other way.
    QRegion region;
    for (const QRect &rect : std::as_const(changed))
        if (!rect.isEmpty())
            region += toWidget(rect).adjusted(-1, -1, 1, 1);
    if (shift != 0) {
        // The strip the scroll uncovered (Qt asks for it too).
        const int dx = static_cast<int>(std::lround(shift * m_zoom));
        const QRect &area = m_scrollArea;
        region += dx > 0 ? QRect(area.right() - dx + 1, area.top(), dx, area.height())
                         : QRect(area.left(), area.top(), -dx, area.height());
    }
    return region & rect();
}

void HistoryChart::paintPicture(QPainter &painter, QSize size, qreal zoom)
{
    syncView();
    // A chart of its own, never shown, over this one's frames: the size and
    // the zoom of the picture, and the designed font.
    HistoryChart print(m_history);
    print.setPalette(palette());
    print.setZoom(zoom);
    print.resize(size);
    print.m_run = m_run;
    HistoryView &view = print.m_view;
    view = m_view;
    view.SetColumns(print.plotRect().width());
    if (!m_view.Empty()) {
        // The most columns a frame at which the frames shown here fit.
        const int64_t shown = std::min(m_view.VisibleFrames(), m_view.Last() - m_view.FirstVisible() + 1);
        const int64_t columns = view.Columns();
        int level = HistoryView::MostColumnsPerFrameLevel;
        while (level < view.MaxZoom() && (level < 0 ? columns >> -level : columns << level) < shown)
            ++level;
        view.ZoomBy(level - view.Zoom(), 0);
        if (!m_view.Following())
            view.ScrollTo(m_view.FirstVisible());
    }
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Window));
    painter.setFont(print.font());
    painter.save();
    print.beginChartCoordinates(painter);
    print.drawBackground(painter);
    painter.restore();
    print.drawFrames(painter, print.drawing(), {});
    painter.restore();
}

void HistoryChart::ensureBackground()
{
    // The unchanging part comes from an image drawn once per size, palette,
    // font and zoom: it spares the texts, and one large fill, at every
    // repaint.
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio)));
    if (m_background.size() == deviceSize && m_background.devicePixelRatio() == ratio)
        return;
    m_background = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(ratio);
    {
        QPainter backgroundPainter(&m_background);
        if (m_zoom != 1.0) // the pixels beyond the chart's whole ones
            backgroundPainter.fillRect(rect(), palette().color(QPalette::Window));
        beginChartCoordinates(backgroundPainter);
        backgroundPainter.setFont(font()); // a painter on an image starts with the application's
        drawBackground(backgroundPainter);
    }
    findScrollArea();
}

QPair<int64_t, int64_t> HistoryChart::columnsOf(int64_t frame) const
{
    const HistoryView::ColumnRange c = m_view.ColumnsOf(frame);
    return {thresholdRect().left() + c.left, c.width};
}

QRect HistoryChart::explainedBand() const
{
    // The frame explained, behind everything.
    const QRect threshold = thresholdRect();
    const auto [x, width] = columnsOf(m_view.Explained());
    if (x + width > threshold.left() && x <= threshold.right())
        return QRect(int(x), threshold.top(), int(width), obRect().bottom() - threshold.top() + 1);
    return {};
}

QVector<QRect> HistoryChart::guides(const SimulationParameters &parameters) const
{
    // Guides at R_max (dashed) and R_min (dotted).
    const QRect threshold = thresholdRect();
    QVector<QRect> guides;
    AddPattern(guides, threshold.left(), threshold.right(), valueY(parameters.RMax), Dashed);
    AddPattern(guides, threshold.left(), threshold.right(), valueY(parameters.RMin), Dotted);
    return guides;
}

QRect HistoryChart::trainedLine() const
{
    // Where the unit became trained.
    const int64_t trained = trainedFrame();
    if (trained == 0)
        return {};
    const QRect threshold = thresholdRect();
    const auto [x, width] = columnsOf(trained);
    if (x >= threshold.left() && x <= threshold.right())
        return VerticalLine(int(x), threshold.top(), countRect().bottom());
    return {};
}

HistoryChart::ColumnMarks HistoryChart::collectMarks(const FrameHistory &frames, int n) const
{
    // One cell per column, or per frame where a frame takes several columns.
    const QRect threshold = thresholdRect();
    const QRect count = countRect();
    const QRect sw = swRect();
    const QRect ob = obRect();
    const int ppf = m_view.ColumnsPerFrame();
    const int32_t countScale = std::max(1, frames.At(frames.Count() - 1).N);
    auto countY = [&](int32_t value) {
        return count.bottom() - static_cast<int>(int64_t{value} * (count.height() - 1) / countScale);
    };
    ColumnMarks marks;
    int previousR = -1, previousN = -1, previousZ = -1;
    const int columns = m_view.Columns();
    for (int column = 0; column < columns; column += ppf) {
        const HistoryView::FrameRange range = m_view.FramesAt(column);
        if (range.count == 0)
            break;
        const FrameSpan span = frames.Summarize(range.frame - frames.FirstFrame(), range.count);
        if (span.Count == 0)
            break;
        const int x = threshold.left() + column;
        const int width = std::min(ppf, columns - column);
        const int markWidth = width >= SeparatedFrameWidth ? width - 1 : width;

        const int high = valueY(span.RHigh);
        const int low = valueY(span.RLow);
        const int from = previousR < 0 ? high : previousR;
        marks.thresholdLines << VerticalLine(x, std::min(from, high), std::max(from, low));
        if (width > 1)
            marks.thresholdLines << HorizontalLine(x, x + width - 1, low);
        previousR = low;

        for (int ones = 0; ones <= n; ++ones) {
            const uint32_t bit = 1u << ones;
            const int y = valueY(double(ones) / n);
            if (span.QuietOnes & bit)
                marks.quietMarks << QRect(x, y, markWidth, 1);
            if (span.FiredOnes & bit)
                marks.firedMarks << QRect(x, y - FiredMarkHeight / 2, markWidth, FiredMarkHeight);
        }

        auto step = [&](QVector<QRect> &lines, int &previous, int32_t first, int32_t last) {
            const int y = countY(last);
            lines << VerticalLine(x, previous < 0 ? countY(first) : previous, y);
            if (width > 1)
                lines << HorizontalLine(x, x + width - 1, y);
            previous = y;
        };
        step(marks.nLines, previousN, span.NFirst, span.NLast);
        step(marks.zLines, previousZ, span.ZFirst, span.ZLast);

        if (span.AnyFlags & FrameRecord::Sw)
            marks.swMarks << QRect(x, sw.top(), markWidth, sw.height());
        if (span.AnyFlags & FrameRecord::Ob)
            marks.obMarks << QRect(x, ob.top(), markWidth, ob.height());
    }
    return marks;
}

void HistoryChart::drawMarks(QPainter &painter, const ColumnMarks &marks, const QVector<QRect> &areas) const
{
    FillRects(painter, marks.zLines, Rgb(SchemePalette::Teal), areas);
    FillRects(painter, marks.nLines, Rgb(SchemePalette::DarkBlue), areas);
    FillRects(painter, marks.thresholdLines, Rgb(SchemePalette::Black), areas);
    FillRects(painter, marks.quietMarks, Rgb(SchemePalette::DarkBlue), areas);
    FillRects(painter, marks.firedMarks, Rgb(SchemePalette::Red), areas);
    FillRects(painter, marks.swMarks, Rgb(SchemePalette::Red), areas);
    FillRects(painter, marks.obMarks, Rgb(SchemePalette::Red), areas);
}

HistoryChart::FrameNumbers HistoryChart::frameNumbers(const FrameHistory &frames) const
{
    const QRect threshold = thresholdRect();
    const QRect axis(threshold.left(), obRect().bottom() + 1, threshold.width(), FrameAxisHeight);
    const QFontMetrics metrics(font());
    FrameNumbers numbers;
    numbers.firstText = QStringLiteral("frame %1").arg(m_view.FirstVisible());
    numbers.firstArea = axis;
    // The newest frame shown, under its column while the run is shorter
    // than the view.
    const int64_t lastShown = std::min(frames.LastFrame(), m_view.FirstVisible() + m_view.VisibleFrames() - 1);
    const HistoryView::ColumnRange lastColumns = m_view.ColumnsOf(lastShown);
    const int lastEnd = std::min<int64_t>(axis.right(), axis.left() + lastColumns.left + lastColumns.width + 1);
    const QString lastText = QString::number(lastShown);
    if (lastShown > m_view.FirstVisible()
        && lastEnd - axis.left()
               >= metrics.horizontalAdvance(numbers.firstText) + metrics.horizontalAdvance(lastText) + LegendSpacing) {
        numbers.lastText = lastText;
        numbers.lastArea = QRect(axis.left(), axis.top(), lastEnd - axis.left(), axis.height());
    }
    return numbers;
}

void HistoryChart::drawFrameNumbers(QPainter &painter, const FrameNumbers &numbers) const
{
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(numbers.firstArea, Qt::AlignLeft | Qt::AlignBottom, numbers.firstText);
    if (!numbers.lastText.isEmpty())
        painter.drawText(numbers.lastArea, Qt::AlignRight | Qt::AlignBottom, numbers.lastText);
}

QVector<HistoryChart::DrawnText> HistoryChart::drawnTexts() const
{
    // Each text's glyphs where Qt places them: in its box with its
    // alignment, or from its baseline.
    QVector<DrawnText> texts;
    auto add = [&](const QFontMetrics &metrics, const QString &text, QPoint baseline) {
        const QRect ink = metrics.tightBoundingRect(text).translated(baseline);
        if (m_zoom == 1.0) {
            texts << DrawnText{text, ink};
            return;
        }
        // Outwards to the widget's whole pixels.
        const int left = static_cast<int>(std::floor(ink.left() * m_zoom));
        const int top = static_cast<int>(std::floor(ink.top() * m_zoom));
        const int right = static_cast<int>(std::ceil((ink.right() + 1) * m_zoom));
        const int bottom = static_cast<int>(std::ceil((ink.bottom() + 1) * m_zoom));
        texts << DrawnText{text, QRect(left, top, right - left, bottom - top)};
    };
    auto addAligned = [&](const QFontMetrics &metrics, const QString &text, const QRect &area, int flags) {
        const QRect placed = metrics.boundingRect(area, flags, text);
        add(metrics, text, QPoint(placed.left(), placed.top() + metrics.ascent()));
    };
    const QFontMetrics metrics(font());
    for (const AxisLabel &label : axisLabels())
        addAligned(metrics, label.text, label.box, Qt::AlignRight | Qt::AlignTop);
    const Legend legend = this->legend();
    const QFontMetrics legendMetrics(legend.font);
    for (int i = 0; i < legend.itemX.size(); ++i)
        add(legendMetrics, legend.captions[i],
            QPoint(legend.itemX[i] + LegendSampleWidth + 2, LegendHeight / 2 + legendMetrics.ascent() / 2 - 1));
    const FrameHistory &frames = m_history.Frames();
    if (frames.Empty() || m_history.Origin().Parameters.InputCount < 1) {
        addAligned(metrics, NoFramesText(), thresholdRect(), Qt::AlignCenter);
        return texts;
    }
    const FrameNumbers numbers = frameNumbers(frames);
    addAligned(metrics, numbers.firstText, numbers.firstArea, Qt::AlignLeft | Qt::AlignBottom);
    if (!numbers.lastText.isEmpty())
        addAligned(metrics, numbers.lastText, numbers.lastArea, Qt::AlignRight | Qt::AlignBottom);
    return texts;
}

QString HistoryChart::NoFramesText()
{
    return QStringLiteral("No frames yet: Run or Step starts a run.");
}

void HistoryChart::drawFocus(QPainter &painter) const
{
    // Around the whole chart, over its margins, in every style.
    if (hasFocus())
        DrawFocusMark(painter, rect(), palette());
}

int HistoryChart::columnAt(int x) const
{
    const int chartX = m_zoom == 1.0 ? x : static_cast<int>(std::floor(x / m_zoom));
    return chartX - plotRect().left();
}

void HistoryChart::changedByUser()
{
    update();
    emit viewChanged();
}

void HistoryChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_view.Empty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    syncView();
    const int column = columnAt(event->position().toPoint().x());
    const HistoryView::FrameRange range = m_view.FramesAt(std::clamp(column, 0, m_view.Columns() - 1));
    m_view.Select(range.count > 0 ? range.frame : m_view.Last());
    changedByUser();
}

void HistoryChart::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    m_wheelRemainder += delta.y() != 0 ? delta.y() : delta.x();
    const int notches = m_wheelRemainder / WheelNotch;
    m_wheelRemainder -= notches * WheelNotch;
    event->accept();
    if (notches == 0 || m_view.Empty())
        return;
    syncView();
    if (event->modifiers() & Qt::ControlModifier) {
        m_view.ZoomBy(-notches, columnAt(event->position().toPoint().x()));
    } else {
        const int64_t framesPerNotch =
            std::max<int64_t>(1, WheelScrollColumns * m_view.FramesPerColumn() / m_view.ColumnsPerFrame());
        m_view.ScrollBy(-notches * framesPerNotch);
    }
    changedByUser();
}

void HistoryChart::keyPressEvent(QKeyEvent *event)
{
    syncView();
    const int middle = m_view.Columns() / 2;
    auto explainedColumn = [this, middle]() {
        const HistoryView::ColumnRange c = m_view.ColumnsOf(m_view.Explained());
        return c.left >= 0 && c.left < m_view.Columns() ? int(c.left) : middle;
    };
    switch (event->key()) {
    case Qt::Key_Left:
        m_view.SelectPrevious();
        break;
    case Qt::Key_Right:
        m_view.SelectNext();
        break;
    case Qt::Key_Home:
        m_view.SelectFirst();
        break;
    case Qt::Key_End:
        m_view.SelectLast();
        break;
    case Qt::Key_PageUp:
        m_view.ScrollBy(-m_view.VisibleFrames());
        break;
    case Qt::Key_PageDown:
        m_view.ScrollBy(m_view.VisibleFrames());
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        m_view.ZoomBy(-1, explainedColumn());
        break;
    case Qt::Key_Minus:
        m_view.ZoomBy(1, explainedColumn());
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    changedByUser();
}
