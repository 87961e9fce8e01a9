#include "ShownFrame.h"

#include "FittedLabels.h"

#include "numbertext/NumberFormat.h"
#include "scheme/FrameDisplay.h"
#include "scheme/Scheme.h"
#include "scheme/SchemeCanvas.h"
#include "scheme/SchemePaintBox.h"
#include "history/RunHistory.h"

#include <QLabel>
#include <QPalette>
#include <QSize>

#include <algorithm>
#include <limits>

ShownFrame::ShownFrame(const RunHistory &history, const SimulationParameters &parameters, Scheme &scheme,
                       SchemePaintBox &paintBox, FittedLabels &labels, Controls controls,
                       const QString &decimalSeparator)
    : m_history(history), m_parameters(parameters), m_scheme(scheme), m_paintBox(paintBox), m_labels(labels),
      m_controls(controls), m_decimalSeparator(decimalSeparator)
{
}

int64_t ShownFrame::frame() const
{
    if (isPast())
        return m_frame;
    const FrameHistory &frames = m_history.Frames();
    return frames.Empty() ? 0 : frames.LastFrame();
}

SimState ShownFrame::stateOf(int64_t frame) const
{
    const FrameHistory &frames = m_history.Frames();
    if (frames.Empty() || frame < frames.FirstFrame() || frame > frames.LastFrame())
        return {};
    const int32_t counter = static_cast<int32_t>(std::min<int64_t>(frame, std::numeric_limits<int32_t>::max()));
    return frames.At(frame - frames.FirstFrame()).ToState(m_parameters, counter);
}

void ShownFrame::show(int64_t frame)
{
    const FrameHistory &frames = m_history.Frames();
    if (frames.Empty())
        return;
    frame = std::clamp(frame, frames.FirstFrame(), frames.LastFrame());
    if (frame == frames.LastFrame()) {
        showNewest();
        return;
    }
    if (frame == m_frame)
        return;
    if (!isPast()) {
        m_onesText = m_controls.ones->text();
        m_framesText = m_controls.frames->text();
        m_thresholdText = m_controls.threshold->text();
    }
    m_frame = frame;
    showValues(stateOf(frame), frame);
}

void ShownFrame::showValues(const SimState &state, int64_t frame)
{
    m_labels.setText(m_controls.ones, QString::number(state.Ones));
    m_labels.setText(m_controls.frames, QString::number(frame));
    m_labels.setText(m_controls.threshold, ThresholdText(state.Neuron->R, m_decimalSeparator));
    m_controls.mark->setText(QStringLiteral("Frame %1 of %2").arg(frame).arg(m_history.Frames().LastFrame()));
    m_paintBox.requestPlatformPaint();
    m_paintBox.descriptionChanged();
}

void ShownFrame::showNewest()
{
    if (!isPast())
        return;
    m_frame = 0;
    m_labels.setText(m_controls.ones, m_onesText);
    m_labels.setText(m_controls.frames, m_framesText);
    m_labels.setText(m_controls.threshold, m_thresholdText);
    m_controls.mark->clear();
    m_paintBox.requestPlatformPaint();
    m_paintBox.descriptionChanged();
}

SimState ShownFrame::pastState() const
{
    return isPast() ? stateOf(m_frame) : SimState{};
}

bool ShownFrame::drawPast()
{
    const SimState state = pastState();
    if (!state.Neuron)
        return false;
    // In the canvas's coordinates, which a zoom leaves as designed.
    const QSize drawing = m_paintBox.drawingSize();
    DrawWholeFrame(m_paintBox.canvas(), m_scheme, drawing.width(), drawing.height(), state,
                   m_paintBox.palette().color(QPalette::Button));
    return true;
}

QImage ShownFrame::pictureOf(int64_t frame, qreal ratio) const
{
    const SimState state = stateOf(frame);
    if (!state.Neuron)
        return {};
    const QSize drawing = m_paintBox.drawingSize();
    return m_paintBox.pictureDrawnBy(
        [this, &state, drawing](SchemeCanvas &canvas) {
            DrawWholeFrame(canvas, m_scheme, drawing.width(), drawing.height(), state,
                           m_paintBox.palette().color(QPalette::Button));
        },
        ratio);
}
