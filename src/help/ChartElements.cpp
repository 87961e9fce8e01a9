/*
 * Tells which part of the history chart lies under a point and words the help text for it.
 * ChartPartAt() turns the point into an element, from its height, and a frame, from its column.
 * ChartPartWhatsThis() then joins a fixed description of the element with the values recorded for
 * that frame. Both go through RecordOf(), so a frame that is no longer kept adds no values to the
 * text.
 */
#include "ChartElements.h"

#include "history/FrameExplanation.h"
#include "history/RunHistory.h"
#include "historypage/HistoryChart.h"
#include "numbertext/NumberFormat.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <algorithm>

namespace {

constexpr int FractionDigits = 4;

// Frame numbers go on counting while At() takes a position among the kept frames: with frames 101
// to 200 kept, frame 105 is at index 4. Null for a frame outside that range. The pointer leads
// into the history, so it is not meant to be held on to.
const FrameRecord *RecordOf(const RunHistory &history, int64_t frame)
{
    const FrameHistory &frames = history.Frames();
    if (frame < frames.FirstFrame() || frame > frames.LastFrame())
        return nullptr;
    return &frames.At(frame - frames.FirstFrame());
}

} // namespace

// The two ends are tested first, then the panels from top to bottom by their lower edges alone. A
// gap between two panels therefore belongs to the lower one: if the threshold area ends at y = 119
// and the counts begin at 130, y = 125 gives Counts. QRect::bottom() is the last row inside the
// rectangle, hence the <= tests.
ChartPart ChartPartAt(const HistoryChart &chart, const RunHistory &history, QPoint point)
{
    const QRect plot = chart.plotArea();
    ChartPart part;
    if (point.y() < chart.thresholdArea().top())
        part.Element = ChartElement::Legend;
    else if (point.y() > chart.obRow().bottom())
        part.Element = ChartElement::FrameAxis;
    else if (point.y() <= chart.thresholdArea().bottom())
        part.Element = ChartElement::Threshold;
    else if (point.y() <= chart.countArea().bottom())
        part.Element = ChartElement::Counts;
    else if (point.y() <= chart.swRow().bottom())
        part.Element = ChartElement::SwRow;
    else
        part.Element = ChartElement::ObRow;

    const HistoryView &view = chart.view();
    // The frame depends on x alone, so a point at the height of the legend or the axis can have
    // one too. Left or right of the plot, or with an empty view, part.Frame keeps its initial
    // value.
    if (!view.Empty() && point.x() >= plot.left() && point.x() <= plot.right()) {
        const HistoryView::FrameRange range = view.FramesAt(chart.columnAt(point.x()));
        // A column can stand for several frames, of which only range.frame is taken. It is checked
        // against the history as well, so that the part names a frame whose record can be read.
        if (range.count > 0 && RecordOf(history, range.frame))
            part.Frame = range.frame;
    }
    return part;
}

QString ChartPartWhatsThis(const ChartPart &part, const RunHistory &history, const QString &separator)
{
    // Looked up again from the number, since the history may have dropped the frame after the part
    // was made. Without a record `here` stays empty and the description stands alone.
    const FrameRecord *record = RecordOf(history, part.Frame);
    const SimulationParameters &p = history.Origin().Parameters;
    QString here;
    if (record) {
        // With no inputs the fraction is 0 instead of a division by zero. The cast comes before
        // the division, which would otherwise cut 3 / 8 down to 0 instead of giving 0.375.
        const long double fraction = p.InputCount > 0 ? static_cast<long double>(record->Ones) / p.InputCount : 0;
        switch (part.Element) {
        case ChartElement::Threshold:
            here = QStringLiteral(" At frame %1: R = %2, a/n = %3/%4 = %5, %6.")
                       .arg(part.Frame)
                       .arg(ThresholdValueText(record->R, separator))
                       .arg(record->Ones)
                       .arg(p.InputCount)
                       .arg(FormatGeneral(static_cast<double>(fraction), FractionDigits, separator),
                            record->has(FrameRecord::B) ? QStringLiteral("fired") : QStringLiteral("did not fire"));
            break;
        case ChartElement::Counts:
            here = QStringLiteral(" At frame %1: N = %2, Z = %3.").arg(part.Frame).arg(record->N).arg(record->Z);
            break;
        case ChartElement::SwRow:
            here = QStringLiteral(" At frame %1: Sw = %2.").arg(part.Frame).arg(record->has(FrameRecord::Sw) ? 1 : 0);
            break;
        case ChartElement::ObRow:
            here = QStringLiteral(" At frame %1: Ob = %2.").arg(part.Frame).arg(record->has(FrameRecord::Ob) ? 1 : 0);
            break;
        // Of the elements that end up here, only FrameAxis uses the sentence; the legend's text is
        // returned without it.
        default:
            here = QStringLiteral(" Under the pointer: frame %1.").arg(part.Frame);
            break;
        }
    }
    const FrameHistory &frames = history.Frames();
    switch (part.Element) {
    case ChartElement::Legend:
        return QStringLiteral("The legend: R is the black line; a/n, the fraction of inputs that are 1, is a red "
                              "block where the unit fired and a dark blue dash where it did not; the guides mark "
                              "R_max (dashed) and R_min (dotted), and a green line the frame where the unit became "
                              "trained.");
    case ChartElement::Threshold:
        return QStringLiteral("The threshold panel, from 0 at the bottom to 1 at the top: each frame's R and its a/n. "
                              "A mark on or above the line fired. Click a frame to have it explained below.")
               + here;
    case ChartElement::Counts:
        return QStringLiteral("N (dark blue) and Z (teal) after each frame, as steps, scaled to the newest N. N "
                              "counts the firings, Z the trained ones.")
               + here;
    case ChartElement::SwRow:
        return QStringLiteral("The Sw row: red in the frames where the switch signal Sw was 1, which resets the "
                              "latch.")
               + here;
    case ChartElement::ObRow:
        return QStringLiteral("The Ob row: red in the frames that ended with the latched output Ob = 1.") + here;
    case ChartElement::FrameAxis:
        // An empty history is described with 0 for both ends, without asking it for a first or
        // last frame.
        return QStringLiteral("The frame numbers of the first and the newest frame shown. The run has %1 frames "
                              "kept, from %2 to %3.")
                   .arg(frames.Count())
                   .arg(frames.Empty() ? 0 : frames.FirstFrame())
                   .arg(frames.Empty() ? 0 : frames.LastFrame())
               + here;
    case ChartElement::None:
        break;
    }
    return {};
}
