#pragma once

#include "RunOrigin.h"
#include "SimulationParameters.h"

#include <QString>

#include <cstdint>

class FrameObserver;
class Simulation;

// What the run control works on in the dialog.
class RunControlPanel {
public:
    virtual ~RunControlPanel() = default;
    // The Run/Stop button's caption, which doubles as the run flag.
    virtual QString runCaption() const = 0;
    virtual void setRunCaption(const QString &caption) = 0;
    virtual void enableStep() = 0;
    virtual ParameterTexts parameterTexts() const = 0;
    // The "Demonstration" page in front, the whole scheme drawn.
    virtual void DrawScheme() = 0;
    virtual void setTimerInterval(int32_t milliseconds) = 0;
    virtual int32_t timerInterval() const = 0;
    // A new pause for the armed timer, from its next tick on.
    virtual void changeTimerInterval(int32_t milliseconds) = 0;
    // The pause's text on the "Data-in" page, which the next Run reads.
    virtual void setPauseText(const QString &text) = 0;
    // "Type of data mismatch. Check again, please."
    virtual void showDataMismatch() = 0;
};

// The Run/Stop button, the Step button and the timer's ticks over the
// simulation. Keeps no state of its own. Every frame it performs, and the
// start of every run, is shown by `frameObserver`.
class RunControl {
public:
    static const QString RunCaption;  // "Run": stopped
    static const QString StopCaption; // "Stop": running

    RunControl(Simulation &simulation, RunControlPanel &panel, FrameObserver &frameObserver);

    // Starts a run (reads the parameters, builds a neuron, redraws, arms the
    // timer) or stops one. A failed read leaves the dialog stopped.
    void RunStop();
    // One frame; pauses a running simulation, or starts over with a new
    // neuron when no frame has been done since the last Run or Stop (a
    // replay starts over as the same replay).
    void Step();
    // One timed frame.
    void Tick();
    // Starts a run again from `origin`, whatever the dialog's texts say now:
    // the same parameter set and the same draws, so the same frames.
    void Replay(const RunOrigin &origin);

    // The timer drives the frames.
    bool IsRunning() const;
    // The run can go on where it stopped: a neuron that has done frames, or
    // a run started and not stopped, with the timer disarmed and a pause to
    // time the frames by.
    bool CanResume() const;
    // Disarms the timer of a running simulation (the caption stays "Stop"),
    // as Step does but without a frame; or, when it can resume, arms it
    // again with the pause of the parameter set: the next frames continue
    // the same neuron and the same draws (after Step following a Stop, the
    // caption becomes "Stop" again). Otherwise nothing happens.
    void PauseResume();
    // The pause between timed frames from now on: into the parameter set
    // (what a resumed run uses) and the pause's text (what the next Run
    // reads); a running timer takes it from its next tick on. Below 1 ms
    // nothing changes, since 0 would disarm the timer.
    void SetPause(int32_t milliseconds);

private:
    bool readParameters();

    Simulation &m_simulation;
    RunControlPanel &m_panel;
    FrameObserver &m_frameObserver;
};
