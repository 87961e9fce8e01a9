#pragma once

#include "experiment/ExperimentDefinition.h"
#include "experiment/ExperimentSummary.h"
#include "experiment/ExperimentTheory.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QFontMetricsF;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;

// What the chart shows of one value of the sweep.
struct ChartValue {
    QString Label;
    ValueSummary Runs;
    std::optional<WaitTheory> Theory;
    bool TheoryKnown = false;
};

// The experiment as a chart: for each value of the varied parameter a box from
// the lower to the upper quartile with the median across it, whiskers to the
// least and greatest result, the mean as a diamond, and beside it, where there
// is one, the theory's quartiles, median and mean in grey. Runs that reached
// the cap are counted above their value; a quartile among them is drawn at
// the cap's line and written "> cap". A click, or Left and Right, chooses a
// value.
class ExperimentChart : public QWidget {
    Q_OBJECT

public:
    // Where the marks of one value lie, as the chart draws them.
    struct ValueMarks {
        QRectF Column; // the value's column of the plot, with its label below
        bool HasRuns = false;
        QRectF Box;    // lower to upper quartile
        QLineF Median;
        QPointF Mean;
        double MeanRadius = 0;
        bool HasWhiskers = false;
        QLineF LowerWhisker;
        QLineF UpperWhisker;
        QRectF Censored; // the count of runs at the cap above the value; empty where none
        bool HasTheory = false;
        bool TheoryNever = false;
        QRectF TheoryBox;
        QLineF TheoryMedian;
        bool TheoryMeanShown = false;
        QPointF TheoryMean;
        double TheoryMeanRadius = 0;
        QRectF NeverText;
    };

    explicit ExperimentChart(QWidget *parent = nullptr);

    void setValues(std::vector<ChartValue> values, const QString &axisTitle, const QString &measureTitle,
                   int64_t cap, bool waits);
    const std::vector<ChartValue> &values() const { return m_values; }
    int chosen() const { return m_chosen; }
    void choose(int index);
    // The value whose column holds `x`, or -1.
    int valueAt(int x) const;
    // The plot's area and the marks of value `index` on the page, in the
    // chart's own pixels.
    QRectF plotArea() const;
    ValueMarks marksOf(int index) const;
    const QString &axisTitle() const { return m_axisTitle; }
    const QString &measureTitle() const { return m_measureTitle; }
    int64_t cap() const { return m_cap; }
    // Whether the measure waits for an event (and so has a cap).
    bool waits() const { return m_waits; }
    // The chart drawn into `rect` of a painter, for the page and, with its
    // legend and without the chosen value's mark, for the picture.
    void paintChart(QPainter &painter, const QRectF &rect, bool forPicture = false) const;

    QSize sizeHint() const override { return {560, 300}; }

signals:
    void valueChosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Plot {
        QRectF Area;
        double Top = 1;
        double columnCentre(int index, int count) const;
        double y(double value) const;
    };
    Plot plotIn(const QRectF &rect, const QFontMetricsF &metrics, bool withLegend) const;
    ValueMarks marksIn(int index, const Plot &plot, const QFontMetricsF &metrics) const;

    std::vector<ChartValue> m_values;
    QString m_axisTitle;
    QString m_measureTitle;
    int64_t m_cap = 0;
    bool m_waits = true;
    int m_chosen = -1;
};
