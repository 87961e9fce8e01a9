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
#include <QRgb>
#include <QSize>
#include <QStringList>
#include <QVector>
#include <QWheelEvent>

#include <algorithm>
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

} // namespace

HistoryChart::HistoryChart(const RunHistory &history, QWidget *parent) : QWidget(parent), m_history(history)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont chartFont = font();
    chartFont.setPixelSize(ChartFontPixels);
    setFont(chartFont);
    setToolTip(QStringLiteral("Click or Left/Right: choose a frame; Home/End: first/newest frame; wheel or "
                              "Page Up/Down: scroll; Ctrl+wheel or +/-: zoom"));
    m_view.SetColumns(plotArea().width());
}

QSize HistoryChart::sizeHint() const
{
    return {320, 120};
}

QSize HistoryChart::minimumSizeHint() const
{
    return {AxisWidth + RightMargin + 40, LegendHeight + PanelGap + CountHeight + 2 * (RowGap + RowHeight)
                                              + FrameAxisHeight + SmallestThresholdHeight};
}

QRect HistoryChart::thresholdArea() const
{
    const int fixed = LegendHeight + PanelGap + CountHeight + 2 * (RowGap + RowHeight) + FrameAxisHeight;
    const int height = std::max(SmallestThresholdHeight, this->height() - fixed);
    return {AxisWidth, LegendHeight, std::max(1, width() - AxisWidth - RightMargin), height};
}

QRect HistoryChart::countArea() const
{
    const QRect r = thresholdArea();
    return {r.left(), r.bottom() + 1 + PanelGap, r.width(), CountHeight};
}

QRect HistoryChart::swRow() const
{
    const QRect c = countArea();
    return {c.left(), c.bottom() + 1 + RowGap, c.width(), RowHeight};
}

QRect HistoryChart::obRow() const
{
    const QRect sw = swRow();
    return {sw.left(), sw.bottom() + 1 + RowGap, sw.width(), RowHeight};
}

QRect HistoryChart::plotArea() const
{
    const QRect r = thresholdArea();
    return {r.topLeft(), obRow().bottomRight()};
}

int HistoryChart::thresholdY(double value) const
{
    const QRect r = thresholdArea();
    value = std::clamp(value, 0.0, 1.0);
    return r.top() + ValueInset + static_cast<int>(std::lround((1.0 - value) * (r.height() - 1 - 2 * ValueInset)));
}

void HistoryChart::syncView()
{
    if (m_history.RunNumber() != m_run) {
        m_run = m_history.RunNumber();
        m_view.Reset();
    }
    m_view.SetColumns(plotArea().width());
    const FrameHistory &frames = m_history.Frames();
    m_view.SetFrames(frames.FirstFrame(), frames.LastFrame());
}

void HistoryChart::refresh()
{
    syncView();
    update();
}

void HistoryChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view.SetColumns(plotArea().width());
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

void HistoryChart::drawBackground(QPainter &painter) const
{
    // What does not change from frame to frame: panels, labels and legend.
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Window));

    const QRect threshold = thresholdArea();
    const QRect count = countArea();
    const QRect sw = swRow();
    const QRect ob = obRow();
    painter.fillRect(threshold, pal.color(QPalette::Base));
    painter.fillRect(count, pal.color(QPalette::Base));
    painter.fillRect(sw, Rgb(SchemePalette::FrameFill));
    painter.fillRect(ob, Rgb(SchemePalette::FrameFill));

    const QFontMetrics metrics(font());
    const QColor text = pal.color(QPalette::WindowText);
    auto label = [&](const QRect &area, const QString &caption, QColor color, Qt::Alignment vertical) {
        painter.setPen(color);
        const int y = vertical == Qt::AlignTop      ? area.top() - 1
                      : vertical == Qt::AlignBottom ? area.bottom() + 2 - metrics.height()
                                                    : area.center().y() + 1 - metrics.height() / 2;
        painter.drawText(QRect(0, y, AxisWidth - 3, metrics.height()), Qt::AlignRight | Qt::AlignTop, caption);
    };
    label(threshold, QStringLiteral("1"), text, Qt::AlignTop);
    label(threshold, QStringLiteral("0"), text, Qt::AlignBottom);
    label(count, QStringLiteral("N"), Rgb(SchemePalette::DarkBlue), Qt::AlignTop);
    label(count, QStringLiteral("Z"), Rgb(SchemePalette::Teal), Qt::AlignBottom);
    label(sw, QStringLiteral("Sw"), text, Qt::AlignVCenter);
    label(ob, QStringLiteral("Ob"), text, Qt::AlignVCenter);

    // The legend at its own size where it fits above the R panel; in a
    // narrower chart it starts at the left edge, its items move closer
    // together and its font gets smaller, so that every item is shown.
    const int middle = LegendHeight / 2;
    const QStringList captions{QStringLiteral("R"),     QStringLiteral("a/n fired"), QStringLiteral("not"),
                               QStringLiteral("R_max"), QStringLiteral("R_min"),     QStringLiteral("trained")};
    QFont legendFont = font();
    int x = threshold.left();
    int spacing = LegendSpacing;
    auto legendWidth = [&captions](const QFontMetrics &m, int gap) {
        int width = gap * (static_cast<int>(captions.size()) - 1);
        for (const QString &caption : captions)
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
    painter.setFont(legendFont);
    const QFontMetrics legendMetrics(legendFont);
    auto item = [&](auto &&drawSample, const QString &caption) {
        drawSample(x);
        painter.setPen(text);
        painter.drawText(QPoint(x + LegendSampleWidth + 2, middle + legendMetrics.ascent() / 2 - 1), caption);
        x += LegendSampleWidth + 2 + legendMetrics.horizontalAdvance(caption) + spacing;
    };
    item(
        [&](int x0) {
            painter.setPen(Rgb(SchemePalette::Black));
            painter.drawLine(x0, middle, x0 + LegendSampleWidth - 1, middle);
        },
        captions[0]);
    item(
        [&](int x0) {
            painter.fillRect(QRect(x0 + 2, middle - 1, LegendSampleWidth - 4, FiredMarkHeight),
                             Rgb(SchemePalette::Red));
        },
        captions[1]);
    item(
        [&](int x0) {
            painter.fillRect(QRect(x0 + 2, middle, LegendSampleWidth - 4, 1), Rgb(SchemePalette::DarkBlue));
        },
        captions[2]);
    item(
        [&](int x0) {
            painter.setPen(QPen(GuideColor, 1, Qt::DashLine));
            painter.drawLine(x0, middle, x0 + LegendSampleWidth - 1, middle);
        },
        captions[3]);
    item(
        [&](int x0) {
            painter.setPen(QPen(GuideColor, 1, Qt::DotLine));
            painter.drawLine(x0, middle, x0 + LegendSampleWidth - 1, middle);
        },
        captions[4]);
    item(
        [&](int x0) {
            painter.setPen(Rgb(SchemePalette::DimGreen));
            painter.drawLine(x0 + LegendSampleWidth / 2, 2, x0 + LegendSampleWidth / 2, LegendHeight - 3);
        },
        captions[5]);
    painter.setFont(font());
}

// What the columns in view show, gathered column by column and drawn kind
// by kind.
struct HistoryChart::ColumnMarks {
    QVector<QLine> thresholdLines, nLines, zLines;
    QVector<QRect> firedMarks, quietMarks, swMarks, obMarks;
};

void HistoryChart::paintEvent(QPaintEvent *)
{
    syncView();
    ensureBackground();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_background);

    const FrameHistory &frames = m_history.Frames();
    const SimulationParameters &parameters = m_history.Origin().Parameters;
    if (frames.Empty() || parameters.InputCount < 1) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(thresholdArea(), Qt::AlignCenter, QStringLiteral("No frames yet: Run or Step starts a run."));
        drawFocus(painter);
        return;
    }
    drawExplainedFrame(painter);
    drawGuides(painter, parameters);
    drawTrainedMark(painter);
    drawMarks(painter, collectMarks(frames, parameters.InputCount));
    drawFrameNumbers(painter, frames);
    drawFocus(painter);
}

void HistoryChart::ensureBackground()
{
    // The unchanging part comes from an image drawn once per size, palette
    // and font: it spares the texts, and one large fill, at every repaint.
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio)));
    if (m_background.size() == deviceSize && m_background.devicePixelRatio() == ratio)
        return;
    m_background = QImage(deviceSize, QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(ratio);
    QPainter backgroundPainter(&m_background);
    backgroundPainter.setFont(font()); // a painter on an image starts with the application's
    drawBackground(backgroundPainter);
}

QPair<int64_t, int64_t> HistoryChart::columnsOf(int64_t frame) const
{
    const HistoryView::ColumnRange c = m_view.ColumnsOf(frame);
    return {thresholdArea().left() + c.left, c.width};
}

void HistoryChart::drawExplainedFrame(QPainter &painter) const
{
    // The frame explained, behind everything.
    const QRect threshold = thresholdArea();
    const auto [x, width] = columnsOf(m_view.Explained());
    if (x + width > threshold.left() && x <= threshold.right()) {
        QColor band = palette().color(QPalette::Highlight);
        band.setAlpha(HighlightAlpha);
        painter.fillRect(QRect(int(x), threshold.top(), int(width), obRow().bottom() - threshold.top() + 1), band);
    }
}

void HistoryChart::drawGuides(QPainter &painter, const SimulationParameters &parameters) const
{
    // Guides at R_max and R_min.
    const QRect threshold = thresholdArea();
    painter.setPen(QPen(GuideColor, 1, Qt::DashLine));
    painter.drawLine(threshold.left(), thresholdY(parameters.RMax), threshold.right(), thresholdY(parameters.RMax));
    painter.setPen(QPen(GuideColor, 1, Qt::DotLine));
    painter.drawLine(threshold.left(), thresholdY(parameters.RMin), threshold.right(), thresholdY(parameters.RMin));
}

void HistoryChart::drawTrainedMark(QPainter &painter) const
{
    // Where the unit became trained.
    const int64_t trained = trainedFrame();
    if (trained == 0)
        return;
    const QRect threshold = thresholdArea();
    const auto [x, width] = columnsOf(trained);
    if (x >= threshold.left() && x <= threshold.right()) {
        painter.setPen(Rgb(SchemePalette::DimGreen));
        painter.drawLine(int(x), threshold.top(), int(x), countArea().bottom());
    }
}

HistoryChart::ColumnMarks HistoryChart::collectMarks(const FrameHistory &frames, int n) const
{
    // One cell per column, or per frame where a frame takes several columns.
    const QRect threshold = thresholdArea();
    const QRect count = countArea();
    const QRect sw = swRow();
    const QRect ob = obRow();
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

        const int high = thresholdY(span.RHigh);
        const int low = thresholdY(span.RLow);
        const int from = previousR < 0 ? high : previousR;
        marks.thresholdLines << QLine(x, std::min(from, high), x, std::max(from, low));
        if (width > 1)
            marks.thresholdLines << QLine(x, low, x + width - 1, low);
        previousR = low;

        for (int ones = 0; ones <= n; ++ones) {
            const uint32_t bit = 1u << ones;
            const int y = thresholdY(double(ones) / n);
            if (span.QuietOnes & bit)
                marks.quietMarks << QRect(x, y, markWidth, 1);
            if (span.FiredOnes & bit)
                marks.firedMarks << QRect(x, y - FiredMarkHeight / 2, markWidth, FiredMarkHeight);
        }

        auto step = [&](QVector<QLine> &lines, int &previous, int32_t first, int32_t last) {
            const int y = countY(last);
            lines << QLine(x, previous < 0 ? countY(first) : previous, x, y);
            if (width > 1)
                lines << QLine(x, y, x + width - 1, y);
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

void HistoryChart::drawMarks(QPainter &painter, const ColumnMarks &marks) const
{
    painter.setPen(Rgb(SchemePalette::Teal));
    painter.drawLines(marks.zLines);
    painter.setPen(Rgb(SchemePalette::DarkBlue));
    painter.drawLines(marks.nLines);
    painter.setPen(Rgb(SchemePalette::Black));
    painter.drawLines(marks.thresholdLines);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Rgb(SchemePalette::DarkBlue));
    painter.drawRects(marks.quietMarks);
    painter.setBrush(Rgb(SchemePalette::Red));
    painter.drawRects(marks.firedMarks);
    painter.drawRects(marks.swMarks);
    painter.drawRects(marks.obMarks);
}

void HistoryChart::drawFrameNumbers(QPainter &painter, const FrameHistory &frames) const
{
    // The frame numbers at both ends.
    const QRect threshold = thresholdArea();
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect axis(threshold.left(), obRow().bottom() + 1, threshold.width(), FrameAxisHeight);
    const int64_t lastShown = std::min(frames.LastFrame(), m_view.FirstVisible() + m_view.VisibleFrames() - 1);
    const QString firstText = QStringLiteral("frame %1").arg(m_view.FirstVisible());
    painter.drawText(axis, Qt::AlignLeft | Qt::AlignBottom, firstText);
    // The newest frame shown, under its column while the run is shorter
    // than the view.
    const HistoryView::ColumnRange lastColumns = m_view.ColumnsOf(lastShown);
    const int lastEnd = std::min<int64_t>(axis.right(), axis.left() + lastColumns.left + lastColumns.width + 1);
    const QString lastText = QString::number(lastShown);
    const QFontMetrics axisMetrics(font());
    if (lastShown > m_view.FirstVisible()
        && lastEnd - axis.left()
               >= axisMetrics.horizontalAdvance(firstText) + axisMetrics.horizontalAdvance(lastText) + LegendSpacing)
        painter.drawText(QRect(axis.left(), axis.top(), lastEnd - axis.left(), axis.height()),
                         Qt::AlignRight | Qt::AlignBottom, lastText);
}

void HistoryChart::drawFocus(QPainter &painter) const
{
    // Around the whole chart, over its margins, in every style.
    if (hasFocus())
        DrawFocusMark(painter, rect(), palette());
}

int HistoryChart::columnAt(int x) const
{
    return x - plotArea().left();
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
