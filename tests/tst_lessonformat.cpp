#include "lesson/LessonFile.h"
#include "lesson/LessonFormat.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

Q_DECLARE_METATYPE(Lesson)

namespace {

// Limits of the test's own, with a coarser step for one value so that the
// step is not taken to be always one unit.
LessonLimits SomeLimits()
{
    LessonLimits limits;
    limits[Lesson::InputCount] = {2, 11, 1};
    limits[Lesson::M] = {1, 20, 1};
    limits[Lesson::L] = {1, 20, 1};
    limits[Lesson::RMax] = {1, 100, 1};
    limits[Lesson::RMin] = {1, 100, 1};
    limits[Lesson::ProbOne] = {1, 100, 1};
    limits[Lesson::ProbSw] = {0, 100, 5};
    limits[Lesson::PauseMs] = {0, std::numeric_limits<int32_t>::max(), 1};
    return limits;
}

Lesson SomeLesson()
{
    Lesson lesson;
    lesson.Values = {5, 3, 7, 75, 70, 50, 20, 200};
    return lesson;
}

// A valid lesson's text with `line` put in place of the line that starts
// with `key` (or added when no line does; removed when `line` is empty).
QByteArray With(const QByteArray &key, const QByteArray &line, const Lesson &lesson = SomeLesson())
{
    QByteArrayList lines = WriteLesson(lesson).split('\n');
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(key + " =")) {
            if (line.isEmpty())
                lines.removeAt(i);
            else
                lines[i] = line;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        lines.insert(lines.size() - 1, line);
    return lines.join('\n');
}

ExperimentDefinition SomeExperiment()
{
    ExperimentDefinition experiment;
    experiment.Swept = SweptParameter::ProbOne;
    experiment.From = 5;
    experiment.To = 100;
    experiment.Step = 5;
    experiment.RunsPerValue = 100;
    experiment.Measure = ExperimentMeasure::FramesUntilTrained;
    experiment.Cap = 100000;
    experiment.CountFrames = 1000;
    experiment.Seed = 12345;
    return experiment;
}

Lesson SomeLessonWithAnExperiment()
{
    Lesson lesson = SomeLesson();
    lesson.Experiment = SomeExperiment();
    return lesson;
}

// A valid lesson with an experiment, `line` in place of the one of `key`.
QByteArray WithExperiment(const QByteArray &key, const QByteArray &line)
{
    return With(key, line, SomeLessonWithAnExperiment());
}

} // namespace

// The lesson file's text: what is written, what is read back, and every way
// a text is refused.
class TestLessonFormat : public QObject {
    Q_OBJECT

private slots:
    void writtenText();
    void writtenExperiment();
    void experimentKeysAreIgnorable();
    void roundTrip_data();
    void roundTrip();
    void readsWhatEditorsMake_data();
    void readsWhatEditorsMake();
    void refused_data();
    void refused();
    void sizeLimit();
    void files();
};

void TestLessonFormat::writtenText()
{
    // The same bytes whatever the process's locale (this suite runs under
    // several): "." and ASCII digits.
    Lesson lesson = SomeLesson();
    lesson.Values[Lesson::RMax] = 100;
    lesson.Values[Lesson::RMin] = 5;
    lesson.Seed = 4294967295u;
    lesson.Note = QStringLiteral("Zähle die Einsen.\nC:\\ bleibt");
    const QByteArray expected = "Velmora_1 lesson 1\n"
                                "# Open it in Velmora_1 with \"Open lesson...\" (Ctrl+O) or \"velmora FILE\".\n"
                                "n = 5\n"
                                "M = 3\n"
                                "L = 7\n"
                                "R_max = 1\n"
                                "R_min = 0.05\n"
                                "P(1) = 0.5\n"
                                "P(Sw) = 0.2\n"
                                "pause_ms = 200\n"
                                "seed = 4294967295\n"
                                "note = Z\xC3\xA4hle die Einsen.\\nC:\\\\ bleibt\n";
    QCOMPARE(WriteLesson(lesson), expected);
}

void TestLessonFormat::writtenExperiment()
{
    // After the seed, before the note; in the varied parameter's units, and
    // the measure by its name in the experiment's CSV.
    Lesson lesson = SomeLessonWithAnExperiment();
    lesson.Seed = 7;
    lesson.Note = QStringLiteral("Vary P(1).");
    const QByteArray fractions = WriteLesson(lesson);
    QVERIFY(fractions.startsWith("Velmora_1 lesson 1\n"));
    QVERIFY(fractions.endsWith("pause_ms = 200\n"
                               "seed = 7\n"
                               "# The Experiment page's settings.\n"
                               "experiment_vary = P(1)\n"
                               "experiment_from = 0.05\n"
                               "experiment_to = 1\n"
                               "experiment_step = 0.05\n"
                               "experiment_runs = 100\n"
                               "experiment_measure = frames_until_trained\n"
                               "experiment_cap = 100000\n"
                               "experiment_F = 1000\n"
                               "experiment_seed = 12345\n"
                               "note = Vary P(1).\n"));

    lesson.Experiment->Swept = SweptParameter::M;
    lesson.Experiment->From = 1;
    lesson.Experiment->To = 20;
    lesson.Experiment->Step = 19;
    lesson.Experiment->Measure = ExperimentMeasure::ObFrames;
    lesson.Experiment->CountFrames = 10000000;
    const QByteArray whole = WriteLesson(lesson);
    QVERIFY(whole.contains("experiment_vary = M\n"
                           "experiment_from = 1\n"
                           "experiment_to = 20\n"
                           "experiment_step = 19\n"));
    QVERIFY(whole.contains("experiment_measure = Ob_frames_in_F\n"));
    QVERIFY(whole.contains("experiment_F = 10000000\n"));
}

void TestLessonFormat::experimentKeysAreIgnorable()
{
    // A lesson with an experiment stays of version 1: every experiment line
    // is a "key = value" line that a reader without experiments passes over
    // as an unknown key, and what is left is the lesson without it.
    const Lesson lesson = SomeLessonWithAnExperiment();
    QByteArray text = WriteLesson(lesson);
    QVERIFY(text.startsWith("Velmora_1 lesson 1\n"));
    QCOMPARE(text.count("experiment_"), 9);
    text.replace("experiment_", "unknown_to_this_reader_");
    const LessonReading reading = ReadLesson(text, SomeLimits());
    QCOMPARE(reading.error, QString());
    QVERIFY(reading.lesson);
    QVERIFY(!reading.lesson->Experiment);
    Lesson without = lesson;
    without.Experiment.reset();
    QCOMPARE(*reading.lesson, without);
}

void TestLessonFormat::roundTrip_data()
{
    QTest::addColumn<Lesson>("lesson");
    const LessonLimits limits = SomeLimits();
    Lesson lowest;
    Lesson highest;
    for (int i = 0; i < Lesson::ValueCount; ++i) {
        lowest.Values[i] = limits[i].Minimum;
        highest.Values[i] = limits[i].Maximum;
    }
    QTest::newRow("every minimum") << lowest;
    QTest::newRow("every maximum") << highest;
    Lesson seeded = SomeLesson();
    seeded.Seed = 0;
    QTest::newRow("seed 0") << seeded;
    Lesson noted = SomeLesson();
    noted.Note = QStringLiteral("Two lines\nwith \\n and \\\\ as text, \"quotes\", = and # inside,\n\nآزمایش 😀");
    noted.Seed = 123456789;
    QTest::newRow("note") << noted;

    // Each varied parameter at the least and the most of every experiment
    // setting, each measure once or more.
    const SweptParameter swept[] = {SweptParameter::InputCount, SweptParameter::M,       SweptParameter::L,
                                    SweptParameter::RMax,       SweptParameter::RMin,    SweptParameter::ProbOne,
                                    SweptParameter::ProbSw};
    const ExperimentMeasure measures[] = {ExperimentMeasure::FramesUntilTrained, ExperimentMeasure::FramesUntilSwf,
                                          ExperimentMeasure::Firings, ExperimentMeasure::TrainedFirings,
                                          ExperimentMeasure::ObFrames};
    int row = 0;
    for (const SweptParameter parameter : swept) {
        const SweepRange range = RangeOf(parameter);
        Lesson least = SomeLesson();
        least.Experiment = ExperimentDefinition{};
        least.Experiment->Swept = parameter;
        least.Experiment->From = range.Lowest;
        least.Experiment->To = range.Lowest;
        least.Experiment->Step = 1;
        least.Experiment->RunsPerValue = 1;
        least.Experiment->Measure = measures[row++ % std::size(measures)];
        least.Experiment->Cap = 1;
        least.Experiment->CountFrames = 1;
        least.Experiment->Seed = 0;
        QTest::addRow("experiment %d, least", static_cast<int>(parameter)) << least;
        Lesson most = least;
        most.Experiment->From = range.Highest;
        most.Experiment->To = range.Highest;
        most.Experiment->Step = range.Highest - range.Lowest;
        most.Experiment->RunsPerValue = 1000;
        most.Experiment->Measure = measures[row++ % std::size(measures)];
        most.Experiment->Cap = 10000000;
        most.Experiment->CountFrames = 10000000;
        most.Experiment->Seed = 4294967295u;
        most.Seed = 1;
        most.Note = QStringLiteral("The most.");
        QTest::addRow("experiment %d, most", static_cast<int>(parameter)) << most;
    }
}

void TestLessonFormat::roundTrip()
{
    QFETCH(Lesson, lesson);
    const LessonReading reading = ReadLesson(WriteLesson(lesson), SomeLimits());
    QCOMPARE(reading.error, QString());
    QVERIFY(reading.lesson);
    QCOMPARE(*reading.lesson, lesson);
}

void TestLessonFormat::readsWhatEditorsMake_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Lesson>("lesson");

    const Lesson plain = SomeLesson();
    const QByteArray written = WriteLesson(plain);
    QByteArray crlf = written;
    crlf.replace("\n", "\r\n");
    QTest::newRow("CRLF line ends") << crlf << plain;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF" + written) << plain;
    QTest::newRow("no last line end") << written.chopped(1) << plain;
    QTest::newRow("blanks, comments, unknown keys")
        << QByteArray("Velmora_1 lesson 1\n\n  # a comment = with an equals sign\n"
                      "n=5\nM =3\n  L=  7\t\nR_max = 0.750\nr_min = .x\n"
                      "colour = blue\ncolour = red\nN = 4\nR_min = 00.70\nP(1) = 0.5\nP(Sw) = 0.20\n"
                      "pause_ms = 0200\n")
        << plain;
    // "r_min" above is an unknown key: keys are exact.
}

void TestLessonFormat::readsWhatEditorsMake()
{
    QFETCH(QByteArray, text);
    QFETCH(Lesson, lesson);
    const LessonReading reading = ReadLesson(text, SomeLimits());
    QCOMPARE(reading.error, QString());
    QVERIFY(reading.lesson);
    QCOMPARE(*reading.lesson, lesson);
}

void TestLessonFormat::refused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");

    const QString notALesson = QStringLiteral(
        "Line 1: the file is not a Velmora_1 lesson (its first line is not \"Velmora_1 lesson 1\").");
    QTest::newRow("empty") << QByteArray() << notALesson;
    QTest::newRow("another text") << QByteArray("Dear students,\nn = 5\n") << notALesson;
    QTest::newRow("a CSV") << QByteArray("program,Velmora_1\n") << notALesson;
    QTest::newRow("header without version") << QByteArray("Velmora_1 lesson\n") << notALesson;
    QTest::newRow("version 0") << QByteArray("Velmora_1 lesson 0\n") << notALesson;
    QTest::newRow("later version") << QByteArray("Velmora_1 lesson 2\nn = 5\n")
                                   << QStringLiteral("Line 1: the lesson is of version 2, and this program reads "
                                                     "version 1.");
    QTest::newRow("NUL byte") << With("L", "L = 7\0"_qba)
                              << QStringLiteral("Line 5: the file holds binary data (a NUL byte), so it is not a "
                                                "lesson.");
    QTest::newRow("invalid UTF-8") << With("note", "note = caf\xE9")
                                   << QStringLiteral("Line 11: the file is not UTF-8 text, so it is not a lesson.");
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEV\0e\0l\0", 8)
                            << QStringLiteral("Line 1: the file holds binary data (a NUL byte), so it is not a "
                                              "lesson.");
    QTest::newRow("no key") << With("M", "M 3") << QStringLiteral("Line 4: this is not of the form \"key = value\".");
    QTest::newRow("empty key") << With("M", "= 3")
                               << QStringLiteral("Line 4: this is not of the form \"key = value\".");
    QTest::newRow("missing key") << With("P(Sw)", "") << QStringLiteral("The key P(Sw) is missing.");
    QTest::newRow("missing pause") << With("pause_ms", "") << QStringLiteral("The key pause_ms is missing.");
    QTest::newRow("key twice") << With("seed", "M = 3")
                               << QStringLiteral("Line 11: M is given a second time (first on line 4).");
    QTest::newRow("key twice, same value") << With("seed", "n = 5")
                                           << QStringLiteral("Line 11: n is given a second time (first on line 3).");
    QTest::newRow("empty value") << With("n", "n =")
                                 << QStringLiteral("Line 3: n is \"\", which is not a number written with digits "
                                                   "and \".\".");
    QTest::newRow("comma") << With("R_max", "R_max = 0,75")
                           << QStringLiteral("Line 6: R_max is \"0,75\", which is not a number written with digits "
                                             "and \".\".");
    QTest::newRow("sign") << With("M", "M = +3")
                          << QStringLiteral("Line 4: M is \"+3\", which is not a number written with digits and "
                                            "\".\".");
    QTest::newRow("exponent") << With("P(1)", "P(1) = 5e-1")
                              << QStringLiteral("Line 8: P(1) is \"5e-1\", which is not a number written with "
                                                "digits and \".\".");
    QTest::newRow("hexadecimal pause") << With("pause_ms", "pause_ms = $C8")
                                       << QStringLiteral("Line 10: pause_ms is \"$C8\", which is not a number "
                                                         "written with digits and \".\".");
    QTest::newRow("n below range") << With("n", "n = 1")
                                   << QStringLiteral("Line 3: n is 1, outside its range of 2 to 11.");
    QTest::newRow("n above range") << With("n", "n = 12")
                                   << QStringLiteral("Line 3: n is 12, outside its range of 2 to 11.");
    QTest::newRow("M of 0") << With("M", "M = 0") << QStringLiteral("Line 4: M is 0, outside its range of 1 to 20.");
    QTest::newRow("huge L") << With("L", "L = 99999999999999999999999")
                            << QStringLiteral("Line 5: L is 99999999999999999999999, outside its range of 1 to 20.");
    QTest::newRow("R_max above 1") << With("R_max", "R_max = 1.01")
                                   << QStringLiteral("Line 6: R_max is 1.01, outside its range of 0.01 to 1.");
    QTest::newRow("R_min of 0") << With("R_min", "R_min = 0")
                                << QStringLiteral("Line 7: R_min is 0, outside its range of 0.01 to 1.");
    QTest::newRow("off the range and the step") << With("P(1)", "P(1) = 0.0001")
                                                << QStringLiteral("Line 8: P(1) is 0.0001, outside its range of "
                                                                  "0.01 to 1.");
    QTest::newRow("pause beyond 32 bits") << With("pause_ms", "pause_ms = 2147483648")
                                          << QStringLiteral("Line 10: pause_ms is 2147483648, outside its range of "
                                                            "0 to 2147483647.");
    QTest::newRow("R_min between steps") << With("R_min", "R_min = 0.705")
                                         << QStringLiteral("Line 7: R_min is 0.705, which is not on its step of "
                                                           "0.01.");
    QTest::newRow("n between steps") << With("n", "n = 5.5")
                                     << QStringLiteral("Line 3: n is 5.5, which is not on its step of 1.");
    QTest::newRow("off a coarser step") << With("P(Sw)", "P(Sw) = 0.22")
                                        << QStringLiteral("Line 9: P(Sw) is 0.22, which is not on its step of "
                                                          "0.05.");
    QTest::newRow("R_min above R_max") << With("R_min", "R_min = 0.8")
                                       << QStringLiteral("Line 7: R_min (0.8) lies above R_max (0.75).");
    QTest::newRow("R_max below R_min, later") << With("R_max", "") + "R_max = 0.6\n"
                                              << QStringLiteral("Line 10: R_min (0.7) lies above R_max (0.6).");
    QTest::newRow("seed beyond 32 bits") << With("seed", "seed = 4294967296")
                                         << QStringLiteral("Line 11: seed is 4294967296, outside its range of 0 to "
                                                           "4294967295.");
    QTest::newRow("seed of eleven digits") << With("seed", "seed = 99999999999")
                                           << QStringLiteral("Line 11: seed is 99999999999, outside its range of 0 "
                                                             "to 4294967295.");
    QTest::newRow("negative seed") << With("seed", "seed = -1")
                                   << QStringLiteral("Line 11: seed is \"-1\", which is not a whole number.");
    QTest::newRow("seed with decimals") << With("seed", "seed = 1.5")
                                        << QStringLiteral("Line 11: seed is \"1.5\", which is not a whole number.");

    // The experiment's keys: lines 12 (experiment_vary) to 20
    // (experiment_seed) of a lesson with an experiment.
    const QString noneOfTheParameters = QStringLiteral(", which is none of n, M, L, R_max, R_min, P(1), P(Sw).");
    QTest::newRow("no such parameter") << WithExperiment("experiment_vary", "experiment_vary = Q")
                                       << QStringLiteral("Line 12: experiment_vary is \"Q\"") + noneOfTheParameters;
    QTest::newRow("parameter in another case")
        << WithExperiment("experiment_vary", "experiment_vary = p(1)")
        << QStringLiteral("Line 12: experiment_vary is \"p(1)\"") + noneOfTheParameters;
    QTest::newRow("whole parameter, fractions' values")
        << WithExperiment("experiment_vary", "experiment_vary = n")
        << QStringLiteral("Line 13: experiment_from is 0.05, outside its range of 2 to 11.");
    QTest::newRow("from below its range") << WithExperiment("experiment_from", "experiment_from = 0")
                                          << QStringLiteral("Line 13: experiment_from is 0, outside its range of "
                                                            "0.01 to 1.");
    QTest::newRow("to above its range") << WithExperiment("experiment_to", "experiment_to = 1.05")
                                        << QStringLiteral("Line 14: experiment_to is 1.05, outside its range of "
                                                          "0.01 to 1.");
    QTest::newRow("from off its step") << WithExperiment("experiment_from", "experiment_from = 0.055")
                                       << QStringLiteral("Line 13: experiment_from is 0.055, which is not on its "
                                                         "step of 0.01.");
    QTest::newRow("from with a comma") << WithExperiment("experiment_from", "experiment_from = 0,05")
                                       << QStringLiteral("Line 13: experiment_from is \"0,05\", which is not a "
                                                         "number written with digits and \".\".");
    QTest::newRow("step of 0") << WithExperiment("experiment_step", "experiment_step = 0")
                               << QStringLiteral("Line 15: experiment_step is 0, outside its range of 0.01 to "
                                                 "0.99.");
    QTest::newRow("step wider than the range") << WithExperiment("experiment_step", "experiment_step = 1")
                                               << QStringLiteral("Line 15: experiment_step is 1, outside its range "
                                                                 "of 0.01 to 0.99.");
    QTest::newRow("to below from") << WithExperiment("experiment_to", "experiment_to = 0.04")
                                   << QStringLiteral("Line 14: experiment_to (0.04) lies below experiment_from "
                                                     "(0.05).");
    QTest::newRow("no runs") << WithExperiment("experiment_runs", "experiment_runs = 0")
                             << QStringLiteral("Line 16: experiment_runs is 0, outside its range of 1 to 1000.");
    QTest::newRow("too many runs") << WithExperiment("experiment_runs", "experiment_runs = 1001")
                                   << QStringLiteral("Line 16: experiment_runs is 1001, outside its range of 1 to "
                                                     "1000.");
    QTest::newRow("half a run") << WithExperiment("experiment_runs", "experiment_runs = 10.5")
                                << QStringLiteral("Line 16: experiment_runs is 10.5, which is not on its step of 1.");
    QTest::newRow("no such measure")
        << WithExperiment("experiment_measure", "experiment_measure = frames until trained")
        << QStringLiteral("Line 17: experiment_measure is \"frames until trained\", which is none of "
                          "frames_until_trained, frames_until_Swf, firings_in_F, trained_firings_in_F, "
                          "Ob_frames_in_F.");
    QTest::newRow("cap of 0") << WithExperiment("experiment_cap", "experiment_cap = 0")
                              << QStringLiteral("Line 18: experiment_cap is 0, outside its range of 1 to 10000000.");
    QTest::newRow("cap beyond the most") << WithExperiment("experiment_cap", "experiment_cap = 10000001")
                                         << QStringLiteral("Line 18: experiment_cap is 10000001, outside its range "
                                                           "of 1 to 10000000.");
    QTest::newRow("F with an exponent") << WithExperiment("experiment_F", "experiment_F = 1e3")
                                        << QStringLiteral("Line 19: experiment_F is \"1e3\", which is not a number "
                                                          "written with digits and \".\".");
    QTest::newRow("experiment seed beyond 32 bits")
        << WithExperiment("experiment_seed", "experiment_seed = 4294967296")
        << QStringLiteral("Line 20: experiment_seed is 4294967296, outside its range of 0 to 4294967295.");
    QTest::newRow("negative experiment seed") << WithExperiment("experiment_seed", "experiment_seed = -5")
                                              << QStringLiteral("Line 20: experiment_seed is \"-5\", which is not a "
                                                                "whole number.");
    QTest::newRow("experiment key missing") << WithExperiment("experiment_F", "")
                                            << QStringLiteral("The key experiment_F is missing: a lesson with an "
                                                              "experiment gives all of its keys.");
    QTest::newRow("one experiment key alone") << With("experiment_runs", "experiment_runs = 50")
                                              << QStringLiteral("The key experiment_vary is missing: a lesson with "
                                                                "an experiment gives all of its keys.");
    QTest::newRow("experiment key twice")
        << WithExperiment("experiment_seed", "experiment_seed = 1\nexperiment_runs = 100")
        << QStringLiteral("Line 21: experiment_runs is given a second time (first on line 16).");
}

void TestLessonFormat::refused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    const LessonReading reading = ReadLesson(text, SomeLimits());
    QVERIFY(!reading.lesson);
    QCOMPARE(reading.error, error);
}

void TestLessonFormat::sizeLimit()
{
    // A valid lesson made as large as a lesson may be by a comment is read;
    // one byte more is refused.
    QByteArray text = WriteLesson(SomeLesson());
    text += '#';
    text += QByteArray(LessonSizeLimit - text.size() - 1, 'x');
    text += '\n';
    QCOMPARE(text.size(), LessonSizeLimit);
    QVERIFY(ReadLesson(text, SomeLimits()).lesson);
    text.insert(text.size() - 1, 'x');
    const LessonReading reading = ReadLesson(text, SomeLimits());
    QVERIFY(!reading.lesson);
    QCOMPARE(reading.error, QStringLiteral("The file is larger than 64 KiB, so it is not a lesson."));
}

void TestLessonFormat::files()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("class.velmora"));
    Lesson lesson = SomeLesson();
    lesson.Seed = 42;
    QString reason;
    QVERIFY(WriteLessonFile(path, lesson, &reason));
    QCOMPARE(reason, QString());
    const LessonReading reading = ReadLessonFile(path, SomeLimits());
    QVERIFY(reading.lesson);
    QCOMPARE(*reading.lesson, lesson);

    // A large file is refused from its first bytes beyond the limit.
    const QString large = folder.filePath(QStringLiteral("large.velmora"));
    {
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(WriteLesson(lesson)) > 0);
        QVERIFY(file.resize(10 * 1024 * 1024));
    }
    QCOMPARE(ReadLessonFile(large, SomeLimits()).error,
             QStringLiteral("The file is larger than 64 KiB, so it is not a lesson."));

    QVERIFY(ReadLessonFile(folder.filePath(QStringLiteral("none.velmora")), SomeLimits())
                .error.startsWith(QStringLiteral("The file cannot be read: ")));
    QVERIFY(ReadLessonFile(folder.path(), SomeLimits()).error.startsWith(QStringLiteral("The file cannot be read: ")));

    // A failed write leaves nothing behind, and says why.
    const QString nowhere = folder.filePath(QStringLiteral("no folder/class.velmora"));
    QVERIFY(!WriteLessonFile(nowhere, lesson, &reason));
    QVERIFY(!reason.isEmpty());
    QVERIFY(!QFile::exists(nowhere));
}

QTEST_GUILESS_MAIN(TestLessonFormat)
#include "tst_lessonformat.moc"
