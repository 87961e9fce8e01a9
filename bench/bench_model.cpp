// Micro-benchmarks of the model and the drawing: the neuron step, the input
// draw, a headless frame, the full scheme redraw, one frame shown on the paint
// box, and one Step of the dialog with its repaint. Widgets run on the
// offscreen platform.
#include "BenchSupport.h"

#include "CountingBeeper.h"
#include "FittedLabels.h"
#include "FixedClock.h"
#include "FramePresenter.h"
#include "TPagesDlg.h"
#include "neuron/OneBasedIntArray.h"
#include "neuron/SimpleNeuron.h"
#include "scheme/Scheme.h"
#include "scheme/SchemeCanvas.h"
#include "scheme/SchemePaintBox.h"
#include "simulation/LinearCongruentialGenerator.h"
#include "simulation/Simulation.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QString>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int PaintBoxWidth = 298;
constexpr int PaintBoxHeight = 161;

// 256 input vectors and switch signals drawn in advance, as the frame step
// draws them (P(1) = 0.5, P(Sw) = 0.2).
struct DrawnInputs {
    explicit DrawnInputs(int32_t n)
    {
        LinearCongruentialGenerator generator(12345u);
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            inputs[k] = OneBasedIntArray(n);
            for (int32_t i = 1; i <= n; ++i)
                inputs[k][i] = generator.next() < 0.5L ? 1 : 0;
            sw[k] = generator.next() < 0.2L;
        }
    }
    std::array<OneBasedIntArray, 256> inputs;
    std::array<bool, 256> sw{};
};

// A trained neuron (N > M, the threshold computed from N at every step) on
// drawn inputs. Trained first: with 11 inputs an untrained neuron fires only
// when all 11 are 1, and would otherwise spend the whole run at N = 0, where
// the threshold is 1 without any arithmetic.
void BM_NeuronStep(benchmark::State &state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    const DrawnInputs drawn(n);
    SimpleNeuron neuron(n, 5, 5, 0.70f, 0.75f);
    OneBasedIntArray allOnes(n);
    for (int32_t i = 1; i <= n; ++i)
        allOnes[i] = 1;
    while (!neuron.Trained)
        neuron.Step(allOnes, false);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(neuron.Step(drawn.inputs[k], drawn.sw[k]));
        k = (k + 1) & 255;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NeuronStep)->Arg(5)->Arg(11);

void BM_GenerateInputs(benchmark::State &state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    FixedClock clock;
    Simulation simulation(clock);
    simulation.Parameters = DesignedParameters(n);
    for (auto _ : state) {
        simulation.GenerateInputs(n);
        benchmark::DoNotOptimize(simulation.State.Ones);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenerateInputs)->Arg(5)->Arg(11);

void BM_NextFrameHeadless(benchmark::State &state)
{
    FixedClock clock;
    Simulation simulation(clock);
    simulation.Parameters = DesignedParameters(static_cast<int32_t>(state.range(0)));
    simulation.NewNeuron();
    for (auto _ : state) {
        simulation.NextFrame();
        benchmark::DoNotOptimize(simulation.State.Ob);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextFrameHeadless)->Arg(5)->Arg(11);

// The full redraw on a canvas of the paint box's size, preceded by what a
// platform paint of the box does (canvas font and brush reset, background
// cleared) and followed by the flush that ends the drawing.
void BM_DrawScheme(benchmark::State &state)
{
    FixedClock clock;
    CountingBeeper beeper;
    Simulation simulation(clock);
    simulation.Parameters = DesignedParameters(static_cast<int32_t>(state.range(0)));
    simulation.NewNeuron();
    for (int i = 0; i < 20; ++i)
        simulation.NextFrame();
    Scheme scheme(simulation.Parameters, simulation.State, beeper);

    QImage image(PaintBoxWidth, PaintBoxHeight, QImage::Format_RGB32);
    SchemeCanvas canvas(&image);
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    for (auto _ : state) {
        canvas.setFont(font);
        canvas.setFontColor(palette.color(QPalette::WindowText));
        canvas.setBrushColor(palette.color(QPalette::Button));
        canvas.Clear(palette.color(QPalette::Window));
        scheme.drawWhole(canvas, PaintBoxWidth, PaintBoxHeight, palette.color(QPalette::Button));
        canvas.flush();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawScheme)->Arg(5)->Arg(11)->Unit(benchmark::kMicrosecond);

// One frame shown: NextFrame with the dialog's frame observer, which writes
// the three read-outs (labels that are not shown: what a shown dialog adds is
// measured by BM_DialogStep) and has Sw, Ob, the inputs, b/N, c/Z and Swf
// drawn over the scheme on a shown paint box. The update() it requests is not
// processed here (see BM_PaintBoxRepaint).
void BM_FrameDisplay(benchmark::State &state)
{
    FixedClock clock;
    CountingBeeper beeper;
    QLabel ones, frames, threshold;
    FittedLabels labels;
    Simulation simulation(clock);
    simulation.Parameters = DesignedParameters(static_cast<int32_t>(state.range(0)));
    simulation.NewNeuron();
    Scheme scheme(simulation.Parameters, simulation.State, beeper);

    SchemePaintBox box;
    box.resize(PaintBoxWidth, PaintBoxHeight);
    box.show();
    QCoreApplication::processEvents();
    box.paintIfDue();
    scheme.drawWhole(box.canvas(), box.width(), box.height(), box.palette().color(QPalette::Button));
    FramePresenter presenter({&ones, &frames, &threshold}, labels, box, scheme, beeper, QStringLiteral(","));

    for (auto _ : state) {
        simulation.NextFrame(&presenter);
        box.canvas().flush();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["beeps/frame"] = benchmark::Counter(static_cast<double>(beeper.count) / state.iterations());
}
BENCHMARK(BM_FrameDisplay)->Arg(5)->Arg(11)->Unit(benchmark::kMicrosecond);

// What showing a frame costs once it is drawn: a synchronous repaint of the
// paint box (its image copied to the window's backing store and flushed).
void BM_PaintBoxRepaint(benchmark::State &state)
{
    SchemePaintBox box;
    box.resize(PaintBoxWidth, PaintBoxHeight);
    box.show();
    QCoreApplication::processEvents();
    box.repaint();
    for (auto _ : state)
        box.repaint();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintBoxRepaint)->Unit(benchmark::kMicrosecond);

// One Step of the shown dialog, as the Step button does it, and the event
// processing that follows: the frame, the dialog's read-out labels and the
// repaint of everything the frame changed.
void BM_DialogStep(benchmark::State &state)
{
    FixedClock clock;
    CountingBeeper beeper;
    TPagesDlg dialog(&beeper, &clock);
    dialog.show();
    QCoreApplication::processEvents();
    dialog.Button1Click(); // the first Step builds the neuron and redraws
    QCoreApplication::processEvents();
    for (auto _ : state) {
        dialog.Button1Click();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DialogStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Figures are taken on the offscreen platform whatever the session has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
