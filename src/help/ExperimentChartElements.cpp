/*
 * Finds which mark of the Experiment chart lies under a pixel and words an explanation of it with
 * its current figures. ExperimentChartPartAt turns the pixel into an element and a value index,
 * using the geometry the chart reports; ExperimentChartPartWhatsThis turns that pair into text
 * from the chart's values. Nothing is kept between the two calls, so the second checks the index
 * again, and the theory where it reads it. Small marks are tested before the areas they lie on,
 * and that order decides what gets explained.
 */
#include "ExperimentChartElements.h"

#include "experimentpage/ExperimentChart.h"

#include <QLineF>
#include <QLocale>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

// How near the pointer must come to a line or a point to hit it, in pixels.
constexpr double Reach = 3;

// A figure as the page writes it: whole numbers without decimals, quartiles
// between two ranks with theirs.
QString Figure(double value)
{
    // The shortest form writes 12.0 as "12" and 12.5 as "12.5", with the locale's own decimal
    // separator.
    return QLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

// Means and deviations keep one decimal even when they are whole, so 12 comes out as "12.0" here
// and as "12" from Figure.
QString MeanFigure(double value)
{
    return QLocale().toString(value, 'f', 1);
}

bool NearPoint(QPointF point, QPointF mark, double radius)
{
    // The distance runs from the mark's centre, so a mark of radius 5 is hit up to 8 pixels away,
    // the limit included.
    return std::hypot(point.x() - mark.x(), point.y() - mark.y()) <= radius + Reach;
}

bool NearHorizontal(QPointF point, const QLineF &line)
{
    // The height is read from y1 alone, so the line must be level. Its ends may come in either
    // order, and each is lengthened by Reach.
    return std::fabs(point.y() - line.y1()) <= Reach && point.x() >= std::min(line.x1(), line.x2()) - Reach
           && point.x() <= std::max(line.x1(), line.x2()) + Reach;
}

bool NearVertical(QPointF point, const QLineF &line)
{
    // The same test turned by a right angle: x1 stands for the whole line, which must be upright.
    return std::fabs(point.x() - line.x1()) <= Reach && point.y() >= std::min(line.y1(), line.y2()) - Reach
           && point.y() <= std::max(line.y1(), line.y2()) + Reach;
}

bool Inside(QPointF point, const QRectF &rect)
{
    // A null rectangle has to be turned away first. Widened by 3 pixels on each side it would
    // become a square of 6 by 6 and take hits around its corner.
    return !rect.isNull() && rect.adjusted(-Reach, -Reach, Reach, Reach).contains(point);
}

} // namespace

ExperimentChartPart ExperimentChartPartAt(const ExperimentChart &chart, QPoint pixel)
{
    const QPointF point(pixel);
    const int count = static_cast<int>(chart.values().size());
    // With no values there is nothing to aim at, so the whole chart answers as Empty, wherever the
    // pixel is.
    if (count == 0)
        return {ExperimentChartElement::Empty, -1};
    // Values are tried in index order and the first hit wins: where marks of two neighbours are
    // both within reach, the lower index is taken.
    for (int i = 0; i < count; ++i) {
        const ExperimentChart::ValueMarks marks = chart.marksOf(i);
        auto part = [i](ExperimentChartElement element) { return ExperimentChartPart{element, i}; };
        if (marks.HasRuns) {
            if (Inside(point, marks.Censored))
                return part(ExperimentChartElement::Censored);
            if (NearPoint(point, marks.Mean, marks.MeanRadius))
                return part(ExperimentChartElement::Mean);
            // The median lies across the box, so it must be tested before it; the other way round,
            // the box would take the hits on the line inside it.
            if (NearHorizontal(point, marks.Median))
                return part(ExperimentChartElement::Median);
            // The box is tested at its exact bounds, without Reach, so that a near miss can still
            // go to the whiskers below.
            if (marks.Box.contains(point))
                return part(ExperimentChartElement::Box);
            if (marks.HasWhiskers && (NearVertical(point, marks.LowerWhisker) || NearVertical(point, marks.UpperWhisker)))
                return part(ExperimentChartElement::Whiskers);
        }
        if (marks.HasTheory) {
            // A theory that says never is looked for by its text alone; its box, median and mean
            // are tested in the other branch.
            if (marks.TheoryNever) {
                if (Inside(point, marks.NeverText))
                    return part(ExperimentChartElement::TheoryNever);
            } else {
                if (marks.TheoryMeanShown && NearPoint(point, marks.TheoryMean, marks.TheoryMeanRadius))
                    return part(ExperimentChartElement::TheoryMean);
                if (NearHorizontal(point, marks.TheoryMedian))
                    return part(ExperimentChartElement::TheoryMedian);
                if (marks.TheoryBox.contains(point))
                    return part(ExperimentChartElement::TheoryBox);
            }
        }
    }
    // Columns wait for a second pass over the values. Tested in the first one, the column of value
    // 0 could take a hit meant for a mark of value 1 that reaches into it.
    for (int i = 0; i < count; ++i)
        if (chart.marksOf(i).Column.contains(point))
            return {ExperimentChartElement::Value, i};
    // The scale is what remains to the left of the plot once no mark and no column was hit.
    if (point.x() < chart.plotArea().left())
        return {ExperimentChartElement::Scale, -1};
    return {};
}

QString ExperimentChartPartWhatsThis(const ExperimentChart &chart, const ExperimentChartPart &part)
{
    const QString measure = chart.measureTitle();
    const QString cap = QLocale().toString(static_cast<qlonglong>(chart.cap()));
    if (part.Element == ExperimentChartElement::Empty)
        return QStringLiteral("The chart of the experiment, empty now: choose what to vary on the settings, then "
                              "Start. Each value's runs are drawn as they come in.");
    if (part.Element == ExperimentChartElement::Scale)
        return QStringLiteral("The scale on the left: the %1 of each run, from 0 at the bottom. %2")
            .arg(measure, chart.waits() ? QStringLiteral("The dashed red line marks the cap of %1 frames.").arg(cap)
                                        : QStringLiteral("These measures have no cap."));
    // Empty and Scale carry the index -1, so they are answered above this check. A part of None
    // with its default index ends here with an empty text.
    if (part.Value < 0 || part.Value >= static_cast<int>(chart.values().size()))
        return {};

    const ChartValue &value = chart.values()[static_cast<std::size_t>(part.Value)];
    const QString which = QStringLiteral("%1 = %2").arg(chart.axisTitle(), value.Label);
    const ValueSummary &runs = value.Runs;
    // A quartile or median that falls among the runs at the cap has no figure of its own, so words
    // stand in for the number.
    auto quantile = [&](const RunQuantile &q) {
        return q.BeyondCap ? QStringLiteral("beyond the cap of %1").arg(cap) : Figure(q.Value);
    };
    // A theory's frame of 0 lies beyond the cap; a count of 0 is a count.
    auto theoryFigure = [&](int64_t figure) {
        // With Counts set, 0 is written as "0"; without it, 0 becomes the words about the cap.
        // Theory is tested before it is read, as a value may have none.
        return figure > 0 || (value.Theory && value.Theory->Counts) ? Figure(static_cast<double>(figure))
                                                                     : QStringLiteral("beyond the cap of %1").arg(cap);
    };
    switch (part.Element) {
    case ExperimentChartElement::Value:
        return QStringLiteral("The column of %1: %2 runs done, %3 of them at the cap. A click, or Left and Right, "
                              "chooses it and lists its runs beside the chart, each of which can be replayed.%4")
            .arg(which, QLocale().toString(runs.Runs), QLocale().toString(runs.Censored),
                 chart.chosen() == part.Value ? QStringLiteral(" It is chosen now.") : QString());
    case ExperimentChartElement::Box:
        return QStringLiteral("The blue box of %1: the middle half of its %2 runs, from the lower quartile %3 to the "
                              "upper quartile %4 (%5). A quarter of the runs came out below the box, a quarter "
                              "above it.")
            .arg(which, QLocale().toString(runs.Runs), quantile(runs.LowerQuartile), quantile(runs.UpperQuartile),
                 measure);
    case ExperimentChartElement::Median:
        return QStringLiteral("The line across the box: the median of %1, %2 (%3). Half of its runs came out at it "
                              "or below; it is red where more than half reached the cap.")
            .arg(which, quantile(runs.Median), measure);
    case ExperimentChartElement::Mean:
        return QStringLiteral("The diamond: the mean of the %1 runs of %2, %3 (%4), with a standard deviation of %5. "
                              "A run at the cap counts at the cap, so with such runs the mean is a lower bound.")
            .arg(QLocale().toString(runs.Runs), which, MeanFigure(runs.Mean), measure,
                 MeanFigure(runs.StandardDeviation));
    case ExperimentChartElement::Whiskers:
        return QStringLiteral("The whiskers of %1 reach from the least to the greatest result of a run that had its "
                              "event: from %2 to %3 (%4). Runs at the cap are not among them.")
            .arg(which, Figure(static_cast<double>(runs.Least)), Figure(static_cast<double>(runs.Greatest)), measure);
    case ExperimentChartElement::Censored:
        return QStringLiteral("%1 of the %2 runs of %3 reached the cap of %4 frames without their event. They count "
                              "at the cap and rank above every other run; “> cap” means that the median is among "
                              "them.")
            .arg(QLocale().toString(runs.Censored), QLocale().toString(runs.Runs), which, cap);
    case ExperimentChartElement::TheoryBox:
        // Without a theory there are no figures to quote, so the case falls out of the switch to
        // the empty text at the end.
        if (!value.Theory)
            break;
        return QStringLiteral("The grey box beside the runs: the exact theory's middle half for %1, from %2 to %3 "
                              "(%4). It is worked out from p_N, the chance that the unit fires at each N, as the "
                              "generator draws.")
            .arg(which, theoryFigure(value.Theory->LowerQuartile), theoryFigure(value.Theory->UpperQuartile), measure);
    case ExperimentChartElement::TheoryMedian:
        if (!value.Theory)
            break;
        return QStringLiteral("The grey line: the exact theory's median for %1, %2 (%3). Half of all runs of these "
                              "values would come out at it or below.")
            .arg(which, theoryFigure(value.Theory->Median), measure);
    case ExperimentChartElement::TheoryMean:
        if (!value.Theory)
            break;
        // The mean goes through MeanFigure and not theoryFigure, because it is stated without a
        // cap.
        return QStringLiteral("The grey circle: the mean the exact theory expects for %1, %2 (%3), without a cap. "
                              "Beside it, the diamond is the runs' own mean.")
            .arg(which, MeanFigure(static_cast<double>(value.Theory->Mean)), measure);
    case ExperimentChartElement::TheoryNever:
        return QStringLiteral("“never”: for %1 the theory says the event never comes, as some p_N is 0 (no count of "
                              "ones reaches R at that N). Every run of it reaches the cap.")
            .arg(which);
    default:
        break;
    }
    return {};
}
