#pragma once

#include <QPoint>
#include <QString>

class HistoryChart;
class RunHistory;

// The parts of the History chart that explain themselves in What's This,
// found from the chart's own geometry, with the frame under the pointer.
enum class ChartElement { None, Legend, Threshold, Counts, SwRow, ObRow, FrameAxis };

struct ChartPart {
    ChartElement Element = ChartElement::None;
    int64_t Frame = 0; // the frame under the pointer, 0 where there is none
};

ChartPart ChartPartAt(const HistoryChart &chart, const RunHistory &history, QPoint point);

// Two or three sentences on the part, with the values of its frame.
QString ChartPartWhatsThis(const ChartPart &part, const RunHistory &history, const QString &decimalSeparator);
