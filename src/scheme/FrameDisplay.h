#pragma once

#include "simulation/FrameObserver.h"

#include <QString>

class Beeper;
class Scheme;
class SchemePaintBox;

// The dialog's read-outs that every frame updates.
class FrameReadouts {
public:
    virtual ~FrameReadouts() = default;
    virtual void showOnes(const QString &text) = 0;      // "Cuantity of 1:"
    virtual void showFrames(const QString &text) = 0;    // "Number of frames:"
    virtual void showThreshold(const QString &text) = 0; // "R(current) ="
    virtual QString decimalSeparator() const = 0;
};

// Shows each frame at the display points of the frame step: the read-outs,
// and an update drawn straight over the scheme on the paint box's canvas
// (Sw, Ob with its beep, the inputs, b and N, c and Z with newly lit counter
// cells, Swf). Signals that are 1 are red, those that are 0 dark blue.
class FrameDisplay final : public FrameObserver {
public:
    FrameDisplay(SchemePaintBox &paintBox, const Scheme &scheme, Beeper &beeper, FrameReadouts &readouts);

    void ShowOnes(const SimState &state) override;
    void ShowFrames(const SimState &state) override;
    void ShowSw(const SimState &state) override;
    void ShowStep(const SimState &state) override;

private:
    SchemePaintBox &m_paintBox;
    const Scheme &m_scheme;
    Beeper &m_beeper;
    FrameReadouts &m_readouts;
};
