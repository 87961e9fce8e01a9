#include "Scheme.h"

#include "Beeper.h"
#include "SchemeCanvas.h"
#include "SchemePalette.h"

#include "simulation/SimState.h"
#include "simulation/SimulationParameters.h"

#include <QString>

namespace {

// Used for n, M and L while no parameters have been read.
constexpr int32_t DefaultCount = 5;
constexpr int SchemeFontPoints = 8;

// Fixed positions of the scheme, relative to the frame and its rows.
constexpr int FrameLeft = 12;
constexpr int FrameTop = 1;
constexpr int FrameRightGap = 30;
constexpr int RBoxLeft = 29;
constexpr int RBoxRight = 54;
constexpr int InputLineLeft = 9;

} // namespace

void SubstituteUnreadCounts(SimulationParameters &parameters)
{
    if (parameters.InputCount != 0)
        return;
    parameters.InputCount = DefaultCount;
    parameters.M = DefaultCount;
    parameters.L = DefaultCount;
}

Scheme::Scheme(const SimulationParameters &parameters, const SimState &state, Beeper &beeper)
    : m_parameters(parameters), m_state(state), m_beeper(beeper)
{
}

void Scheme::drawWhole(SchemeCanvas &c, int width, int height, QColor buttonFace)
{
    using namespace SchemePalette;

    const int32_t n = m_parameters.InputCount;

    m_layout = SchemeLayout::compute(width, m_parameters.M, m_parameters.L);
    const SchemeLayout &s = m_layout;
    const int rightX = s.RightX;
    const int midY = s.MidY;
    const int lowY = s.LowY;
    const int tgX = s.TgX;

    // The frame.
    c.setPenColor(QColor(DarkBlue));
    c.setPenWidth(2);
    c.setBrushColor(QColor(FrameFill));
    c.Rectangle(FrameLeft, FrameTop, rightX - FrameRightGap, height);

    // The R box.
    const int halfR = HalfRFor(n);
    c.setPenWidth(1);
    c.setBrushColor(QColor(Pink));
    c.Rectangle(RBoxLeft, midY - halfR, RBoxRight, midY + halfR);
    c.TextOut(32, midY - halfR + 5, QStringLiteral("R"));

    // The input lines with their arrow heads.
    c.setBrushColor(QColor(DarkBlue));
    m_inputY = InputYFor(n, midY);
    for (int32_t i = 1; i <= m_inputY.size(); ++i) {
        const int y = m_inputY[i];
        c.Line(InputLineLeft, y, RBoxLeft, y);
        c.Polygon({{22, y - 2}, {22, y + 2}, {28, y}});
    }

    // The M counter and the line into it from R.
    c.setBrushColor(buttonFace);
    c.Rectangle(tgX - s.WidthM, midY - s.HalfM, tgX, midY + s.HalfM);
    c.setPenColor(QColor(Black));
    c.Line(RBoxRight, midY, tgX - s.WidthM, midY);

    // The Tg box.
    c.setPenColor(QColor(DarkBlue));
    c.setBrushColor(QColor(Teal));
    c.Rectangle(tgX + 25, midY - 34, tgX + 47, midY + 16);
    c.TextOut(tgX + 26, midY - 32, QStringLiteral("Tg"));

    // From the M counter into Tg, the Sw input and the Ob output.
    c.setBrushColor(buttonFace);
    c.setPenColor(QColor(Black));
    c.Line(tgX, midY, tgX + 25, midY);
    c.Polyline({{rightX, 20}, {tgX + 15, 20}, {tgX + 15, midY - 20}, {tgX + 25, midY - 20}});
    c.setPenColor(QColor(DarkBlue));
    c.Line(tgX + 47, midY - 10, rightX, midY - 10);

    // The branch down to the L counter and the Swf output.
    c.setPenColor(QColor(Black));
    c.Polyline({{tgX + 15, midY}, {tgX + 15, lowY}, {tgX, lowY}});
    c.Rectangle(tgX - s.WidthL, lowY - s.HalfL, tgX, lowY + s.HalfL);
    c.Line(tgX - s.WidthL, lowY, 5, lowY);

    // Openings in the frame where lines cross it.
    c.setPenColor(buttonFace);
    c.setPenWidth(2);
    c.Line(FrameLeft, midY - halfR + 1, FrameLeft, midY + halfR - 1);
    c.Line(FrameLeft, lowY - 4, FrameLeft, lowY + 4);
    c.Line(rightX - 31, midY - 14, rightX - 31, midY - 6);
    c.Line(rightX - 31, 16, rightX - 31, 24);

    // Arrow heads on Ob, Sw and Swf.
    c.setPenWidth(1);
    c.setBrushColor(QColor(DarkBlue));
    c.Polygon({{tgX + 55, midY - 13}, {tgX + 55, midY - 7}, {tgX + 63, midY - 10}});
    c.Polygon({{tgX + 50, 20}, {tgX + 59, 23}, {tgX + 59, 17}});
    c.Polygon({{FrameLeft, lowY}, {20, lowY + 4}, {20, lowY - 4}});

    // Junction dots.
    c.Ellipse(62, midY - 3, 68, midY + 3);
    c.Ellipse(tgX + 12, midY - 3, tgX + 18, midY + 3);
    c.Ellipse(32, lowY - 3, 38, lowY + 3);

    c.setFontSize(SchemeFontPoints);
    c.setBrushColor(buttonFace);
    drawStatusTexts(c);
    drawCounterCells(c);
    c.setBrushColor(buttonFace);
}

void Scheme::drawStatusTexts(SchemeCanvas &c)
{
    const SchemeLayout &s = m_layout;
    const SimpleNeuron *neuron = m_state.Neuron.get();
    const bool ob = m_state.Ob == 1;
    if (neuron) {
        c.TextOut(57, s.MidY - 17, neuron->B ? QStringLiteral("b=1") : QStringLiteral("b=0"));
        c.TextOut(s.TgX + 2, s.MidY - 18, neuron->C ? QStringLiteral("c=1") : QStringLiteral("c=0"));
        c.TextOut(s.TgX - 35, s.MidY - 32, QStringLiteral("N=") + QString::number(neuron->N));
        c.TextOut(s.TgX - 35, s.LowY - 27, QStringLiteral("Z=") + QString::number(neuron->Z));
        c.TextOut(s.RightX - 28, s.MidY - 27, ob ? QStringLiteral("Ob=1") : QStringLiteral("Ob=0"));
        if (ob)
            m_beeper.Beep();
        c.TextOut(s.RightX - 29, 4, m_state.Sw ? QStringLiteral("Sw=1") : QStringLiteral("Sw=0"));
        c.TextOut(25, s.LowY + 4, neuron->Swf ? QStringLiteral("Swf=1") : QStringLiteral("Swf=0"));
    } else {
        c.TextOut(57, s.MidY - 17, QStringLiteral("b=0"));
        c.TextOut(s.TgX + 2, s.MidY - 17, QStringLiteral("c=0"));
        c.TextOut(s.TgX - 35, s.MidY - 32, QStringLiteral("N=0"));
        c.TextOut(s.TgX - 35, s.LowY - 27, QStringLiteral("Z=0"));
        c.TextOut(s.RightX - 28, s.MidY - 27, QStringLiteral("Ob=0"));
        c.TextOut(s.RightX - 29, 4, QStringLiteral("Sw=0"));
        c.TextOut(25, s.LowY + 4, QStringLiteral("Swf=0"));
    }
}

void Scheme::drawCounterCells(SchemeCanvas &c)
{
    using namespace SchemePalette;
    const SchemeLayout &s = m_layout;
    const SimpleNeuron *neuron = m_state.Neuron.get();
    const int32_t m = m_parameters.M;
    const int32_t l = m_parameters.L;

    for (int32_t i = 1; i <= m; ++i) {
        const bool lit = neuron && neuron->N >= static_cast<int64_t>(m) + 1 - i;
        c.setBrushColor(QColor(lit ? LitGreen : DimGreen));
        const CounterCell cell = CounterCellRect(s.TgX, m, s.WidthM, s.MidY, s.HalfM, i);
        c.FillRect(cell.left, cell.top, cell.right, cell.bottom);
    }
    for (int32_t i = 1; i <= l; ++i) {
        const bool lit = neuron && neuron->Z >= i;
        c.setBrushColor(QColor(lit ? LitGreen : DimGreen));
        const CounterCell cell = CounterCellRect(s.TgX, l, s.WidthL, s.LowY, s.HalfL, i);
        c.FillRect(cell.left, cell.top, cell.right, cell.bottom);
    }
}
