/*
 * Runs many short simulations under random parameter sets and checks the neuron's rules after
 * every frame. Each set goes through the path of typed texts: randomTexts writes them,
 * ReadParameters converts them, NewNeuron builds the neuron, and NextFrame then runs without an
 * observer. The checks compare each frame with values remembered from the one before, which start
 * afresh with each set.
 */
#include "FixedClock.h"

#include "neuron/SimpleNeuron.h"
#include "numbertext/NumberFormat.h"
#include "simulation/SimState.h"
#include "simulation/Simulation.h"
#include "simulation/SimulationParameters.h"

#include <QObject>
#include <QString>
#include <QTest>

#include <cstdint>
#include <random>

namespace {

constexpr int ParameterSets = 1000;
constexpr int FramesPerSet = 1000;

// Slider positions, as the dialog would hand them over, across the whole
// ranges; every tenth set has R_max = 1 and every twentieth R_min = R_max = 1.
ParameterTexts randomTexts(std::mt19937 &random, int set)
{
    // Draws from the caller's engine by reference, so successive calls continue one sequence.
    auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int rMax = set % 10 == 0 ? 100 : uniform(1, 100);
    // Drawn after rMax, which bounds it, so R_min never exceeds R_max. A set divisible by 20 is
    // also divisible by 10, so there both are 100.
    const int rMin = set % 20 == 0 ? 100 : uniform(1, rMax);
    const QString separator = QStringLiteral(",");
    // A braced list is evaluated from left to right, so these draws happen in a fixed order and a
    // given engine state yields the same texts.
    return {QString::number(uniform(2, 11)),
            QString::number(uniform(1, 20)),
            QString::number(uniform(1, 20)),
            FractionText(rMin, separator),
            FractionText(rMax, separator),
            FractionText(uniform(1, 100), separator),
            FractionText(uniform(0, 100), separator),
            QString::number(uniform(0, 1000)),
            separator};
}

} // namespace

class TestSoak : public QObject {
    Q_OBJECT

private slots:
    void millionFramesKeepInvariants();
};

// QVERIFY and QCOMPARE where a check fails, and plain comparisons where it
// holds: a million frames are checked, and the test framework's own
// bookkeeping of each passing check would take most of the time.
#define FRAME_VERIFY(statement)                                                                          \
    do {                                                                                                 \
        if (!(statement))                                                                                \
            QVERIFY(statement);                                                                          \
    } while (false)
// Arguments are evaluated again on failure, so they must have no side effects. Used here for
// integers and bools, where == and QCOMPARE agree; for floats QCOMPARE is fuzzy.
#define FRAME_COMPARE(actual, expected)                                                                  \
    do {                                                                                                 \
        if (!((actual) == (expected)))                                                                   \
            QCOMPARE(actual, expected);                                                                  \
    } while (false)

void TestSoak::millionFramesKeepInvariants()
{
    // The fixed seed makes a failing set come up again in the next run.
    std::mt19937 random(20261221);
    FixedClock clock;
    qint64 frames = 0;
    qint64 firings = 0;
    qint64 trainedFirings = 0;
    qint64 latched = 0;
    for (int set = 0; set < ParameterSets; ++set) {
        // A time of day in milliseconds, 0 to 86399999, set before the Simulation that is seeded
        // from it.
        clock.value = int32_t(random() % 86400000u);
        Simulation simulation(clock);
        ReadParameters(simulation.Parameters, randomTexts(random, set));
        // Must follow ReadParameters, because the neuron is built from the values just read.
        simulation.NewNeuron();
        const SimpleNeuron &neuron = *simulation.State.Neuron;
        const SimState &state = simulation.State;
        const int32_t n = neuron.InputCount;

        int32_t lastN = 0;
        int32_t lastZ = 0;
        int32_t lastOb = 0;
        float lastR = 1.0f;
        for (int frame = 0; frame < FramesPerSet; ++frame) {
            simulation.NextFrame();
            ++frames;

            FRAME_VERIFY(neuron.R >= neuron.RMin && neuron.R <= 1.0f);
            FRAME_VERIFY(neuron.R <= lastR); // never rises while N grows
            FRAME_VERIFY(neuron.N == lastN || neuron.N == lastN + 1);
            FRAME_VERIFY(neuron.Z == lastZ || neuron.Z == lastZ + 1);
            // The share of ones is compared at long double precision with the float R. With n = 10
            // and R = 0.6f, six ones do not fire, since 0.6f is slightly above 0.6.
            FRAME_COMPARE(neuron.B, (long double)state.Ones / n >= (long double)neuron.R);
            FRAME_COMPARE(neuron.N - lastN, neuron.B ? 1 : 0);
            FRAME_COMPARE(neuron.C, neuron.B && neuron.N > neuron.M);
            FRAME_COMPARE(neuron.Z - lastZ, neuron.C ? 1 : 0); // only trained firings count
            FRAME_COMPARE(neuron.Swf, neuron.C && neuron.Z > neuron.L);
            // Once set, Ob survives frames without a firing until Sw comes up, and Sw wins over a
            // trained firing in the same frame.
            FRAME_COMPARE(state.Ob, (!state.Sw && (neuron.C || lastOb)) ? 1 : 0);
            if (state.Sw)
                FRAME_COMPARE(state.Ob, 0);

            firings += neuron.B;
            trainedFirings += neuron.C;
            latched += state.Ob;
            lastN = neuron.N;
            lastZ = neuron.Z;
            lastOb = state.Ob;
            lastR = neuron.R;
        }
        // A failed check returns from the whole test, so this line is reached only after a full
        // set.
        QCOMPARE(state.Frames, FramesPerSet);
    }
    QCOMPARE(frames, qint64(ParameterSets) * FramesPerSet);
    qInfo("soak: %lld frames over %d parameter sets, %lld firings, %lld trained, %lld frames with Ob = 1",
          frames, ParameterSets, firings, trainedFirings, latched);
}

QTEST_APPLESS_MAIN(TestSoak)
#include "tst_soak.moc"
