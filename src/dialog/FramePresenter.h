#pragma once

#include "simulation/FrameObserver.h"

#include <QString>

#include <optional>

class Beeper;
class FittedLabels;
class HistoryRecorder;
class QLabel;
class Scheme;
class SchemePaintBox;

// Shows each frame in the dialog, at the display points of the frame step:
// the count of ones, the frame number and the threshold in their read-outs,
// and the update of the scheme, which the frame display draws over the paint
// box's canvas at the layout of the last full redraw. A frame with Ob = 1
// beeps. With a recorder, every frame stepped is recorded in the run's
// history first. A run that starts shows its own state in the read-outs:
// no frame, and neither a count of ones nor a threshold until its first
// frame has them.
class FramePresenter final : public FrameObserver {
public:
    struct Readouts {
        QLabel *ones;      // Label16, "Cuantity of 1:"
        QLabel *frames;    // Label12, "Number of frames:"
        QLabel *threshold; // Label14, "R(current) ="
    };

    FramePresenter(Readouts readouts, FittedLabels &labels, SchemePaintBox &paintBox, const Scheme &scheme,
                   Beeper &beeper, const QString &decimalSeparator, HistoryRecorder *recorder = nullptr);

    void ShowRunStart(const SimState &state) override;
    void ShowOnes(const SimState &state) override;
    void ShowFrames(const SimState &state) override;
    void ShowSw(const SimState &state) override;
    void ShowStep(const SimState &state) override;

private:
    // The threshold's text, written anew only when the threshold changes
    // (it stays the same over most frames).
    const QString &thresholdText(float r);

    Readouts m_readouts;
    FittedLabels &m_labels;
    SchemePaintBox &m_paintBox;
    const Scheme &m_scheme;
    Beeper &m_beeper;
    QString m_decimalSeparator;
    HistoryRecorder *m_recorder;
    std::optional<float> m_threshold;
    QString m_thresholdText;
};
