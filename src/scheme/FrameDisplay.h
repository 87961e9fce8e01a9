#pragma once

#include <QColor>

class OneBasedIntArray;
class Scheme;
class SchemeCanvas;
struct SchemeLayout;
struct SimState;

// What a frame draws straight over the scheme of the last full redraw, without
// clearing it: each text overwrites the one of the previous frame at the same
// place. Signals that are 1 are written in red, those that are 0 in dark blue.

// Before the neuron's step: the Sw text.
void DrawFrameSw(SchemeCanvas &canvas, const SchemeLayout &layout, const SimState &state);

// After the step: Ob, the inputs beside their lines `inputY`, b and N with the
// M cell this firing lit, c and Z with the L cell it lit, and Swf. The brush
// is `buttonFace` again after a cell is lit.
void DrawFrameStep(SchemeCanvas &canvas, const SchemeLayout &layout, const OneBasedIntArray &inputY,
                   const SimState &state, QColor buttonFace);

// The whole scheme as a run's canvas showed it right after the frame that
// `state` holds (a frame recorded earlier, see FrameRecord::ToState): the
// full redraw for that state, without a sound, then the frame's update over
// it. The counter cells that the run's frames lit follow from N and Z, so
// they are those of the redraw.
void DrawWholeFrame(SchemeCanvas &canvas, Scheme &scheme, int width, int height, const SimState &state,
                    QColor buttonFace);
