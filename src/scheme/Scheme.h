#pragma once

#include "SchemeLayout.h"

#include "neuron/OneBasedIntArray.h"

#include <QColor>

class Beeper;
class SchemeCanvas;
struct SimState;
struct SimulationParameters;

// The neuron's functional scheme: the full redraw and the layout that the
// frame display reuses until the next one.
class Scheme {
public:
    Scheme(SimulationParameters &parameters, const SimState &state, Beeper &beeper);

    // Draws the whole scheme on `canvas`, a paint box of width x height pixels.
    // Uses n = M = L = 5 (and stores them) while no parameters have been read.
    void DrawScheme(SchemeCanvas &canvas, int width, int height, QColor buttonFace);

    const SchemeLayout &Layout() const { return m_layout; }
    const OneBasedIntArray &InputY() const { return m_inputY; }

private:
    void drawStatusTexts(SchemeCanvas &canvas);
    void drawCounterCells(SchemeCanvas &canvas);

    SimulationParameters &m_parameters;
    const SimState &m_state;
    Beeper &m_beeper;
    SchemeLayout m_layout;
    OneBasedIntArray m_inputY;
};
