#pragma once

#include "simulation/SimState.h"

#include <QImage>
#include <QString>

#include <cstdint>

class FittedLabels;
class QLabel;
class RunHistory;
class Scheme;
class SchemePaintBox;
struct SimulationParameters;

// Which frame of the run the "Demonstration" page shows: the newest, as the
// frames come, or one recorded earlier, chosen while the run is paused. A
// past frame is shown as the frame display drew it: the scheme (see
// DrawWholeFrame) and the three read-outs with that frame's values, and a
// mark that says which frame it is ("Frame 37 of 120"). Going back to the
// newest frame puts back the read-outs' texts as they were and repaints the
// scheme with the last frame.
class ShownFrame {
public:
    struct Controls {
        QLabel *ones;      // Label16
        QLabel *frames;    // Label12
        QLabel *threshold; // Label14
        QLabel *mark;      // "Frame 37 of 120"
    };

    ShownFrame(const RunHistory &history, const SimulationParameters &parameters, Scheme &scheme,
               SchemePaintBox &paintBox, FittedLabels &labels, Controls controls, const QString &decimalSeparator);

    bool isPast() const { return m_frame != 0; }
    // The number of the frame shown when it is a past one, else 0.
    int64_t pastFrame() const { return m_frame; }
    // The number of the frame shown: a past one, or the newest recorded (0
    // while the run has none).
    int64_t frame() const;

    // Shows `frame` (clamped to the frames kept); the newest one means the
    // newest as frames come. Nothing happens while the run has no frames.
    void show(int64_t frame);
    void showNewest();

    // The state of the past frame shown; a state without a neuron when the
    // newest is shown.
    SimState pastState() const;
    // Draws the past frame shown over the canvas of a platform paint; false
    // when the newest is shown, and nothing is drawn.
    bool drawPast();
    // The scheme as it showed frame `frame`, on an image of its own, or a
    // null image when the run holds no such frame. With a `ratio`, drawn
    // afresh at that many pixels for each of the canvas's (see
    // SchemePaintBox::pictureDrawnBy).
    QImage pictureOf(int64_t frame, qreal ratio = 0) const;

private:
    SimState stateOf(int64_t frame) const;
    void showValues(const SimState &state, int64_t frame);

    const RunHistory &m_history;
    const SimulationParameters &m_parameters;
    Scheme &m_scheme;
    SchemePaintBox &m_paintBox;
    FittedLabels &m_labels;
    Controls m_controls;
    QString m_decimalSeparator;
    int64_t m_frame = 0;
    // The read-outs' texts of the newest frame, while a past one is shown.
    QString m_onesText, m_framesText, m_thresholdText;
};
