#include "FrameDisplay.h"

#include "CounterCellFill.h"
#include "Scheme.h"
#include "SchemeCanvas.h"
#include "SchemeLayout.h"
#include "SchemePalette.h"

#include "neuron/OneBasedIntArray.h"
#include "neuron/SimpleNeuron.h"
#include "simulation/SimState.h"

#include <QPoint>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace {

// A signal's text: red when the signal is 1, dark blue when it is 0.
void signalText(SchemeCanvas &c, QPoint at, bool one, const QString &oneText, const QString &zeroText)
{
    c.setFontColor(QColor(one ? SchemePalette::Red : SchemePalette::DarkBlue));
    c.TextOut(at, one ? oneText : zeroText);
}

// Lights the cell that this frame's firing reached, then puts the
// button-face brush back for the texts that follow.
void lightCell(SchemeCanvas &c, const SchemeLayout &s, Counter counter, int32_t cells, int32_t index,
               QColor buttonFace)
{
    FillCounterCell(c, s, counter, cells, index, QColor(SchemePalette::LitGreen));
    c.setBrushColor(buttonFace);
}

// An input's text: the two values a bit has without a number formatted
// at every frame.
QString inputText(int value)
{
    if (value == 0)
        return QStringLiteral("0");
    if (value == 1)
        return QStringLiteral("1");
    return QString::number(value);
}

} // namespace

void DrawFrameSw(SchemeCanvas &c, const SchemeLayout &s, const SimState &state)
{
    signalText(c, s.swText(), state.Sw, QStringLiteral("Sw=1"), QStringLiteral("Sw=0"));
}

void DrawFrameStep(SchemeCanvas &c, const SchemeLayout &s, const OneBasedIntArray &inputY, const SimState &state,
                   QColor buttonFace)
{
    const SimpleNeuron &neuron = *state.Neuron;

    signalText(c, s.obText(), state.Ob == 1, QStringLiteral("Ob=1"), QStringLiteral("Ob=0"));

    // The inputs, just left of the frame, at the lines of the last redraw.
    c.setFontColor(QColor(SchemePalette::DarkBlue));
    const int32_t shown = std::min(state.Inputs.size(), inputY.size());
    for (int32_t i = 1; i <= shown; ++i)
        c.TextOut(SchemeLayout::inputText(inputY[i]), inputText(state.Inputs[i]));

    // b, and the M cell of this firing while N has not passed M; N in b's
    // colour. Then c with the L cell of this trained firing and Z likewise.
    signalText(c, s.bText(), neuron.B, QStringLiteral("b=1"), QStringLiteral("b=0"));
    if (neuron.B && neuron.N <= neuron.M)
        lightCell(c, s, Counter::M, neuron.M, neuron.M - neuron.N + 1, buttonFace);
    c.TextOut(s.nText(), QStringLiteral("N=") + QString::number(neuron.N));

    signalText(c, s.cText(), neuron.C, QStringLiteral("c=1"), QStringLiteral("c=0"));
    if (neuron.C && neuron.Z <= neuron.L)
        lightCell(c, s, Counter::L, neuron.L, neuron.Z, buttonFace);
    c.TextOut(s.zText(), QStringLiteral("Z=") + QString::number(neuron.Z));

    signalText(c, s.swfText(), neuron.Swf, QStringLiteral("Swf=1"), QStringLiteral("Swf=0"));
}

void DrawWholeFrame(SchemeCanvas &c, Scheme &scheme, int width, int height, const SimState &state, QColor buttonFace)
{
    scheme.drawWholeFor(state, c, width, height, buttonFace);
    DrawFrameSw(c, scheme.Layout(), state);
    DrawFrameStep(c, scheme.Layout(), scheme.InputY(), state, buttonFace);
}
