#pragma once

#include <functional>
#include <utility>

class RunHistory;
class Simulation;

// Keeps the run's history up with the simulation: each frame the dialog
// shows is recorded, and a new run starts the history over as soon as it
// starts. `changed` is told after either, so that the History page can
// show it.
class HistoryRecorder {
public:
    HistoryRecorder(const Simulation &simulation, RunHistory &history);

    // The frame that the simulation has just stepped.
    void FrameStepped();
    // A run may have started (a full redraw comes with every start).
    void RunMayHaveStarted();

    void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }

private:
    const Simulation &m_simulation;
    RunHistory &m_history;
    std::function<void()> m_changed;
};
