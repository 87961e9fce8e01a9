/*
 * Paints the neuron's scheme in one pass, from the frame inwards, so that later shapes cover
 * earlier ones. Both public drawing methods end in draw, which first works out the layout and the
 * input lines' heights from the parameters, stores them in the object, and finishes with the
 * status texts and counter cells of the state it was given. The frame display reads the stored
 * layout and heights for its own texts, so a redraw has to come before it.
 */
#include "Scheme.h"

#include "Beeper.h"
#include "CounterCellFill.h"
#include "SchemeCanvas.h"
#include "SchemePalette.h"

#include "neuron/SimpleNeuron.h"
#include "simulation/SimState.h"
#include "simulation/SimulationParameters.h"

#include <QPoint>
#include <QString>

#include <cstdint>

namespace {

// Used for n, M and L while no parameters have been read.
constexpr int32_t DefaultCount = 5;
// The canvas turns points into pixels at 96 to the inch: 8 * 96 / 72 = 10.67, rounded to 11.
constexpr int SchemeFontPoints = 8;
// The junction dots: circles of this radius.
constexpr int DotRadius = 3;

} // namespace

void SubstituteUnreadCounts(SimulationParameters &parameters)
{
    // n alone decides: a set with n = 0 and M = 7 ends as 5, 5, 5. A second call changes nothing,
    // as n is then 5.
    if (parameters.InputCount != 0)
        return;
    parameters.InputCount = DefaultCount;
    parameters.M = DefaultCount;
    parameters.L = DefaultCount;
}

// Only references are kept, so all three objects must outlive the scheme, and a redraw sees their
// values at that moment.
Scheme::Scheme(const SimulationParameters &parameters, const SimState &state, Beeper &beeper)
    : m_parameters(parameters), m_state(state), m_beeper(beeper)
{
}

void Scheme::drawWhole(SchemeCanvas &c, int width, int height, QColor buttonFace)
{
    draw(m_state, true, c, width, height, buttonFace);
}

void Scheme::drawWholeFor(const SimState &shown, SchemeCanvas &c, int width, int height, QColor buttonFace)
{
    // Only the signals and counts come from `shown`; n, M and L are still those of the parameters,
    // and the stored layout is replaced here too.
    draw(shown, false, c, width, height, buttonFace);
}

void Scheme::draw(const SimState &state, bool beeps, SchemeCanvas &c, int width, int height, QColor buttonFace)
{
    using namespace SchemePalette;
    // The destructor ends the whole drawing on every way out, an exception included, so that the
    // canvas's two calls stay paired.
    struct WholeDrawing {
        explicit WholeDrawing(SchemeCanvas &canvas) : canvas(canvas) { canvas.beginWholeDrawing(); }
        ~WholeDrawing() { canvas.endWholeDrawing(); }
        SchemeCanvas &canvas;
    } whole(c);

    const int32_t n = m_parameters.InputCount;

    m_layout = SchemeLayout::compute(width, m_parameters.M, m_parameters.L);
    const SchemeLayout &s = m_layout;
    const int rightX = s.RightX;
    const int midY = s.MidY;
    const int lowY = s.LowY;
    const int tgX = s.TgX;
    const int branchX = s.branchX();
    const int obY = s.obLineY();

    // The frame.
    c.setPenColor(QColor(DarkBlue));
    c.setPenWidth(s.FrameBorderWidth);
    c.setBrushColor(QColor(FrameFill));
    c.Rectangle(s.FrameLeft, s.FrameTop, s.frameRight(), height);

    // The R box.
    const int halfR = HalfRFor(n);
    c.setPenWidth(1);
    c.setBrushColor(QColor(Pink));
    c.Rectangle(s.RBoxLeft, midY - halfR, s.RBoxRight, midY + halfR);
    c.TextOut(s.rText(halfR), QStringLiteral("R"));

    // The input lines with their arrow heads.
    c.setBrushColor(QColor(DarkBlue));
    m_inputY = InputYFor(n, midY);
    for (int32_t i = 1; i <= m_inputY.size(); ++i) {
        const int y = m_inputY[i];
        c.Line(s.InputLineLeft, y, s.RBoxLeft, y);
        c.Polygon({{22, y - 2}, {22, y + 2}, {28, y}});
    }

    // The M counter and the line into it from R.
    c.setBrushColor(buttonFace);
    c.Rectangle(tgX - s.WidthM, midY - s.HalfM, tgX, midY + s.HalfM);
    c.setPenColor(QColor(Black));
    // Line leaves out its end point, so the black line stops one pixel short of the counter's dark
    // blue left border.
    c.Line(s.RBoxRight, midY, tgX - s.WidthM, midY);

    // The Tg box.
    c.setPenColor(QColor(DarkBlue));
    c.setBrushColor(QColor(Teal));
    c.Rectangle(s.tgLeft(), s.tgTop(), s.tgRight(), s.tgBottom());
    c.TextOut(s.tgText(), QStringLiteral("Tg"));

    // From the M counter into Tg, the Sw input and the Ob output.
    c.setBrushColor(buttonFace);
    c.setPenColor(QColor(Black));
    c.Line(tgX, midY, s.tgLeft(), midY);
    c.Polyline({{rightX, s.SwLineY}, {branchX, s.SwLineY}, {branchX, midY - 20}, {s.tgLeft(), midY - 20}});
    c.setPenColor(QColor(DarkBlue));
    c.Line(s.tgRight(), obY, rightX, obY);

    // The branch down to the L counter and the Swf output.
    c.setPenColor(QColor(Black));
    c.Polyline({{branchX, midY}, {branchX, lowY}, {tgX, lowY}});
    c.Rectangle(tgX - s.WidthL, lowY - s.HalfL, tgX, lowY + s.HalfL);
    c.Line(tgX - s.WidthL, lowY, s.SwfLineEnd, lowY);

    // Openings in the frame where lines cross it.
    const int open = s.OpeningHalf;
    // The border is painted over at its own width, so the frame must be there already. The Swf
    // arrow head has its tip on this border and therefore comes later.
    c.setPenColor(buttonFace);
    c.setPenWidth(s.FrameBorderWidth);
    // One row inside the R box at both ends: with midY = 100 and halfR = 20 it covers rows 81 to
    // 118, the box rows 80 to 119.
    c.Line(s.FrameLeft, midY - halfR + 1, s.FrameLeft, midY + halfR - 1);
    c.Line(s.FrameLeft, lowY - open, s.FrameLeft, lowY + open);
    c.Line(s.frameRightBorder(), obY - open, s.frameRightBorder(), obY + open);
    c.Line(s.frameRightBorder(), s.SwLineY - open, s.frameRightBorder(), s.SwLineY + open);

    // Arrow heads on Ob, Sw and Swf.
    c.setPenWidth(1);
    c.setBrushColor(QColor(DarkBlue));
    c.Polygon({{tgX + 55, obY - 3}, {tgX + 55, obY + 3}, {tgX + 63, obY}});
    c.Polygon({{tgX + 50, s.SwLineY}, {tgX + 59, s.SwLineY + 3}, {tgX + 59, s.SwLineY - 3}});
    c.Polygon({{s.FrameLeft, lowY}, {20, lowY + 4}, {20, lowY - 4}});

    // Junction dots: after R, at the branch, on Swf.
    auto dot = [&c](int x, int y) { c.Ellipse(x - DotRadius, y - DotRadius, x + DotRadius, y + DotRadius); };
    dot(65, midY);
    dot(branchX, midY);
    dot(35, lowY);

    c.setFontSize(SchemeFontPoints);
    c.setBrushColor(buttonFace);
    drawStatusTexts(state, beeps, c);
    drawCounterCells(state, c);
    // The cells were filled in greens, and a text's background is the brush colour. DrawFrameSw
    // sets no brush itself, so the button face must be back.
    c.setBrushColor(buttonFace);
}

void Scheme::drawStatusTexts(const SimState &state, bool beeps, SchemeCanvas &c)
{
    // Without a neuron every signal and count reads 0, whatever the state.
    const SchemeLayout &s = m_layout;
    const SimpleNeuron *neuron = state.Neuron.get();
    const bool ob = neuron && state.Ob == 1;
    const bool sw = neuron && state.Sw;
    // With a neuron, c is written at an offset from cText(), where the frame display writes it.
    const QPoint cAt = neuron ? s.cText() + SchemeLayout::RedrawNeuronCOffset : s.cText();
    c.TextOut(s.bText(), neuron && neuron->B ? QStringLiteral("b=1") : QStringLiteral("b=0"));
    c.TextOut(cAt, neuron && neuron->C ? QStringLiteral("c=1") : QStringLiteral("c=0"));
    c.TextOut(s.nText(), QStringLiteral("N=") + QString::number(neuron ? neuron->N : 0));
    c.TextOut(s.zText(), QStringLiteral("Z=") + QString::number(neuron ? neuron->Z : 0));
    c.TextOut(s.obText() + SchemeLayout::RedrawObSwOffset, ob ? QStringLiteral("Ob=1") : QStringLiteral("Ob=0"));
    if (ob && beeps)
        m_beeper.Beep();
    c.TextOut(s.swText() + SchemeLayout::RedrawObSwOffset, sw ? QStringLiteral("Sw=1") : QStringLiteral("Sw=0"));
    c.TextOut(s.swfText(), neuron && neuron->Swf ? QStringLiteral("Swf=1") : QStringLiteral("Swf=0"));
}

void Scheme::drawCounterCells(const SimState &state, SchemeCanvas &c)
{
    using namespace SchemePalette;
    const SimpleNeuron *neuron = state.Neuron.get();
    const int32_t m = m_parameters.M;
    const int32_t l = m_parameters.L;

    for (int32_t i = 1; i <= m; ++i) {
        // The M counter fills from its last cell backwards: with M = 5 and N = 2, cells 4 and 5
        // are lit, and cell 4 is the one DrawFrameStep lights for that N. An N above M lights them
        // all. The 64-bit sum keeps M + 1 from overflowing.
        const bool lit = neuron && neuron->N >= static_cast<int64_t>(m) + 1 - i;
        FillCounterCell(c, m_layout, Counter::M, m, i, QColor(lit ? LitGreen : DimGreen));
    }
    for (int32_t i = 1; i <= l; ++i) {
        // The L counter fills forwards: Z = 2 lights cells 1 and 2.
        const bool lit = neuron && neuron->Z >= i;
        FillCounterCell(c, m_layout, Counter::L, l, i, QColor(lit ? LitGreen : DimGreen));
    }
}
