#include "SchemeElements.h"

#include "history/FrameExplanation.h"
#include "numbertext/NumberFormat.h"
#include "scheme/SchemeLayout.h"
#include "simulation/SimState.h"
#include "simulation/SimulationParameters.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <algorithm>

namespace {

// Lines are found within this many pixels either side.
constexpr int LineReach = 3;

QRect TextArea(const SchemeGeometry &g, QPoint corner, const QString &widest)
{
    return {corner, g.TextSize(widest)};
}

QRect Horizontal(int left, int right, int y)
{
    return QRect(QPoint(std::min(left, right), y - LineReach), QPoint(std::max(left, right), y + LineReach));
}

QRect Vertical(int x, int top, int bottom)
{
    return QRect(QPoint(x - LineReach, std::min(top, bottom)), QPoint(x + LineReach, std::max(top, bottom)));
}

int Bit(bool value)
{
    return value ? 1 : 0;
}

} // namespace

QList<SchemePart> SchemeParts(int32_t inputCount)
{
    QList<SchemePart> parts;
    // The texts first: they sit beside or inside the boxes and on the lines.
    for (SchemeElement element : {SchemeElement::B, SchemeElement::N, SchemeElement::C, SchemeElement::Z,
                                  SchemeElement::Sw, SchemeElement::Ob, SchemeElement::Swf})
        parts << SchemePart{element, 0};
    for (SchemeElement element :
         {SchemeElement::MCounter, SchemeElement::LCounter, SchemeElement::Tg, SchemeElement::RBox})
        parts << SchemePart{element, 0};
    for (int32_t i = 1; i <= inputCount; ++i)
        parts << SchemePart{SchemeElement::Input, i};
    return parts;
}

QList<QRect> SchemePartAreas(const SchemeGeometry &g, SchemePart part)
{
    const SchemeLayout &s = g.Layout;
    const int32_t n = g.InputY.size();
    const int halfR = HalfRFor(std::max(n, 2));
    switch (part.Element) {
    case SchemeElement::None:
        return {};
    case SchemeElement::Input: {
        if (part.Input < 1 || part.Input > n)
            return {};
        // Each line owns the slice of the R box's height around it.
        const int y = g.InputY[part.Input];
        const int slice = std::max(2, 2 * halfR / n);
        const QSize digit = g.TextSize(QStringLiteral("0"));
        return {QRect(0, y - slice / 2, s.RBoxLeft, slice), QRect(SchemeLayout::inputText(y), digit)};
    }
    case SchemeElement::RBox:
        return {QRect(QPoint(s.RBoxLeft, s.MidY - halfR), QPoint(s.RBoxRight, s.MidY + halfR))};
    case SchemeElement::B:
        // Its text, and the line from R into the M counter that carries it.
        return {TextArea(g, s.bText(), QStringLiteral("b=0")),
                Horizontal(s.RBoxRight + 1, s.TgX - s.WidthM - 1, s.MidY)};
    case SchemeElement::MCounter:
        return {QRect(QPoint(s.TgX - s.WidthM, s.MidY - s.HalfM), QPoint(s.TgX, s.MidY + s.HalfM))};
    case SchemeElement::N:
        return {TextArea(g, s.nText(), QStringLiteral("N=0000"))};
    case SchemeElement::C:
        // Its text, the line from the M counter into Tg and the branch down
        // to the L counter.
        return {TextArea(g, s.cText(), QStringLiteral("c=0")), Horizontal(s.TgX + 1, s.tgLeft() - 1, s.MidY),
                Vertical(s.branchX(), s.MidY, s.LowY), Horizontal(s.branchX(), s.TgX - 1, s.LowY)};
    case SchemeElement::LCounter:
        return {QRect(QPoint(s.TgX - s.WidthL, s.LowY - s.HalfL), QPoint(s.TgX, s.LowY + s.HalfL))};
    case SchemeElement::Z:
        return {TextArea(g, s.zText(), QStringLiteral("Z=0000"))};
    case SchemeElement::Tg:
        return {QRect(QPoint(s.tgLeft(), s.tgTop()), QPoint(s.tgRight(), s.tgBottom()))};
    case SchemeElement::Sw:
        return {TextArea(g, s.swText() + SchemeLayout::RedrawObSwOffset, QStringLiteral("Sw=0")),
                Horizontal(s.branchX(), s.RightX, s.SwLineY), Vertical(s.branchX(), s.SwLineY, s.MidY - 20),
                Horizontal(s.branchX(), s.tgLeft() - 1, s.MidY - 20)};
    case SchemeElement::Ob:
        return {TextArea(g, s.obText() + SchemeLayout::RedrawObSwOffset, QStringLiteral("Ob=0")),
                Horizontal(s.tgRight() + 1, s.RightX, s.obLineY())};
    case SchemeElement::Swf:
        return {TextArea(g, s.swfText(), QStringLiteral("Swf=0")),
                Horizontal(SchemeLayout::SwfLineEnd, s.TgX - s.WidthL - 1, s.LowY)};
    }
    return {};
}

SchemePart SchemePartAt(const SchemeGeometry &g, QPoint point)
{
    for (const SchemePart &part : SchemeParts(g.InputY.size())) {
        for (const QRect &area : SchemePartAreas(g, part))
            if (area.contains(point))
                return part;
    }
    return {};
}

namespace {

QString FormatProbability(float p, const QString &separator)
{
    return FormatGeneral(p, 4, separator);
}

QString InputValue(const SimState &state, int32_t input)
{
    if (!state.Neuron || input > state.Inputs.size())
        return QStringLiteral("none yet");
    return QString::number(state.Inputs[input]);
}

QString ThresholdNow(const SchemeValues &v)
{
    const SimpleNeuron *neuron = v.State.Neuron.get();
    if (!neuron || neuron->R == 0.0f)
        return QStringLiteral("not used yet");
    return ThresholdValueText(neuron->R, v.DecimalSeparator);
}

} // namespace

QString SchemePartTip(SchemePart part, const SchemeValues &v)
{
    const SimpleNeuron *neuron = v.State.Neuron.get();
    const int32_t nCount = neuron ? neuron->N : 0;
    const int32_t zCount = neuron ? neuron->Z : 0;
    const int32_t m = neuron ? neuron->M : v.Parameters.M;
    const int32_t l = neuron ? neuron->L : v.Parameters.L;
    switch (part.Element) {
    case SchemeElement::None:
        return {};
    case SchemeElement::Input:
        return QStringLiteral("Input %1: %2").arg(part.Input).arg(InputValue(v.State, part.Input));
    case SchemeElement::RBox:
        return QStringLiteral("R, the threshold: %1 (N = %2)").arg(ThresholdNow(v)).arg(nCount);
    case SchemeElement::B:
        return QStringLiteral("b, the unit fired: %1").arg(Bit(neuron && neuron->B));
    case SchemeElement::MCounter:
        return QStringLiteral("M counter: N = %1, M = %2").arg(nCount).arg(m);
    case SchemeElement::N:
        return QStringLiteral("N, the firings: %1 (trained once N > M = %2)").arg(nCount).arg(m);
    case SchemeElement::C:
        return QStringLiteral("c, a trained firing: %1").arg(Bit(neuron && neuron->C));
    case SchemeElement::LCounter:
        return QStringLiteral("L counter: Z = %1, L = %2").arg(zCount).arg(l);
    case SchemeElement::Z:
        return QStringLiteral("Z, the trained firings: %1 (Swf once Z > L = %2)").arg(zCount).arg(l);
    case SchemeElement::Tg:
        return QStringLiteral("Tg, the latch: Ob = %1").arg(neuron ? v.State.Ob : 0);
    case SchemeElement::Sw:
        return QStringLiteral("Sw, the switch signal: %1").arg(Bit(neuron && v.State.Sw));
    case SchemeElement::Ob:
        return QStringLiteral("Ob, the latched output: %1").arg(neuron ? v.State.Ob : 0);
    case SchemeElement::Swf:
        return QStringLiteral("Swf: %1 (Z = %2, L = %3)").arg(Bit(neuron && neuron->Swf)).arg(zCount).arg(l);
    }
    return {};
}

QString SchemePartWhatsThis(SchemePart part, const SchemeValues &v)
{
    const SimpleNeuron *neuron = v.State.Neuron.get();
    const int32_t nCount = neuron ? neuron->N : 0;
    const int32_t zCount = neuron ? neuron->Z : 0;
    const int32_t m = neuron ? neuron->M : v.Parameters.M;
    const int32_t l = neuron ? neuron->L : v.Parameters.L;
    const int32_t n = neuron ? neuron->InputCount : v.Parameters.InputCount;
    switch (part.Element) {
    case SchemeElement::None:
        return {};
    case SchemeElement::Input:
        return QStringLiteral("Input line %1 of %2. Each frame draws every input anew: 1 with the probability set on "
                              "the Data-in page, else 0; the digit left of the frame is its value. Input %1 is now "
                              "%3.")
            .arg(part.Input)
            .arg(n)
            .arg(InputValue(v.State, part.Input));
    case SchemeElement::RBox:
        return QStringLiteral("The threshold box R. The unit fires when the fraction of its inputs that are 1, a/n, "
                              "reaches R; R is 1 while N = 0 and relaxes towards R_min as N grows, reaching R_max at "
                              "N = M. R is now %1, with N = %2.")
            .arg(ThresholdNow(v))
            .arg(nCount);
    case SchemeElement::B:
        return QStringLiteral("b is 1 in a frame where the unit fires, that is where a/n ≥ R (equal is enough); each "
                              "firing adds 1 to N. b is now %1.")
            .arg(Bit(neuron && neuron->B));
    case SchemeElement::MCounter:
        return QStringLiteral("The M counter counts the firings up to M: its cells light up one by one from the right "
                              "as N grows. Once N > M the unit is trained and every further firing is also a c. Now "
                              "N = %1 and M = %2, so the unit is %3.")
            .arg(nCount)
            .arg(m)
            .arg(nCount > m ? QStringLiteral("trained") : QStringLiteral("not trained yet"));
    case SchemeElement::N:
        return QStringLiteral("N counts the frames in which the unit fired (b = 1). The unit counts as trained once "
                              "it has fired more than M times: N > M. N is now %1, M is %2.")
            .arg(nCount)
            .arg(m);
    case SchemeElement::C:
        return QStringLiteral("c is 1 in a frame where a trained unit fires (b = 1 and N > M). Each c adds 1 to Z and "
                              "sets the latch Tg, unless Sw is 1. c is now %1.")
            .arg(Bit(neuron && neuron->C));
    case SchemeElement::LCounter:
        return QStringLiteral("The L counter counts the trained firings (c) in Z: a cell lights up for each, from the "
                              "left. Once Z > L, every further c raises Swf too. Now Z = %1 and L = %2.")
            .arg(zCount)
            .arg(l);
    case SchemeElement::Z:
        return QStringLiteral("Z counts the trained firings, the frames with c = 1. Once Z > L each frame with c = 1 "
                              "also raises Swf. Z is now %1, L is %2.")
            .arg(zCount)
            .arg(l);
    case SchemeElement::Tg:
        return QStringLiteral("Tg is the latch that holds the output Ob: c = 1 sets it, Sw = 1 resets it, and Sw has "
                              "priority, so a frame with both leaves Ob = 0. Ob is now %1.")
            .arg(neuron ? v.State.Ob : 0);
    case SchemeElement::Sw:
        return QStringLiteral("Sw is the switch signal, drawn anew each frame: 1 with the probability P(Sw) = %1. Sw "
                              "= 1 resets the latch, even in a frame with c = 1. Sw is now %2.")
            .arg(FormatProbability(v.Parameters.ProbSw, v.DecimalSeparator))
            .arg(Bit(neuron && v.State.Sw));
    case SchemeElement::Ob:
        return QStringLiteral("Ob is the latched output: it becomes 1 with c = 1 (while Sw = 0) and stays 1 until a "
                              "frame with Sw = 1; a frame with Ob = 1 beeps. Ob is now %1.")
            .arg(neuron ? v.State.Ob : 0);
    case SchemeElement::Swf:
        return QStringLiteral("Swf is 1 in a frame with c = 1 once Z > L: after more than L trained firings. Swf is "
                              "now %1, with Z = %2 and L = %3.")
            .arg(Bit(neuron && neuron->Swf))
            .arg(zCount)
            .arg(l);
    }
    return {};
}

QString SchemePartAnchor(SchemePart part)
{
    switch (part.Element) {
    case SchemeElement::None:
        return QStringLiteral("scheme");
    case SchemeElement::Input:
        return QStringLiteral("scheme-inputs");
    case SchemeElement::RBox:
        return QStringLiteral("scheme-r");
    case SchemeElement::B:
        return QStringLiteral("scheme-b");
    case SchemeElement::MCounter:
    case SchemeElement::N:
        return QStringLiteral("scheme-n");
    case SchemeElement::C:
        return QStringLiteral("scheme-c");
    case SchemeElement::LCounter:
    case SchemeElement::Z:
        return QStringLiteral("scheme-z");
    case SchemeElement::Tg:
    case SchemeElement::Ob:
    case SchemeElement::Sw:
        return QStringLiteral("scheme-latch");
    case SchemeElement::Swf:
        return QStringLiteral("scheme-swf");
    }
    return QStringLiteral("scheme");
}
