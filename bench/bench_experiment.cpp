// The experiment's figures, all measured in the same run and compared with a
// floor measured in it: the single-core rate of a headless frame, the whole
// machine's frames per second during an experiment, a sweep of 20 values of
// 100 runs with a cap of 100,000 frames, how soon Cancel stops the workers,
// the longest gap of a 10 ms timer on the window's thread while an experiment
// and a demonstration run, and how soon the window goes when it is closed
// during an experiment. Widgets run on the offscreen platform. Where an X
// server is at hand (DISPLAY), the real program is closed too: started with
// a long experiment and closed by the window manager's request, until its
// process has ended, against the same close with the page idle.
#include "BenchSupport.h"

#include "DialogFixture.h"
#include "experiment/ExperimentRunner.h"
#include "experiment/RunMeasure.h"
#include "experimentpage/ExperimentPage.h"
#ifdef VELMORA_BENCH_X11
#include "ProgramExperiment.h"
#include "XDriver.h"
#endif
#include "simulation/Simulation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The designed set, at the shortest pause.
SimulationParameters Designed()
{
    SimulationParameters p = DesignedParameters();
    p.PauseMs = 1;
    return p;
}

// Frames per second of the program's own headless frame on one core.
double HeadlessFrameRate()
{
    FixedClock clock(4242);
    Simulation simulation(clock);
    simulation.Parameters = Designed();
    simulation.NewNeuron();
    int64_t frames = 0;
    const auto start = Clock::now();
    while (SecondsSince(start) < 1.0) {
        for (int i = 0; i < 10000; ++i)
            simulation.NextFrame();
        frames += 10000;
    }
    return static_cast<double>(frames) / SecondsSince(start);
}

// Frames per second of one run of an experiment on one core.
double SingleRunRate()
{
    const auto start = Clock::now();
    const RunOutcome outcome = MeasureRun(Designed(), 77, ExperimentMeasure::ObFrames, 0, 20'000'000);
    return static_cast<double>(outcome.Frames) / SecondsSince(start);
}

ExperimentDefinition LongRuns(ExperimentMeasure measure)
{
    ExperimentDefinition definition;
    definition.Base = Designed();
    definition.Swept = SweptParameter::ProbOne;
    definition.From = 5;
    definition.To = 100;
    definition.Step = 5;
    definition.RunsPerValue = 1000;
    definition.Measure = measure;
    definition.Cap = MaxFramesPerRun;
    definition.CountFrames = MaxFramesPerRun;
    definition.Seed = 2024;
    return definition;
}

void Row(const char *what, const QString &figure, const QString &target, bool pass)
{
    std::printf("| %s | %s | %s | %s |\n", what, qPrintable(figure), qPrintable(target), pass ? "PASS" : "FAIL");
}

QString Number(double value, int decimals = 0)
{
    return QString::number(value, 'f', decimals);
}

#ifdef VELMORA_BENCH_X11
// The real program's close on the X server: the longest of a few, from the
// close request until the process has ended, or a negative time with the
// reason when it could not be measured.
double ProgramCloseMs(XDriver &x, bool withExperiment, int times, QString *why)
{
    QTemporaryDir folder;
    double longest = 0;
    for (int i = 0; i < times; ++i) {
        ProgramExperiment program(x);
        if (!program.start(folder.filePath(QStringLiteral("long.velmora")), withExperiment)) {
            *why = program.why();
            return -1;
        }
        QTest::qWait(500);
        QElapsedTimer closing;
        closing.start();
        if (!program.close(30000) || program.process().exitCode() != 0) {
            *why = QStringLiteral("the program did not end with status 0");
            return -1;
        }
        longest = std::max(longest, static_cast<double>(closing.nsecsElapsed()) / 1e6);
    }
    return longest;
}
#endif

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

    std::printf("| Figure | Measured | Target | |\n|---|---|---|---|\n");

    // a) The floor: the faster of the program's headless frame and one run of
    // an experiment, on one core.
    const double headless = HeadlessFrameRate();
    const double single = SingleRunRate();
    const double floor = std::max(headless, single);
    Row("Single-core rate: the program's headless frame (frames/s)", Number(headless), "", true);
    Row("Single-core rate: one run of an experiment (frames/s)", Number(single), "", true);

    // b) The whole machine during an experiment, as the page runs it (its
    // workers below the window's priority), and at the same priority as
    // everything else, which on a machine shared with other work gets a
    // larger share of it.
    double evenRate = 0;
    {
        ExperimentRunner runner(LongRuns(ExperimentMeasure::ObFrames), 0, false);
        runner.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const uint64_t before = runner.FramesDone();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        evenRate = static_cast<double>(runner.FramesDone() - before) / SecondsSince(start);
    }
    double wholeRate = 0;
    double cancelMs = 0;
    {
        ExperimentRunner runner(LongRuns(ExperimentMeasure::ObFrames), 0, true);
        runner.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const uint64_t before = runner.FramesDone();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        wholeRate = static_cast<double>(runner.FramesDone() - before) / SecondsSince(start);
        const auto cancelled = Clock::now();
        runner.Cancel();
        runner.Wait();
        cancelMs = SecondsSince(cancelled) * 1000;
    }
    Row(qPrintable(QStringLiteral("Whole machine during an experiment, %1 cores (frames/s)").arg(cores)),
        QStringLiteral("%1 = %2 × cores × floor").arg(Number(wholeRate)).arg(Number(wholeRate / (cores * floor), 2)),
        QStringLiteral("≥ 0.8 × %1 × %2").arg(cores).arg(Number(floor)), wholeRate >= 0.8 * cores * floor);
    Row("The same, workers at the program's own priority (frames/s)",
        QStringLiteral("%1 = %2 × cores × floor").arg(Number(evenRate)).arg(Number(evenRate / (cores * floor), 2)),
        "", true);
    Row("Cancel until every worker has stopped (ms)", Number(cancelMs, 1), "≤ 100", cancelMs <= 100);

    // c) 20 values × 100 runs, cap 100,000 frames.
    {
        ExperimentDefinition definition = LongRuns(ExperimentMeasure::FramesUntilTrained);
        definition.RunsPerValue = 100;
        definition.Cap = 100000;
        ExperimentRunner runner(definition, 0, true);
        const auto start = Clock::now();
        runner.Start();
        runner.Wait();
        const double seconds = SecondsSince(start);
        const double frames = static_cast<double>(runner.FramesDone());
        const double atRate = frames / wholeRate;
        Row("Sweep of 20 values × 100 runs, cap 100,000 (s)",
            QStringLiteral("%1 for %2 frames, %3 × their time at that rate")
                .arg(Number(seconds, 3), Number(frames), Number(seconds / atRate, 2)),
            "≤ 3 ×", seconds <= 3 * atRate);
    }

    // d) The window's thread while an experiment and a demonstration run.
    {
        DialogFixture f;
        f.dialog->show();
        f.pauseEdit()->setText(QStringLiteral("1"));
        f.runButton()->click();
        f.pages()->setCurrentWidget(f.get<QWidget>("TabSheet4"));
        ExperimentPage &page = *f.dialog->experimentPage();
        page.setDefinition(LongRuns(ExperimentMeasure::ObFrames));
        page.start();
        QTimer tick;
        tick.setInterval(10);
        QElapsedTimer since;
        qint64 longest = 0;
        int ticks = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (since.isValid() && ticks > 5)
                longest = std::max(longest, since.nsecsElapsed());
            since.restart();
            ++ticks;
        });
        tick.start();
        // The pages are switched as a user would, while it runs.
        QTimer switcher;
        int shown = 0;
        QObject::connect(&switcher, &QTimer::timeout, [&] { f.pages()->setCurrentIndex(++shown % 4); });
        switcher.start(500);
        QEventLoop loop;
        QTimer::singleShot(4000, &loop, &QEventLoop::quit);
        loop.exec();
        const double longestMs = static_cast<double>(longest) / 1e6;
        Row("Longest gap of a 10 ms timer, experiment and a 1 ms demonstration running (ms)",
            QStringLiteral("%1 (%2 frames shown)").arg(Number(longestMs, 1)).arg(f.simulation().State.Frames),
            "≤ 30 (blocked ≤ 20)", longestMs <= 30);

        // e) The window closed during the experiment: it goes with its workers.
        QElapsedTimer closing;
        closing.start();
        f.dialog->close();
        f.dialog.reset();
        const double closeMs = static_cast<double>(closing.nsecsElapsed()) / 1e6;
        Row("Window closed during an experiment until it and its workers are gone (ms)", Number(closeMs, 1), "≤ 1000",
            closeMs <= 1000);
    }

    // f) The real program on the X server, closed by the window manager's
    // request during an experiment on every core, until its process has
    // ended; the floor is the same close with the Experiment page idle.
#ifdef VELMORA_BENCH_X11
    XDriver x;
    if (x.isOpen()) {
        QString why;
        const double idleMs = ProgramCloseMs(x, false, 3, &why);
        const double busyMs = idleMs < 0 ? -1 : ProgramCloseMs(x, true, 3, &why);
        if (busyMs < 0) {
            Row("Real program closed during an experiment until its process has ended (ms)",
                QStringLiteral("not measured: %1").arg(why), "≤ 1000", false);
        } else {
            Row("Real program closed, Experiment page idle, until its process has ended (ms, longest of 3)",
                Number(idleMs, 1), "", true);
            Row("Real program closed during an experiment on every core until its process has ended (ms, longest "
                "of 3)",
                QStringLiteral("%1 (%2 × idle)").arg(Number(busyMs, 1), Number(busyMs / std::max(idleMs, 1.0), 2)),
                "≤ 1000", busyMs <= 1000);
        }
    } else {
        std::printf("(no X server: the real program's close is not measured)\n");
    }
#else
    std::printf("(built without X11: the real program's close is not measured)\n");
#endif
    return 0;
}
