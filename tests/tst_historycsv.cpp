/*
 * Checks the CSV made from a run's recorded frames by reading it back and comparing it with the
 * records still in memory. RecordedRun steps a Simulation and records each frame into a
 * RunHistory; WriteHistoryCsv or SaveHistoryCsv turns that into text; CsvReader splits the text
 * again, and ReadReal and WholeNumber read its fields strictly, so that a stray space or a lost
 * digit fails a test. Further tests cover the spreadsheet format, quoting, and places or devices
 * that cannot be written. The tests with Python, LibreOffice and a full disk skip themselves
 * unless an environment variable is set.
 */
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
#include <QLocale>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QXmlStreamReader>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <system_error>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

// Written as the last two fields of the records, program and version. The dots in the version are
// not decimal separators, which spreadsheetFormat has to allow for.
const CsvProgram Program{QStringLiteral("Velmora_1"), QStringLiteral("1.0.0")};

// A CSV text split as RFC 4180 has it, one record at a time: records end in
// CRLF; a quoted field may hold commas, doubled quotes and line breaks. A
// field is a view of the text's own characters where it has no doubled
// quote, else of a copy that lasts until the next record (tens of thousands
// of records are read): the text must outlive the records.
class CsvReader {
public:
    // Only a reference to the text is kept, so callers hold the text in a named variable; a
    // temporary would be gone before the first next().
    explicit CsvReader(const QString &text, QChar separator = u',') : m_text(text), m_separator(separator) {}

    // The next record; false at the end of the text, or where the text is
    // not CSV (problem() then says why).
    bool next(std::vector<QStringView> &record)
    {
        // The record goes before the copies, since some of its views may point into them.
        record.clear();
        m_copies.clear();
        // A problem is final: later calls return false too and leave the first message in place.
        if (!m_problem.isEmpty())
            return false;
        const QChar *const text = m_text.constData();
        const qsizetype size = m_text.size();
        const QChar separator = m_separator;
        // The work is done on a local position; m_at moves only once a record is complete or the
        // text has ended.
        qsizetype i = m_at;
        while (i < size) {
            if (text[i] == u'"') {
                // Up to the closing quote; a doubled quote is one quote.
                qsizetype end = ++i;
                bool doubled = false;
                // For "a""b" the field starts at index 1. The quote at 2 is followed by another at
                // 3, so both are skipped; the quote at 5 has none after it and closes the field.
                // The four characters a""b then become a"b in a copy, and reading goes on at index
                // 6.
                for (;; ++end) {
                    if (end == size) {
                        m_problem = QStringLiteral("a quoted field without its closing quote");
                        record.clear();
                        return false;
                    }
                    if (text[end] != u'"')
                        continue;
                    // The bound is tested first because the closing quote may be the last
                    // character of the text.
                    if (end + 1 < size && text[end + 1] == u'"') {
                        doubled = true;
                        ++end;
                        continue;
                    }
                    break;
                }
                if (doubled) {
                    m_copies.push_back(QString(text + i, end - i).replace(QStringLiteral("\"\""), QStringLiteral("\"")));
                    record.emplace_back(m_copies.back());
                } else {
                    record.emplace_back(text + i, end - i);
                }
                i = end + 1;
            } else {
                // An unquoted field's characters up to its end in one go.
                qsizetype end = i;
                // A quote may not stand inside an unquoted field: ab"c stops at index 2 and is
                // reported as a stray character there.
                while (end < size && text[end] != separator && text[end] != u'"' && text[end] != u'\r' &&
                       text[end] != u'\n')
                    ++end;
                if (end < size && text[end] == u'"') {
                    m_problem = QStringLiteral("stray character at %1").arg(end);
                    record.clear();
                    return false;
                }
                // Two separators in a row give end == i, and so an empty field rather than none.
                record.emplace_back(text + i, end - i);
                i = end;
            }
            // What ends the field: a separator, or CRLF at the record's end.
            if (i < size && text[i] == separator) {
                ++i;
                if (i == size)
                    break; // a record that the text ends without CRLF
                continue;
            }
            // A lone CR or LF does not end a record and is reported as stray below. So is text
            // after a closing quote: in "a"b the b at index 3 is neither a separator nor CRLF.
            if (i + 1 < size && text[i] == u'\r' && text[i + 1] == u'\n') {
                m_at = i + 2;
                return true;
            }
            if (i < size) {
                m_problem = QStringLiteral("stray character at %1").arg(i);
                record.clear();
                return false;
            }
        }
        // Reached when the text runs out. An empty record means that the last CRLF was also the
        // end of the text, which is no problem; fields already read mean that the CRLF is missing,
        // and that partial record is not handed out.
        m_at = size;
        if (!record.empty())
            m_problem = QStringLiteral("the last record does not end in CRLF");
        record.clear();
        return false;
    }

    // Copies the fields, for callers that keep a record after reading the next one. The list is
    // empty when false is returned.
    bool next(QStringList &record)
    {
        std::vector<QStringView> fields;
        const bool read = next(fields);
        record.clear();
        for (QStringView field : fields)
            record << field.toString();
        return read;
    }

    QString problem() const { return m_problem; }

private:
    const QString &m_text;
    QChar m_separator;
    // Where the next record starts.
    qsizetype m_at = 0;
    QString m_problem;
    // A deque does not move its elements when one is added at the end, so views into earlier
    // copies of the same record stay good.
    std::deque<QString> m_copies;
};

// All the records of a CSV text; none where a character is out of place.
QList<QStringList> ParseCsv(const QString &text, QString *problem, QChar separator = u',')
{
    CsvReader reader(text, separator);
    QList<QStringList> records;
    QStringList record;
    while (reader.next(record))
        records << record;
    *problem = reader.problem();
    // Only a stray character empties the result. After a missing closing quote or a missing last
    // CRLF the complete records are still returned, so callers have to look at the problem as
    // well.
    if (problem->startsWith(QLatin1String("stray")))
        return {};
    return records;
}

// A real's text, with "." for its decimal separator, read whole as a Real.
template <typename Real>
bool ReadReal(QStringView text, Real *value)
{
    char digits[64];
    // At most 63 characters are taken, which keeps the loop below inside digits.
    if (text.size() >= qsizetype(sizeof digits))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Checked before the cast to char, which would cut a character such as "٫" down to some
        // other one.
        if (c > 0x7F)
            return false;
        digits[i] = char(c);
    }
    // std::from_chars ignores the locale and takes no leading space or plus sign. The end pointer
    // must be reached as well: of "0,5" it would read the 0 and stop at the comma, which is
    // refused here. An empty text fails through ec.
    const auto result = std::from_chars(digits, digits + text.size(), *value);
    return result.ec == std::errc() && result.ptr == digits + text.size();
}

bool ReadFloat(const QString &text, float *value)
{
    return ReadReal(QStringView(text), value);
}

// A whole number's text read whole (no sign, space or other character
// around it); none where it is not one.
std::optional<int64_t> WholeNumber(QStringView text)
{
    char digits[24];
    // An int64_t has at most 19 digits, so the 23 characters allowed here are enough. Numbers of
    // the right length but too large, such as 9223372036854775808, are refused by from_chars
    // below.
    if (text.isEmpty() || text.size() >= qsizetype(sizeof digits))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A minus sign is refused too, so a negative number never reads as a whole one here.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits[i] = char(c);
    }
    int64_t value = 0;
    const auto result = std::from_chars(digits, digits + text.size(), value);
    if (result.ec != std::errc() || result.ptr != digits + text.size())
        return std::nullopt;
    return value;
}

// A run on random inputs, with more frames than the history keeps.
struct RecordedRun {
    // The members are initialised in the order they are declared, so clock has to stay above
    // simulation, which is built from it. Whether frames are dropped depends on the arguments:
    // 30000 frames with a capacity of 12345 keep the last 12345 and drop 17655.
    RecordedRun(int32_t n, int frames, int64_t capacity) : clock(34567890), simulation(clock), history(capacity)
    {
        simulation.Parameters = designedParameters();
        simulation.Parameters.InputCount = n;
        // None of these four values is exact in binary, so comparing their bits after reading them
        // back shows whether enough digits were written.
        simulation.Parameters.ProbOne = 0.83f;
        simulation.Parameters.ProbSw = 0.1f;
        simulation.Parameters.RMin = 0.33f;
        simulation.Parameters.RMax = 0.91f;
        simulation.NewNeuron();
        for (int i = 0; i < frames; ++i) {
            simulation.NextFrame();
            // Record takes the simulation as it stands after the frame, so it is called once after
            // each NextFrame.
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
    void firstRecordNamesTheColumns();
    // Qt Test calls the _data slot first and then runs the test of the same name once for each of
    // its rows.
    void readBackEqualsRecordedFrames_data();
    void readBackEqualsRecordedFrames();
    void thresholdShowsTheFloatCompared();
    void spreadsheetFormat_data();
    void spreadsheetFormat();
    void fieldsAreQuotedWhereNeeded();
    void readByPythonWithItsDefaults();
    void readByLibreOfficeCalc();
    void replacesAnExistingFile();
    void unwritablePlaces_data();
    void unwritablePlaces();
    void failingDevice();
    void fullFileSystem();
};

// The column names, in the order of the fields, for n inputs.
QStringList Header(int n)
{
    QStringList names{QStringLiteral("frame")};
    for (int i = 1; i <= n; ++i)
        names << QStringLiteral("input_%1").arg(i);
    // These 23 names follow the frame number and the inputs, which makes 29 columns for n = 5. The
    // tests find columns by these names, and firstRecordNamesTheColumns and
    // readBackEqualsRecordedFrames compare the whole header, so a new column has to be added here
    // as well.
    names << QStringList{"ones",  "fraction", "R_used", "b",     "N_after", "trained_after", "c",    "Z_after",
                         "Swf",   "Sw",       "Ob_after", "seed", "replay",  "n",             "M",    "L",
                         "R_min", "R_max",    "P_one",  "P_Sw",  "pause_ms", "program",      "version"};
    return names;
}

void TestHistoryCsv::firstRecordNamesTheColumns()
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
    // Splitting at LF leaves the CR at the end of each piece, so the comparisons below check the
    // line ends as well.
    const QList<QByteArray> lines = buffer.data().split('\n');
    QCOMPARE(QString::fromUtf8(lines.value(0)), Header(5).join(u',') + u'\r');
    // The expected line takes the random parts from the record and spells out the rest. With three
    // ones, for example, the fields after the inputs start 3,0.6,1.
    const FrameRecord &r = history.Frames().At(0);
    QStringList inputs;
    for (int i = 1; i <= 5; ++i)
        inputs << QString::number(r.input(i));
    // The first frame: R is 1 while N is 0.
    QCOMPARE(QString::fromUtf8(lines.value(1)),
             QStringLiteral("1,%1,%2,%3,1,%4,%5,0,0,0,0,%6,0,%7,0,5,5,5,0.7,0.75,0.5,0.2,200,Velmora_1,1.0.0\r")
                 .arg(inputs.join(u','))
                 .arg(r.Ones)
                 .arg(r.Ones / 5.0)
                 .arg(int(r.has(FrameRecord::B)))
                 .arg(r.N)
                 .arg(int(r.has(FrameRecord::Sw)))
                 .arg(history.Origin().Seed));
    // Two records, each ended by CRLF, split into two lines and an empty third piece.
    QCOMPARE(lines.size(), 3); // the last CRLF ends the file
    QCOMPARE(lines.value(2), QByteArray());
}

void TestHistoryCsv::readBackEqualsRecordedFrames_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("frames");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<bool>("spreadsheet");
    QTest::newRow("5 inputs, all kept") << 5 << 20000 << qint64(FrameHistory::DefaultCapacity) << false;
    // The capacity is below the number of frames, so this row checks that the file starts at the
    // oldest frame still kept.
    QTest::newRow("11 inputs, oldest dropped") << 11 << 30000 << qint64(12345) << false;
    QTest::newRow("2 inputs") << 2 << 5000 << qint64(FrameHistory::DefaultCapacity) << false;
    // QLocale() is the process's default locale, so the decimal separator in this row depends on
    // where the test runs; the ";" between fields does not.
    QTest::newRow("for a spreadsheet in the user's language") << 7 << 5000 << qint64(FrameHistory::DefaultCapacity)
                                                              << true;
}

// QVERIFY2 with a description of the frame that is made only when the check
// fails: tens of thousands of frames are checked.
#define VERIFY_FRAME(statement, what)                                                                    \
    do {                                                                                                 \
        if (!(statement))                                                                                \
            QVERIFY2(statement, where(what).constData());                                                \
    } while (false)

// Every record has the header's fields, and every field reads back as what
// was recorded: the parameters and R bit for bit as 32-bit floats.
void TestHistoryCsv::readBackEqualsRecordedFrames()
{
    QFETCH(int, n);
    QFETCH(int, frames);
    QFETCH(qint64, capacity);
    QFETCH(bool, spreadsheet);
    const RecordedRun run(n, frames, capacity);
    const FrameHistory &kept = run.history.Frames();
    const CsvFormat format = spreadsheet ? CsvFormat::ForSpreadsheet(QLocale()) : CsvFormat::ForPrograms();
    // The separator is held as UTF-8, since it may take more than one byte.
    const QString decimal = QString::fromUtf8(format.DecimalSeparator);
    QCOMPARE(decimal, spreadsheet ? QLocale().decimalPoint() : QStringLiteral("."));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QString error;
    QVERIFY2(SaveHistoryCsv(path, run.history, Program, &error, format), qPrintable(error));
    // The folder holds the CSV alone, so saving left no temporary file behind.
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("run.csv")});

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Both the reader and the views in row point into this string, so it has to live until the
    // loop is done.
    const QString text = QString::fromUtf8(file.readAll());
    // Read record by record: the frames' records are checked as they come.
    CsvReader reader(text, QLatin1Char(spreadsheet ? ';' : ','));
    QStringList header;
    QVERIFY2(reader.next(header), qPrintable(reader.problem()));
    QCOMPARE(header, Header(n));
    // indexOf gives -1 for an unknown name, which would be a bad index into a row. The header has
    // just been compared with Header(n), so the names used below are found.
    const auto column = [&header](const char *name) { return header.indexOf(QLatin1String(name)); };
    const bool pointed = decimal == QLatin1String(".");
    // A real's text with "." for its decimal separator (the field's own
    // characters where it has one already).
    const auto real = [&decimal, pointed](QStringView text) {
        // fromRawData shares the field's characters without copying them, so its result must not
        // outlive the record. Otherwise a copy is changed: with a decimal comma, 0,83 becomes
        // 0.83.
        return pointed ? QString::fromRawData(text.constData(), text.size())
                       : text.toString().replace(decimal, QStringLiteral("."));
    };
    // The columns of every frame's own fields, looked up once.
    QList<qsizetype> inputColumns;
    for (int k = 1; k <= n; ++k)
        inputColumns << header.indexOf(QStringLiteral("input_%1").arg(k));
    const qsizetype frameAt = column("frame"), onesAt = column("ones"), fractionAt = column("fraction"),
                    rAt = column("R_used"), bAt = column("b"), nAt = column("N_after"),
                    trainedAt = column("trained_after"), cAt = column("c"), zAt = column("Z_after"),
                    swfAt = column("Swf"), swAt = column("Sw"), obAt = column("Ob_after");

    const SimulationParameters &p = run.history.Origin().Parameters;
    std::vector<QStringView> row;
    QStringList firstRow;
    // R's text with 9 significant digits, made again only where R changes
    // (where the unit fired).
    float lastR = 0.0f;
    QString lastRText;
    int64_t i = 0;
    for (; reader.next(row); ++i) {
        // Checked before kept.At(i), so that a surplus record fails the test instead of being
        // looked up past the last frame.
        QVERIFY2(i < kept.Count(), "a record for each frame kept, and no more");
        const FrameRecord &r = kept.At(i);
        // VERIFY_FRAME calls this lambda by its name, so it has to be in scope as where wherever
        // the macro is used.
        const auto where = [i](const char *what) {
            return QStringLiteral("frame index %1: %2").arg(i).arg(QLatin1String(what)).toLocal8Bit();
        };
        VERIFY_FRAME(qsizetype(row.size()) == header.size(), "as many fields as the header");
        // WholeNumber returns an optional, and an empty one equals no number, so text that is not
        // a whole number fails the same comparison. The number counts from the first frame kept,
        // not from the start of the file.
        VERIFY_FRAME(WholeNumber(row[frameAt]) == kept.FirstFrame() + i, "frame number");
        // Counted afresh from the inputs, which checks the recorded total along with the field.
        int ones = 0;
        for (int k = 1; k <= n; ++k) {
            const QStringView bit = row[inputColumns[k - 1]];
            VERIFY_FRAME(bit == QLatin1String(r.input(k) ? "1" : "0"), "one 0/1 field per input");
            ones += r.input(k);
        }
        VERIFY_FRAME(WholeNumber(row[onesAt]) == ones && ones == r.Ones, "ones");
        double fraction = -1.0;
        // The comparison is exact on purpose. Three ones of 11 inputs give 3/11, which has no
        // finite decimal, so the field must have enough digits to read back as the same double.
        // The string that real() returns lives until the end of the whole condition, so the view
        // into it is good.
        VERIFY_FRAME(ReadReal(QStringView(real(row[fractionAt])), &fraction) && fraction == double(ones) / n,
                     "fraction");
        const QString rText = real(row[rAt]);
        float threshold = -1.0f;
        VERIFY_FRAME(ReadFloat(rText, &threshold), "R reads as a float");
        // Comparing the bits is stricter than ==, which takes 0.0 and -0.0 for equal.
        VERIFY_FRAME(std::bit_cast<uint32_t>(threshold) == std::bit_cast<uint32_t>(r.R), "R bit for bit");
        // The first frame always makes the text, since lastR holds no recorded value yet.
        if (i == 0 || std::bit_cast<uint32_t>(r.R) != std::bit_cast<uint32_t>(lastR)) {
            lastR = r.R;
            // Nine significant digits are enough to tell any two 32-bit floats apart.
            lastRText = QString::number(double(r.R), 'g', 9);
        }
        VERIFY_FRAME(rText == lastRText, "R with 9 significant digits");
        VERIFY_FRAME(WholeNumber(row[bAt]) == int(r.has(FrameRecord::B)), "b");
        VERIFY_FRAME(WholeNumber(row[nAt]) == r.N, "N");
        VERIFY_FRAME(WholeNumber(row[trainedAt]) == int(r.has(FrameRecord::Trained)), "trained");
        VERIFY_FRAME(WholeNumber(row[cAt]) == int(r.has(FrameRecord::C)), "c");
        VERIFY_FRAME(WholeNumber(row[zAt]) == r.Z, "Z");
        VERIFY_FRAME(WholeNumber(row[swfAt]) == int(r.has(FrameRecord::Swf)), "Swf");
        VERIFY_FRAME(WholeNumber(row[swAt]) == int(r.has(FrameRecord::Sw)), "Sw");
        VERIFY_FRAME(WholeNumber(row[obAt]) == int(r.has(FrameRecord::Ob)), "Ob");
        // Copied as strings, because row's views are replaced by the next record while firstRow is
        // used after the loop.
        if (i == 0) {
            for (QStringView field : row)
                firstRow << field.toString();
        }
        // Only the first and the last record go on to the checks below: with 5000 frames kept,
        // those at index 0 and 4999.
        if (i > 0 && i + 1 < kept.Count())
            continue;
        // The run's fields, the same in every record.
        QCOMPARE(row[column("seed")].toUInt(), run.history.Origin().Seed);
        QCOMPARE(row[column("replay")].toString(), QStringLiteral("0"));
        QCOMPARE(row[column("n")].toInt(), n);
        QCOMPARE(row[column("M")].toInt(), p.M);
        QCOMPARE(row[column("L")].toInt(), p.L);
        QCOMPARE(row[column("pause_ms")].toInt(), p.PauseMs);
        for (const auto &[name, value] : {std::pair{"R_min", p.RMin}, std::pair{"R_max", p.RMax},
                                          std::pair{"P_one", p.ProbOne}, std::pair{"P_Sw", p.ProbSw}}) {
            float read = -1.0f;
            QVERIFY2(ReadFloat(real(row[column(name)]), &read), name);
            QCOMPARE(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(value));
        }
        QCOMPARE(row[column("program")].toString(), Program.Name);
        QCOMPARE(row[column("version")].toString(), Program.Version);
    }
    // next() returns false both at a proper end and at a fault, so the two are told apart here.
    // The count after it then catches missing records; surplus ones were caught inside the loop.
    QVERIFY2(reader.problem().isEmpty(), qPrintable(reader.problem()));
    QCOMPARE(i, kept.Count());
    QCOMPARE(kept.Dropped(), qMax<qint64>(0, frames - capacity));
    // R took many values worth reading back exactly.
    QVERIFY(kept.At(kept.Count() - 1).R < kept.At(0).R || kept.Dropped() > 0);
    // No "." in a number written for a spreadsheet whose language has another separator.
    if (spreadsheet && decimal != QLatin1String("."))
        QVERIFY(!firstRow.mid(0, column("version")).join(QString()).contains(u'.'));
}

// With R_min = R_max = 0.80 the unit compares with the float nearest 0.8,
// 0.800000011920928955078125: the file shows it, beside a fraction of 0.8
// that does not reach it.
void TestHistoryCsv::thresholdShowsTheFloatCompared()
{
    FixedClock clock(777);
    Simulation simulation(clock);
    simulation.Parameters = designedParameters();
    // With both limits equal, R has a single value once it is no longer the 1 it has while N is 0.
    simulation.Parameters.RMin = 0.80f;
    simulation.Parameters.RMax = 0.80f;
    simulation.Parameters.ProbOne = 0.8f;
    simulation.NewNeuron();
    RunHistory history;
    for (int i = 0; i < 2000; ++i) {
        simulation.NextFrame();
        history.Record(simulation);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(WriteHistoryCsv(buffer, history, Program));
    QString problem;
    const QString text = QString::fromUtf8(buffer.data());
    const QList<QStringList> records = ParseCsv(text, &problem);
    QVERIFY(problem.isEmpty());
    const int fraction = records[0].indexOf(QStringLiteral("fraction"));
    const int r = records[0].indexOf(QStringLiteral("R_used"));
    const int b = records[0].indexOf(QStringLiteral("b"));
    int seen = 0;
    for (const QStringList &row : records.mid(1)) {
        // A fraction of 0.8 is four ones of five inputs. Rows where R is still 1 are left out, as
        // they say nothing about the float nearest 0.8. In the others the double 0.8 lies just
        // below that float, so b has to be 0.
        if (row[fraction] == QLatin1String("0.8") && row[r] != QLatin1String("1")) {
            QCOMPARE(row[r], QStringLiteral("0.800000012"));
            QCOMPARE(row[b], QStringLiteral("0"));
            ++seen;
        }
    }
    // Without this the test would pass even if no row had got past the condition in the loop.
    QVERIFY(seen > 100);
}

void TestHistoryCsv::spreadsheetFormat_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("decimal");
    QTest::newRow("de_DE") << "de_DE" << ",";
    QTest::newRow("C") << "C" << ".";
    // This separator is not ASCII and takes two bytes in UTF-8, which shows that it cannot be
    // handled as a single char.
    QTest::newRow("ps_AF") << "ps_AF" << "٫";
}

// For a spreadsheet: ";" between the fields and the language's decimal
// separator in every real, nothing else changed.
void TestHistoryCsv::spreadsheetFormat()
{
    QFETCH(QString, locale);
    QFETCH(QString, decimal);
    const CsvFormat format = CsvFormat::ForSpreadsheet(QLocale(locale));
    QCOMPARE(format.FieldSeparator, ';');
    QCOMPARE(QString::fromUtf8(format.DecimalSeparator), decimal);
    // A decimal comma comes in quotes, which keep the number whole where
    // commas separate fields too.
    QCOMPARE(format.QuoteReals, decimal == QLatin1String(","));
    const RecordedRun run(5, 200, FrameHistory::DefaultCapacity);
    QBuffer forPrograms, forSpreadsheet;
    forPrograms.open(QIODevice::WriteOnly);
    forSpreadsheet.open(QIODevice::WriteOnly);
    QVERIFY(WriteHistoryCsv(forPrograms, run.history, Program));
    QVERIFY(WriteHistoryCsv(forSpreadsheet, run.history, Program, format));
    QString problem;
    const QString plainText = QString::fromUtf8(forPrograms.data());
    const QString localText = QString::fromUtf8(forSpreadsheet.data());
    const QList<QStringList> plain = ParseCsv(plainText, &problem);
    const QList<QStringList> local = ParseCsv(localText, &problem, u';');
    QVERIFY(problem.isEmpty());
    QCOMPARE(local.size(), plain.size());
    const int version = plain[0].indexOf(QStringLiteral("version"));
    // Parsing takes the quotes away, so they are looked for in the raw bytes: a real such as 0.33
    // has to stand there as ;"0,33".
    if (format.QuoteReals)
        QVERIFY(forSpreadsheet.data().contains(";\"0,"));
    for (int i = 0; i < plain.size(); ++i) {
        QCOMPARE(local[i].size(), plain[i].size());
        for (int k = 0; k < plain[i].size(); ++k) {
            // The version 1.0.0 keeps its dots. In the other fields each "." has to have become
            // the language's separator, and whole numbers have none, so they must be the same in
            // both files.
            if (k == version)
                QCOMPARE(local[i][k], plain[i][k]);
            else
                QCOMPARE(local[i][k], QString(plain[i][k]).replace(u'.', decimal));
        }
    }
}

void TestHistoryCsv::fieldsAreQuotedWhereNeeded()
{
    const RecordedRun run(5, 3, FrameHistory::DefaultCapacity);
    // The name holds quotes and a semicolon and the version a comma, so with either separator one
    // of the two fields contains the character that splits the record.
    for (const char separator : {',', ';'}) {
        CsvFormat format;
        format.FieldSeparator = separator;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(WriteHistoryCsv(buffer, run.history, {QStringLiteral("Velmora \"1\", Ä; x"), QStringLiteral("2,0")},
                                format));
        // Looks at the bytes themselves, since reading back alone would not show how the quotes
        // were written.
        QVERIFY(buffer.data().contains(QStringLiteral("\"Velmora \"\"1\"\", Ä; x\"").toUtf8()));
        QString problem;
        const QString text = QString::fromUtf8(buffer.data());
        const QList<QStringList> records = ParseCsv(text, &problem, QLatin1Char(separator));
        QVERIFY(problem.isEmpty());
        QCOMPARE(records[1].mid(records[1].size() - 2), QStringList({"Velmora \"1\", Ä; x", "2,0"}));
        // A separator that was not protected by quotes would make this record longer than the
        // header.
        QCOMPARE(records[1].size(), records[0].size());
    }
}

void TestHistoryCsv::replacesAnExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Far longer than the CSV of ten frames, so writing over it in place without cutting it off
    // would leave some of the # characters at the end.
    old.write(QByteArray(100000, '#'));
    old.close();
    const RecordedRun run(5, 10, FrameHistory::DefaultCapacity);
    QString error;
    QVERIFY(SaveHistoryCsv(path, run.history, Program, &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY(written.startsWith("frame,"));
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
        // The owner can still list and enter the folder, but not create a file in it.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Asks the system instead of trusting the mode just set, since root may write in spite of
        // it. Write permission is then given back before the test is skipped.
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
    // Only the read-only folder can be listed; the other two rows have no folder at this path.
    const QStringList beforeInside = QFileInfo(folder).isDir() ? FilesIn(folder) : QStringList();

    const RecordedRun run(5, 1000, FrameHistory::DefaultCapacity);
    QString error;
    QVERIFY(!SaveHistoryCsv(folder + QStringLiteral("/run.csv"), run.history, Program, &error));
    QVERIFY(!error.isEmpty());

    // Nothing written anywhere, not even a temporary file.
    QCOMPARE(FilesIn(dir.path()), before);
    if (QFileInfo(folder).isDir())
        QCOMPARE(FilesIn(folder), beforeInside);
    // Gives write permission back at the end. The result is not looked at, since in one row there
    // is nothing at this path.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestHistoryCsv::failingDevice()
{
    const RecordedRun run(5, 10, FrameHistory::DefaultCapacity);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // Has to come before the write that causes the warning. It also makes the test fail if the
    // warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QVERIFY(!WriteHistoryCsv(readOnly, run.history, Program));
}

// csv.DictReader and pandas.read_csv with their defaults read every frame:
// the inputs with their zeros, R bit for bit (tests/read-csv-with-python,
// which tst_historycsv@python names in VELMORA_CSV_READER).
void TestHistoryCsv::readByPythonWithItsDefaults()
{
    const QString reader = qEnvironmentVariable("VELMORA_CSV_READER");
    if (reader.isEmpty())
        QSKIP("tst_historycsv@python runs this, with Python and pandas");
    RecordedRun run(6, 3000, FrameHistory::DefaultCapacity);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("run.csv"));
    const QString expected = dir.filePath(QStringLiteral("expected.txt"));
    QString error;
    QVERIFY2(SaveHistoryCsv(csv, run.history, Program, &error), qPrintable(error));
    QFile list(expected);
    QVERIFY(list.open(QIODevice::WriteOnly));
    const FrameHistory &frames = run.history.Frames();
    // At least one frame must begin with a 0 input; otherwise the run could not show whether
    // leading zeros survive the reading.
    bool leadingZero = false;
    for (int64_t i = 0; i < frames.Count(); ++i) {
        const FrameRecord &r = frames.At(i);
        QByteArray inputs;
        for (int k = 1; k <= 6; ++k)
            inputs += r.input(k) ? '1' : '0';
        leadingZero = leadingZero || inputs.startsWith('0');
        // One line for each frame: its number, its six inputs as digits and R's bits in
        // hexadecimal, for example "1 010110 3f800000" where R is 1. Passing the bits avoids
        // rounding in a second decimal text.
        list.write(QByteArray::number(frames.FirstFrame() + i) + ' ' + inputs + ' ' +
                   QByteArray::number(std::bit_cast<uint32_t>(r.R), 16) + '\n');
    }
    // Closing writes out what is still buffered, so that Python sees the whole list.
    list.close();
    QVERIFY(leadingZero);

    QProcess python;
    // Error output is merged in, so a Python traceback ends up in the failure message.
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(reader, {csv, expected});
    QVERIFY(python.waitForFinished(120000));
    const QString said = QString::fromUtf8(python.readAll()).trimmed();
    // Exit code 77 is taken as the reader's own wish to skip, with its output as the reason.
    if (python.exitCode() == 77)
        QSKIP(qPrintable(said));
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0, qPrintable(said));
    qInfo("%s", qPrintable(said));
}

// The file for a spreadsheet, opened by LibreOffice Calc in the user's
// language (tst_historycsv@office runs this under de_DE where soffice is
// installed) with the options its Text Import dialog has in a fresh profile:
// fields split at commas, semicolons and tabs, quoted fields not taken as
// text, the language's own number format. Every number arrives as a number.
void TestHistoryCsv::readByLibreOfficeCalc()
{
    const QString soffice = qEnvironmentVariable("VELMORA_SOFFICE");
    if (soffice.isEmpty())
        QSKIP("needs LibreOffice: tst_historycsv@office runs this where soffice is installed");
    const RecordedRun run(5, 300, FrameHistory::DefaultCapacity);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("run.csv"));
    QString error;
    QVERIFY2(SaveHistoryCsv(csv, run.history, Program, &error, CsvFormat::ForSpreadsheet(QLocale())), qPrintable(error));

    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A home folder and a profile inside the temporary folder keep the user's own LibreOffice
    // settings out of the result and leave them unchanged.
    environment.insert(QStringLiteral("HOME"), dir.path());
    office.setProcessEnvironment(environment);
    // In the import options 44, 59 and 9 are the character codes of comma, semicolon and tab, and
    // 34 that of the double quote. Since commas split fields too, a number like 0,33 stays in one
    // piece only because the file has it in quotes.
    office.start(soffice, {QStringLiteral("--headless"),
                           QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--infilter=CSV:44/59/9,34,76,1,,0,false,false"),
                           QStringLiteral("--convert-to"), QStringLiteral("fods"), QStringLiteral("--outdir"), dir.path(),
                           csv});
    QVERIFY(office.waitForFinished(180000));
    const QString said = QString::fromLocal8Bit(office.readAll());
    QFile sheet(dir.filePath(QStringLiteral("run.fods")));
    QVERIFY2(sheet.open(QIODevice::ReadOnly), qPrintable(said));

    // Each row's cells: their value type, value and text.
    struct Cell {
        QString type, value, text;
    };
    QList<QList<Cell>> rows;
    QXmlStreamReader xml(&sheet);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.qualifiedName() == QLatin1String("table:table-row")) {
            rows.append(QList<Cell>());
        } else if (xml.qualifiedName() == QLatin1String("table:table-cell") && !rows.isEmpty()) {
            // The attributes are taken before readElementText, which moves the reader on to the
            // end of the cell.
            const QXmlStreamAttributes a = xml.attributes();
            const Cell cell{a.value(QStringLiteral("office:value-type")).toString(),
                            a.value(QStringLiteral("office:value")).toString(),
                            xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed()};
            // Equal neighbouring cells may be stored as one with a repeat count. Where the
            // attribute is missing, toInt gives 0 and max makes it 1. The loop stops at 100, well
            // above the 29 columns, so a long run of empty cells does not fill memory.
            const int repeated = std::max(1, a.value(QStringLiteral("table:number-columns-repeated")).toInt());
            for (int i = 0; i < repeated && i < 100; ++i)
                rows.last().append(cell);
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    const QStringList header = Header(5);
    QCOMPARE(rows.size(), 1 + 300);
    // value(k) gives an empty Cell where a row is too short, so the comparison fails instead of
    // reading past the row.
    for (int k = 0; k < header.size(); ++k)
        QCOMPARE(rows[0].value(k).text, header[k]);
    const FrameHistory &frames = run.history.Frames();
    for (int i = 1; i < rows.size(); ++i) {
        for (int k = 0; k < header.size(); ++k) {
            const bool text = header[k] == QLatin1String("program") || header[k] == QLatin1String("version");
            const Cell &cell = rows[i].value(k);
            QVERIFY2(cell.type == QLatin1String(text ? "string" : "float"),
                     qPrintable(QStringLiteral("row %1, %2: %3 “%4”").arg(i).arg(header[k], cell.type, cell.text)));
        }
        // toFloat reads with "." in any locale, and office:value has the number in that form,
        // unlike the text shown in the cell. Row 0 is the header, so row i belongs to frame i - 1.
        const float r = rows[i][header.indexOf(QStringLiteral("R_used"))].value.toFloat();
        QCOMPARE(std::bit_cast<uint32_t>(r), std::bit_cast<uint32_t>(frames.At(i - 1).R));
    }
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
    // Unbuffered, so that a full disk shows in the result of write itself and not only when the
    // file is flushed or closed.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Small blocks fill the file system nearly to the last byte; the loop ends when a write fails
    // or takes nothing.
    while (filler.write(QByteArray(512, 'f')) > 0) {
    }
    filler.close();

    // Fifty times the frames of the file already there, to be saved when there is no room left.
    const RecordedRun longRun(5, 5000, FrameHistory::DefaultCapacity);
    QVERIFY(!SaveHistoryCsv(path, longRun.history, Program, &error));
    // The text is the system's own for a full disk, so the reason has to come through from the
    // failed write unchanged.
    QCOMPARE(error, QStringLiteral("No space left on device"));
    // Opened again after the failed save, so this reads whatever now stands at the path.
    QVERIFY(good.open(QIODevice::ReadOnly));
    QCOMPARE(good.readAll(), goodBytes);
    QCOMPARE(FilesIn(small), QStringList({QStringLiteral("filler"), QStringLiteral("good.csv")}));
    // Both files are removed so that the small file system is empty for another run.
    QVERIFY(QFile::remove(small + QStringLiteral("/filler")));
    QVERIFY(QFile::remove(path));
}

// No application object is made, so there is no event loop; the tests that start programs wait
// with waitForFinished, which does not need one.
QTEST_APPLESS_MAIN(TestHistoryCsv)
#include "tst_historycsv.moc"
