#include "FixedClock.h"
#include "TestSupport.h"

#include "history/FrameHistory.h"
#include "history/FrameRecord.h"
#include "history/HistoryCsv.h"
#include "history/RunHistory.h"
#include "simulation/Simulation.h"
#include "simulation/SimulationParameters.h"

#include <QBuffer>
#include <QByteArray>
#include <QChar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1Char>
#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <system_error>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <string>
#include <vector>

namespace {

const CsvProgram Program{QStringLiteral("Velmora_1"), QStringLiteral("1.0.0")};

// A CSV text split as RFC 4180 has it: records end in CRLF; a quoted field
// may hold commas, doubled quotes and line breaks.
QList<QStringList> ParseCsv(const QByteArray &bytes, QString *problem)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == u',') {
            record << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else if (c == u'\n' || c == u'\r' || c == u'"') {
            *problem = QStringLiteral("stray character at %1").arg(i);
            return {};
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.isEmpty())
        *problem = QStringLiteral("the last record does not end in CRLF");
    return records;
}

bool ReadFloat(const QString &text, float *value)
{
    const std::string s = text.toStdString();
    const auto result = std::from_chars(s.data(), s.data() + s.size(), *value);
    return result.ec == std::errc() && result.ptr == s.data() + s.size();
}

// A run on random inputs, with more frames than the history keeps.
struct RecordedRun {
    RecordedRun(int32_t n, int frames, int64_t capacity) : clock(34567890), simulation(clock), history(capacity)
    {
        simulation.Parameters = designedParameters();
        simulation.Parameters.InputCount = n;
        simulation.Parameters.ProbOne = 0.83f;
        simulation.Parameters.ProbSw = 0.1f;
        simulation.Parameters.RMin = 0.33f;
        simulation.Parameters.RMax = 0.91f;
        simulation.NewNeuron();
        for (int i = 0; i < frames; ++i) {
            simulation.NextFrame();
            history.Record(simulation);
        }
    }
    FixedClock clock;
    Simulation simulation;
    RunHistory history;
};

} // namespace

class TestHistoryCsv : public QObject {
    Q_OBJECT

private slots:
    void headerRecords();
    void readBackEqualsRecordedFrames_data();
    void readBackEqualsRecordedFrames();
    void fieldsAreQuotedWhereNeeded();
    void replacesAnExistingFile();
    void unwritablePlaces_data();
    void unwritablePlaces();
    void failingDevice();
    void fullFileSystem();
};

void TestHistoryCsv::headerRecords()
{
    FixedClock clock(45296789);
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();
    simulation.NewNeuron();
    RunHistory history;
    simulation.NextFrame();
    history.Record(simulation);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(WriteHistoryCsv(buffer, history, Program));
    const QList<QByteArray> lines = buffer.data().split('\n');
    QCOMPARE(lines.value(0), QByteArray("program,Velmora_1,version,1.0.0\r"));
    QCOMPARE(lines.value(1),
             QByteArray("parameters,n,5,M,5,L,5,R_min,0.7,R_max,0.75,P(1),0.5,P(Sw),0.2,pause_ms,200\r"));
    QCOMPARE(lines.value(2), QByteArray("seed,45296789,replay,0,dropped_frames,0\r"));
    QCOMPARE(lines.value(3), QByteArray("frame,inputs,ones,fraction,R,b,N,trained,c,Z,Swf,Sw,Ob\r"));
    const FrameRecord &r = history.Frames().At(0);
    QString inputs;
    for (int i = 1; i <= 5; ++i)
        inputs += QString::number(r.input(i));
    QCOMPARE(QString::fromUtf8(lines.value(4)), QStringLiteral("1,\"%1\",%2,%3,1,%4,%5,0,0,0,0,%6,0\r")
                                                    .arg(inputs)
                                                    .arg(r.Ones)
                                                    .arg(r.Ones / 5.0)
                                                    .arg(int(r.has(FrameRecord::B)))
                                                    .arg(r.N)
                                                    .arg(int(r.has(FrameRecord::Sw))));
    QCOMPARE(lines.size(), 6); // the last CRLF ends the file
    QCOMPARE(lines.value(5), QByteArray());
}

void TestHistoryCsv::readBackEqualsRecordedFrames_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("frames");
    QTest::addColumn<qint64>("capacity");
    QTest::newRow("5 inputs, all kept") << 5 << 20000 << qint64(FrameHistory::DefaultCapacity);
    QTest::newRow("11 inputs, oldest dropped") << 11 << 30000 << qint64(12345);
    QTest::newRow("2 inputs") << 2 << 5000 << qint64(FrameHistory::DefaultCapacity);
}

void TestHistoryCsv::readBackEqualsRecordedFrames()
{
    QFETCH(int, n);
    QFETCH(int, frames);
    QFETCH(qint64, capacity);
    const RecordedRun run(n, frames, capacity);
    const FrameHistory &kept = run.history.Frames();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QString error;
    QVERIFY2(SaveHistoryCsv(path, run.history, Program, &error), qPrintable(error));
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("run.csv")});

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString problem;
    const QList<QStringList> records = ParseCsv(file.readAll(), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(records.size(), 4 + kept.Count());

    // The parameter set and the seed read back as they were.
    const QStringList parameters = records[1];
    QCOMPARE(parameters.value(0), QStringLiteral("parameters"));
    QCOMPARE(parameters.value(2).toInt(), n);
    float rMin = 0, rMax = 0, probOne = 0, probSw = 0;
    QVERIFY(ReadFloat(parameters.value(8), &rMin) && ReadFloat(parameters.value(10), &rMax));
    QVERIFY(ReadFloat(parameters.value(12), &probOne) && ReadFloat(parameters.value(14), &probSw));
    const SimulationParameters &p = run.history.Origin().Parameters;
    QCOMPARE(std::bit_cast<uint32_t>(rMin), std::bit_cast<uint32_t>(p.RMin));
    QCOMPARE(std::bit_cast<uint32_t>(rMax), std::bit_cast<uint32_t>(p.RMax));
    QCOMPARE(std::bit_cast<uint32_t>(probOne), std::bit_cast<uint32_t>(p.ProbOne));
    QCOMPARE(std::bit_cast<uint32_t>(probSw), std::bit_cast<uint32_t>(p.ProbSw));
    QCOMPARE(records[2].value(1).toUInt(), run.history.Origin().Seed);
    QCOMPARE(records[2].value(5).toLongLong(), kept.Dropped());
    QCOMPARE(kept.Dropped(), qMax<qint64>(0, frames - capacity));

    for (int64_t i = 0; i < kept.Count(); ++i) {
        const QStringList &row = records[int(4 + i)];
        const FrameRecord &r = kept.At(i);
        const auto where = [i](const char *what) {
            return qPrintable(QStringLiteral("frame index %1: %2").arg(i).arg(QLatin1String(what)));
        };
        QVERIFY2(row.size() == 13, where("13 fields"));
        QVERIFY2(row[0].toLongLong() == kept.FirstFrame() + i, where("frame number"));
        QVERIFY2(row[1].size() == n, where("one digit per input"));
        int ones = 0;
        for (int k = 1; k <= n; ++k) {
            QVERIFY2(row[1][k - 1] == QLatin1Char(r.input(k) ? '1' : '0'), where("inputs"));
            ones += r.input(k);
        }
        QVERIFY2(row[2].toInt() == ones && ones == r.Ones, where("ones"));
        QVERIFY2(row[3].toDouble() == double(ones) / n, where("fraction"));
        float threshold = -1.0f;
        QVERIFY2(ReadFloat(row[4], &threshold), where("R reads as a float"));
        QVERIFY2(std::bit_cast<uint32_t>(threshold) == std::bit_cast<uint32_t>(r.R), where("R bit for bit"));
        QVERIFY2(row[5].toInt() == r.has(FrameRecord::B), where("b"));
        QVERIFY2(row[6].toInt() == r.N, where("N"));
        QVERIFY2(row[7].toInt() == r.has(FrameRecord::Trained), where("trained"));
        QVERIFY2(row[8].toInt() == r.has(FrameRecord::C), where("c"));
        QVERIFY2(row[9].toInt() == r.Z, where("Z"));
        QVERIFY2(row[10].toInt() == r.has(FrameRecord::Swf), where("Swf"));
        QVERIFY2(row[11].toInt() == r.has(FrameRecord::Sw), where("Sw"));
        QVERIFY2(row[12].toInt() == r.has(FrameRecord::Ob), where("Ob"));
    }
    // R took many values worth reading back exactly.
    QVERIFY(kept.At(kept.Count() - 1).R < kept.At(0).R || kept.Dropped() > 0);
}

void TestHistoryCsv::fieldsAreQuotedWhereNeeded()
{
    const RecordedRun run(5, 3, FrameHistory::DefaultCapacity);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(WriteHistoryCsv(buffer, run.history, {QStringLiteral("Velmora \"1\", Ä"), QStringLiteral("2,0")}));
    QVERIFY(buffer.data().startsWith(QStringLiteral("program,\"Velmora \"\"1\"\", Ä\",version,\"2,0\"\r\n").toUtf8()));
    QString problem;
    const QList<QStringList> records = ParseCsv(buffer.data(), &problem);
    QVERIFY(problem.isEmpty());
    QCOMPARE(records[0], QStringList({"program", "Velmora \"1\", Ä", "version", "2,0"}));
}

void TestHistoryCsv::replacesAnExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, '#'));
    old.close();
    const RecordedRun run(5, 10, FrameHistory::DefaultCapacity);
    QString error;
    QVERIFY(SaveHistoryCsv(path, run.history, Program, &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY(written.startsWith("program,"));
    QVERIFY(!written.contains('#'));
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("run.csv")});
}

void TestHistoryCsv::unwritablePlaces_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder without write permission") << "read-only folder";
    QTest::newRow("folder that is a file") << "file as folder";
    QTest::newRow("folder that does not exist") << "missing folder";
}

void TestHistoryCsv::unwritablePlaces()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.filePath(QStringLiteral("out"));
    if (kind == QLatin1String("read-only folder")) {
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("running as root (or with CAP_DAC_OVERRIDE): file permissions do not stop this user's writes; "
                  "the other rows show the failure for every user");
        }
    } else if (kind == QLatin1String("file as folder")) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }
    const QStringList before = FilesIn(dir.path());
    const QStringList beforeInside = QFileInfo(folder).isDir() ? FilesIn(folder) : QStringList();

    const RecordedRun run(5, 1000, FrameHistory::DefaultCapacity);
    QString error;
    QVERIFY(!SaveHistoryCsv(folder + QStringLiteral("/run.csv"), run.history, Program, &error));
    QVERIFY(!error.isEmpty());

    // Nothing written anywhere, not even a temporary file.
    QCOMPARE(FilesIn(dir.path()), before);
    if (QFileInfo(folder).isDir())
        QCOMPARE(FilesIn(folder), beforeInside);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestHistoryCsv::failingDevice()
{
    const RecordedRun run(5, 10, FrameHistory::DefaultCapacity);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QVERIFY(!WriteHistoryCsv(readOnly, run.history, Program));
}

// A save onto a full disk keeps the file it would replace and says why.
void TestHistoryCsv::fullFileSystem()
{
    const QString small = qEnvironmentVariable("VELMORA_SMALL_FS");
    if (small.isEmpty())
        QSKIP("needs a small file system of its own: tst_historycsv@smallfs runs this under run-with-small-filesystem");
    const QString path = small + QStringLiteral("/good.csv");
    const RecordedRun shortRun(5, 100, FrameHistory::DefaultCapacity);
    QString error;
    QVERIFY2(SaveHistoryCsv(path, shortRun.history, Program, &error), qPrintable(error));
    QFile good(path);
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = good.readAll();
    good.close();
    QFile filler(small + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (filler.write(QByteArray(512, 'f')) > 0) {
    }
    filler.close();

    const RecordedRun longRun(5, 5000, FrameHistory::DefaultCapacity);
    QVERIFY(!SaveHistoryCsv(path, longRun.history, Program, &error));
    QCOMPARE(error, QStringLiteral("No space left on device"));
    QVERIFY(good.open(QIODevice::ReadOnly));
    QCOMPARE(good.readAll(), goodBytes);
    QCOMPARE(FilesIn(small), QStringList({QStringLiteral("filler"), QStringLiteral("good.csv")}));
    QVERIFY(QFile::remove(small + QStringLiteral("/filler")));
    QVERIFY(QFile::remove(path));
}

QTEST_APPLESS_MAIN(TestHistoryCsv)
#include "tst_historycsv.moc"
