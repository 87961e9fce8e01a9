#include "FixedClock.h"
#include "TestSupport.h"

#include "history/FrameHistory.h"
#include "history/FrameRecord.h"
#include "neuron/OneBasedIntArray.h"
#include "neuron/SimpleNeuron.h"
#include "simulation/SimState.h"
#include "simulation/Simulation.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTest>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// Frames of a made-up run: N and Z count up as in a real one, everything
// else is random; R falls with every frame when asked to, as it does in a
// real run, so that every frame of a summary counts in its R range. One
// 64-bit draw (SplitMix64) gives all of a frame's random fields: the tests
// make hundreds of thousands of frames.
class RecordMaker {
public:
    explicit RecordMaker(uint32_t seed, bool fallingR = false) : m_state(seed), m_fallingR(fallingR) {}
    FrameRecord next()
    {
        const uint64_t draw = nextDraw();
        FrameRecord r{};
        r.Ones = static_cast<uint8_t>((draw & 0xFF) % 12);
        r.Inputs = static_cast<uint16_t>((draw >> 8) & 0x7FF);
        r.Flags = static_cast<uint8_t>((draw >> 19) & 0x3F);
        if (r.has(FrameRecord::B))
            ++m_n;
        if (r.has(FrameRecord::C))
            ++m_z;
        r.N = m_n;
        r.Z = m_z;
        // The top 24 bits as a float in [0, 1), every value exact.
        r.R = m_fallingR ? 1.0f - float(m_frames) * 1e-6f : float(draw >> 40) * 0x1p-24f;
        ++m_frames;
        return r;
    }

private:
    uint64_t nextDraw()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    uint64_t m_state;
    bool m_fallingR;
    int64_t m_frames = 0;
    int32_t m_n = 0;
    int32_t m_z = 0;
};

// What Summarize must give, frame by frame.
FrameSpan Reference(const FrameHistory &history, int64_t first, int64_t count)
{
    FrameSpan s;
    const int64_t begin = std::max<int64_t>(first, 0);
    const int64_t end = std::min(first + count, history.Count());
    if (begin >= end)
        return s;
    s.Count = end - begin;
    s.AllFlags = 0xFF;
    for (int64_t i = begin; i < end; ++i) {
        const FrameRecord &r = history.At(i);
        s.RLow = std::min(s.RLow, r.R);
        s.RHigh = std::max(s.RHigh, r.R);
        (r.has(FrameRecord::B) ? s.FiredOnes : s.QuietOnes) |= 1u << r.Ones;
        s.AnyFlags |= r.Flags;
        s.AllFlags &= r.Flags;
    }
    s.NFirst = history.At(begin).N;
    s.NLast = history.At(end - 1).N;
    s.ZFirst = history.At(begin).Z;
    s.ZLast = history.At(end - 1).Z;
    return s;
}

bool SameSpan(const FrameSpan &a, const FrameSpan &b)
{
    return a.Count == b.Count && (a.Count == 0 || (a.RLow == b.RLow && a.RHigh == b.RHigh))
           && a.FiredOnes == b.FiredOnes && a.QuietOnes == b.QuietOnes && a.AnyFlags == b.AnyFlags
           && (a.Count == 0 || a.AllFlags == b.AllFlags) && a.NFirst == b.NFirst && a.NLast == b.NLast
           && a.ZFirst == b.ZFirst && a.ZLast == b.ZLast;
}

} // namespace

class TestFrameHistory : public QObject {
    Q_OBJECT

private slots:
    void recordFromState();
    void stateFromRecord();
    void recordRefusesTooManyInputs();
    void appendsInOrder();
    void dropsOldestBeyondCapacity_data();
    void dropsOldestBeyondCapacity();
    void latchBeforeFirstKeptFrame();
    void summaryMatchesFrames_data();
    void summaryMatchesFrames();
    void clearGivesMemoryBack();
    void noMemoryBeforeTheFirstFrame();
    void snapshotStaysAsTaken_data();
    void snapshotStaysAsTaken();
};

void TestFrameHistory::recordFromState()
{
    FixedClock clock(4711);
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();
    simulation.Parameters.InputCount = 11;
    simulation.Parameters.ProbOne = 0.9f;
    simulation.Parameters.ProbSw = 0.3f;
    simulation.NewNeuron();
    for (int frame = 0; frame < 300; ++frame) {
        simulation.NextFrame();
        const SimState &s = simulation.State;
        const SimpleNeuron &neuron = *s.Neuron;
        const FrameRecord r = FrameRecord::FromState(s);
        for (int32_t i = 1; i <= 11; ++i)
            QCOMPARE(r.input(i), s.Inputs[i]);
        QCOMPARE(int(r.Ones), s.Ones);
        QCOMPARE(r.R, neuron.R);
        QCOMPARE(r.N, neuron.N);
        QCOMPARE(r.Z, neuron.Z);
        QCOMPARE(r.has(FrameRecord::B), neuron.B);
        QCOMPARE(r.has(FrameRecord::Trained), neuron.Trained);
        QCOMPARE(r.has(FrameRecord::C), neuron.C);
        QCOMPARE(r.has(FrameRecord::Swf), neuron.Swf);
        QCOMPARE(r.has(FrameRecord::Sw), s.Sw);
        QCOMPARE(r.has(FrameRecord::Ob), s.Ob == 1);
    }
    QVERIFY(simulation.State.Neuron->Swf || simulation.State.Neuron->Z > 5); // the run got that far
}

void TestFrameHistory::stateFromRecord()
{
    // A recorded frame gives back the state the displays read, and that
    // state records as the same frame.
    FixedClock clock(815);
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();
    simulation.Parameters.InputCount = 7;
    simulation.Parameters.M = 3;
    simulation.Parameters.L = 2;
    simulation.Parameters.ProbOne = 0.8f;
    simulation.NewNeuron();
    for (int frame = 1; frame <= 200; ++frame) {
        simulation.NextFrame();
        const SimState &live = simulation.State;
        const FrameRecord record = FrameRecord::FromState(live);
        const SimState back = record.ToState(simulation.Parameters, frame);
        QCOMPARE(FrameRecord::FromState(back), record);
        QCOMPARE(back.Inputs, live.Inputs);
        QCOMPARE(back.Ones, live.Ones);
        QCOMPARE(back.Sw, live.Sw);
        QCOMPARE(back.Ob, live.Ob);
        QCOMPARE(back.Frames, frame);
        const SimpleNeuron &n = *back.Neuron;
        QCOMPARE(n.InputCount, 7);
        QCOMPARE(n.M, 3);
        QCOMPARE(n.L, 2);
        QCOMPARE(n.Ob, live.Neuron->Ob);
        QCOMPARE(n.B, live.Neuron->B);
        QCOMPARE(n.C, live.Neuron->C);
        QCOMPARE(n.R, live.Neuron->R);
    }
    QVERIFY(simulation.State.Neuron->Swf); // the run got that far
}

void TestFrameHistory::recordRefusesTooManyInputs()
{
    SimState state;
    QVERIFY_THROWS_EXCEPTION(std::logic_error, FrameRecord::FromState(state));
    state.Neuron = std::make_unique<SimpleNeuron>(17, 5, 5, 0.7f, 0.75f);
    state.Inputs = OneBasedIntArray(17);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, FrameRecord::FromState(state));
    state.Inputs = OneBasedIntArray(16);
    state.Inputs[16] = 1;
    QCOMPARE(FrameRecord::FromState(state).input(16), 1);
}

void TestFrameHistory::appendsInOrder()
{
    FrameHistory history;
    QVERIFY(history.Empty());
    QCOMPARE(history.LastFrame(), 0);
    RecordMaker maker(1);
    std::vector<FrameRecord> appended;
    // Past a chunk's end.
    for (int i = 0; i < FrameHistory::ChunkFrames + 100; ++i) {
        appended.push_back(maker.next());
        history.Append(appended.back());
    }
    QCOMPARE(history.Count(), int64_t(appended.size()));
    QCOMPARE(history.Dropped(), 0);
    QCOMPARE(history.FirstFrame(), 1);
    QCOMPARE(history.LastFrame(), int64_t(appended.size()));
    for (std::size_t i = 0; i < appended.size(); ++i) {
        if (!(history.At(int64_t(i)) == appended[i]))
            QFAIL(qPrintable(QStringLiteral("frame %1 differs").arg(i + 1)));
    }
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, history.At(history.Count()));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, history.At(-1));
}

void TestFrameHistory::dropsOldestBeyondCapacity_data()
{
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<qint64>("appended");
    QTest::newRow("one over") << qint64(100) << qint64(101);
    QTest::newRow("far over a small capacity") << qint64(7) << qint64(1000);
    QTest::newRow("chunks let go and reused")
        << qint64(FrameHistory::ChunkFrames + 1000) << qint64(3 * FrameHistory::ChunkFrames + 17);
    QTest::newRow("capacity of one") << qint64(1) << qint64(5);
}

void TestFrameHistory::dropsOldestBeyondCapacity()
{
    QFETCH(qint64, capacity);
    QFETCH(qint64, appended);
    FrameHistory history(capacity);
    RecordMaker maker(2);
    std::vector<FrameRecord> all;
    for (qint64 i = 0; i < appended; ++i) {
        all.push_back(maker.next());
        history.Append(all.back());
    }
    QCOMPARE(history.Count(), capacity);
    QCOMPARE(history.Dropped(), appended - capacity);
    QCOMPARE(history.FirstFrame(), appended - capacity + 1);
    QCOMPARE(history.LastFrame(), appended);
    for (qint64 i = 0; i < history.Count(); ++i) {
        if (!(history.At(i) == all[std::size_t(history.FirstFrame() - 1 + i)]))
            QFAIL(qPrintable(QStringLiteral("kept frame %1 differs").arg(i)));
    }
    // Memory stays at the capacity's, however long the run: whole chunks of
    // frames (with their block summaries, under 17 bytes a frame) for the
    // frames kept, the one the oldest lies in, and one spare.
    const int64_t chunks = (capacity + FrameHistory::ChunkFrames - 1) / FrameHistory::ChunkFrames + 2;
    QVERIFY(history.BytesHeld() <= std::size_t(chunks * FrameHistory::ChunkFrames * 17));
}

void TestFrameHistory::latchBeforeFirstKeptFrame()
{
    FrameHistory history(3);
    FrameRecord on{};
    on.Flags = FrameRecord::Ob;
    FrameRecord off{};
    QCOMPARE(history.ObBefore(0), false); // before the run's first frame
    history.Append(on);
    QCOMPARE(history.ObBefore(0), false);
    QCOMPARE(history.ObBefore(1), true);
    history.Append(off);
    history.Append(off);
    history.Append(off); // drops the frame with Ob = 1
    QCOMPARE(history.ObBefore(0), true);
    QCOMPARE(history.ObBefore(1), false);
    history.Append(off);
    QCOMPARE(history.ObBefore(0), false);
}

void TestFrameHistory::summaryMatchesFrames_data()
{
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<qint64>("appended");
    QTest::addColumn<bool>("fallingR");
    QTest::newRow("nothing dropped") << qint64(FrameHistory::DefaultCapacity) << qint64(5000) << false;
    QTest::newRow("nothing dropped, R falling") << qint64(FrameHistory::DefaultCapacity) << qint64(5000) << true;
    // The oldest kept frame lies inside a block, and kept frames span chunks.
    QTest::newRow("oldest dropped") << qint64(FrameHistory::ChunkFrames + 300)
                                    << qint64(2 * FrameHistory::ChunkFrames + 77) << false;
    QTest::newRow("oldest dropped, R falling")
        << qint64(FrameHistory::ChunkFrames + 300) << qint64(2 * FrameHistory::ChunkFrames + 77) << true;
}

void TestFrameHistory::summaryMatchesFrames()
{
    QFETCH(qint64, capacity);
    QFETCH(qint64, appended);
    QFETCH(bool, fallingR);
    FrameHistory history(capacity);
    RecordMaker maker(3, fallingR);
    for (qint64 i = 0; i < appended; ++i)
        history.Append(maker.next());

    std::mt19937 random(4);
    const int64_t count = history.Count();
    // The first kept frame that starts a block of the store.
    const int64_t block = FrameHistory::BlockFrames;
    const int64_t aligned = (block - (history.Dropped() % FrameHistory::ChunkFrames) % block) % block;
    QList<QPair<int64_t, int64_t>> ranges{{0, count},        {0, 1},
                                          {count - 1, 1},    {0, 63},
                                          {0, 64},           {1, 64},
                                          {63, 130},         {-5, 10},
                                          {count - 3, 10},   {count, 5},
                                          {10, 0},           {aligned, 63},
                                          {aligned, 127},    {aligned, 65},
                                          {aligned - 1, 65}, {aligned + 64, 1},
                                          {aligned + 1, 63}, {FrameHistory::ChunkFrames - 70, 140}};
    for (int k = 0; k < 300; ++k) {
        const int64_t first = int64_t(random() % uint64_t(count));
        ranges.append({first, int64_t(random() % 5000)});
    }
    for (const auto &[first, length] : ranges) {
        const FrameSpan got = history.Summarize(first, length);
        const FrameSpan want = Reference(history, first, length);
        if (!SameSpan(got, want))
            QFAIL(qPrintable(QStringLiteral("frames %1 + %2 summarised wrongly").arg(first).arg(length)));
    }
}

void TestFrameHistory::clearGivesMemoryBack()
{
    FrameHistory history(FrameHistory::ChunkFrames);
    RecordMaker maker(5);
    for (int i = 0; i < 3 * FrameHistory::ChunkFrames; ++i)
        history.Append(maker.next());
    QVERIFY(history.BytesHeld() > 0);
    history.Clear();
    QCOMPARE(history.BytesHeld(), std::size_t(0));
    QCOMPARE(history.Count(), 0);
    QCOMPARE(history.Dropped(), 0);
    QCOMPARE(history.ObBefore(0), false);
    const FrameRecord r = maker.next();
    history.Append(r);
    QVERIFY(history.At(0) == r);
    QCOMPARE(history.FirstFrame(), 1);
}

void TestFrameHistory::noMemoryBeforeTheFirstFrame()
{
    const FrameHistory history;
    QCOMPARE(history.BytesHeld(), std::size_t(0));
    QCOMPARE(history.Capacity(), FrameHistory::DefaultCapacity);
    QVERIFY(history.Capacity() >= 10'000'000);
}

void TestFrameHistory::snapshotStaysAsTaken_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("frames appended") << "append";
    QTest::newRow("the oldest chunks dropped and their memory reused") << "drop";
    QTest::newRow("cleared for a new run") << "clear";
}

// A snapshot keeps the frames it was taken with, whatever the history does
// afterwards: a save on another thread reads them while the run goes on.
void TestFrameHistory::snapshotStaysAsTaken()
{
    QFETCH(QString, then);
    const int64_t capacity = 3 * FrameHistory::ChunkFrames;
    FrameHistory history(capacity);
    RecordMaker maker(99);
    std::vector<FrameRecord> taken;
    for (int64_t i = 0; i < capacity - 100; ++i) {
        taken.push_back(maker.next());
        history.Append(taken.back());
    }
    const FrameSnapshot snapshot = history.Snapshot();
    if (then == QLatin1String("clear")) {
        history.Clear();
    }
    // Appended far enough to drop, and so to reuse, every chunk the
    // snapshot holds (where nothing held them).
    const int64_t more = then == QLatin1String("append") ? 100 : 2 * capacity;
    for (int64_t i = 0; i < more; ++i)
        history.Append(maker.next());

    QCOMPARE(snapshot.Count(), int64_t(taken.size()));
    QCOMPARE(snapshot.FirstFrame(), int64_t(1));
    for (int64_t i = 0; i < snapshot.Count(); ++i) {
        if (!(snapshot.At(i) == taken[static_cast<std::size_t>(i)]))
            QFAIL(qPrintable(QStringLiteral("frame %1 changed under the snapshot").arg(i + 1)));
    }
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, snapshot.At(snapshot.Count()));
}

QTEST_APPLESS_MAIN(TestFrameHistory)
#include "tst_framehistory.moc"
