#pragma once

#include "HistoryView.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <memory>

class FrameHistory;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QRegion;
class QResizeEvent;
class QWheelEvent;
class RunHistory;
struct SimulationParameters;

// The run as a chart, frame by frame, one pixel column at a time (a column
// sums up the frames it covers, however many):
//   - the threshold R of each frame (a black line) between guides at R_max
//     (dashed) and R_min (dotted), and each frame's active fraction a/n (a
//     red block where the unit fired, a dark blue dash where it did not);
//   - a green marker at the frame where the unit became trained;
//   - N (dark blue) and Z (teal) as steps on a small panel of their own;
//   - Sw and Ob as two thin rows, red where they are 1;
//   - a legend above, the frame numbers at both ends below, and the frame
//     that the page explains highlighted.
// The mouse wheel scrolls (with Ctrl it zooms), a click selects a frame;
// keys: Left/Right select the previous/next frame, Home/End the first/newest,
// Page Up/Down scroll, +/- zoom.
//
// The chart paints only when asked (refresh()); the page asks at most at
// the screen's refresh rate. A refresh repaints only where the chart has
// changed since the last: a new frame, while the columns keep showing the
// same frames, repaints its own columns, the frame numbers and what moved
// with it, not the whole chart. Once the run is longer than the columns and
// the view follows the newest frame, the plot's pixels move left with the
// view (QWidget::scroll, where that is whole pixels and at most half the
// columns), and a refresh repaints the strip uncovered, the columns whose
// marks differ from those moved (the first column, the new frame's, N and Z
// where their scale changed), the guides' rows, the explained frame's band
// and the trained mark where they were and are, and the frame numbers. Any
// other change of the view repaints the whole chart.
//
// It is drawn at the window's zoom (setZoom): its own coordinates stay those
// of the chart at 100 % of the widget's size divided by the zoom, a column
// and every length, mark and text growing with the zoom, drawn afresh on the
// device's pixels (as on a screen of that pixel ratio). The geometry below is
// the widget's, where those parts land.
class HistoryChart : public QWidget {
    Q_OBJECT

public:
    explicit HistoryChart(const RunHistory &history, QWidget *parent = nullptr);
    ~HistoryChart() override;

    // Takes in the frames recorded since the last call and repaints.
    void refresh();
    HistoryView &view() { return m_view; }
    const HistoryView &view() const { return m_view; }

    // The chart at `zoom` times its size (1 at 100 %).
    void setZoom(qreal zoom);
    qreal zoom() const { return m_zoom; }
    // The widget's size in the chart's own coordinates.
    QSize drawingSize() const;

    // Pixel geometry in the widget, for the page, the help and tests.
    QRect plotArea() const;      // all the columns, from the R panel to the Ob row
    QRect thresholdArea() const; // the R panel, from 1 at the top to 0 at the bottom
    QRect countArea() const;     // the N and Z panel
    QRect swRow() const;
    QRect obRow() const;
    QRect legendArea() const;    // the row of the legend above the R panel
    // The row of the R panel where `value` (0..1) is drawn (its middle row,
    // where the zoom gives it several).
    int thresholdY(double value) const;
    // The chart's column (0: the first of the plot) under the widget's
    // column `x`.
    int columnAt(int x) const;
    // The texts the chart draws (the legend's captions, the panels' labels,
    // the frame numbers), each with the box of its glyphs in the widget.
    struct DrawnText {
        QString text;
        QRect box;
    };
    QVector<DrawnText> drawnTexts() const;

    // The chart for a picture: the frames it shows now and the frame it
    // explains, laid out afresh on `size` pixels of `painter` at `zoom`
    // (whatever the window's), on as many columns at the level of frames a
    // column where the frames shown now fit. Without the focus mark.
    void paintPicture(QPainter &painter, QSize size, qreal zoom);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The frame explained, the frames shown or the zoom changed through the
    // user.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The sign that the chart has the keyboard focus, drawn last.
    void drawFocus(QPainter &painter) const;
    void syncView();
    // The parts in the chart's own coordinates.
    QRect thresholdRect() const;
    QRect countRect() const;
    QRect swRect() const;
    QRect obRect() const;
    QRect plotRect() const;
    int valueY(double value) const;
    // `rect` of the chart's coordinates in the widget's.
    QRect toWidget(const QRect &rect) const;
    // The chart's coordinates that `rect` of the widget's may show.
    QRect toChart(const QRect &rect) const;
    // Draws in the chart's coordinates on `painter`.
    void beginChartCoordinates(QPainter &painter) const;
    struct Legend;
    Legend legend() const;
    struct AxisLabel {
        QString text;
        QColor color; // invalid: the palette's text colour
        QRect box;    // the text right-aligned at its top
    };
    QVector<AxisLabel> axisLabels() const;
    static QString NoFramesText();
    void drawBackground(QPainter &painter) const;
    // What changes with the frames, over the background, in the chart's own
    // coordinates: worked out from the frames and the view at one moment,
    // and then drawn.
    struct Drawing;
    Drawing drawing() const;
    // Where `areas` are given, what reaches into them only.
    void drawFrames(QPainter &painter, const Drawing &drawing, const QVector<QRect> &areas) const;
    // How many columns the plot's pixels can move left (right where
    // negative) for `before`, moved, to show `after` but where they differ:
    // 0 where the chart has to be repainted whole for it.
    int columnsToScroll(const Drawing &before, const Drawing &after);
    // Where `after` differs from `before` moved `shift` columns left with
    // the pixels of the scrolled area, in the widget's pixels: all of it
    // once the columns show other frames and have not moved with them.
    QRegion changedArea(const Drawing &before, const Drawing &after, int shift) const;
    // The widget's pixels that drawing `rect` of the chart's own may touch.
    QRect inkOf(const QRect &rect) const;
    // The part of the plot, in the widget's pixels, that a scroll moves:
    // where the background is the same all along each row.
    void findScrollArea();
    // The steps of a repaint, in the order they paint.
    struct ColumnMarks;
    void ensureBackground();
    QRect explainedBand() const;
    QVector<QRect> guides(const SimulationParameters &parameters) const;
    QRect trainedLine() const;
    ColumnMarks collectMarks(const FrameHistory &frames, int inputCount) const;
    void drawMarks(QPainter &painter, const ColumnMarks &marks, const QVector<QRect> &areas) const;
    struct FrameNumbers;
    FrameNumbers frameNumbers(const FrameHistory &frames) const;
    void drawFrameNumbers(QPainter &painter, const FrameNumbers &numbers) const;
    // The first column of `frame` and how many it takes.
    QPair<int64_t, int64_t> columnsOf(int64_t frame) const;
    int64_t trainedFrame() const;
    void changedByUser();

    const RunHistory &m_history;
    HistoryView m_view;
    uint64_t m_run = 0;
    int m_wheelRemainder = 0;
    qreal m_zoom = 1.0;
    QImage m_background;
    // Worked out with the background (findScrollArea); empty where nothing
    // of the plot may move.
    QRect m_scrollArea;
    // The rectangles of the chart's own coordinates whose pixels lie wholly
    // in it: those within this one.
    QRect m_scrollCells;
    // What the widget shows, or will once the repaints asked for are done.
    std::unique_ptr<Drawing> m_shown;
};
