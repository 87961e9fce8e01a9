/*
 * Draws one column per experiment value: a box plot of its runs and, where there is a theory, a
 * second box beside it. The layout goes in two steps, first the scale and plot area from all the
 * values, then the marks of each column within them. Painting and the geometry queries share these
 * steps, so what is reported matches what is drawn. Clicks and arrow keys both change the choice
 * through one method, which repaints and tells listeners.
 */
#include "ExperimentChart.h"

#include <QColor>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace {

const QColor RunsColour(40, 90, 180);
const QColor TheoryColour(120, 120, 120);
const QColor CensoredColour(190, 40, 40);
const QColor ChosenColour(255, 235, 160);

// A round step for about `ticks` lines up to `top`: 1, 2 or 5 times a power of ten.
double NiceStep(double top, int ticks)
{
    // The floor keeps log10 finite when top is 0. For top 730 and 5 ticks, raw is 146 and power
    // 100; 1 * 100 is too small, so the step is 200.
    const double raw = std::max(top / ticks, 1e-9);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= raw)
            return factor * power;
    }
    // Reached only if rounding in log10 and pow leaves even 10 * power just below raw.
    return 10 * power;
}

QString Number(double value)
{
    // Seven digits show whole numbers below a million in full; larger ones are cut to three
    // significant digits, which keeps the scale's margin narrow.
    return QLocale().toString(value, 'g', value >= 1e6 ? 3 : 7);
}

// The count of runs at the cap, and "> cap" where the median is among them,
// shortened where the column is narrow.
QString CensoredText(const ValueSummary &runs, const QFontMetricsF &metrics, double column)
{
    // Twelve censored runs read "12 > cap", or just "12" in a narrow column. Layout and painting
    // both call this, so the measured text is the one drawn.
    QString text = runs.Median.BeyondCap ? QStringLiteral("> cap") : QStringLiteral("%1 > cap").arg(runs.Censored);
    if (metrics.horizontalAdvance(text) > column)
        text = runs.Median.BeyondCap ? QStringLiteral(">") : QString::number(runs.Censored);
    return text;
}

QString NeverWord()
{
    return QStringLiteral("never");
}

} // namespace

ExperimentChart::ExperimentChart(QWidget *parent) : QWidget(parent)
{
    // Takes focus by Tab as well as by click; without focus the arrow keys would not arrive.
    setFocusPolicy(Qt::StrongFocus);
    // Narrow enough to leave room for the runs of a value beside it.
    setMinimumSize(150, 100);
    setAccessibleName(QStringLiteral("Experiment chart"));
}

void ExperimentChart::setValues(std::vector<ChartValue> values, const QString &axisTitle, const QString &measureTitle,
                                int64_t cap, bool waits)
{
    m_values = std::move(values);
    m_axisTitle = axisTitle;
    m_measureTitle = measureTitle;
    m_cap = cap;
    m_waits = waits;
    // Checked against the new values: a choice still in range is kept, otherwise it is dropped
    // without emitting valueChosen.
    if (m_chosen >= static_cast<int>(m_values.size()))
        m_chosen = -1;
    update();
}

void ExperimentChart::choose(int index)
{
    // -1 is allowed and clears the choice. Returning on an unchanged index also stops a loop if a
    // listener answers valueChosen by choosing the same index again.
    if (index < -1 || index >= static_cast<int>(m_values.size()) || index == m_chosen)
        return;
    m_chosen = index;
    update();
    emit valueChosen(index);
}

double ExperimentChart::Plot::columnCentre(int index, int count) const
{
    // With 4 columns in an area 100 wide, index 1 is centred 37.5 from the left edge.
    return Area.left() + (index + 0.5) * Area.width() / std::max(count, 1);
}

double ExperimentChart::Plot::y(double value) const
{
    // Screen y grows downwards, so 0 lies on the bottom edge. Values above Top are held at the
    // upper edge; callers that must not show them there have to check first.
    return Area.bottom() - std::clamp(value / Top, 0.0, 1.0) * Area.height();
}

ExperimentChart::Plot ExperimentChart::plotIn(const QRectF &rect, const QFontMetricsF &metrics, bool withLegend) const
{
    // The highest figure drawn sets the scale; the cap when a run reached it.
    double top = 1;
    // Starting from 1 gives a chart without values a usable scale and keeps Top above 0, which the
    // division in y() needs.
    for (const ChartValue &value : m_values) {
        if (value.Runs.Runs > 0) {
            top = std::max(top, static_cast<double>(value.Runs.Greatest));
            top = std::max(top, value.Runs.Mean);
            if (value.Runs.Censored > 0)
                top = std::max(top, static_cast<double>(m_cap));
        }
        if (value.Theory && !value.Theory->Never) {
            // For a wait, an upper quartile of 0 means it lies beyond the cap, so the cap stands
            // in for it; for a count, 0 is a real figure.
            const double upper = value.Theory->UpperQuartile > 0 || value.Theory->Counts
                                     ? double(value.Theory->UpperQuartile)
                                     : double(m_cap);
            top = std::max(top, upper);
            const double mean = static_cast<double>(value.Theory->Mean);
            // The theoretical mean of a wait ignores the cap and can be huge. Limiting it here
            // keeps it from squeezing the runs into the bottom of the chart.
            top = std::max(top, value.Theory->Counts ? mean : std::min(mean, static_cast<double>(m_cap)));
        }
    }
    const double step = NiceStep(top, 5);
    Plot plot;
    // Rounded up to a whole step so that the top scale line is the area's edge: 730 with a step of
    // 200 gives 800.
    plot.Top = std::ceil(top / step) * step;
    // Needs Top first, since the widest scale label sets the margin; the extra text height is for
    // the measure's title, which is drawn sideways.
    const double left = metrics.horizontalAdvance(Number(plot.Top)) + metrics.height() + 10;
    const double line = metrics.height();
    // Room above for the legend and the counts of censored runs, below for
    // the values and the axis's title.
    const double above = (withLegend ? 2.2 : 1.2) * line;
    plot.Area = QRectF(rect.left() + left, rect.top() + above, rect.width() - left - 8,
                       rect.height() - above - 2.6 * line);
    return plot;
}

QRectF ExperimentChart::plotArea() const
{
    return plotIn(QRectF(rect()), QFontMetricsF(font()), false).Area;
}

ExperimentChart::ValueMarks ExperimentChart::marksOf(int index) const
{
    const QFontMetricsF metrics(font());
    return marksIn(index, plotIn(QRectF(rect()), metrics, false), metrics);
}

ExperimentChart::ValueMarks ExperimentChart::marksIn(int index, const Plot &plot, const QFontMetricsF &metrics) const
{
    ValueMarks marks;
    const int count = static_cast<int>(m_values.size());
    // An index out of range gives marks with nothing set rather than an error.
    if (index < 0 || index >= count)
        return marks;
    const QRectF &area = plot.Area;
    const double line = metrics.height();
    const double column = area.width() / std::max(count, 1);
    // The box takes 30% of the column within 3 to 40 pixels, so it stays visible in a crowded
    // chart and modest in a sparse one.
    const double box = std::clamp(column * 0.3, 3.0, 40.0);
    const double centre = plot.columnCentre(index, count);
    // Reaches below the plot to take in the value's label.
    marks.Column = QRectF(centre - column / 2, area.top(), column, area.height() + 1.3 * line);

    const ChartValue &value = m_values[static_cast<std::size_t>(index)];
    // Runs move left only when a theory needs the right side. With a box of 30, the runs span -33
    // to -3 around the centre and the theory 8 to 28.
    const double runsX = value.Theory ? centre - box * 0.6 : centre;
    const ValueSummary &runs = value.Runs;
    // A quantile beyond the cap has no known value, so it is drawn at the cap.
    auto quartileY = [&](const RunQuantile &q) { return plot.y(q.BeyondCap ? double(m_cap) : q.Value); };
    if (runs.Runs > 0) {
        marks.HasRuns = true;
        // Whiskers need at least one run that had its event.
        marks.HasWhiskers = runs.Censored < runs.Runs;
        marks.LowerWhisker = QLineF(QPointF(runsX, plot.y(double(runs.Least))), QPointF(runsX, quartileY(runs.LowerQuartile)));
        marks.UpperWhisker = QLineF(QPointF(runsX, quartileY(runs.UpperQuartile)), QPointF(runsX, plot.y(double(runs.Greatest))));
        // The upper quartile comes first because it has the smaller y; the other way round the
        // height would be negative.
        marks.Box = QRectF(QPointF(runsX - box / 2, quartileY(runs.UpperQuartile)),
                           QPointF(runsX + box / 2, quartileY(runs.LowerQuartile)));
        marks.Median = QLineF(QPointF(runsX - box / 2, quartileY(runs.Median)), QPointF(runsX + box / 2, quartileY(runs.Median)));
        marks.Mean = QPointF(runsX, plot.y(runs.Mean));
        marks.MeanRadius = std::min(box / 2, std::max(4.0, line / 3));
        if (runs.Censored > 0) {
            const QString text = CensoredText(runs, metrics, column);
            const double width = metrics.horizontalAdvance(text);
            // Centred on the column, not on the runs' box, because the text was fitted to the
            // column's whole width.
            marks.Censored = QRectF(centre - width / 2, area.top() - 0.3 * line - metrics.ascent(), width, metrics.height());
        }
    }
    if (value.Theory) {
        marks.HasTheory = true;
        const double tx = centre + box * 0.6;
        const WaitTheory &theory = *value.Theory;
        // When the event cannot happen, the quartiles are still 0 and the mean holds only part of
        // its sum, so the word replaces all the figures.
        if (theory.Never) {
            marks.TheoryNever = true;
            const double width = metrics.horizontalAdvance(NeverWord());
            marks.NeverText = QRectF(tx - width / 2, area.bottom() - 0.5 * line - metrics.ascent(), width, metrics.height());
            return marks;
        }
        // A frame of 0 lies beyond the cap; a count of 0 is a count.
        auto at = [&](int64_t figure) { return plot.y(figure > 0 || theory.Counts ? double(figure) : double(m_cap)); };
        marks.TheoryBox = QRectF(QPointF(tx - box / 3, at(theory.UpperQuartile)), QPointF(tx + box / 3, at(theory.LowerQuartile)));
        marks.TheoryMedian = QLineF(QPointF(tx - box / 3, at(theory.Median)), QPointF(tx + box / 3, at(theory.Median)));
        // Above the scale, y() would pin the circle to the upper edge and show a false mean. With
        // a cap and Top of 1000, a mean of 5000 is left out.
        marks.TheoryMeanShown = theory.Mean <= static_cast<long double>(plot.Top);
        marks.TheoryMean = QPointF(tx, plot.y(double(theory.Mean)));
        marks.TheoryMeanRadius = std::max(3.5, line / 4);
    }
    return marks;
}

int ExperimentChart::valueAt(int x) const
{
    const Plot plot = plotIn(QRectF(rect()), QFontMetricsF(font()), false);
    if (m_values.empty() || x < plot.Area.left() || x > plot.Area.right())
        return -1;
    // In an area 200 wide with 4 values, 120 pixels in gives 2.4, so index 2. The right edge
    // itself gives 4, which the clamp brings back to 3.
    const int index = static_cast<int>((x - plot.Area.left()) * static_cast<double>(m_values.size()) / plot.Area.width());
    return std::clamp(index, 0, static_cast<int>(m_values.size()) - 1);
}

void ExperimentChart::paintChart(QPainter &painter, const QRectF &rect, bool forPicture) const
{
    const QPalette colours = palette();
    // A painter begun on the widget starts with the widget's font, which keeps the drawing in step
    // with marksOf; a painter for a picture may bring another.
    const QFontMetricsF metrics(painter.font());
    const Plot plot = plotIn(rect, metrics, forPicture);
    const QRectF &area = plot.Area;
    const int count = static_cast<int>(m_values.size());
    const double line = metrics.height();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The legend above the plot; on the page the text under the chart says it.
    if (forPicture) {
        double x = area.left();
        const double y = rect.top() + line;
        // Each entry moves x on past its swatch and text, so the order of the calls is the order
        // from left to right.
        auto entry = [&](const QColor &colour, const QString &text) {
            painter.fillRect(QRectF(x, y - 0.75 * line, 0.8 * line, 0.8 * line), colour);
            x += line;
            painter.setPen(colours.color(QPalette::WindowText));
            painter.drawText(QPointF(x, y), text);
            x += metrics.horizontalAdvance(text) + line;
        };
        entry(RunsColour, QStringLiteral("runs: quartiles, median, ◆ mean, whiskers least to greatest"));
        if (m_waits)
            entry(TheoryColour, QStringLiteral("theory"));
        if (m_waits)
            entry(CensoredColour, QStringLiteral("reached the cap"));
    }

    // The scale.
    painter.setPen(colours.color(QPalette::Mid));
    // Top is at most five of the steps it was rounded to, so this yields that same step again.
    const double step = NiceStep(plot.Top, 5);
    // The half step of slack keeps the top line even if repeated addition drifts slightly above
    // Top, without letting in another.
    for (double tick = 0; tick <= plot.Top + step / 2; tick += step) {
        const double y = plot.y(tick);
        painter.setPen(QPen(colours.color(QPalette::Midlight), 1));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(colours.color(QPalette::WindowText));
        const QString text = Number(tick);
        painter.drawText(QPointF(area.left() - 4 - metrics.horizontalAdvance(text), y + metrics.ascent() / 2 - 1), text);
    }
    painter.setPen(colours.color(QPalette::WindowText));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.bottomLeft(), area.topLeft());
    painter.save();
    // The origin moves to the title's place before turning, so the text runs upwards, centred on
    // the axis. The restore puts back the coordinates that all later drawing relies on.
    painter.translate(rect.left() + line * 0.9, area.center().y());
    painter.rotate(-90);
    painter.drawText(QPointF(-metrics.horizontalAdvance(m_measureTitle) / 2, 0), m_measureTitle);
    painter.restore();
    painter.drawText(QPointF(area.center().x() - metrics.horizontalAdvance(m_axisTitle) / 2, rect.bottom() - 0.3 * line),
                     m_axisTitle);
    // A cap above the scale is skipped, as y() would draw its line at the upper edge, at the wrong
    // value.
    if (m_waits && m_cap > 0 && m_cap <= plot.Top) {
        painter.setPen(QPen(CensoredColour, 1, Qt::DashLine));
        painter.drawLine(QPointF(area.left(), plot.y(double(m_cap))), QPointF(area.right(), plot.y(double(m_cap))));
    }

    const double column = area.width() / std::max(count, 1);
    // Every stride-th value is labelled, so that no two labels meet.
    double widest = 0;
    for (const ChartValue &value : m_values)
        widest = std::max(widest, metrics.horizontalAdvance(value.Label));
    // With the widest label 50, a text height of 16 and columns of 20, 58 / 20 rounds up to 3, so
    // every third value is labelled.
    const int stride = std::max(1, static_cast<int>(std::ceil((widest + metrics.height() / 2) / column)));
    for (int i = 0; i < count; ++i) {
        const ChartValue &value = m_values[static_cast<std::size_t>(i)];
        const ValueMarks marks = marksIn(i, plot, metrics);
        const double centre = marks.Column.center().x();
        // Painted before the column's marks, which would otherwise be covered. A picture leaves
        // out the choice.
        if (i == m_chosen && !forPicture)
            painter.fillRect(QRectF(marks.Column.left(), area.top(), column, area.height()), ChosenColour);
        painter.setPen(colours.color(QPalette::WindowText));
        if (i % stride == 0)
            painter.drawText(QPointF(centre - metrics.horizontalAdvance(value.Label) / 2, area.bottom() + line),
                             value.Label);

        const ValueSummary &runs = value.Runs;
        if (marks.HasRuns) {
            painter.setPen(QPen(RunsColour, 1.5));
            if (marks.HasWhiskers) {
                painter.drawLine(marks.LowerWhisker);
                painter.drawLine(marks.UpperWhisker);
            }
            // Mostly transparent, so that the scale lines still show through the box.
            painter.fillRect(marks.Box, QColor(RunsColour.red(), RunsColour.green(), RunsColour.blue(), 60));
            painter.drawRect(marks.Box);
            // The colour warns that this line stands at the cap in place of a median that lies
            // beyond it.
            painter.setPen(QPen(runs.Median.BeyondCap ? CensoredColour : RunsColour, 3));
            painter.drawLine(marks.Median);
            QPainterPath diamond;
            const double d = marks.MeanRadius;
            diamond.moveTo(marks.Mean.x(), marks.Mean.y() - d);
            diamond.lineTo(marks.Mean.x() + d, marks.Mean.y());
            diamond.lineTo(marks.Mean.x(), marks.Mean.y() + d);
            diamond.lineTo(marks.Mean.x() - d, marks.Mean.y());
            diamond.closeSubpath();
            // The white edge sets the diamond off from the box and median line behind it.
            painter.setPen(QPen(Qt::white, 1));
            painter.fillPath(diamond, RunsColour.darker(130));
            painter.drawPath(diamond);
            if (!marks.Censored.isEmpty()) {
                painter.setPen(CensoredColour);
                // Text is drawn from its baseline, which lies one descent above the bottom of the
                // measured rectangle.
                painter.drawText(marks.Censored.bottomLeft() - QPointF(0, metrics.descent()), CensoredText(runs, metrics, column));
            }
        }
        if (marks.HasTheory) {
            painter.setPen(QPen(TheoryColour, 1.5));
            if (marks.TheoryNever) {
                painter.drawText(marks.NeverText.bottomLeft() - QPointF(0, metrics.descent()), NeverWord());
                // Skips the theory's box, whose marks were not set; nothing else follows for this
                // value.
                continue;
            }
            painter.drawRect(marks.TheoryBox);
            painter.setPen(QPen(TheoryColour, 3));
            painter.drawLine(marks.TheoryMedian);
            if (marks.TheoryMeanShown) {
                painter.setPen(QPen(TheoryColour, 1.5));
                // Left open, to tell the theory's mean from the filled diamond of the runs.
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(marks.TheoryMean, marks.TheoryMeanRadius, marks.TheoryMeanRadius);
            }
        }
    }
    // The axes and scale are already drawn, so the hint appears inside an empty chart.
    if (count == 0) {
        const QString text = QStringLiteral("No experiment yet: choose what to vary and press Start.");
        painter.setPen(colours.color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignCenter, text);
    }
}

void ExperimentChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    paintChart(painter, QRectF(rect()));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        // An outline extends one pixel past its rectangle's width and height; without the
        // adjustment the right and bottom edges would fall outside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ExperimentChart::mousePressEvent(QMouseEvent *event)
{
    const int index = valueAt(static_cast<int>(event->position().x()));
    // A click beside the plot leaves the choice as it is rather than clearing it.
    if (index >= 0)
        choose(index);
}

void ExperimentChart::keyPressEvent(QKeyEvent *event)
{
    const int count = static_cast<int>(m_values.size());
    // With nothing chosen, m_chosen is -1 and either arrow picks the first value. At the ends the
    // index stays the same and choose does nothing.
    if (count > 0 && event->key() == Qt::Key_Left) {
        choose(std::max(0, m_chosen - 1));
    } else if (count > 0 && event->key() == Qt::Key_Right) {
        choose(std::min(count - 1, m_chosen + 1));
    } else {
        // Other keys go to the base class, so that they can still reach the parent widget.
        QWidget::keyPressEvent(event);
    }
}
