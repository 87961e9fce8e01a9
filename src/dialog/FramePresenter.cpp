/*
 * Turns the simulation's state into label texts, drawing on the paint box's canvas and a beep.
 * Texts go through the shared FittedLabels, which refits a label only when its text differs.
 * Drawing goes straight onto the canvas, and updateDrawn() follows each drawing.
 */
#include "FramePresenter.h"

#include "FittedLabels.h"
#include "history/HistoryRecorder.h"

#include "numbertext/NumberFormat.h"
#include "scheme/Beeper.h"
#include "scheme/FrameDisplay.h"
#include "scheme/Scheme.h"
#include "scheme/SchemePaintBox.h"
#include "simulation/SimState.h"

#include <QPalette>

FramePresenter::FramePresenter(Readouts readouts, FittedLabels &labels, SchemePaintBox &paintBox,
                               const Scheme &scheme, Beeper &beeper, const QString &decimalSeparator,
                               HistoryRecorder *recorder)
    : m_readouts(readouts), m_labels(labels), m_paintBox(paintBox), m_scheme(scheme), m_beeper(beeper),
      m_decimalSeparator(decimalSeparator), m_recorder(recorder)
{
}

void FramePresenter::ShowRunStart(const SimState &state)
{
    // Empty texts clear what the previous run left, while the frame number is taken from the
    // state.
    m_labels.setText(m_readouts.ones, QString());
    m_labels.setText(m_readouts.frames, QString::number(state.Frames));
    m_labels.setText(m_readouts.threshold, QString());
}

void FramePresenter::ShowOnes(const SimState &state)
{
    m_labels.setText(m_readouts.ones, QString::number(state.Ones));
}

void FramePresenter::ShowFrames(const SimState &state)
{
    m_labels.setText(m_readouts.frames, QString::number(state.Frames));
}

void FramePresenter::ShowSw(const SimState &state)
{
    DrawFrameSw(m_paintBox.canvas(), m_scheme.Layout(), state);
    m_paintBox.updateDrawn();
}

void FramePresenter::ShowStep(const SimState &state)
{
    // Recorded first: a drawing that fails does not lose the frame.
    if (m_recorder)
        m_recorder->FrameStepped();
    DrawFrameStep(m_paintBox.canvas(), m_scheme.Layout(), m_scheme.InputY(), state,
                  m_paintBox.palette().color(QPalette::Button));
    if (state.Ob == 1)
        m_beeper.Beep();
    m_paintBox.updateDrawn();
    // The threshold comes through the cache: if R stays at 0.5 for 100 frames, it is formatted
    // once.
    m_labels.setText(m_readouts.threshold, thresholdText(state.Neuron->R));
    m_paintBox.descriptionChanged();
}

const QString &FramePresenter::thresholdText(float r)
{
    // Equal thresholds have one text (0 and -0 both "0"); NaN is never
    // equal and is written each time.
    if (!m_threshold || *m_threshold != r) {
        // The text is stored before its key, so if formatting throws, the old key remains and the
        // next call with this value tries again. The returned reference is to the member, so its
        // content changes with the next different threshold.
        m_thresholdText = ThresholdText(r, m_decimalSeparator);
        m_threshold = r;
    }
    return m_thresholdText;
}
