#include "TestSupport.h"

#include "experiment/ExperimentTheory.h"
#include "experiment/TheoryCache.h"
#include "simulation/LinearCongruentialGenerator.h"

#include <QObject>
#include <QString>
#include <QTest>

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The generator state whose next draw is `raw`: the step run backwards.
uint32_t StateBefore(uint32_t raw)
{
    // The multiplier's inverse modulo 2^32, by Newton's iteration.
    uint32_t inverse = LinearCongruentialGenerator::Multiplier;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - LinearCongruentialGenerator::Multiplier * inverse;
    return (raw - LinearCongruentialGenerator::Increment) * inverse;
}

// Whether the generator's draw from the state before `raw` makes an input 1.
bool DrawIsOne(uint32_t raw, float probability)
{
    LinearCongruentialGenerator generator(StateBefore(raw));
    return generator.next() < static_cast<long double>(probability);
}

SimulationParameters Parameters(int n, int m, int l, float rMin, float rMax, float probOne)
{
    SimulationParameters p = designedParameters();
    p.InputCount = n;
    p.M = m;
    p.L = l;
    p.RMin = rMin;
    p.RMax = rMax;
    p.ProbOne = probOne;
    return p;
}

// One theory question: what KeptTheoryFor is asked.
struct Question {
    SimulationParameters Parameters;
    ExperimentMeasure Measure;
    int32_t Cap;
    int32_t CountFrames;
};

// Whether two theories are the same figures, bit for bit.
bool SameTheory(const std::optional<WaitTheory> &a, const std::optional<WaitTheory> &b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->Counts == b->Counts && a->Never == b->Never && a->Mean == b->Mean
           && a->StandardDeviation == b->StandardDeviation && a->CappedMean == b->CappedMean
           && a->BeyondCap == b->BeyondCap && a->LowerQuartile == b->LowerQuartile && a->Median == b->Median
           && a->UpperQuartile == b->UpperQuartile;
}

std::optional<WaitTheory> Kept(const Question &q, const std::atomic<bool> *cancel = nullptr)
{
    return KeptTheoryFor(q.Parameters, q.Measure, q.Cap, q.CountFrames, cancel);
}

std::optional<WaitTheory> WorkedOut(const Question &q)
{
    return TheoryFor(q.Parameters, q.Measure, q.Cap, q.CountFrames);
}

} // namespace

Q_DECLARE_METATYPE(Question)

class TestExperimentTheory : public QObject {
    Q_OBJECT

private slots:
    void realisedProbabilityIsTheGeneratorsShare_data();
    void realisedProbabilityIsTheGeneratorsShare();
    void certainOnesTrainInMPlusOneFrames_data();
    void certainOnesTrainInMPlusOneFrames();
    void fireProbabilitiesByHand_data();
    void fireProbabilitiesByHand();
    void noOnesNeverTrains();
    void geometricSumByHand();
    void capCutsTheDistribution();
    void swfNeedsMPlusLPlusOneFirings();
    void firingsWithinFByHand();
    void certainOnesFireEveryFrame();

    void keptTheoryAnswersItsOwnQuestion_data();
    void keptTheoryAnswersItsOwnQuestion();
    void cancelledTheoryIsNotKept();
    void keptTheoriesAcrossThreads();
};

void TestExperimentTheory::realisedProbabilityIsTheGeneratorsShare_data()
{
    QTest::addColumn<float>("probability");
    for (const int hundredths : {1, 2, 7, 10, 20, 33, 50, 70, 75, 80, 99, 100})
        QTest::newRow(qPrintable(QString::number(hundredths))) << static_cast<float>(hundredths / 100.0L);
}

void TestExperimentTheory::realisedProbabilityIsTheGeneratorsShare()
{
    QFETCH(float, probability);
    const long double share = RealisedProbability(probability);
    // The states below share * 2^32 draw a 1, the others a 0: the boundary is
    // where the generator's own draw changes.
    const long double states = share * 4294967296.0L;
    QCOMPARE(states, std::floor(states));
    if (states < 4294967296.0L) {
        const auto first0 = static_cast<uint32_t>(states);
        QVERIFY(!DrawIsOne(first0, probability));
        QVERIFY(DrawIsOne(first0 - 1, probability));
    } else {
        QVERIFY(DrawIsOne(0xFFFFFFFFu, probability));
    }
    // The 32-bit probability lies a share of 2^-32 or less from the realised one.
    QVERIFY(std::fabs(share - static_cast<long double>(probability)) < 1.0L / 4294967296.0L);
}

void TestExperimentTheory::certainOnesTrainInMPlusOneFrames_data()
{
    QTest::addColumn<int>("m");
    QTest::addColumn<float>("rMax");
    for (const int m : {1, 5, 20}) {
        QTest::newRow(qPrintable(QStringLiteral("M=%1 R_max=0.75").arg(m))) << m << 0.75f;
        QTest::newRow(qPrintable(QStringLiteral("M=%1 R_max=1").arg(m))) << m << 1.0f;
    }
}

void TestExperimentTheory::certainOnesTrainInMPlusOneFrames()
{
    QFETCH(int, m);
    QFETCH(float, rMax);
    const std::optional<WaitTheory> theory
        = TheoryFor(Parameters(7, m, 5, 0.7f, rMax, 1.0f), ExperimentMeasure::FramesUntilTrained, 1000, 0);
    QVERIFY(theory);
    QVERIFY(!theory->Never);
    QCOMPARE(theory->Mean, static_cast<long double>(m + 1));
    QCOMPARE(theory->StandardDeviation, 0.0L);
    QCOMPARE(theory->Median, int64_t(m + 1));
    QCOMPARE(theory->LowerQuartile, int64_t(m + 1));
    QCOMPARE(theory->UpperQuartile, int64_t(m + 1));
    QCOMPARE(theory->BeyondCap, 0.0L);
}

void TestExperimentTheory::fireProbabilitiesByHand_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<float>("threshold");
    QTest::addColumn<double>("firstP");
    QTest::addColumn<double>("laterP");

    // p = 0.5 is realised exactly (2^31 of the 2^32 states). At N = 0 R is 1
    // and only all ones fire; later R is R_min = R_max.
    QTest::newRow("n=2 R=0.5: one 1 of two fires") << 2 << 0.5f << 0.25 << 0.75;
    // R = a/n exactly: equality fires, 3 of 4 ones (5/16 with those above).
    QTest::newRow("n=4 R=0.75 exactly: three 1s fire") << 4 << 0.75f << 1.0 / 16 << 5.0 / 16;
    // 0.8 as a 32-bit float is 0.80000001...: four ones of five lie below it.
    QTest::newRow("n=5 R=0.80000001: four 1s do not fire") << 5 << 0.8f << 1.0 / 32 << 1.0 / 32;
    QTest::newRow("n=5 R=0.60000002: three 1s do not fire") << 5 << 0.6f << 1.0 / 32 << 6.0 / 32;
    QTest::newRow("n=4 R=0.5 exactly: two 1s fire") << 4 << 0.5f << 1.0 / 16 << 11.0 / 16;
}

void TestExperimentTheory::fireProbabilitiesByHand()
{
    QFETCH(int, n);
    QFETCH(float, threshold);
    QFETCH(double, firstP);
    QFETCH(double, laterP);
    const std::vector<long double> p = FireProbabilities(Parameters(n, 3, 2, threshold, threshold, 0.5f), 6);
    QCOMPARE(p.size(), std::size_t(6));
    QCOMPARE(p[0], static_cast<long double>(firstP));
    for (std::size_t count = 1; count < p.size(); ++count)
        QCOMPARE(p[count], static_cast<long double>(laterP));
}

void TestExperimentTheory::noOnesNeverTrains()
{
    for (const ExperimentMeasure measure : {ExperimentMeasure::FramesUntilTrained, ExperimentMeasure::FramesUntilSwf}) {
        const std::optional<WaitTheory> theory = TheoryFor(Parameters(5, 5, 5, 0.7f, 0.75f, 0.0f), measure, 1000, 0);
        QVERIFY(theory);
        QVERIFY(theory->Never);
        QCOMPARE(theory->Median, int64_t(0));
        QCOMPARE(theory->BeyondCap, 1.0L);
    }
}

void TestExperimentTheory::geometricSumByHand()
{
    // Two waits with p = 1/2: P(T = 2) = 1/4, P(T = 3) = 2/8, P(T = 4) = 3/16 ...
    const WaitTheory theory = WaitForFirings({0.5L, 0.5L}, 1000);
    QCOMPARE(theory.Mean, 4.0L);
    QCOMPARE(theory.StandardDeviation, std::sqrt(4.0L));
    // P(T <= 2) = 1/4, P(T <= 3) = 1/2, P(T <= 5) = 1 - 6/32 - 5/32... = 0.8125.
    QCOMPARE(theory.LowerQuartile, int64_t(2));
    QCOMPARE(theory.Median, int64_t(3));
    QCOMPARE(theory.UpperQuartile, int64_t(5));
    // E[min(T, 1000)] is the mean to within the chance of more than 1000 frames.
    QVERIFY(std::fabs(theory.CappedMean - 4.0L) < 1e-12L);
}

void TestExperimentTheory::capCutsTheDistribution()
{
    // One wait with p = 1/2 and a cap of 1 frame: half the runs reach the cap.
    const WaitTheory theory = WaitForFirings({0.5L}, 1);
    QCOMPARE(theory.BeyondCap, 0.5L);
    QCOMPARE(theory.Median, int64_t(1));
    QCOMPARE(theory.UpperQuartile, int64_t(0)); // beyond the cap
    QCOMPARE(theory.CappedMean, 1.0L);
}

void TestExperimentTheory::swfNeedsMPlusLPlusOneFirings()
{
    const SimulationParameters p = Parameters(3, 4, 6, 0.5f, 0.6f, 1.0f);
    QCOMPARE(FiringsNeeded(p, ExperimentMeasure::FramesUntilTrained), 5);
    QCOMPARE(FiringsNeeded(p, ExperimentMeasure::FramesUntilSwf), 11);
    QCOMPARE(TheoryFor(p, ExperimentMeasure::FramesUntilSwf, 100, 0)->Median, int64_t(11));
    // Frames with Ob = 1 depend on Sw too: no theory of this kind.
    QVERIFY(!TheoryFor(p, ExperimentMeasure::ObFrames, 100, 100));
    QVERIFY(!TheoryFor(p, ExperimentMeasure::Firings, 100, MaxCountTheoryFrames + 1));
}

void TestExperimentTheory::firingsWithinFByHand()
{
    // n = 2, R = 0.5, p = 0.5: p_0 = 1/4, then 3/4. In two frames N is 0 with
    // 3/4 * 3/4 = 9/16, 1 with 1/4 * 1/4 + 3/4 * 1/4 = 4/16, 2 with 3/16.
    const SimulationParameters p = Parameters(2, 1, 1, 0.5f, 0.5f, 0.5f);
    const WaitTheory firings = FiringsWithin(p, 2, 0);
    QVERIFY(firings.Counts);
    QCOMPARE(firings.Mean, 10.0L / 16);
    QCOMPARE(firings.LowerQuartile, int64_t(0));
    QCOMPARE(firings.Median, int64_t(0));
    QCOMPARE(firings.UpperQuartile, int64_t(1));
    // Z = N - M with M = 1: 1 only when both frames fired.
    const WaitTheory trained = FiringsWithin(p, 2, 1);
    QCOMPARE(trained.Mean, 3.0L / 16);
    QCOMPARE(trained.UpperQuartile, int64_t(0));
}

void TestExperimentTheory::certainOnesFireEveryFrame()
{
    const SimulationParameters p = Parameters(6, 4, 3, 0.3f, 0.6f, 1.0f);
    const std::optional<WaitTheory> firings = TheoryFor(p, ExperimentMeasure::Firings, 0, 500);
    QVERIFY(firings);
    QCOMPARE(firings->Mean, 500.0L);
    QCOMPARE(firings->StandardDeviation, 0.0L);
    QCOMPARE(firings->Median, int64_t(500));
    const std::optional<WaitTheory> trained = TheoryFor(p, ExperimentMeasure::TrainedFirings, 0, 500);
    QCOMPARE(trained->Mean, 496.0L);
    QCOMPARE(trained->LowerQuartile, int64_t(496));
}

void TestExperimentTheory::keptTheoryAnswersItsOwnQuestion_data()
{
    // A question asked first, then one that differs from it in one thing:
    // the second must get its own theory, not the first one's.
    QTest::addColumn<Question>("first");
    QTest::addColumn<Question>("second");
    const SimulationParameters base = Parameters(5, 3, 2, 0.7f, 0.75f, 0.6f);
    const Question swf{base, ExperimentMeasure::FramesUntilSwf, 1000, 0};
    const auto with = [&](auto change) {
        Question q = swf;
        change(q);
        return q;
    };
    QTest::newRow("M") << swf << with([](Question &q) { q.Parameters.M = 4; });
    QTest::newRow("L") << swf << with([](Question &q) { q.Parameters.L = 3; });
    QTest::newRow("n") << swf << with([](Question &q) { q.Parameters.InputCount = 7; });
    QTest::newRow("R_min") << swf << with([](Question &q) { q.Parameters.RMin = 0.6f; });
    QTest::newRow("R_max") << swf << with([](Question &q) { q.Parameters.RMax = 0.8f; });
    QTest::newRow("P(1), the next float")
        << swf << with([](Question &q) { q.Parameters.ProbOne = std::nextafter(0.6f, 1.0f); });
    QTest::newRow("measure") << swf << with([](Question &q) { q.Measure = ExperimentMeasure::FramesUntilTrained; });
    QTest::newRow("cap") << swf << with([](Question &q) { q.Cap = 12; });
    const Question firings{base, ExperimentMeasure::Firings, 0, 50};
    QTest::newRow("F") << firings << Question{base, ExperimentMeasure::Firings, 0, 40};
    QTest::newRow("trained firings")
        << firings << Question{base, ExperimentMeasure::TrainedFirings, 0, 50};
    QTest::newRow("no theory for Ob") << firings << Question{base, ExperimentMeasure::ObFrames, 0, 50};
}

void TestExperimentTheory::keptTheoryAnswersItsOwnQuestion()
{
    QFETCH(Question, first);
    QFETCH(Question, second);
    QVERIFY(SameTheory(Kept(first), WorkedOut(first)));
    QVERIFY(SameTheory(Kept(first), WorkedOut(first)));
    QVERIFY(SameTheory(Kept(second), WorkedOut(second)));
    QVERIFY(SameTheory(Kept(second), WorkedOut(second)));
    QVERIFY(SameTheory(Kept(first), WorkedOut(first)));
}

void TestExperimentTheory::cancelledTheoryIsNotKept()
{
    // Asked first under a cancel that is already set: the work ends early
    // and its figures mean nothing. Asked again, the theory is worked out.
    // (Firings so rare that the work runs to the cap, long enough to be cut.)
    const Question q{Parameters(6, 4, 3, 0.65f, 0.8f, 0.2f), ExperimentMeasure::FramesUntilTrained, 100000, 0};
    const std::atomic<bool> cancel{true};
    const std::optional<WaitTheory> cancelled = Kept(q, &cancel);
    const std::optional<WaitTheory> theory = WorkedOut(q);
    QVERIFY(theory);
    QVERIFY2(!SameTheory(cancelled, theory), "the cancelled theory should have been cut short");
    QVERIFY(SameTheory(Kept(q), theory));
}

void TestExperimentTheory::keptTheoriesAcrossThreads()
{
    // Threads asking for the same few theories at once each get the right
    // one, whoever worked it out.
    std::vector<Question> questions;
    for (int m = 1; m <= 4; ++m)
        questions.push_back({Parameters(5, m, 2, 0.7f, 0.9f, 0.5f), ExperimentMeasure::FramesUntilSwf, 5000, 0});
    std::vector<std::optional<WaitTheory>> expected;
    for (const Question &q : questions)
        expected.push_back(WorkedOut(q));
    constexpr int Threads = 6;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (std::size_t i = 0; i < questions.size(); ++i) {
                    const std::size_t which = (i + t) % questions.size();
                    if (!SameTheory(Kept(questions[which]), expected[which]))
                        ++wrong;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
}

QTEST_APPLESS_MAIN(TestExperimentTheory)
#include "tst_experimenttheory.moc"
