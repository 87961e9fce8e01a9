/*
 * Runs small parameter sweeps through ExperimentRunner on worker threads and checks the results
 * against three references: the same sweep on other thread counts, a frame-by-frame Simulation
 * replay from each run's seed, and the means that TheoryFor works out. Sweep builds a definition,
 * RunWhole starts the runner, waits for it and returns the results sorted, and the tests compare
 * them or look up a value's parameters through ValueIndex. The cancel tests drive the runner
 * directly, because they must step in between Start and Wait. The rest check the helpers for
 * seeds, swept values, caps and definitions.
 */
#include "FixedClock.h"
#include "TestSupport.h"

#include "experiment/ExperimentRunner.h"
#include "experiment/ExperimentTheory.h"
#include "experiment/RunMeasure.h"
#include "simulation/Simulation.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

namespace {

ExperimentDefinition Sweep(SweptParameter swept, int from, int to, int step, int runs, ExperimentMeasure measure,
                           uint32_t seed)
{
    // From, To and Step are whole numbers even for real parameters, which are swept in hundredths:
    // 30 stands for 0.3. InputCount, M and L are taken as they are.
    ExperimentDefinition definition;
    definition.Base = designedParameters();
    definition.Swept = swept;
    definition.From = from;
    definition.To = to;
    definition.Step = step;
    definition.RunsPerValue = runs;
    definition.Measure = measure;
    // Cap bounds the measures that wait for an event and CountFrames sets the length of the
    // counting ones, so both are filled in and the measure decides which one matters.
    definition.Cap = 100000;
    definition.CountFrames = 500;
    definition.Seed = seed;
    return definition;
}

// Every result of the experiment, in the order of values and runs.
std::vector<RunResult> RunWhole(const ExperimentDefinition &definition, unsigned threads)
{
    ExperimentRunner runner(definition, threads);
    runner.Start();
    runner.Wait();
    std::vector<RunResult> results = runner.TakeResults();
    // Workers may finish runs in any order. Sorting by value and then run gives SameResults, which
    // compares position by position, the same order for every thread count.
    std::sort(results.begin(), results.end(), [](const RunResult &a, const RunResult &b) {
        return std::pair(a.ValueIndex, a.Run) < std::pair(b.ValueIndex, b.Run);
    });
    return results;
}

bool SameResults(const std::vector<RunResult> &a, const std::vector<RunResult> &b)
{
    // With both end iterators given, lists of different lengths compare unequal instead of being
    // read past the end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RunResult &x, const RunResult &y) {
        return x.ValueIndex == y.ValueIndex && x.Run == y.Run && x.Seed == y.Seed && x.Value == y.Value
               && x.Censored == y.Censored;
    });
}

// The measure of a run as the program's own frame step gives it: the run
// replayed from its seed, frame by frame, as the Demonstration page does.
int64_t MeasureByReplay(const SimulationParameters &parameters, uint32_t seed, ExperimentMeasure measure, int cap,
                        int countFrames)
{
    FixedClock clock(0);
    Simulation simulation(clock);
    RunOrigin origin;
    origin.Parameters = parameters;
    origin.Seed = seed;
    origin.SeedKnown = true;
    simulation.ReplayRun(origin);
    // Decides both the length of the loop and what is returned: a frame number for a waiting
    // measure, a sum for a counting one.
    const bool waits = MeasureWaitsForEvent(measure);
    int64_t count = 0;
    // Frames count from 1, so an event in the very first frame gives 1, not 0. An event in frame
    // `cap` gives the same value as a run that never had one.
    for (int frame = 1; frame <= (waits ? cap : countFrames); ++frame) {
        simulation.NextFrame();
        const SimpleNeuron &unit = *simulation.State.Neuron;
        if (measure == ExperimentMeasure::FramesUntilTrained && unit.Trained)
            return frame;
        if (measure == ExperimentMeasure::FramesUntilSwf && unit.Swf)
            return frame;
        // For the two waiting measures this falls through to Ob, but their sum is never returned.
        count += measure == ExperimentMeasure::Firings ? unit.B
                 : measure == ExperimentMeasure::TrainedFirings ? unit.C
                                                                 : simulation.State.Ob;
    }
    return waits ? cap : count;
}

} // namespace

// Qt Test calls the private slots in the order declared here and runs a test once for each row of
// the slot with the same name plus _data.
class TestExperimentRunner : public QObject {
    Q_OBJECT

private slots:
    void sweepValues();
    void runSeedsAreMixed();
    void sameSeedSameTableWhateverTheThreads_data();
    void sameSeedSameTableWhateverTheThreads();
    void runsReplayToTheSameMeasure_data();
    void runsReplayToTheSameMeasure();
    void meanWithinFourStandardErrorsOfTheory_data();
    void meanWithinFourStandardErrorsOfTheory();
    void cancelStopsEveryWorker();
    void cancelStopsTheTheory();
    void everyInputCountAndEveryM();
    void capCensorsTheRun();
    void definitionsChecked();
};

void TestExperimentRunner::sweepValues()
{
    // The range need not be a multiple of the step: from 50 by 15 the next value after 80 would be
    // 95, beyond 90, so there are three values.
    ExperimentDefinition definition = Sweep(SweptParameter::RMax, 50, 90, 15, 1, ExperimentMeasure::Firings, 1);
    definition.Base.RMin = 0.70f;
    QCOMPARE(ValueCount(definition), 3); // 50, 65, 80
    QCOMPARE(SweptValue(definition, 2), 80);
    // R_max below R_min takes R_min down with it.
    QCOMPARE(ParametersForValue(definition, 0).RMax, 0.5f);
    QCOMPARE(ParametersForValue(definition, 0).RMin, 0.5f);
    // Value 2 gives R_max = 0.80, which is above 0.70, so here R_min keeps its base value.
    QCOMPARE(ParametersForValue(definition, 2).RMin, 0.70f);
    // The reals are the 32-bit values that the Data-in page's texts give.
    for (int hundredths = 0; hundredths <= 100; ++hundredths)
        QCOMPARE(FromHundredths(hundredths), std::strtof(qPrintable(QString::number(hundredths / 100.0)), nullptr));
}

void TestExperimentRunner::runSeedsAreMixed()
{
    // A set drops duplicates, so its size equals the number of insertions only if all the run
    // seeds differ.
    std::set<uint32_t> seeds;
    int firstOnes = 0;
    for (int value = 0; value < 20; ++value) {
        for (int run = 0; run < MaxRunsPerValue; ++run) {
            const uint32_t seed = RunSeed(12345, value, run);
            seeds.insert(seed);
            LinearCongruentialGenerator generator(seed);
            // A fair draw has a standard deviation of sqrt(20000 * 0.25), about 70.7, rounded up
            // to 71 below. The count passes from 9717 to 10283.
            firstOnes += generator.next() < 0.5L ? 1 : 0;
        }
    }
    QCOMPARE(seeds.size(), std::size_t(20 * MaxRunsPerValue));
    // Consecutive runs do not start alike: their first draws are spread like
    // independent ones (20,000 draws, 4 standard deviations about 10,000).
    QVERIFY2(std::abs(firstOnes - 10000) < 4 * 71, qPrintable(QString::number(firstOnes)));
    // The experiment's seed must reach even the first run of the first value.
    QVERIFY(RunSeed(1, 0, 0) != RunSeed(2, 0, 0));
}

void TestExperimentRunner::sameSeedSameTableWhateverTheThreads_data()
{
    QTest::addColumn<int>("measure");
    // Enum values pass through the data table as int, and the test casts them back.
    QTest::newRow("trained") << int(ExperimentMeasure::FramesUntilTrained);
    QTest::newRow("Swf") << int(ExperimentMeasure::FramesUntilSwf);
    QTest::newRow("Ob frames") << int(ExperimentMeasure::ObFrames);
}

void TestExperimentRunner::sameSeedSameTableWhateverTheThreads()
{
    QFETCH(int, measure);
    const ExperimentDefinition definition
        = Sweep(SweptParameter::ProbOne, 30, 90, 10, 40, ExperimentMeasure(measure), 977);
    const std::vector<RunResult> one = RunWhole(definition, 1);
    // 30 to 90 by 10 is 7 values, with 40 runs each: 280 results.
    QCOMPARE(one.size(), std::size_t(7 * 40));
    QVERIFY(SameResults(one, RunWhole(definition, 3)));
    QVERIFY(SameResults(one, RunWhole(definition, 16)));
    ExperimentDefinition other = definition;
    other.Seed = 978;
    // Shows that the comparisons above can fail. SameResults also compares the run seeds, so
    // differing seeds are enough here.
    QVERIFY(!SameResults(one, RunWhole(other, 4)));
}

void TestExperimentRunner::runsReplayToTheSameMeasure_data()
{
    QTest::addColumn<int>("measure");
    QTest::newRow("trained") << int(ExperimentMeasure::FramesUntilTrained);
    QTest::newRow("Swf") << int(ExperimentMeasure::FramesUntilSwf);
    QTest::newRow("firings") << int(ExperimentMeasure::Firings);
    QTest::newRow("trained firings") << int(ExperimentMeasure::TrainedFirings);
    QTest::newRow("Ob frames") << int(ExperimentMeasure::ObFrames);
}

void TestExperimentRunner::runsReplayToTheSameMeasure()
{
    QFETCH(int, measure);
    // Input counts 2, 5, 8 and 11 with 6 runs each, so 24 runs are replayed for each measure.
    const ExperimentDefinition definition = Sweep(SweptParameter::InputCount, 2, 11, 3, 6, ExperimentMeasure(measure), 5);
    for (const RunResult &result : RunWhole(definition, 4)) {
        // The replay gets only what a result carries, its value index and seed, together with the
        // definition. This holds as long as a run depends on nothing else, such as the worker it
        // ran on.
        const int64_t replayed = MeasureByReplay(ParametersForValue(definition, result.ValueIndex), result.Seed,
                                                 definition.Measure, definition.Cap, definition.CountFrames);
        QCOMPARE(replayed, result.Value);
    }
}

void TestExperimentRunner::meanWithinFourStandardErrorsOfTheory_data()
{
    QTest::addColumn<int>("swept");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("measure");
    QTest::addColumn<uint>("seed");
    const int trained = int(ExperimentMeasure::FramesUntilTrained);
    const int swf = int(ExperimentMeasure::FramesUntilSwf);
    // Each row has its own fixed seed, so its outcome repeats from one execution to the next. A
    // change to how seeds or draws are made gives every row a new sample.
    QTest::newRow("P(1) 0.3..1, trained") << int(SweptParameter::ProbOne) << 30 << 100 << 10 << trained << 11u;
    QTest::newRow("P(1) 0.3..1, Swf") << int(SweptParameter::ProbOne) << 30 << 100 << 10 << swf << 12u;
    QTest::newRow("n 2..11, trained") << int(SweptParameter::InputCount) << 2 << 11 << 1 << trained << 13u;
    QTest::newRow("M 1..20, trained") << int(SweptParameter::M) << 1 << 20 << 1 << trained << 14u;
    // With a step of 3 the values are 1, 4, 7 and so on to 19; 20 itself is not reached.
    QTest::newRow("L 1..20, Swf") << int(SweptParameter::L) << 1 << 20 << 3 << swf << 15u;
    QTest::newRow("R_max 0.7..1, trained") << int(SweptParameter::RMax) << 70 << 100 << 5 << trained << 16u;
    QTest::newRow("R_min 0.1..0.75, Swf") << int(SweptParameter::RMin) << 10 << 75 << 5 << swf << 17u;
    const int firings = int(ExperimentMeasure::Firings);
    const int trainedFirings = int(ExperimentMeasure::TrainedFirings);
    QTest::newRow("P(1) 0.3..0.9, firings in 500") << int(SweptParameter::ProbOne) << 30 << 90 << 20 << firings << 18u;
    QTest::newRow("M 1..20, Z in 500") << int(SweptParameter::M) << 1 << 20 << 4 << trainedFirings << 19u;
}

void TestExperimentRunner::meanWithinFourStandardErrorsOfTheory()
{
    QFETCH(int, swept);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, step);
    QFETCH(int, measure);
    QFETCH(uint, seed);
    // The square root of 400 is 20, so the tolerance of 4 standard errors is a fifth of the
    // theory's standard deviation: a deviation of 50 frames allows the mean to be 10 frames off.
    constexpr int Runs = 400;
    const ExperimentDefinition definition
        = Sweep(SweptParameter(swept), from, to, step, Runs, ExperimentMeasure(measure), seed);
    const std::vector<RunResult> results = RunWhole(definition, 0);
    for (int value = 0; value < ValueCount(definition); ++value) {
        const SimulationParameters p = ParametersForValue(definition, value);
        // TheoryFor gives no theory for ObFrames, so a row with that measure must not be added:
        // the optional is dereferenced here.
        const WaitTheory theory = *TheoryFor(p, definition.Measure, definition.Cap, definition.CountFrames);
        QVERIFY(!theory.Never);
        // theory.Mean is the mean without a cap. It can be compared with capped runs only while
        // reaching the cap is practically impossible.
        QVERIFY(theory.BeyondCap < 1e-9L);
        long double sum = 0;
        for (const RunResult &result : results) {
            if (result.ValueIndex == value) {
                // A censored run would add the cap in place of its true wait and pull the mean
                // down.
                QVERIFY(!result.Censored);
                sum += result.Value;
            }
        }
        const long double mean = sum / Runs;
        const long double standardError = theory.StandardDeviation / std::sqrt(static_cast<long double>(Runs));
        // Equality must pass: at P(1) = 1 every frame fires, the deviation is 0 and the mean has
        // to match exactly.
        QVERIFY2(std::fabs(mean - theory.Mean) <= 4 * standardError,
                 qPrintable(QStringLiteral("value %1: mean %2, theory %3, standard error %4")
                                .arg(SweptValue(definition, value))
                                .arg(double(mean))
                                .arg(double(theory.Mean))
                                .arg(double(standardError))));
    }
}

void TestExperimentRunner::cancelStopsEveryWorker()
{
    // Runs of ten million frames each.
    ExperimentDefinition definition = Sweep(SweptParameter::M, 1, 20, 1, 1000, ExperimentMeasure::ObFrames, 3);
    // ObFrames is a counting measure, so the run length is set here and not through Cap.
    definition.CountFrames = MaxFramesPerRun;
    ExperimentRunner runner(definition, 4);
    runner.Start();
    // Looked at every millisecond: QTRY_VERIFY's steps of 50 ms would be
    // most of the test.
    const QDeadlineTimer deadline(5000);
    while (runner.FramesDone() <= 100000 && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Tells a passed threshold from an expired deadline. With RunsDone still 0 at the end, it also
    // shows that frames are reported while a run is under way.
    QVERIFY(runner.FramesDone() > 100000);
    // The cancel has to meet work in progress, or the checks after it would prove nothing.
    QVERIFY(!runner.Finished());
    runner.Cancel();
    // Cancel only asks the workers to stop, so the final state is read after Wait.
    runner.Wait();
    QVERIFY(runner.Finished());
    QVERIFY(runner.Cancelled());
    QCOMPARE(runner.RunsDone(), int64_t(0));
    // A cancelled run delivers nothing.
    QVERIFY(runner.TakeResults().empty());
}

void TestExperimentRunner::cancelStopsTheTheory()
{
    // A theory worked out over ten million frames for each value, for runs
    // that almost never end before the cap.
    ExperimentDefinition definition = Sweep(SweptParameter::M, 1, 20, 1, 1000, ExperimentMeasure::FramesUntilSwf, 3);
    definition.Base.ProbOne = 0.05f;
    definition.Base.InputCount = 11;
    // This measure waits for an event, so its length is bounded by Cap, unlike in the test above.
    definition.Cap = MaxFramesPerRun;
    ExperimentRunner runner(definition, 2);
    runner.Start();
    runner.Cancel();
    runner.Wait();
    QVERIFY(runner.Finished());
    // The sweep has 20 values, so a single missing theory is enough to show that the work was cut
    // short.
    QVERIFY(runner.TakeTheories().size() < std::size_t(20));
}

void TestExperimentRunner::everyInputCountAndEveryM()
{
    for (const auto &[swept, from, to] : {std::tuple(SweptParameter::InputCount, 2, 11), std::tuple(SweptParameter::M, 1, 20)}) {
        const ExperimentDefinition definition = Sweep(swept, from, to, 1, 3, ExperimentMeasure::FramesUntilTrained, 99);
        const std::vector<RunResult> results = RunWhole(definition, 0);
        // 10 input counts give 30 results and 20 values of M give 60.
        QCOMPARE(int(results.size()), (to - from + 1) * 3);
        for (const RunResult &result : results) {
            // Training needs M + 1 firings, one a frame at most.
            QVERIFY(result.Value >= ParametersForValue(definition, result.ValueIndex).M + 1);
            // Needs its own check, since a censored run's value is the cap of 100000 and would
            // pass the lower bound above.
            QVERIFY(!result.Censored);
        }
    }
}

void TestExperimentRunner::capCensorsTheRun()
{
    SimulationParameters p = designedParameters();
    // While N is 0 only all ones fire, which for 11 inputs has a chance of 0.01^11 = 1e-22 a
    // frame, so 1000 frames end without training.
    p.ProbOne = 0.01f;
    p.InputCount = 11;
    const RunOutcome outcome = MeasureRun(p, 7, ExperimentMeasure::FramesUntilTrained, 1000, 0);
    QVERIFY(outcome.Censored);
    QCOMPARE(outcome.Value, int64_t(1000));
    QCOMPARE(outcome.Frames, int64_t(1000));
    // A counting run ends after its 250 frames as planned, so it is complete and not censored,
    // whatever the cap.
    const RunOutcome counted = MeasureRun(p, 7, ExperimentMeasure::Firings, 1000, 250);
    QVERIFY(!counted.Censored);
    QCOMPARE(counted.Frames, int64_t(250));
}

void TestExperimentRunner::definitionsChecked()
{
    // Starts from an accepted definition and then breaks one field at a time, restoring the
    // previous one first, so each refusal has a single cause.
    ExperimentDefinition definition = Sweep(SweptParameter::InputCount, 2, 11, 1, 10, ExperimentMeasure::Firings, 1);
    QVERIFY(CheckDefinition(definition).empty());
    definition.To = 12;
    QVERIFY(!CheckDefinition(definition).empty());
    definition.To = 11;
    // One more than the 1000 runs allowed for a value.
    definition.RunsPerValue = 1001;
    QVERIFY(!CheckDefinition(definition).empty());
    definition.RunsPerValue = 1;
    // A step of 0 would never get from From to To.
    definition.Step = 0;
    QVERIFY(!CheckDefinition(definition).empty());
}

// This main creates no application object, so no event loop runs and the tests wait by blocking in
// Wait or by sleeping.
QTEST_APPLESS_MAIN(TestExperimentRunner)
#include "tst_experimentrunner.moc"
