#include "FrameDisplay.h"

#include "SchemeCanvas.h"
#include "SchemeLayout.h"
#include "SchemePalette.h"

#include "simulation/SimState.h"

#include <algorithm>

namespace {

QColor signalColor(bool one)
{
    return QColor(one ? SchemePalette::Red : SchemePalette::DarkBlue);
}

} // namespace

void DrawFrameSw(SchemeCanvas &c, const SchemeLayout &s, const SimState &state)
{
    c.setFontColor(signalColor(state.Sw));
    c.TextOut(s.RightX - 28, 4, state.Sw ? QStringLiteral("Sw=1") : QStringLiteral("Sw=0"));
}

void DrawFrameStep(SchemeCanvas &c, const SchemeLayout &s, const OneBasedIntArray &inputY, const SimState &state,
                   QColor buttonFace)
{
    const SimpleNeuron &neuron = *state.Neuron;

    const bool ob = state.Ob == 1;
    c.setFontColor(signalColor(ob));
    c.TextOut(s.RightX - 27, s.MidY - 27, ob ? QStringLiteral("Ob=1") : QStringLiteral("Ob=0"));

    // The inputs, just left of the frame, at the lines of the last redraw.
    c.setFontColor(QColor(SchemePalette::DarkBlue));
    const int32_t shown = std::min(state.Inputs.size(), inputY.size());
    for (int32_t i = 1; i <= shown; ++i)
        c.TextOut(1, inputY[i] - 6, QString::number(state.Inputs[i]));

    const int32_t n = neuron.N;
    const int32_t m = neuron.M;
    if (neuron.B) {
        c.setFontColor(QColor(SchemePalette::Red));
        c.TextOut(57, s.MidY - 17, QStringLiteral("b=1"));
        if (n <= m) {
            const CounterCell cell = CounterCellRect(s.TgX, m, s.WidthM, s.MidY, s.HalfM, m - n + 1);
            c.setBrushColor(QColor(SchemePalette::LitGreen));
            c.FillRect(cell.left, cell.top, cell.right, cell.bottom);
            c.setBrushColor(buttonFace);
        }
    } else {
        c.TextOut(57, s.MidY - 17, QStringLiteral("b=0"));
    }
    c.TextOut(s.TgX - 35, s.MidY - 32, QStringLiteral("N=") + QString::number(n));

    const int32_t z = neuron.Z;
    const int32_t l = neuron.L;
    if (neuron.C) {
        c.setFontColor(QColor(SchemePalette::Red));
        c.TextOut(s.TgX + 2, s.MidY - 17, QStringLiteral("c=1"));
        if (z <= l) {
            const CounterCell cell = CounterCellRect(s.TgX, l, s.WidthL, s.LowY, s.HalfL, z);
            c.setBrushColor(QColor(SchemePalette::LitGreen));
            c.FillRect(cell.left, cell.top, cell.right, cell.bottom);
            c.setBrushColor(buttonFace);
        }
    } else {
        c.setFontColor(QColor(SchemePalette::DarkBlue));
        c.TextOut(s.TgX + 2, s.MidY - 17, QStringLiteral("c=0"));
    }
    c.TextOut(s.TgX - 35, s.LowY - 27, QStringLiteral("Z=") + QString::number(z));

    c.setFontColor(signalColor(neuron.Swf));
    c.TextOut(25, s.LowY + 4, neuron.Swf ? QStringLiteral("Swf=1") : QStringLiteral("Swf=0"));
}
