/*
 * Drives SimpleNeuron one Step at a time and reads its public fields afterwards. A step takes its
 * threshold R from N, fires (B) when the active share of the inputs reaches R, and a firing raises
 * N. Once N exceeds M the unit is trained: a firing then also sets C, raises Z and sets the
 * latched output Ob unless the switch argument holds it at 0. Swf joins in when Z exceeds L. Many
 * tests assign N directly to start at a chosen point of this course instead of firing their way
 * there.
 */
#include "neuron/OneBasedIntArray.h"
#include "neuron/SimpleNeuron.h"

#include <QObject>
#include <QString>
#include <QTest>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

// Sets inputs 1 to active and leaves the others as constructed, which the tests count on being 0.
// The loop doesn't check the bound, so active must not exceed count.
OneBasedIntArray inputsWith(int32_t count, int32_t active)
{
    OneBasedIntArray inputs(count);
    for (int32_t i = 1; i <= active; ++i)
        inputs[i] = 1;
    return inputs;
}

// Five inputs, M = 5, L = 5, RMin = 0.70 and RMax = 0.75; the numbers expected by the tests using
// it depend on these.
SimpleNeuron designedNeuron()
{
    return SimpleNeuron(5, 5, 5, 0.70f, 0.75f);
}

} // namespace

class TestSimpleNeuron : public QObject {
    Q_OBJECT

private slots:
    void construction();
    void thresholdTable_data();
    void thresholdTable();
    void thresholdReachesRMaxAtM_data();
    void thresholdReachesRMaxAtM();
    void thresholdCorners_data();
    void thresholdCorners();
    void equalBoundsHoldThreshold();
    void freshUnitFiresOnlyOnAllOnes_data();
    void freshUnitFiresOnlyOnAllOnes();
    void reportedThresholdUsesCountBeforeIncrement();
    void stepTakesTheFieldsAsTheyAreNow();
    void trainingAndCounting();
    void swfAfterLTrainedFirings();
    void latchGivesSwitchPriority();
    void comparesWithSingleThreshold_data();
    void comparesWithSingleThreshold();
    void countersSaturate();
    void shortInputVectorIsRefused();
};

void TestSimpleNeuron::construction()
{
    // Neighbouring arguments differ, so that two of them swapped in the constructor would show.
    const SimpleNeuron neuron(7, 3, 4, 0.25f, 0.5f);
    QCOMPARE(neuron.InputCount, 7);
    QCOMPARE(neuron.M, 3);
    QCOMPARE(neuron.L, 4);
    QCOMPARE(neuron.RMin, 0.25f);
    QCOMPARE(neuron.RMax, 0.5f);
    QVERIFY(!neuron.Trained);
    QVERIFY(!neuron.Ob);
    QVERIFY(!neuron.B);
    QVERIFY(!neuron.C);
    QVERIFY(!neuron.Swf);
    QCOMPARE(neuron.N, 0);
    QCOMPARE(neuron.Z, 0);
    // R is 0 until the first step, a value no threshold here takes; shortInputVectorIsRefused
    // relies on it.
    QCOMPARE(neuron.R, 0.0f);
}

void TestSimpleNeuron::thresholdTable_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("expected");
    QTest::newRow("N=0") << 0 << 1.0;
    QTest::newRow("N=1") << 1 << 0.8794;
    QTest::newRow("N=2") << 2 << 0.8098;
    QTest::newRow("N=3") << 3 << 0.7786;
    QTest::newRow("N=4") << 4 << 0.7611;
    QTest::newRow("N=5") << 5 << 0.7500;
    QTest::newRow("N=6") << 6 << 0.7423;
    QTest::newRow("N=10") << 10 << 0.7261;
}

void TestSimpleNeuron::thresholdTable()
{
    QFETCH(int, n);
    QFETCH(double, expected);

    // The step reports the threshold it used, from N before the step.
    SimpleNeuron neuron = designedNeuron();
    neuron.N = n;
    // Without active inputs nothing fires, so N stays at n.
    neuron.Step(inputsWith(5, 0), false);
    // The table is rounded to four decimals, hence a tolerance of half a unit in the last one.
    QVERIFY2(qAbs(double(neuron.R) - expected) < 0.00005,
             qPrintable(QString::number(neuron.R, 'f', 6)));
    QCOMPARE(neuron.ThresholdFor(n), neuron.R);
}

void TestSimpleNeuron::thresholdReachesRMaxAtM_data()
{
    QTest::addColumn<int>("m");
    QTest::addColumn<float>("rMin");
    QTest::addColumn<float>("rMax");
    // The f suffixes are needed: QTest checks each value's type against its column, and a double
    // would not match float.
    QTest::newRow("designed") << 5 << 0.70f << 0.75f;
    QTest::newRow("M=1") << 1 << 0.70f << 0.75f;
    QTest::newRow("M=20, wide") << 20 << 0.01f << 0.99f;
    QTest::newRow("0.80") << 5 << 0.70f << 0.80f;
}

void TestSimpleNeuron::thresholdReachesRMaxAtM()
{
    QFETCH(int, m);
    QFETCH(float, rMin);
    QFETCH(float, rMax);
    const SimpleNeuron neuron(5, m, 5, rMin, rMax);
    QCOMPARE(neuron.ThresholdFor(m), rMax);
    // Falls from 1 towards RMin, never rising as N grows.
    float previous = neuron.ThresholdFor(0);
    // Runs well past M, to 25 for M = 5, because the curve must keep its bounds after passing RMax
    // too.
    for (int32_t n = 1; n <= 3 * m + 10; ++n) {
        const float r = neuron.ThresholdFor(n);
        QVERIFY(r <= previous);
        QVERIFY(r >= rMin);
        previous = r;
    }
}

void TestSimpleNeuron::thresholdCorners_data()
{
    QTest::addColumn<float>("rMin");
    QTest::addColumn<float>("rMax");
    QTest::newRow("R_max=1, R_min=0.01") << 0.01f << 1.0f;
    QTest::newRow("R_max=1, R_min=0.70") << 0.70f << 1.0f;
    QTest::newRow("R_max=1, R_min=0.99") << 0.99f << 1.0f;
    QTest::newRow("R_min=R_max=1") << 1.0f << 1.0f;
}

void TestSimpleNeuron::thresholdCorners()
{
    QFETCH(float, rMin);
    QFETCH(float, rMax);

    // With RMax = 1 the curve has to be 1 both at N = 0 and at N = M, so it stays flat whatever
    // RMin is. Ten firings with M = 2 take N far beyond M.
    SimpleNeuron neuron(4, 2, 2, rMin, rMax);
    for (int frame = 0; frame < 10; ++frame) {
        neuron.Step(inputsWith(4, 4), false);
        QCOMPARE(neuron.R, 1.0f);
        QVERIFY(neuron.B);
        QCOMPARE(neuron.N, frame + 1);
    }
    // With R = 1 only a full input vector fires.
    neuron.Step(inputsWith(4, 3), false);
    QCOMPARE(neuron.R, 1.0f);
    QVERIFY(!neuron.B);
    QCOMPARE(neuron.N, 10);
}

void TestSimpleNeuron::equalBoundsHoldThreshold()
{
    const SimpleNeuron neuron(5, 5, 5, 0.6f, 0.6f);
    QCOMPARE(neuron.ThresholdFor(0), 1.0f);
    // With RMin equal to RMax there is no room to fall gradually: the threshold drops from 1 to
    // 0.6 at the first firing and stays.
    for (int32_t n : {1, 2, 5, 6, 100})
        QCOMPARE(neuron.ThresholdFor(n), 0.6f);
}

void TestSimpleNeuron::freshUnitFiresOnlyOnAllOnes_data()
{
    QTest::addColumn<int>("active");
    QTest::addColumn<bool>("fires");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("four of five") << 4 << false;
    QTest::newRow("all five") << 5 << true;
}

void TestSimpleNeuron::freshUnitFiresOnlyOnAllOnes()
{
    QFETCH(int, active);
    QFETCH(bool, fires);
    SimpleNeuron neuron = designedNeuron();
    const bool ob = neuron.Step(inputsWith(5, active), false);
    QCOMPARE(neuron.R, 1.0f);
    QCOMPARE(neuron.B, fires);
    // Even the firing row ends untrained: N = 1 is still far from exceeding M = 5, so C and the
    // output stay off.
    QCOMPARE(neuron.N, fires ? 1 : 0);
    QVERIFY(!neuron.C);
    QVERIFY(!neuron.Trained);
    QVERIFY(!ob);
    QVERIFY(!neuron.Ob);
}

void TestSimpleNeuron::reportedThresholdUsesCountBeforeIncrement()
{
    SimpleNeuron neuron = designedNeuron();
    neuron.Step(inputsWith(5, 5), false);
    QCOMPARE(neuron.R, 1.0f); // from N = 0, although N is now 1
    QCOMPARE(neuron.N, 1);
    neuron.Step(inputsWith(5, 5), false);
    QCOMPARE(neuron.R, neuron.ThresholdFor(1));
    QCOMPARE(neuron.N, 2);
}

// The fields are public: whatever changed N, M, R_min or R_max since the
// last step, the next step's threshold is the one for the fields as they are
// then, as a unit made afresh with them has it.
void TestSimpleNeuron::stepTakesTheFieldsAsTheyAreNow()
{
    SimpleNeuron neuron = designedNeuron();
    const OneBasedIntArray quiet = inputsWith(5, 0);
    // Captures by reference, so each call sees the fields of that moment. It builds a new unit,
    // which can't carry over anything from earlier steps.
    const auto fresh = [&neuron] {
        SimpleNeuron unit(neuron.InputCount, neuron.M, neuron.L, neuron.RMin, neuron.RMax);
        return unit.ThresholdFor(neuron.N);
    };
    neuron.N = 3;
    neuron.Step(quiet, false);
    const float atThree = neuron.R;
    QCOMPARE(atThree, fresh());
    neuron.Step(quiet, false);
    QCOMPARE(neuron.R, atThree);
    neuron.N = 4;
    float expected = fresh();
    neuron.Step(quiet, false);
    QCOMPARE(neuron.R, expected);
    QVERIFY(neuron.R < atThree);
    // Going back to an earlier N must bring back the earlier threshold, not the one of the step
    // just before.
    neuron.N = 3;
    neuron.Step(quiet, false);
    QCOMPARE(neuron.R, atThree);
    neuron.M = 9;
    expected = fresh();
    neuron.Step(quiet, false);
    QCOMPARE(neuron.R, expected);
    QVERIFY(neuron.R != atThree);
    neuron.RMin = 0.2f;
    expected = fresh();
    neuron.Step(quiet, false);
    QCOMPARE(neuron.R, expected);
    neuron.RMax = 0.9f;
    expected = fresh();
    neuron.Step(quiet, false);
    QCOMPARE(neuron.R, expected);
    // A copy steps on from the copied fields.
    SimpleNeuron copy = neuron;
    copy.N = 0;
    copy.Step(quiet, false);
    QCOMPARE(copy.R, 1.0f);
    // Stepping the copy at N = 0 must leave the original's threshold alone.
    neuron.Step(quiet, false);
    QCOMPARE(neuron.R, expected);
}

void TestSimpleNeuron::trainingAndCounting()
{
    SimpleNeuron neuron = designedNeuron();
    for (int firing = 1; firing <= 5; ++firing) {
        neuron.Step(inputsWith(5, 5), false);
        QCOMPARE(neuron.N, firing);
        QVERIFY(!neuron.Trained);
        QVERIFY(!neuron.C);
        QCOMPARE(neuron.Z, 0);
    }
    // The sixth firing is the first trained one.
    QVERIFY(neuron.Step(inputsWith(5, 5), false));
    // N = 6 exceeds M = 5 within this very step, so training, C, Z and the output all follow at
    // once, not one step later.
    QCOMPARE(neuron.N, 6);
    QVERIFY(neuron.Trained);
    QVERIFY(neuron.C);
    QCOMPARE(neuron.Z, 1);

    // A step without firing keeps N and Z, stays trained, drops C.
    neuron.Step(inputsWith(5, 0), false);
    QCOMPARE(neuron.N, 6);
    QCOMPARE(neuron.Z, 1);
    QVERIFY(neuron.Trained);
    QVERIFY(!neuron.B);
    QVERIFY(!neuron.C);
}

void TestSimpleNeuron::swfAfterLTrainedFirings()
{
    SimpleNeuron neuron = designedNeuron();
    // Setting N is enough: the step works out Trained from it, so the first firing already counts
    // in Z.
    neuron.N = 6; // trained already
    for (int z = 1; z <= 5; ++z) {
        neuron.Step(inputsWith(5, 5), false);
        QCOMPARE(neuron.Z, z);
        QVERIFY(!neuron.Swf);
    }
    // Swf needs Z above L, not equal to it: 5 trained firings leave it off, the sixth sets it. It
    // also needs C, so a quiet step drops it while Z is kept.
    neuron.Step(inputsWith(5, 5), false);
    QCOMPARE(neuron.Z, 6);
    QVERIFY(neuron.Swf);
    neuron.Step(inputsWith(5, 0), false);
    QVERIFY(!neuron.C);
    QVERIFY(!neuron.Swf);
    neuron.Step(inputsWith(5, 5), false);
    QVERIFY(neuron.Swf);
    QCOMPARE(neuron.Z, 7);
}

// The steps build on each other, since the latch carries Ob from one to the next; the second
// argument is Sw and the return value is Ob.
void TestSimpleNeuron::latchGivesSwitchPriority()
{
    SimpleNeuron neuron = designedNeuron();
    neuron.N = 6;
    // C with Sw: Sw wins.
    QVERIFY(!neuron.Step(inputsWith(5, 5), true));
    QVERIFY(neuron.C);
    QVERIFY(!neuron.Ob);
    // Neither C nor Sw: the latch keeps 0.
    QVERIFY(!neuron.Step(inputsWith(5, 0), false));
    // C without Sw sets it; it then holds without C.
    QVERIFY(neuron.Step(inputsWith(5, 5), false));
    QVERIFY(neuron.Step(inputsWith(5, 0), false));
    QVERIFY(neuron.Ob);
    // Sw resets it.
    QVERIFY(!neuron.Step(inputsWith(5, 0), true));
    QVERIFY(!neuron.Ob);
}

void TestSimpleNeuron::comparesWithSingleThreshold_data()
{
    QTest::addColumn<int>("inputCount");
    QTest::addColumn<float>("rMax");
    QTest::addColumn<int>("active");
    QTest::addColumn<bool>("fires");
    // 0.80 as a float lies above 4/5.
    QTest::newRow("0.80, 4 of 5") << 5 << 0.80f << 4 << false;
    QTest::newRow("0.80, 5 of 5") << 5 << 0.80f << 5 << true;
    // 0.75 is exact: equality fires.
    QTest::newRow("0.75, 3 of 4") << 4 << 0.75f << 3 << true;
    QTest::newRow("0.75, 2 of 4") << 4 << 0.75f << 2 << false;
}

void TestSimpleNeuron::comparesWithSingleThreshold()
{
    QFETCH(int, inputCount);
    QFETCH(float, rMax);
    QFETCH(int, active);
    QFETCH(bool, fires);
    SimpleNeuron neuron(inputCount, 5, 5, 0.70f, rMax);
    // At N = M the threshold is RMax, which puts the tabled value itself to the test.
    neuron.N = neuron.M;
    neuron.Step(inputsWith(inputCount, active), false);
    QCOMPARE(neuron.R, rMax);
    QCOMPARE(neuron.B, fires);
}

void TestSimpleNeuron::countersSaturate()
{
    // One more firing at the limit would overflow a signed integer. A wrap to a negative value
    // would put N below M and Z below L, losing C and Swf.
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    SimpleNeuron neuron(2, 1, 1, 0.5f, 0.5f);
    neuron.N = Max;
    neuron.Z = Max;
    neuron.Step(inputsWith(2, 2), false);
    QVERIFY(neuron.B);
    QVERIFY(neuron.C);
    QCOMPARE(neuron.N, Max);
    QCOMPARE(neuron.Z, Max);
    QVERIFY(neuron.Swf);
}

void TestSimpleNeuron::shortInputVectorIsRefused()
{
    SimpleNeuron neuron = designedNeuron();
    // Four inputs for a unit of five: the step has to throw before touching a field. Had it set
    // the threshold first, R would be 1 here.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, neuron.Step(inputsWith(4, 4), false));
    QCOMPARE(neuron.N, 0);
    QCOMPARE(neuron.R, 0.0f);
}

QTEST_APPLESS_MAIN(TestSimpleNeuron)
#include "tst_simpleneuron.moc"
