/*
 * Checks the simulation from its random generator upwards: raw states, single draws against a
 * probability, rows of inputs, then whole frames with a neuron stepping. A Simulation is seeded
 * from a FixedClock, so its draws repeat exactly and can be compared with literal values. The
 * frame tests fill Parameters, put a neuron in place and call NextFrame, which draws the inputs,
 * counts the frame and steps the neuron, reporting to an optional observer on the way. Results are
 * read from State, which carries the counters and Ob from frame to frame. The pause tests need no
 * simulation.
 */
#include "FixedClock.h"
#include "TestSupport.h"
#include "neuron/OneBasedIntArray.h"
#include "neuron/SimpleNeuron.h"
#include "simulation/FrameObserver.h"
#include "simulation/InputDraw.h"
#include "simulation/LinearCongruentialGenerator.h"
#include "simulation/PauseSteps.h"
#include "simulation/SimState.h"
#include "simulation/Simulation.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>

namespace {

// 12:34:56.789 UTC.
constexpr int32_t SampleTimeOfDay = ((12 * 60 + 34) * 60 + 56) * 1000 + 789;



// Writes down what each display point saw.
class RecordingObserver final : public FrameObserver {
public:
    // A run start reported from within NextFrame would add this line and break the tests that
    // compare the whole log.
    void ShowRunStart(const SimState &s) override { log << QStringLiteral("run start %1").arg(s.Frames); }
    void ShowOnes(const SimState &s) override { log << QStringLiteral("ones %1").arg(s.Ones); }
    void ShowFrames(const SimState &s) override { log << QStringLiteral("frames %1").arg(s.Frames); }
    // N is read at the moment of the call, which places the point in time: here it is still the
    // count before the neuron steps, while ShowStep sees it after. Both go through s.Neuron, so a
    // neuron must be in place.
    void ShowSw(const SimState &s) override
    {
        log << QStringLiteral("sw %1 n %2").arg(int(s.Sw)).arg(s.Neuron->N);
    }
    void ShowStep(const SimState &s) override
    {
        log << QStringLiteral("step ob %1 n %2").arg(s.Ob).arg(s.Neuron->N);
    }
    // Kept in call order across frames, so one comparison checks the texts and their sequence.
    QStringList log;
};

} // namespace

class TestSimulation : public QObject {
    Q_OBJECT

private slots:
    void generatorSequence();
    void generateInputsFromClockSeed();
    void seededOnceThenContinues();
    void probabilityExtremes_data();
    void probabilityExtremes();
    void drawBelowProbabilityAtItsBound_data();
    void drawBelowProbabilityAtItsBound();
    void inputsFollowTheInputCount();
    void nextFrameDisplayPoints();
    void failedStepStopsBeforeLastPoint();
    void frameNeedsNeuron();
    void frameCounterSaturates();
    void headlessFramesKeepInvariants();
    void pauseSteps_data();
    void pauseSteps();
};

void TestSimulation::generatorSequence()
{
    // nextRaw steps first and returns the new state, so the first value is already one step past
    // the seed.
    LinearCongruentialGenerator generator(12345);
    const QList<uint32_t> expected{1655067934u, 1242767767u, 342459380u, 2377737157u, 2721613530u};
    for (uint32_t value : expected)
        QCOMPARE(generator.nextRaw(), value);

    // From seed 0 the first state is the increment alone, 1, and the second is 134775813 * 1 + 1 =
    // 134775814. The third is read raw, which shows that next and nextRaw advance the same
    // sequence.
    generator.setSeed(0);
    QCOMPARE(generator.next(), 1.0L / 4294967296.0L);
    QCOMPARE(generator.next(), 134775814.0L / 4294967296.0L);
    QCOMPARE(generator.nextRaw(), 3698175007u);

    // Wraps modulo 2^32 and stays below 1.
    generator.setSeed(0xFFFFFFFFu);
    const long double r = generator.next();
    QVERIFY(r >= 0.0L && r < 1.0L);
}

void TestSimulation::generateInputsFromClockSeed()
{
    const FixedClock clock(SampleTimeOfDay);
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();

    simulation.GenerateInputs(5);
    QCOMPARE(toList(simulation.State.Inputs), QList<int>({1, 1, 1, 1, 0}));
    QCOMPARE(simulation.State.Ones, 4);
    QCOMPARE(simulation.State.Sw, false);
    // The state has moved on from the clock seed, 45296789, so the draws came from this generator
    // and not from a copy.
    QCOMPARE(simulation.Generator().seed() != uint32_t(SampleTimeOfDay), true);
}

void TestSimulation::seededOnceThenContinues()
{
    // The clock does not move, yet consecutive frames differ: the sequence
    // continues instead of starting over from the same seed.
    const FixedClock clock(SampleTimeOfDay);
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();

    simulation.GenerateInputs(5);
    simulation.GenerateInputs(5);
    QCOMPARE(toList(simulation.State.Inputs), QList<int>({1, 0, 0, 1, 1}));
    QCOMPARE(simulation.State.Ones, 3);
    simulation.GenerateInputs(5);
    QCOMPARE(toList(simulation.State.Inputs), QList<int>({0, 0, 0, 1, 1}));

    // A changed n gives a new array of that length.
    simulation.GenerateInputs(11);
    QCOMPARE(simulation.State.Inputs.size(), 11);
}

void TestSimulation::probabilityExtremes_data()
{
    QTest::addColumn<float>("probOne");
    QTest::addColumn<float>("probSw");
    QTest::addColumn<int>("expectedOnes");
    QTest::addColumn<bool>("expectedSw");
    QTest::newRow("all ones, never Sw") << 1.0f << 0.0f << 11 << false;
    QTest::newRow("always Sw") << 1.0f << 1.0f << 11 << true;
}

void TestSimulation::probabilityExtremes()
{
    QFETCH(float, probOne);
    QFETCH(float, probSw);
    QFETCH(int, expectedOnes);
    QFETCH(bool, expectedSw);
    const FixedClock clock(SampleTimeOfDay);
    Simulation simulation(clock);
    simulation.Parameters.ProbOne = probOne;
    simulation.Parameters.ProbSw = probSw;
    // Draws lie in [0, 1), so a probability of 1 is met by every draw and 0 by none. The many
    // frames are there because a comparison with <= would differ from < only at rare states.
    for (int frame = 0; frame < 2000; ++frame) {
        simulation.GenerateInputs(11);
        QCOMPARE(simulation.State.Ones, expectedOnes);
        QCOMPARE(simulation.State.Sw, expectedSw);
    }
}

void TestSimulation::drawBelowProbabilityAtItsBound_data()
{
    QTest::addColumn<float>("probability");
    QTest::newRow("0.7") << 0.7f;
    QTest::newRow("0.5") << 0.5f;
    QTest::newRow("0.01") << 0.01f;
    // Times 2^32 this is exactly 1, so state 0 lies below it and state 1 does not. The next row
    // scales to about 0.004, which again leaves only state 0 below.
    QTest::newRow("one state") << 1.0f / 4294967296.0f;
    QTest::newRow("less than one state") << 1e-12f;
    QTest::newRow("just below 1") << std::nextafter(1.0f, 0.0f);
    QTest::newRow("1") << 1.0f;
    QTest::newRow("above 1") << 1.5f;
    QTest::newRow("0") << 0.0f;
    QTest::newRow("-0") << -0.0f;
    QTest::newRow("below 0") << -0.25f;
    // Every comparison with NaN is false, so no state counts as below it.
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN();
}

// An input is 1 where its draw, the generator's state divided by 2^32, lies
// below the probability: for the states on either side of p * 2^32, and the
// least and the greatest state.
void TestSimulation::drawBelowProbabilityAtItsBound()
{
    QFETCH(float, probability);
    // Scaling by a power of two is exact. For 0.5 the product is 2147483648: state 2147483647
    // gives 1, state 2147483648 gives 0.
    const long double product = static_cast<long double>(probability) * 4294967296.0L;
    QList<uint32_t> states{0u, 1u, 0xFFFFFFFFu};
    // Keeps near - 2 from passing below 0 and the cast within 32 bits. NaN, values up to 0 and
    // values from 1 upwards fail this test and are checked with the three fixed states alone.
    if (product > 2 && product < 4294967294.0L) {
        const auto near = static_cast<uint32_t>(product);
        // Runs over near and two states on either side. The test is != because near + 3 wraps to 0
        // when near is 4294967293, where < would end the loop at once.
        for (uint32_t state = near - 2; state != near + 3; ++state)
            states << state;
    }
    // The multiplier's inverse modulo 2^32 (Newton's iteration), which runs
    // the generator backwards.
    uint32_t inverse = LinearCongruentialGenerator::Multiplier;
    // An odd number is its own inverse modulo 8, so the start has 3 correct low bits and each
    // round doubles them: 6, 12, 24, 48. Five rounds are more than 32 bits need.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - LinearCongruentialGenerator::Multiplier * inverse;
    for (const uint32_t state : states) {
        // The seed whose next state is this one.
        const uint32_t seed = (state - LinearCongruentialGenerator::Increment) * inverse;
        // Confirms the backward step before the draws below rely on it.
        LinearCongruentialGenerator check(seed);
        QCOMPARE(check.nextRaw(), state);
        const bool below = static_cast<long double>(state) / 4294967296.0L < static_cast<long double>(probability);
        LinearCongruentialGenerator generator(seed);
        OneBasedIntArray inputs(1);
        // Starts true, so the check for false shows that DrawInputs wrote it.
        bool sw = true;
        // The input takes the first draw, which is the state under test; Sw is drawn with
        // probability 0.
        QCOMPARE(DrawInputs(generator, probability, 0.0f, inputs, sw), below ? 1 : 0);
        QCOMPARE(inputs[1], below ? 1 : 0);
        QVERIFY(!sw);
        generator.setSeed(seed);
        // With no inputs to draw, Sw takes the first draw, so the same state is now tested against
        // the Sw probability.
        OneBasedIntArray none;
        DrawInputs(generator, 0.0f, probability, none, sw);
        QCOMPARE(sw, below);
    }
}

// A frame's inputs are as many as the input count it is drawn for, all of
// them drawn for it, when the count changes between frames too.
void TestSimulation::inputsFollowTheInputCount()
{
    const FixedClock clock(SampleTimeOfDay);
    Simulation simulation(clock);
    simulation.Parameters.ProbOne = 1.0f;
    simulation.GenerateInputs(5);
    QCOMPARE(simulation.State.Inputs, OneBasedIntArray({1, 1, 1, 1, 1}));
    simulation.GenerateInputs(11);
    QCOMPARE(simulation.State.Inputs.size(), 11);
    QCOMPARE(simulation.State.Ones, 11);
    simulation.Parameters.ProbOne = 0.0f;
    simulation.GenerateInputs(11);
    // OneBasedIntArray(11) is eleven zeros, while the braced form lists its elements. The length
    // has not changed since the last frame, so leftover ones would show.
    QCOMPARE(simulation.State.Inputs, OneBasedIntArray(11));
    QCOMPARE(simulation.State.Ones, 0);
    simulation.Parameters.ProbOne = 1.0f;
    simulation.GenerateInputs(2);
    QCOMPARE(simulation.State.Inputs, OneBasedIntArray({1, 1}));
}

void TestSimulation::nextFrameDisplayPoints()
{
    const FixedClock clock(SampleTimeOfDay);
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();
    simulation.Parameters.ProbOne = 1.0f; // every frame fires
    simulation.NewNeuron();

    RecordingObserver observer;
    simulation.NextFrame(&observer);
    simulation.NextFrame(&observer);
    // N rises between the last two points, so the neuron steps there. Ob stays 0 although both
    // frames fire, because these firings are not yet trained.
    const QStringList expected{
        "ones 5", "frames 1", "sw 0 n 0", "step ob 0 n 1",
        "ones 5", "frames 2", "sw 0 n 1", "step ob 0 n 2",
    };
    QCOMPARE(observer.log, expected);
    QCOMPARE(simulation.State.Frames, 2);
}

void TestSimulation::failedStepStopsBeforeLastPoint()
{
    const FixedClock clock(SampleTimeOfDay);
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();
    // A neuron that expects more inputs than a frame draws cannot step.
    simulation.State.Neuron = std::make_unique<SimpleNeuron>(6, 5, 5, 0.70f, 0.75f);
    // Set to 1 so that a step which cleared Ob before failing would be noticed.
    simulation.State.Ob = 1;

    RecordingObserver observer;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, simulation.NextFrame(&observer));
    // The inputs are drawn, counted and shown before the neuron refuses them, so three points are
    // logged and Frames is 1, while Ob and N keep their earlier values.
    QCOMPARE(observer.log, QStringList({"ones 4", "frames 1", "sw 0 n 0"}));
    QCOMPARE(simulation.State.Frames, 1);
    QCOMPARE(simulation.State.Inputs.size(), 5);
    QCOMPARE(simulation.State.Ob, 1);
    QCOMPARE(simulation.State.Neuron->N, 0);
}

void TestSimulation::frameNeedsNeuron()
{
    const FixedClock clock;
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();
    // Thrown before the frame is counted, hence Frames stays 0.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, simulation.NextFrame());
    QCOMPARE(simulation.State.Frames, 0);
}

void TestSimulation::frameCounterSaturates()
{
    // The frame counter stops at the largest count rather than wrapping.
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    const FixedClock clock(SampleTimeOfDay);
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();
    simulation.NewNeuron();
    // One below the limit: the first frame reaches 2147483647 and the second must stay there.
    simulation.State.Frames = Max - 1;
    RecordingObserver observer;
    simulation.NextFrame(&observer);
    simulation.NextFrame(&observer);
    QCOMPARE(simulation.State.Frames, Max);
    QCOMPARE(observer.log.filter(QStringLiteral("frames")),
             QStringList({QStringLiteral("frames %1").arg(Max), QStringLiteral("frames %1").arg(Max)}));
}

void TestSimulation::headlessFramesKeepInvariants()
{
    const FixedClock clock(SampleTimeOfDay);
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();
    simulation.NewNeuron();
    // Valid only while the Simulation keeps this neuron, so NewNeuron must not be called again
    // during the loop.
    const SimpleNeuron &neuron = *simulation.State.Neuron;

    int32_t lastN = 0;
    int32_t lastZ = 0;
    int32_t lastOb = 0;
    // R is at most 1, so this start lets the first frame pass the check that R does not rise.
    float lastR = 1.0f;
    int fired = 0;
    int trainedFirings = 0;
    int swOnes = 0;
    for (int frame = 1; frame <= 10000; ++frame) {
        simulation.NextFrame();
        const SimState &s = simulation.State;
        QCOMPARE(s.Frames, frame);

        int32_t sum = 0;
        for (int32_t i = 1; i <= s.Inputs.size(); ++i) {
            QVERIFY(s.Inputs[i] == 0 || s.Inputs[i] == 1);
            sum += s.Inputs[i];
        }
        QCOMPARE(s.Ones, sum);

        QVERIFY(neuron.R >= neuron.RMin && neuron.R <= 1.0f);
        QVERIFY(neuron.R <= lastR); // R never rises as N grows
        // A frame's threshold comes from the firing count before it, hence lastN and not neuron.N.
        QCOMPARE(neuron.R, neuron.ThresholdFor(lastN));
        // Five is the input count. At R = 0.7 the limit is 3.5, so four ones fire and three do
        // not.
        QCOMPARE(neuron.B, s.Ones >= 5 * neuron.R);
        QCOMPARE(neuron.N, lastN + (neuron.B ? 1 : 0));
        // Judged on the N that already includes this frame's firing: with an M of 5, the sixth
        // firing is the first trained one.
        QCOMPARE(neuron.Trained, neuron.N > neuron.M);
        QCOMPARE(neuron.C, neuron.B && neuron.Trained);
        QCOMPARE(neuron.Z, lastZ + (neuron.C ? 1 : 0));
        QCOMPARE(neuron.Swf, neuron.C && neuron.Z > neuron.L);
        // Ob latches: a trained firing sets it, lastOb holds it through later frames, and Sw
        // clears it even in a frame with a trained firing.
        QCOMPARE(s.Ob, (!s.Sw && (neuron.C || lastOb == 1)) ? 1 : 0);
        if (s.Sw)
            QCOMPARE(s.Ob, 0);

        fired += neuron.B ? 1 : 0;
        trainedFirings += neuron.C ? 1 : 0;
        swOnes += s.Sw ? 1 : 0;
        lastN = neuron.N;
        lastZ = neuron.Z;
        lastOb = s.Ob;
        lastR = neuron.R;
    }
    QCOMPARE(neuron.N, fired);
    QCOMPARE(neuron.Z, trainedFirings);
    // The first M firings only train and later ones count in Z, so the totals differ by exactly M
    // once training is over.
    QCOMPARE(neuron.Z, neuron.N - neuron.M);
    // Sw comes up about a fifth of the time.
    QVERIFY(swOnes > 1700 && swOnes < 2300);
}

// A pause that is not itself a step moves to the nearest step in the asked direction: 201 slows to
// 500 and quickens to 200. Beyond the longest step, slowing keeps the value and quickening returns
// to 10000.
void TestSimulation::pauseSteps_data()
{
    QTest::addColumn<int>("pause");
    QTest::addColumn<int>("slower");
    QTest::addColumn<int>("faster");
    QTest::newRow("Step only stays so") << 0 << 0 << 0;
    QTest::newRow("1 ms, the shortest") << 1 << 2 << 1;
    QTest::newRow("the designed 200 ms") << 200 << 500 << 100;
    QTest::newRow("between two steps") << 300 << 500 << 200;
    QTest::newRow("just above a step") << 201 << 500 << 200;
    QTest::newRow("10 s, the longest") << 10000 << 10000 << 5000;
    QTest::newRow("typed beyond the longest") << 60000 << 60000 << 10000;
}

void TestSimulation::pauseSteps()
{
    QFETCH(int, pause);
    QFETCH(int, slower);
    QFETCH(int, faster);
    QCOMPARE(SlowerPause(pause), slower);
    QCOMPARE(FasterPause(pause), faster);
}

QTEST_APPLESS_MAIN(TestSimulation)
#include "tst_simulation.moc"
