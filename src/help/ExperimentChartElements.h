#pragma once

#include <QPoint>
#include <QString>

class ExperimentChart;

// The marks of the Experiment chart that explain themselves in What's This,
// found where the chart draws them, with the figures of their value.
enum class ExperimentChartElement {
    None,
    Empty,       // no experiment yet
    Scale,       // the measure's axis on the left
    Value,       // a value's column, or its label under the axis
    Box,         // the runs' middle half
    Median,
    Mean,
    Whiskers,
    Censored,    // the count of runs that reached the cap
    TheoryBox,   // the theory's middle half
    TheoryMedian,
    TheoryMean,
    TheoryNever,
};

struct ExperimentChartPart {
    ExperimentChartElement Element = ExperimentChartElement::None;
    int Value = -1; // the value's index, -1 where the part has none
};

ExperimentChartPart ExperimentChartPartAt(const ExperimentChart &chart, QPoint point);

// Two or three sentences on the part, with its value's figures now.
QString ExperimentChartPartWhatsThis(const ExperimentChart &chart, const ExperimentChartPart &part);
