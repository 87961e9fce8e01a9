#pragma once

#include "SchemeLayout.h"

#include "neuron/OneBasedIntArray.h"

#include <QColor>

class Beeper;
class SchemeCanvas;
struct SimState;
struct SimulationParameters;

// Before the first read (n = 0) the scheme is drawn for 5 inputs, M = 5 and
// L = 5, and these values stay in the parameter set: the substitution that a
// full redraw's caller makes first. A set that has been read is left as it is.
void SubstituteUnreadCounts(SimulationParameters &parameters);

// The neuron's functional scheme: the full redraw and the layout that the
// frame display reuses until the next one.
class Scheme {
public:
    Scheme(const SimulationParameters &parameters, const SimState &state, Beeper &beeper);

    // Draws the whole scheme on `canvas`, a paint box of width x height pixels,
    // for the parameters' n, M and L (see SubstituteUnreadCounts).
    void drawWhole(SchemeCanvas &canvas, int width, int height, QColor buttonFace);
    // The same drawing for `shown` instead of the simulation's state (a
    // frame recorded earlier in the run), without a sound.
    void drawWholeFor(const SimState &shown, SchemeCanvas &canvas, int width, int height, QColor buttonFace);

    const SchemeLayout &Layout() const { return m_layout; }
    const OneBasedIntArray &InputY() const { return m_inputY; }

private:
    void draw(const SimState &state, bool beeps, SchemeCanvas &canvas, int width, int height, QColor buttonFace);
    void drawStatusTexts(const SimState &state, bool beeps, SchemeCanvas &canvas);
    void drawCounterCells(const SimState &state, SchemeCanvas &canvas);

    const SimulationParameters &m_parameters;
    const SimState &m_state;
    Beeper &m_beeper;
    SchemeLayout m_layout;
    OneBasedIntArray m_inputY;
};
