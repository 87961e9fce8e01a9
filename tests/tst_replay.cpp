#include "FixedClock.h"
#include "TestSupport.h"

#include "history/FrameRecord.h"
#include "history/RunHistory.h"
#include "simulation/RunOrigin.h"
#include "simulation/Simulation.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTest>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// 12:34:56.789 UTC.
constexpr int32_t SampleTimeOfDay = ((12 * 60 + 34) * 60 + 56) * 1000 + 789;

// A parameter set from anywhere in the dialog's ranges, the threshold
// corners (R_max = 1, R_min = 1) included.
SimulationParameters RandomParameters(std::mt19937 &random)
{
    auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    SimulationParameters p;
    p.InputCount = uniform(2, 11);
    p.M = uniform(1, 20);
    p.L = uniform(1, 20);
    const int rMax = uniform(1, 100);
    const int rMin = uniform(1, rMax);
    p.RMax = float(rMax / 100.0L);
    p.RMin = float(rMin / 100.0L);
    p.ProbOne = float(uniform(1, 100) / 100.0L);
    p.ProbSw = float(uniform(0, 100) / 100.0L);
    p.PauseMs = uniform(0, 1000);
    return p;
}

void RunFrames(Simulation &simulation, RunHistory &history, int frames)
{
    for (int i = 0; i < frames; ++i) {
        simulation.NextFrame();
        history.Record(simulation);
    }
}

} // namespace

class TestReplay : public QObject {
    Q_OBJECT

private slots:
    void replayEqualsOriginal_data();
    void replayEqualsOriginal();
    void freshRunContinuesProgramGenerator();
    void seedKnownFromFirstDraw();
    void replayNeedsKnownSeed();
    void newRunStartsHistoryOver();
};

void TestReplay::replayEqualsOriginal_data()
{
    QTest::addColumn<uint>("seed");
    for (uint seed = 1; seed <= 24; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("parameter set %1").arg(seed))) << seed;
}

void TestReplay::replayEqualsOriginal()
{
    QFETCH(uint, seed);
    constexpr int Frames = 20000;
    std::mt19937 random(seed);
    FixedClock clock(int32_t(random() % 86400000u));
    Simulation simulation(clock);

    // Some runs before, so that the original does not start at the seeding.
    for (int before = int(random() % 3); before > 0; --before) {
        simulation.Parameters = RandomParameters(random);
        simulation.NewNeuron();
        for (int i = int(random() % 500); i > 0; --i)
            simulation.NextFrame();
    }
    simulation.Parameters = RandomParameters(random);
    const SimulationParameters originalParameters = simulation.Parameters;
    simulation.NewNeuron();
    RunHistory original;
    RunFrames(simulation, original, Frames);

    // Other runs in between, on other parameters (the sliders moved).
    RunHistory between;
    simulation.Parameters = RandomParameters(random);
    simulation.NewNeuron();
    RunFrames(simulation, between, 1000);
    simulation.Parameters = RandomParameters(random);

    RunHistory replay;
    simulation.ReplayRun(original.Origin());
    QCOMPARE(simulation.Parameters, originalParameters);
    QVERIFY(simulation.Origin().Replay);
    QCOMPARE(simulation.Origin().Seed, original.Origin().Seed);
    RunFrames(simulation, replay, Frames);

    QCOMPARE(replay.Frames().Count(), int64_t(Frames));
    for (int64_t i = 0; i < Frames; ++i) {
        const FrameRecord &a = original.Frames().At(i);
        const FrameRecord &b = replay.Frames().At(i);
        if (!(a == b))
            QFAIL(qPrintable(QStringLiteral("frame %1 of the replay differs").arg(i + 1)));
    }
}

void TestReplay::freshRunContinuesProgramGenerator()
{
    // The same runs with and without a replay between them: the run after
    // the replay draws exactly what it would have drawn without it.
    std::vector<FrameRecord> withReplay, without;
    for (bool replaying : {true, false}) {
        FixedClock clock(SampleTimeOfDay);
        Simulation simulation(clock);
        simulation.Parameters = designedParameters();
        simulation.NewNeuron();
        RunHistory first;
        RunFrames(simulation, first, 500);
        if (replaying) {
            RunHistory replay;
            simulation.ReplayRun(first.Origin());
            RunFrames(simulation, replay, 300);
        }
        simulation.Parameters = designedParameters();
        simulation.NewNeuron();
        QVERIFY(!simulation.Origin().Replay);
        RunHistory next;
        RunFrames(simulation, next, 500);
        auto &out = replaying ? withReplay : without;
        for (int64_t i = 0; i < next.Frames().Count(); ++i)
            out.push_back(next.Frames().At(i));
    }
    QVERIFY(withReplay == without);
}

void TestReplay::seedKnownFromFirstDraw()
{
    // Before the program's first draw the generator is not seeded yet: the
    // run's seed is what the seeding gives, known from the first frame on.
    FixedClock clock(SampleTimeOfDay);
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();
    simulation.NewNeuron();
    QVERIFY(!simulation.Origin().SeedKnown);
    simulation.NextFrame();
    QVERIFY(simulation.Origin().SeedKnown);
    QCOMPARE(simulation.Origin().Seed, uint32_t(SampleTimeOfDay));
    const QList<int> firstInputs = toList(simulation.State.Inputs);

    // Later runs know theirs at once: the generator's state when they start.
    simulation.NextFrame();
    const uint32_t state = simulation.Generator().seed();
    simulation.NewNeuron();
    QVERIFY(simulation.Origin().SeedKnown);
    QCOMPARE(simulation.Origin().Seed, state);

    // A replay of the first run draws its first inputs again, whatever the
    // clock says now.
    RunOrigin first;
    first.Parameters = designedParameters();
    first.Seed = uint32_t(SampleTimeOfDay);
    first.SeedKnown = true;
    clock.value = 1;
    simulation.ReplayRun(first);
    simulation.NextFrame();
    QCOMPARE(toList(simulation.State.Inputs), firstInputs);
}

void TestReplay::replayNeedsKnownSeed()
{
    FixedClock clock;
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();
    simulation.NewNeuron();
    QVERIFY_THROWS_EXCEPTION(std::logic_error, simulation.ReplayRun(simulation.Origin()));
}

void TestReplay::newRunStartsHistoryOver()
{
    FixedClock clock(SampleTimeOfDay);
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();
    RunHistory history;
    QVERIFY(!history.HasRun());
    simulation.NewNeuron();
    RunFrames(simulation, history, 40);
    QCOMPARE(history.Frames().Count(), 40);
    QVERIFY(!history.Follow(simulation)); // same run

    simulation.NewNeuron();
    QVERIFY(history.Follow(simulation)); // before the new run's first frame
    QCOMPARE(history.Frames().Count(), 0);
    RunFrames(simulation, history, 3);
    QCOMPARE(history.Frames().Count(), 3);
    QCOMPARE(history.Frames().FirstFrame(), 1);
    QCOMPARE(history.Origin().Seed, simulation.Origin().Seed);
}

QTEST_APPLESS_MAIN(TestReplay)
#include "tst_replay.moc"
