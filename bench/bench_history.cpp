// The run's history: what recording a frame costs in time and memory, a
// history at its capacity, and one repaint of the chart and of the page.
// Widgets run on the offscreen platform.
#include "BenchSupport.h"
#include "ProcessFigures.h"

#include "historypage/HistoryPage.h"
#include "historypage/WrappedText.h"
#include "TPagesDlg.h"
#include "historypage/HistoryChart.h"
#include "history/FrameExplanation.h"
#include "history/RunHistory.h"
#include "simulation/Simulation.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QScrollBar>
#include <QString>
#include <QTabWidget>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <memory>

namespace {

// The chart's size on the page in the program's dialog.
constexpr int ChartWidth = 318;
constexpr int ChartHeight = 111;

// A simulation one frame into a trained run of the designed parameters.
struct SteppedSimulation {
    explicit SteppedSimulation(int32_t n = 5) : simulation(clock)
    {
        simulation.Parameters = DesignedParameters(n);
        simulation.NewNeuron();
        for (int i = 0; i < 100; ++i)
            simulation.NextFrame();
    }
    FixedClock clock;
    Simulation simulation;
};

// Recording the frame that has just been stepped: the record taken from the
// state and appended (memory comes in chunks as the history grows).
void BM_RecordFrame(benchmark::State &state)
{
    SteppedSimulation stepped(static_cast<int32_t>(state.range(0)));
    auto history = std::make_unique<RunHistory>();
    for (auto _ : state) {
        history->Record(stepped.simulation);
        if (history->Frames().Count() == FrameHistory::DefaultCapacity) {
            state.PauseTiming();
            history = std::make_unique<RunHistory>();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordFrame)->Arg(5)->Arg(11);

// The same at the capacity, where each frame drops the oldest.
void BM_RecordFrameAtCapacity(benchmark::State &state)
{
    SteppedSimulation stepped;
    RunHistory history;
    for (int64_t i = 0; i < FrameHistory::DefaultCapacity; ++i)
        history.Record(stepped.simulation);
    for (auto _ : state)
        history.Record(stepped.simulation);
    state.SetItemsProcessed(state.iterations());
    state.counters["dropped"] = static_cast<double>(history.Frames().Dropped());
}
BENCHMARK(BM_RecordFrameAtCapacity)->Iterations(20'000'000);

// A frame as the program runs it headless, without and with its recording:
// the ratio is what recording adds to a frame.
void BM_NextFrame(benchmark::State &state)
{
    SteppedSimulation stepped;
    RunHistory history;
    const bool record = state.range(0) != 0;
    for (auto _ : state) {
        stepped.simulation.NextFrame();
        if (record)
            history.Record(stepped.simulation);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextFrame)->ArgName("recorded")->Arg(0)->Arg(1);

// Fills a history to its capacity and 10 % beyond: the resident memory that
// it adds (read after malloc_trim), per frame kept.
void BM_HistoryAtCapacity(benchmark::State &state)
{
    SteppedSimulation stepped;
    for (auto _ : state) {
        malloc_trim(0);
        const int64_t before = StatusKiB("VmRSS");
        auto history = std::make_unique<RunHistory>();
        const int64_t frames = FrameHistory::DefaultCapacity + FrameHistory::DefaultCapacity / 10;
        for (int64_t i = 0; i < frames; ++i)
            history->Record(stepped.simulation);
        malloc_trim(0);
        const int64_t after = StatusKiB("VmRSS");
        const FrameHistory &kept = history->Frames();
        state.counters["frames_kept"] = static_cast<double>(kept.Count());
        state.counters["dropped"] = static_cast<double>(kept.Dropped());
        state.counters["rss_MiB"] = static_cast<double>(after - before) / 1024.0;
        state.counters["rss_bytes_per_frame"] = static_cast<double>(after - before) * 1024.0 / kept.Count();
        state.counters["held_bytes_per_frame"] = static_cast<double>(kept.BytesHeld()) / kept.Count();
        state.counters["record_bytes"] = sizeof(FrameRecord);
        history.reset();
        malloc_trim(0);
        state.counters["rss_after_clear_MiB"] = static_cast<double>(StatusKiB("VmRSS") - before) / 1024.0;
    }
}
BENCHMARK(BM_HistoryAtCapacity)->Iterations(1)->Unit(benchmark::kMillisecond);

// A history of `frames` frames of a real run (random inputs, R falling, N and
// Z counting), kept for the repaint benchmarks.
const RunHistory &RecordedRun(int64_t frames)
{
    static std::map<int64_t, std::unique_ptr<RunHistory>> runs;
    auto &run = runs[frames];
    if (!run) {
        FixedClock clock(4242);
        Simulation simulation(clock);
        simulation.Parameters = DesignedParameters();
        simulation.Parameters.ProbSw = 0.05f;
        simulation.NewNeuron();
        run = std::make_unique<RunHistory>();
        for (int64_t i = 0; i < frames; ++i) {
            simulation.NextFrame();
            run->Record(simulation);
        }
    }
    return *run;
}

// One repaint of the chart into an image of its size, every frame of the
// run in view (zoomed out all the way) or at the default zoom (following),
// at the window's zoom: the chart as large as the page makes it, drawn at
// the zoom's pixels.
void RepaintChart(benchmark::State &state, int64_t frames, bool allInView, qreal zoom)
{
    const RunHistory &history = RecordedRun(frames);
    HistoryChart chart(history);
    chart.setZoom(zoom);
    chart.resize(static_cast<int>(std::lround(ChartWidth * zoom)), static_cast<int>(std::lround(ChartHeight * zoom)));
    chart.refresh();
    if (allInView)
        chart.view().ZoomBy(64, 0);
    QImage image(chart.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        chart.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_column"] = static_cast<double>(chart.view().FramesPerColumn());
    state.counters["columns"] = chart.view().Columns();
    state.counters["pixels"] = static_cast<double>(chart.width()) * chart.height();
}

void BM_ChartRepaint(benchmark::State &state)
{
    RepaintChart(state, state.range(0), state.range(1) != 0, 1.0);
}
BENCHMARK(BM_ChartRepaint)
    ->ArgNames({"frames", "all_in_view"})
    ->Args({1'000'000, 1})
    ->Args({1'000'000, 0})
    ->Args({10'000'000, 1})
    ->Args({1'000, 1})
    ->Unit(benchmark::kMicrosecond);

// The same at the window's zoom, in per cent.
void BM_ChartRepaintZoomed(benchmark::State &state)
{
    RepaintChart(state, state.range(0), state.range(1) != 0, state.range(2) / 100.0);
}
BENCHMARK(BM_ChartRepaintZoomed)
    ->ArgNames({"frames", "all_in_view", "zoom"})
    ->Args({10'000'000, 1, 100})
    ->Args({10'000'000, 1, 200})
    ->Args({10'000'000, 1, 400})
    ->Args({10'000'000, 0, 400})
    ->Args({1'000, 1, 400})
    ->Unit(benchmark::kMicrosecond);

// One refresh of the shown History page of the dialog after a frame, as its
// refresh timer does it, and the event processing that follows, which paints
// what changed and flushes it. `part` says what is refreshed: 0 nothing (the
// frame alone, the baseline), 1 the chart, 2 the whole page (chart, why-text,
// scroll bar, seed), 3 the why-text alone, 4 the scroll bar alone. While frames
// arrive, the page's own refresh leaves the scroll bar out but every 100 ms.
void BM_HistoryPageRefresh(benchmark::State &state)
{
    FixedClock clock;
    CountingBeeper beeper;
    TPagesDlg dialog(&beeper, &clock);
    dialog.show();
    QCoreApplication::processEvents();
    auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    dialog.Button1Click();
    for (int i = 0; i < state.range(0); ++i)
        dialog.Timer1Timer();
    pages->setCurrentIndex(2);
    QCoreApplication::processEvents();
    HistoryPage *page = dialog.historyPage();
    auto *why = page->findChild<WrappedText *>(QStringLiteral("WhyText"));
    auto *bar = page->findChild<QScrollBar *>(QStringLiteral("HistoryScrollBar"));
    const RunHistory &history = dialog.history();
    const int64_t part = state.range(1);
    for (auto _ : state) {
        dialog.Timer1Timer();
        switch (part) {
        case 1:
            page->chart()->refresh();
            break;
        case 2:
            page->refreshNow();
            break;
        case 3:
            why->setText(ExplainFrame(history, history.Frames().Count() - 1, QStringLiteral(",")));
            break;
        case 4:
            bar->setRange(0, static_cast<int>(history.Frames().Count()));
            bar->setValue(bar->maximum());
            break;
        default:
            break;
        }
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HistoryPageRefresh)
    ->ArgNames({"frames", "refreshed"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Args({1000, 3})
    ->Args({1000, 4})
    ->Args({100000, 2})
    ->Unit(benchmark::kMicrosecond);

// The page built the first time it is shown, against building the whole
// dialog: what start-up is spared by building it late.
void BM_HistoryPageFirstShow(benchmark::State &state)
{
    FixedClock clock;
    CountingBeeper beeper;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<TPagesDlg>(&beeper, &clock);
        dialog->show();
        QCoreApplication::processEvents();
        auto *pages = dialog->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        state.ResumeTiming();
        pages->setCurrentIndex(2);
        dialog->historyPage()->repaint();
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HistoryPageFirstShow)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_DialogConstruction(benchmark::State &state)
{
    FixedClock clock;
    CountingBeeper beeper;
    for (auto _ : state) {
        auto dialog = std::make_unique<TPagesDlg>(&beeper, &clock);
        benchmark::DoNotOptimize(dialog.get());
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DialogConstruction)->Unit(benchmark::kMillisecond)->Iterations(50);

// The console output, and then the limits that the history must meet,
// checked against the runs just reported.
class LimitsReporter final : public benchmark::ConsoleReporter {
public:
    LimitsReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_runs[run.benchmark_name()] = run;
    }

    void PrintLimits() const
    {
        std::printf("\nLimits of the run's history\n\n| Limit | Measured by | Value | Target | Result |\n"
                    "| --- | --- | --- | --- | --- |\n");
        auto nanoseconds = [](const Run &run) { return run.GetAdjustedCPUTime() * NanosecondsPer(run.time_unit); };
        auto counter = [](const Run &run, const char *name) {
            const auto it = run.counters.find(name);
            return it == run.counters.end() ? NAN : static_cast<double>(it->second);
        };
        row("Recording a frame, 5 inputs", "BM_RecordFrame/5", "ns", "≤ 1000 ns", 1000,
            [&](const Run &r) { return nanoseconds(r); });
        row("Recording a frame, 11 inputs", "BM_RecordFrame/11", "ns", "≤ 1000 ns", 1000,
            [&](const Run &r) { return nanoseconds(r); });
        row("Recording a frame at capacity (the oldest dropped)", "BM_RecordFrameAtCapacity/iterations:20000000", "ns",
            "≤ 1000 ns", 1000, [&](const Run &r) { return nanoseconds(r); });
        row("Memory per frame kept (resident)", "BM_HistoryAtCapacity/iterations:1", "bytes", "≤ 24 bytes", 24,
            [&](const Run &r) { return counter(r, "rss_bytes_per_frame"); });
        row("Frames kept at capacity", "BM_HistoryAtCapacity/iterations:1", "frames", "≥ 10000000", -10'000'000,
            [&](const Run &r) { return counter(r, "frames_kept"); });
        row("Resident memory at capacity", "BM_HistoryAtCapacity/iterations:1", "MB", "≤ 240 MB", 240,
            [&](const Run &r) { return counter(r, "rss_MiB") * 1024 * 1024 / 1e6; });
        row("One chart repaint, 1,000,000 frames in view", "BM_ChartRepaint/frames:1000000/all_in_view:1", "ms",
            "≤ 5 ms", 5, [&](const Run &r) { return nanoseconds(r) / 1e6; });
        row("One chart repaint, 10,000,000 frames in view", "BM_ChartRepaint/frames:10000000/all_in_view:1", "ms",
            "≤ 5 ms", 5, [&](const Run &r) { return nanoseconds(r) / 1e6; });
        row("One chart repaint at 400 %, 10,000,000 frames in view",
            "BM_ChartRepaintZoomed/frames:10000000/all_in_view:1/zoom:400", "ms", "≤ 5 ms", 5,
            [&](const Run &r) { return nanoseconds(r) / 1e6; });
        row("One chart repaint at 400 %, 10,000,000 frames, the newest in view",
            "BM_ChartRepaintZoomed/frames:10000000/all_in_view:0/zoom:400", "ms", "≤ 5 ms", 5,
            [&](const Run &r) { return nanoseconds(r) / 1e6; });
    }

private:
    static double NanosecondsPer(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1;
        }
    }
    // A negative limit is a lower bound.
    template <typename Value>
    void row(const char *limit, const std::string &name, const char *unit, const char *target, double bound,
             Value value) const
    {
        const auto it = m_runs.find(name);
        if (it == m_runs.end()) {
            std::printf("| %s | %s | not run | %s | — |\n", limit, name.c_str(), target);
            return;
        }
        const double v = value(it->second);
        const bool pass = bound < 0 ? v >= -bound : v <= bound;
        std::printf("| %s | %s | %.4g %s | %s | %s |\n", limit, name.c_str(), v, unit, target, pass ? "PASS" : "FAIL");
    }

    std::map<std::string, Run> m_runs;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    LimitsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintLimits();
    benchmark::Shutdown();
    return 0;
}
