/*
 * Turns button presses and timer ticks into calls on the simulation and keeps the panel in line
 * with them. The panel's timer interval tells whether frames are being timed, while its caption
 * decides if a press of Run/Stop starts or stops. A start zeroes the frame count, gets a neuron,
 * shows the run's start and arms the timer last; frames then come through NextFrame.
 */
#include "RunControl.h"

#include "FrameObserver.h"
#include "Simulation.h"

#include "numbertext/NumberConversion.h"

const QString RunControl::RunCaption = QStringLiteral("Run");
const QString RunControl::StopCaption = QStringLiteral("Stop");

RunControl::RunControl(Simulation &simulation, RunControlPanel &panel, FrameObserver &frameObserver)
    : m_simulation(simulation), m_panel(panel), m_frameObserver(frameObserver)
{
}

bool RunControl::readParameters()
{
    // A failed read leaves Parameters untouched, so the previous neuron still matches the set it
    // was built from.
    try {
        ReadParameters(m_simulation.Parameters, m_panel.parameterTexts());
        return true;
    } catch (const ConversionError &) {
        m_panel.showDataMismatch();
        return false;
    }
}

void RunControl::RunStop()
{
    // Cleared on a stop as well as on a start, which sends the next Step into its starting-over
    // branch.
    m_simulation.State.Frames = 0;
    if (m_panel.runCaption() == RunCaption) {
        m_panel.setRunCaption(StopCaption);
        m_panel.enableStep();
        if (!readParameters()) {
            // Nothing is running: say so, and keep the timer disarmed.
            m_panel.setTimerInterval(0);
            m_panel.setRunCaption(RunCaption);
            return;
        }
        m_simulation.NewNeuron();
        m_frameObserver.ShowRunStart(m_simulation.State);
        m_panel.DrawScheme();
        // With a pause of 0 the timer stays disarmed although the caption reads "Stop", and the
        // run moves on by Step alone.
        m_panel.setTimerInterval(m_simulation.Parameters.PauseMs);
    } else {
        m_panel.setTimerInterval(0);
        m_panel.setRunCaption(RunCaption);
    }
}

void RunControl::Step()
{
    if (m_simulation.State.Frames == 0) {
        // Every neuron is built right after a successful read. Without one no
        // parameter set has been read yet (the first Run failed): read one now
        // rather than build a neuron of zeros.
        if (!m_simulation.State.Neuron && !readParameters())
            return;
        // Starting over a replay replays again, from its first frame.
        if (const RunOrigin origin = m_simulation.Origin(); origin.Replay)
            m_simulation.ReplayRun(origin);
        else
            m_simulation.NewNeuron();
        m_frameObserver.ShowRunStart(m_simulation.State);
        m_panel.DrawScheme();
    } else {
        m_panel.setTimerInterval(0);
    }
    // Shared by both branches, so a Step that starts over also performs the new run's first frame.
    m_simulation.NextFrame(&m_frameObserver);
}

void RunControl::Tick()
{
    m_simulation.NextFrame(&m_frameObserver);
}

void RunControl::Replay(const RunOrigin &origin)
{
    // A copy, because `origin` may be the reference that Origin() returns, and ReplayRun writes to
    // that very member.
    const RunOrigin replayed = origin;
    m_simulation.State.Frames = 0;
    m_panel.setRunCaption(StopCaption);
    m_panel.enableStep();
    m_simulation.ReplayRun(replayed);
    m_frameObserver.ShowRunStart(m_simulation.State);
    m_panel.DrawScheme();
    m_panel.setTimerInterval(m_simulation.Parameters.PauseMs);
}

bool RunControl::IsRunning() const
{
    return m_panel.timerInterval() > 0;
}

bool RunControl::CanResume() const
{
    if (IsRunning() || !m_simulation.State.Neuron || m_simulation.Parameters.PauseMs <= 0)
        return false;
    // A Stop leaves Frames at 0 and the caption at "Run", which gives false; one Step after it
    // makes Frames 1, which gives true. A run paused before its first frame has Frames 0 but the
    // caption "Stop", so it can resume too.
    return m_simulation.State.Frames > 0 || m_panel.runCaption() != RunCaption;
}

void RunControl::PauseResume()
{
    if (IsRunning()) {
        m_panel.setTimerInterval(0);
        return;
    }
    if (!CanResume())
        return;
    m_panel.setRunCaption(StopCaption);
    m_panel.setTimerInterval(m_simulation.Parameters.PauseMs);
}

void RunControl::SetPause(int32_t milliseconds)
{
    if (milliseconds < 1)
        return;
    m_simulation.Parameters.PauseMs = milliseconds;
    m_panel.setPauseText(QString::number(milliseconds));
    // A disarmed timer is left alone, since setting an interval on it could set a paused run
    // going.
    if (IsRunning())
        m_panel.changeTimerInterval(milliseconds);
}
