#pragma once

#include "HistoryView.h"

#include <QEvent>
#include <QImage>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <cstdint>

class FrameHistory;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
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
// the screen's refresh rate.
class HistoryChart : public QWidget {
    Q_OBJECT

public:
    explicit HistoryChart(const RunHistory &history, QWidget *parent = nullptr);

    // Takes in the frames recorded since the last call and repaints.
    void refresh();
    HistoryView &view() { return m_view; }
    const HistoryView &view() const { return m_view; }

    // Pixel geometry, for the page and tests.
    QRect plotArea() const;      // all the columns, from the R panel to the Ob row
    QRect thresholdArea() const; // the R panel, from 1 at the top to 0 at the bottom
    QRect countArea() const;     // the N and Z panel
    QRect swRow() const;
    QRect obRow() const;
    // The row of the R panel where `value` (0..1) is drawn.
    int thresholdY(double value) const;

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
    void drawBackground(QPainter &painter) const;
    // The steps of a repaint, in the order they paint.
    struct ColumnMarks;
    void ensureBackground();
    void drawExplainedFrame(QPainter &painter) const;
    void drawGuides(QPainter &painter, const SimulationParameters &parameters) const;
    void drawTrainedMark(QPainter &painter) const;
    ColumnMarks collectMarks(const FrameHistory &frames, int inputCount) const;
    void drawMarks(QPainter &painter, const ColumnMarks &marks) const;
    void drawFrameNumbers(QPainter &painter, const FrameHistory &frames) const;
    // The first column of `frame` and how many it takes.
    QPair<int64_t, int64_t> columnsOf(int64_t frame) const;
    int columnAt(int x) const;
    int64_t trainedFrame() const;
    void changedByUser();

    const RunHistory &m_history;
    HistoryView m_view;
    uint64_t m_run = 0;
    int m_wheelRemainder = 0;
    QImage m_background;
};
