// Lessons in the dialog, on the offscreen platform and under the locale of
// the environment: saved and opened at every end of every control, refused
// whole, the seed and the note they carry, the seed typed on the History
// page, Reset, and where the actions are offered.
#include "DialogFixture.h"
#include "TestSupport.h"

#include "historypage/HistoryPage.h"
#include "dialog/DeferredButtonMenu.h"
#include "dialog/LessonActions.h"
#include "experiment/ExperimentCsv.h"
#include "experimentpage/ExperimentChart.h"
#include "experimentpage/ExperimentPage.h"
#include "lesson/LessonFormat.h"
#include "history/RunHistory.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QLatin1String>
#include <QLineEdit>
#include <QList>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>
#include <vector>

namespace {

// The position of a name here is the index of that slider in DataInState::sliders. StateOf fills
// the list in this order and roundTripAtEveryEnd walks it by the same index, so a name added or
// moved here shifts both together.
const char *const SliderNames[] = {"ScrollBar3", "ScrollBar4", "ScrollBar5", "ScrollBar1",
                                   "ScrollBar2", "TrackBar1",  "TrackBar2"};
// StateOf records the text of these labels, and roundTripAtEveryEnd checks each for the decimal
// separator of the user's locale.
const char *const ValueLabelNames[] = {"Label17", "Label18", "Label19", "Label6", "Label7", "Label9", "Label21"};

// What the Data-in page shows and what a Run would start from: every
// slider's value and range, every value label, the pause and the run seed.
struct DataInState {
    // One inner list for each slider: value, minimum, maximum, in that order. The ranges belong to
    // the state because moving one slider can narrow another's range, which a comparison of values
    // alone would miss.
    QList<QList<int>> sliders;
    QStringList labels;
    QString pause;
    // Empty when no seed is set, in which case each Run draws on from the generator.
    std::optional<uint32_t> runSeed;

    // Compares all the fields, so a new field takes part in equality by itself. It must still be
    // filled in StateOf and printed in toString, or a mismatch in it is missed or cannot be read
    // from the output.
    bool operator==(const DataInState &) const = default;
};

// QCOMPARE finds this overload through the argument's namespace and prints its result when two
// states differ. Qt Test frees the returned text with delete[], so it has to come from
// QTest::toString and not from a local buffer. A slider at 6 with the range 2 to 11 reads "6 [2,
// 11]".
char *toString(const DataInState &state)
{
    QStringList sliders;
    for (const QList<int> &slider : state.sliders)
        sliders << QStringLiteral("%1 [%2, %3]").arg(slider[0]).arg(slider[1]).arg(slider[2]);
    // The four texts go in through one arg call, which fills all the places in a single pass. With
    // chained calls, a "%1" inside a label or the pause would itself be taken for a place to fill.
    return QTest::toString(QStringLiteral("sliders %1; labels %2; pause %3; seed %4")
                               .arg(sliders.join(u' '), state.labels.join(u' '), state.pause,
                                    state.runSeed ? QString::number(*state.runSeed) : QStringLiteral("none")));
}

// Takes the values from the widgets as they stand and only the seed from the simulation. It
// presses nothing, so it can be called before and after an action without disturbing what is
// compared.
DataInState StateOf(const DialogFixture &f)
{
    DataInState state;
    for (const char *name : SliderNames) {
        const QAbstractSlider *slider = f.get<QAbstractSlider>(name);
        state.sliders << QList<int>{slider->value(), slider->minimum(), slider->maximum()};
    }
    for (const char *name : ValueLabelNames)
        state.labels << f.label(name)->text();
    state.pause = f.pauseEdit()->text();
    state.runSeed = f.simulation().RunSeed();
    return state;
}

QByteArray ReadAll(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty file. The dangling-link
    // rows of saveOntoALinkOrAFileAsks use this: their target does not exist, so its contents
    // before the save read as empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    // WriteOnly truncates, so a name used by an earlier row is replaced whole. A short write
    // counts as failure, and the file is closed when the function returns, before a test opens it
    // as a lesson.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A fresh run of `steps` frames by Step, with Run's pause 0.
std::vector<FrameRecord> StepRun(DialogFixture &f, int steps)
{
    // The run button reads "Stop" while a run is on, and the same button starts and stops. Without
    // this click, the one further down would end the old run and not begin a new one. StepRun
    // itself leaves its run going, so a second call on the same dialog comes through here.
    if (f.runButton()->text() == QLatin1String("Stop"))
        f.clickRun();
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    for (int i = 0; i < steps; ++i)
        f.stepButton()->click();
    // The frames are copied out of the dialog's history, so a caller can hold one run while the
    // same dialog makes the next, as in `StepRun(f, 50) == first`.
    std::vector<FrameRecord> frames;
    const FrameHistory &history = f.dialog->history().Frames();
    for (int64_t i = 0; i < history.Count(); ++i)
        frames.push_back(history.At(i));
    return frames;
}

// Moves the sliders and the pause off their designed values and sets a run
// seed, as a user might have before opening a lesson.
void MoveEverything(DialogFixture &f)
{
    f.scrollBar("ScrollBar3")->setValue(9);
    f.scrollBar("ScrollBar4")->setValue(2);
    f.scrollBar("ScrollBar5")->setValue(17);
    f.scrollBar("ScrollBar2")->setValue(40);
    f.scrollBar("ScrollBar1")->setValue(85);
    f.trackBar("TrackBar1")->setValue(33);
    f.trackBar("TrackBar2")->setValue(0);
    f.pauseEdit()->setText(QStringLiteral("35"));
    // The seed goes straight to the simulation and not through the History page's edit. A test
    // that also looks at the edit has to fill it itself, as badFileChangesNothing does.
    f.simulation().SetRunSeed(7);
}

// The Experiment page, built as a user builds it: by showing it.
ExperimentPage *ShowExperimentPage(DialogFixture &f)
{
    // The dialog has no Experiment page until its sheet is shown: experimentPage() is null before
    // this, which several tests check. Callers that need an unbuilt page must not come through
    // here.
    f.pages()->setCurrentWidget(f.get<QWidget>("TabSheet4"));
    QCoreApplication::processEvents();
    return f.dialog->experimentPage();
}

// An experiment unlike the page's start in every setting.
ExperimentDefinition SomeExperiment()
{
    ExperimentDefinition experiment;
    experiment.Swept = SweptParameter::M;
    // From 2 to 4 by 2 gives the two values 2 and 4. With 7 runs for each, a finished experiment
    // holds 2 * 7 = 14 results, the number experimentBeforeAndAfterThePageIsShown expects.
    experiment.From = 2;
    experiment.To = 4;
    experiment.Step = 2;
    experiment.RunsPerValue = 7;
    experiment.Measure = ExperimentMeasure::FramesUntilSwf;
    experiment.Cap = 5000;
    experiment.CountFrames = 321;
    // Base is left as it is by default, since it belongs to the Data-in values and not to the
    // page's settings. An experiment that has run carries a filled Base, which must be cleared
    // before it is compared with this one.
    experiment.Seed = 99;
    return experiment;
}

// A lesson's text with the designed Data-in values and `experiment`.
QByteArray LessonWith(const ExperimentDefinition &experiment)
{
    Lesson lesson;
    // In order: n, M, L, R_max, R_min, P(1), P(Sw) and the pause in milliseconds. The four after L
    // are in hundredths, so 80 is written as "R_max = 0.8" and 10 as "P(Sw) = 0.1".
    lesson.Values = {6, 4, 3, 80, 60, 40, 10, 50};
    lesson.Experiment = experiment;
    return WriteLesson(lesson);
}

} // namespace

// How QCOMPARE shows an experiment's settings.
char *toString(const ExperimentDefinition &d)
{
    // Defined outside the unnamed namespace because QCOMPARE looks for it in the namespace of
    // ExperimentDefinition, and that lookup does not reach into an unnamed one. Base is not
    // printed, so two definitions that differ there alone would show as the same text.
    return QTest::toString(QStringLiteral("%1 from %2 to %3 by %4, %5 runs, %6, cap %7, F %8, seed %9")
                               .arg(QString::fromUtf8(ParameterName(d.Swept)))
                               .arg(d.From)
                               .arg(d.To)
                               .arg(d.Step)
                               .arg(d.RunsPerValue)
                               .arg(QString::fromUtf8(MeasureName(d.Measure)))
                               .arg(d.Cap)
                               .arg(d.CountFrames)
                               .arg(d.Seed));
}

// Qt Test runs the private slots in the order declared and calls a slot's _data partner first to
// get its rows. Each test builds its own DialogFixture, so no widget state passes from one to the
// next. What they do share is m_folder, where a file name must be used by one test only or be
// written afresh before it is read.
class TestLesson : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTripAtEveryEnd_data();
    void roundTripAtEveryEnd();
    void badFileChangesNothing_data();
    void badFileChangesNothing();
    void experimentRoundTripAtEveryEnd_data();
    void experimentRoundTripAtEveryEnd();
    void experimentBeforeAndAfterThePageIsShown();
    void badExperimentChangesNothing_data();
    void badExperimentChangesNothing();
    void saveAsksAboutTheExperiment();
    void noteIsShownAsWritten();
    void lessonSeedGivesEveryStudentTheSameRun();
    void typedSeed();
    void resetPutsBackTheDesignedStart();
    void resetPutsBackTheExperimentsStart();
    void offeredByButtonMenuAndKeys();
    void buttonMenuMadeWhenPressed_data();
    void buttonMenuMadeWhenPressed();
    void saveFailureIsReported();
    void saveOntoALinkOrAFileAsks_data();
    void saveOntoALinkOrAFileAsks();
    void unreadablePauseIsNotSaved();

private:
    // Made with the test object and removed with all it holds when that object goes. It stays
    // outside the slots section, where Qt Test looks for test functions.
    QTemporaryDir m_folder;
};

void TestLesson::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
    // A failure in initTestCase keeps the other tests from running, so none of them has to check
    // the folder again.
    QVERIFY(m_folder.isValid());
}

void TestLesson::roundTripAtEveryEnd_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("maximum");
    // Seven sliders at two ends give 14 rows, and the pause adds two more. The pause stands apart
    // because it is a text field with no minimum or maximum to ask for.
    for (const char *name : SliderNames) {
        QTest::addRow("%s minimum", name) << QString::fromLatin1(name) << false;
        QTest::addRow("%s maximum", name) << QString::fromLatin1(name) << true;
    }
    QTest::newRow("Edit4 minimum") << QStringLiteral("Edit4") << false;
    QTest::newRow("Edit4 maximum") << QStringLiteral("Edit4") << true;
}

void TestLesson::roundTripAtEveryEnd()
{
    QFETCH(QString, control);
    QFETCH(bool, maximum);

    DialogFixture f;
    QVERIFY(f.showAndActivate());
    // The end as the control was designed, moved to as a user moves it.
    if (control == QLatin1String("Edit4")) {
        // 2147483647 is the largest pause that can be read: unreadablePauseIsNotSaved shows the
        // next number, 2147483648, being refused.
        f.pauseEdit()->setText(maximum ? QString::number(std::numeric_limits<int32_t>::max()) : QStringLiteral("0"));
    } else {
        auto *slider = f.get<QAbstractSlider>(control.toLatin1().constData());
        // The dialog is fresh and no other slider has been moved, so the range asked for here is
        // still the full one and not one narrowed by a neighbour.
        slider->setValue(maximum ? slider->maximum() : slider->minimum());
    }
    // A Run reads the controls into Parameters, and this is how the test learns which numbers the
    // controls stand for. The absence of a mismatch box shows that the Run accepted them. The same
    // step after the lesson is opened must give the same Parameters.
    f.clickRun();
    QVERIFY(!f.dialog->dataMismatchBox());
    const SimulationParameters saved = f.simulation().Parameters;
    f.clickRun(); // Stop
    const DataInState before = StateOf(f);

    LessonActions &lessons = f.dialog->lessons();
    // The bool goes into the name as 0 or 1, for example "ScrollBar3-1.velmora", so each row has a
    // file of its own.
    const QString path = m_folder.filePath(QStringLiteral("%1-%2.velmora").arg(control).arg(maximum));
    // The first argument is the note and the second says whether the seed goes along. The result
    // is empty when the controls cannot be read, so it is checked before it is used.
    const std::optional<Lesson> lesson = lessons.current(QString(), false);
    QVERIFY(lesson);
    QVERIFY(lessons.save(path, *lesson));
    // Written with "." whatever the locale, and nothing else of it.
    const QByteArray text = ReadAll(path);
    QVERIFY(text.startsWith("Velmora_1 lesson 1\n"));
    // Under a locale with a decimal comma, a comma anywhere in the file fails the row, not only
    // one inside a number. Fixed text written by WriteLesson therefore has to stay free of commas
    // too.
    if (QLocale().decimalPoint() != QLatin1String("."))
        QVERIFY(!text.contains(QLocale().decimalPoint().toUtf8()));

    // Reset takes the controls away from the saved values, as otherwise opening the lesson would
    // have nothing to restore and the comparison would prove nothing. The exception in the next
    // check is for a row whose end is also the designed value, where Reset rightly changes
    // nothing.
    lessons.reset();
    QVERIFY(StateOf(f) != before || saved == designedParameters());
    QCOMPARE(lessons.open(path), QString());
    QVERIFY(!lessons.messageBox()); // no note, no message
    // Index 0 is the slider's value. Its range, at 1 and 2, is not compared here.
    for (size_t i = 0; i < std::size(SliderNames); ++i)
        QCOMPARE(StateOf(f).sliders[i][0], before.sliders[i][0]);
    // The labels in the user's locale, as their sliders' handlers write them.
    for (const char *name : ValueLabelNames) {
        // A "." in a label would mean that the lesson's own spelling of the number had reached the
        // page. Where the locale itself uses ".", the two cannot be told apart and the check
        // passes.
        const QString shown = f.label(name)->text();
        QVERIFY2(!shown.contains(u'.') || QLocale().decimalPoint() == QLatin1String("."), name);
    }
    QCOMPARE(f.pauseEdit()->text(), before.pause);
    f.clickRun();
    QVERIFY(!f.dialog->dataMismatchBox());
    QCOMPARE(f.simulation().Parameters, saved);
}

void TestLesson::badFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes"); // written to the file
    QTest::addColumn<QString>("reason");   // what the message says after the file's name

    Lesson lesson;
    lesson.Values = {6, 4, 3, 80, 60, 40, 10, 50};
    const QByteArray good = WriteLesson(lesson);
    // Each call works on a fresh copy, so a row holds its own mistake and no other. Text that is
    // not found is left as it was: the row would then open a good lesson and fail for want of an
    // error, which is the sign that a pattern no longer matches what WriteLesson writes.
    auto replaced = [&](const QByteArray &from, const QByteArray &to) {
        QByteArray text = good;
        return text.replace(from, to);
    };

    QTest::newRow("not a lesson") << QByteArray("n = 6\nM = 4\n")
                                  << QStringLiteral("Line 1: the file is not a Velmora_1 lesson (its first line is "
                                                    "not \"Velmora_1 lesson 1\").");
    QTest::newRow("later version") << replaced("lesson 1", "lesson 3")
                                   << QStringLiteral("Line 1: the lesson is of version 3, and this program reads "
                                                     "version 1.");
    QTest::newRow("n beyond its slider") << replaced("n = 6", "n = 12")
                                         << QStringLiteral("Line 3: n is 12, outside its range of 2 to 11.");
    QTest::newRow("M below its slider") << replaced("M = 4", "M = 0")
                                        << QStringLiteral("Line 4: M is 0, outside its range of 1 to 20.");
    QTest::newRow("P(Sw) beyond its slider") << replaced("P(Sw) = 0.1", "P(Sw) = 1.5")
                                             << QStringLiteral("Line 9: P(Sw) is 1.5, outside its range of 0 to 1.");
    QTest::newRow("P(1) below its slider") << replaced("P(1) = 0.4", "P(1) = 0")
                                           << QStringLiteral("Line 8: P(1) is 0, outside its range of 0.01 to 1.");
    QTest::newRow("R_max off its step") << replaced("R_max = 0.8", "R_max = 0.805")
                                        << QStringLiteral("Line 6: R_max is 0.805, which is not on its step of "
                                                          "0.01.");
    QTest::newRow("R_min above R_max") << replaced("R_min = 0.6", "R_min = 0.9")
                                       << QStringLiteral("Line 7: R_min (0.9) lies above R_max (0.8).");
    QTest::newRow("missing key") << replaced("L = 3\n", "")
                                 << QStringLiteral("The key L is missing.");
    QTest::newRow("key twice") << replaced("pause_ms = 50\n", "pause_ms = 50\nn = 6\n")
                               << QStringLiteral("Line 11: n is given a second time (first on line 3).");
    // The added line is 2 + 65536 + 1 = 65539 bytes long, which passes 64 KiB by itself, whatever
    // the length of the lesson before it.
    QTest::newRow("larger than 64 KiB") << good + "# " + QByteArray(64 * 1024, 'x') + "\n"
                                        << QStringLiteral("The file is larger than 64 KiB, so it is not a lesson.");
    // The length 7 covers the five characters of "M = 4" and the two NULs. Without it the array
    // would end at the first NUL and the row would hold an unchanged lesson.
    QTest::newRow("NUL bytes") << replaced("M = 4", QByteArray("M = 4\0\0", 7))
                               << QStringLiteral("Line 4: the file holds binary data (a NUL byte), so it is not "
                                                 "a lesson.");
    // 0xC3 opens a two-byte UTF-8 character and must be followed by a byte from 0x80 to 0xBF. 0x28
    // is a plain "(", so the sequence is broken.
    QTest::newRow("invalid UTF-8") << good + "note = \xC3\x28\n"
                                   << QStringLiteral("Line 11: the file is not UTF-8 text, so it is not a lesson.");
    QTest::newRow("a PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                           << QStringLiteral("Line 1: the file is not UTF-8 text, so it is not a lesson.");
    // The empty reason is the mark for this row: the test then writes no file and checks only how
    // the message starts, since the rest gives the cause of the failed read.
    QTest::newRow("no such file") << QByteArray() << QString();
}

void TestLesson::badFileChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    // The row's name is part of the file name, so rows do not meet on one file. "no such file"
    // depends on this, as its name must not have been written by another row.
    const QString path = m_folder.filePath(QStringLiteral("bad %1.velmora").arg(QTest::currentDataTag()));
    const bool exists = !reason.isEmpty();
    if (exists)
        QVERIFY(WriteAll(path, bytes));

    DialogFixture f;
    QVERIFY(f.showAndActivate());
    // The controls are moved off their start so that a lesson applied in part, or a fall back to
    // the designed values, would show as a change.
    MoveEverything(f);
    f.pages()->setCurrentWidget(f.get<QWidget>("TabSheet3"));
    QCoreApplication::processEvents();
    QLineEdit *seedEdit = f.dialog->historyPage()->runSeedEdit();
    seedEdit->setText(QStringLiteral("7"));
    const DataInState before = StateOf(f);

    // The reason comes back as the result and also appears in the message box after the file's
    // name. Both are checked, because a caller may use either. A lesson that opens returns an
    // empty string.
    const QString error = f.dialog->openLesson(path);
    if (exists)
        QCOMPARE(error, reason);
    else
        QVERIFY(error.startsWith(QStringLiteral("The file cannot be read: ")));
    QMessageBox *box = f.dialog->lessons().messageBox();
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("LessonNotOpened"));
    QCOMPARE(box->text(), QStringLiteral("“%1” was not opened. %2").arg(path, error));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    // This is what refused whole means: even where the mistake stands on the last line, the good
    // values before it must not have reached a slider, a label, the pause or the seed.
    QCOMPARE(StateOf(f), before);
    QCOMPARE(seedEdit->text(), QStringLiteral("7"));
    box->close();
}

void TestLesson::experimentRoundTripAtEveryEnd_data()
{
    QTest::addColumn<int>("swept"); // the index in the page's choice of what to vary
    QTest::addColumn<bool>("maximum");
    // The seven choices are n, M, L, R_max, R_min, P(1) and P(Sw), the names the lesson format
    // lists for experiment_vary. At two ends each they give 14 rows.
    for (int swept = 0; swept < 7; ++swept) {
        QTest::addRow("vary #%d, every least", swept) << swept << false;
        QTest::addRow("vary #%d, every most", swept) << swept << true;
    }
}

void TestLesson::experimentRoundTripAtEveryEnd()
{
    QFETCH(int, swept);
    QFETCH(bool, maximum);

    DialogFixture f;
    QVERIFY(f.showAndActivate());
    ExperimentPage *page = ShowExperimentPage(f);
    QVERIFY(page);
    // Every control of the settings at its end, as a user moves it there.
    auto *vary = page->findChild<QComboBox *>(QStringLiteral("ExperimentSwept"));
    QVERIFY(vary && swept < vary->count());
    // Chosen before the boxes are filled, because what the boxes take depends on it: for n, M and
    // L the step is a whole number, for the others a fraction. Each box is then asked for its own
    // ends as they are after this choice.
    vary->setCurrentIndex(swept);
    for (const char *name : {"ExperimentFrom", "ExperimentTo", "ExperimentStep"}) {
        auto *box = page->findChild<QDoubleSpinBox *>(QLatin1String(name));
        QVERIFY2(box, name);
        box->setValue(maximum ? box->maximum() : box->minimum());
    }
    for (const char *name : {"ExperimentRuns", "ExperimentCap", "ExperimentF"}) {
        auto *box = page->findChild<QSpinBox *>(QLatin1String(name));
        QVERIFY2(box, name);
        box->setValue(maximum ? box->maximum() : box->minimum());
    }
    auto *measure = page->findChild<QComboBox *>(QStringLiteral("ExperimentMeasure"));
    QVERIFY(measure);
    measure->setCurrentIndex(maximum ? measure->count() - 1 : 0);
    auto *seed = page->findChild<QLineEdit *>(QStringLiteral("ExperimentSeed"));
    QVERIFY(seed);
    // 4294967295 is 2^32 - 1, the largest seed. saveAsksAboutTheExperiment shows that one more is
    // refused.
    seed->setText(maximum ? QStringLiteral("4294967295") : QStringLiteral("0"));
    const ExperimentDefinition before = page->definitionFromControls();
    // Needed for what follows: current() leaves the experiment out when the settings cannot run,
    // so a problem here would surface later as a lesson without an experiment.
    QCOMPARE(page->settingsProblem(), QString());

    LessonActions &lessons = f.dialog->lessons();
    const QString path = m_folder.filePath(QStringLiteral("experiment-%1-%2.velmora").arg(swept).arg(maximum));
    const std::optional<Lesson> lesson = lessons.current(QString(), false);
    QVERIFY(lesson && lesson->Experiment);
    QVERIFY(lessons.save(path, *lesson));
    const QByteArray text = ReadAll(path);
    QVERIFY(text.contains("experiment_vary = "));
    // "." whatever the page shows: its boxes write the user's separator.
    if (QLocale().decimalPoint() != QLatin1String(".")) {
        QVERIFY(!text.contains(QLocale().decimalPoint().toUtf8()));
        // Confirms that the page really shows the user's separator, so that its absence from the
        // file is the work of the writer. With n, M or L varied the step may be whole and show no
        // separator at all, hence the exceptions.
        QVERIFY(page->findChild<QDoubleSpinBox *>(QStringLiteral("ExperimentStep"))->text().contains(QLocale().decimalPoint())
                || before.Swept == SweptParameter::InputCount || before.Swept == SweptParameter::M
                || before.Swept == SweptParameter::L);
    }

    // Another page's worth of settings, then the lesson again.
    ExperimentDefinition other = SomeExperiment();
    // The other settings vary M, or L when the lesson itself varies M, so they differ from the
    // saved ones in every row. Opening the lesson must then change the choice of parameter as well
    // as the numbers.
    other.Swept = before.Swept == SweptParameter::M ? SweptParameter::L : SweptParameter::M;
    page->setDefinition(other);
    QVERIFY(page->definitionFromControls() != before);
    QCOMPARE(lessons.open(path), QString());
    QCOMPARE(page->definitionFromControls(), before);
}

void TestLesson::experimentBeforeAndAfterThePageIsShown()
{
    const ExperimentDefinition experiment = SomeExperiment();
    const QString path = m_folder.filePath(QStringLiteral("experiment.velmora"));
    QVERIFY(WriteAll(path, LessonWith(experiment)));

    // Opened before the page was ever shown: the page is not built for it,
    // a lesson saved meanwhile carries it on, and the page shows it once
    // it is built.
    DialogFixture before;
    QVERIFY(before.showAndActivate());
    QCOMPARE(before.dialog->openLesson(path), QString());
    QVERIFY(!before.dialog->experimentPage());
    // With no page to ask, current() has to hand on the experiment that was opened and is still
    // waiting. Asking must not build the page either, which is checked again two lines below.
    const std::optional<Lesson> carried = before.dialog->lessons().current(QString(), false);
    QVERIFY(carried && carried->Experiment);
    QCOMPARE(*carried->Experiment, experiment);
    QVERIFY(!before.dialog->experimentPage());
    ExperimentPage *page = ShowExperimentPage(before);
    QVERIFY(page);
    QCOMPARE(page->definitionFromControls(), experiment);
    // And Start runs that experiment with the lesson's Data-in values.
    QSignalSpy finished(page, &ExperimentPage::finished);
    QVERIFY(page->start(1));
    // wait() counts only signals that arrive after it is called. If the experiment was finished
    // before that, wait() runs out and the count the spy has kept since before the start still
    // lets the test pass.
    QVERIFY(finished.wait(60000) || finished.count() == 1);
    // A copy, because Base is cleared before the comparison. The run fills Base with the lesson's
    // Data-in values, here n = 6 and M = 4, while the experiment it is compared with has the
    // default one.
    ExperimentDefinition ran = page->table().Definition;
    QCOMPARE(ran.Base.InputCount, 6);
    QCOMPARE(ran.Base.M, 4);
    ran.Base = SimulationParameters{};
    QCOMPARE(ran, experiment);
    QCOMPARE(page->table().Results.size(), size_t(2 * 7));

    // Opened after: the page built takes it at once.
    DialogFixture after;
    QVERIFY(after.showAndActivate());
    page = ShowExperimentPage(after);
    QVERIFY(page);
    const ExperimentDefinition start = page->definitionFromControls();
    QVERIFY(start != experiment);
    // Leaves the Experiment page, so the lesson has to reach a page that is built but not in view.
    after.pages()->setCurrentIndex(0);
    QCOMPARE(after.dialog->openLesson(path), QString());
    QCOMPARE(page->definitionFromControls(), experiment);

    // A lesson without an experiment leaves the page's settings as they are,
    // whether the page is built or not.
    Lesson plain;
    plain.Values = {6, 4, 3, 80, 60, 40, 10, 50};
    const QString plainPath = m_folder.filePath(QStringLiteral("no experiment.velmora"));
    QVERIFY(WriteAll(plainPath, WriteLesson(plain)));
    // Puts back settings unlike those of the lesson opened just before, so that a leftover of that
    // lesson would be noticed.
    page->setDefinition(start);
    QCOMPARE(after.dialog->openLesson(plainPath), QString());
    QCOMPARE(page->definitionFromControls(), start);
    QCOMPARE(before.dialog->openLesson(plainPath), QString());
    QCOMPARE(before.dialog->experimentPage()->definitionFromControls(), experiment);
    // The third case: one lesson's experiment is still waiting for a page when a second lesson
    // without one is opened. The waiting experiment must survive and appear once the page is
    // built.
    DialogFixture never;
    QVERIFY(never.showAndActivate());
    QCOMPARE(never.dialog->openLesson(path), QString());
    QCOMPARE(never.dialog->openLesson(plainPath), QString());
    QVERIFY(!never.dialog->experimentPage());
    QCOMPARE(ShowExperimentPage(never)->definitionFromControls(), experiment);
}

void TestLesson::badExperimentChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("pageShown");

    const QByteArray good = LessonWith(SomeExperiment());
    auto replaced = [&](const QByteArray &from, const QByteArray &to) {
        QByteArray text = good;
        return text.replace(from, to);
    };
    struct Bad {
        const char *name;
        QByteArray bytes;
        QString reason;
    };
    // Each entry breaks one key and leaves the rest good, so the message can only be about that
    // key. The ranges are those of the varied parameter: M runs from 1 to 20, and its step from 1
    // to 19.
    const Bad bad[] = {
        {"no such parameter", replaced("experiment_vary = M", "experiment_vary = N"),
         QStringLiteral("Line 12: experiment_vary is \"N\", which is none of n, M, L, R_max, R_min, P(1), P(Sw).")},
        {"from beyond M", replaced("experiment_from = 2", "experiment_from = 21"),
         QStringLiteral("Line 13: experiment_from is 21, outside its range of 1 to 20.")},
        {"to below from", replaced("experiment_to = 4", "experiment_to = 1"),
         QStringLiteral("Line 14: experiment_to (1) lies below experiment_from (2).")},
        {"step of a fraction for M", replaced("experiment_step = 2", "experiment_step = 0.5"),
         QStringLiteral("Line 15: experiment_step is 0.5, outside its range of 1 to 19.")},
        {"too many runs", replaced("experiment_runs = 7", "experiment_runs = 5000"),
         QStringLiteral("Line 16: experiment_runs is 5000, outside its range of 1 to 1000.")},
        {"no such measure", replaced("experiment_measure = frames_until_Swf", "experiment_measure = Swf"),
         QStringLiteral("Line 17: experiment_measure is \"Swf\", which is none of frames_until_trained, "
                        "frames_until_Swf, firings_in_F, trained_firings_in_F, Ob_frames_in_F.")},
        {"cap of 0", replaced("experiment_cap = 5000", "experiment_cap = 0"),
         QStringLiteral("Line 18: experiment_cap is 0, outside its range of 1 to 10000000.")},
        {"F with a comma", replaced("experiment_F = 321", "experiment_F = 3,21"),
         QStringLiteral("Line 19: experiment_F is \"3,21\", which is not a number written with digits and \".\".")},
        {"seed beyond 32 bits", replaced("experiment_seed = 99", "experiment_seed = 99999999999"),
         QStringLiteral("Line 20: experiment_seed is 99999999999, outside its range of 0 to 4294967295.")},
        {"a key missing", replaced("experiment_cap = 5000\n", ""),
         QStringLiteral("The key experiment_cap is missing: a lesson with an experiment gives all of its keys.")},
    };
    // Ten mistakes, each with the page unbuilt and with it shown, make 20 rows. The two cases
    // differ in where a wrongly accepted experiment would end up: kept for later, or in the page's
    // controls.
    for (const Bad &row : bad) {
        QTest::addRow("%s, page not built", row.name) << row.bytes << row.reason << false;
        QTest::addRow("%s, page shown", row.name) << row.bytes << row.reason << true;
    }
}

void TestLesson::badExperimentChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(bool, pageShown);

    const QString path = m_folder.filePath(QStringLiteral("bad experiment.velmora"));
    QVERIFY(WriteAll(path, bytes));
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    MoveEverything(f);
    ExperimentPage *page = pageShown ? ShowExperimentPage(f) : nullptr;
    // Empty when the page is not built. It is read further down only where there is a page.
    const std::optional<ExperimentDefinition> settings =
        page ? std::optional(page->definitionFromControls()) : std::nullopt;
    const DataInState before = StateOf(f);

    QCOMPARE(f.dialog->openLesson(path), reason);
    QMessageBox *box = f.dialog->lessons().messageBox();
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("LessonNotOpened"));
    QCOMPARE(box->text(), QStringLiteral("“%1” was not opened. %2").arg(path, reason));
    box->close();
    QCOMPARE(StateOf(f), before);
    if (page) {
        QCOMPARE(page->definitionFromControls(), *settings);
    } else {
        // Nothing kept for the page, which is still not built.
        QVERIFY(!f.dialog->experimentPage());
        QVERIFY(!f.dialog->lessons().current(QString(), false)->Experiment);
    }
}

void TestLesson::saveAsksAboutTheExperiment()
{
    // The question before the file: whether the Experiment page's settings
    // go along, which they can only once there are any.
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    struct Seen {
        bool found = false;
        bool enabled = false;
        bool checked = false;
        QString text;
    };
    // trigger() does not return while the question is open, so the answer has to come from inside
    // the question's own event loop. The timer ticks there every 10 ms, copies what the check box
    // shows, and closes the question, which lets trigger() return. The copy is made before the
    // close because the widgets may not outlive it.
    auto askToSave = [&f]() {
        Seen seen;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&seen] {
            QWidget *modal = QApplication::activeModalWidget();
            // Ticks that come before the question is up, or while some other window is modal, do
            // nothing.
            if (!modal || modal->objectName() != QLatin1String("SaveLessonDetails"))
                return;
            if (auto *check = modal->findChild<QCheckBox *>(QStringLiteral("LessonExperimentCheck"))) {
                seen = {true, check->isEnabled(), check->isChecked(), check->text()};
            }
            modal->close();
        });
        closer.start(10);
        f.dialog->lessons().saveAction()->trigger();
        return seen;
    };

    // No page has been built yet, so there are no settings to offer. The box must be there all the
    // same, disabled and unchecked, with the reason as its text.
    Seen seen = askToSave();
    QVERIFY(seen.found);
    QVERIFY(!seen.enabled);
    QVERIFY(!seen.checked);
    QCOMPARE(seen.text, QStringLiteral("Without the Experiment page's settings: the Experiment page has not been "
                                       "opened"));
    QVERIFY(!f.dialog->experimentPage());

    ExperimentPage *page = ShowExperimentPage(f);
    // The settings must be offered because the page is built, not because it is in view.
    f.pages()->setCurrentIndex(0);
    page->setDefinition(SomeExperiment());
    seen = askToSave();
    QVERIFY(seen.enabled);
    QVERIFY(seen.checked);
    QCOMPARE(seen.text, QStringLiteral("With the Experiment page's settings: M varied, 7 runs per value, experiment "
                                       "seed 99"));

    // Settings that cannot run are not offered, and the reason is given.
    ExperimentDefinition backwards = SomeExperiment();
    // From is 2, so an end of 1 lies before the start. The page accepts such settings, but the
    // question and current() both leave them out.
    backwards.To = 1;
    page->setDefinition(backwards);
    seen = askToSave();
    QVERIFY(!seen.enabled);
    QCOMPARE(seen.text, QStringLiteral("Without the Experiment page's settings: the experiment cannot run: its range "
                                       "ends before it starts"));
    QVERIFY(!f.dialog->lessons().current(QString(), false)->Experiment);
    page->setDefinition(SomeExperiment());
    // 4294967296 is 2^32, one more than a seed can be. The problem is read directly from the page
    // here, as this is the text the question builds its reason on.
    page->findChild<QLineEdit *>(QStringLiteral("ExperimentSeed"))->setText(QStringLiteral("4294967296"));
    QCOMPARE(page->settingsProblem(), QStringLiteral("its seed lies beyond 4294967295"));
}

void TestLesson::noteIsShownAsWritten()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    Lesson lesson;
    lesson.Values = {5, 5, 5, 75, 70, 50, 20, 200};
    // A note that would be markup if it were read as rich text.
    lesson.Note = QStringLiteral("Watch <b>N</b> pass M.\nThen lower R_min & try again.");
    const QString path = m_folder.filePath(QStringLiteral("note.velmora"));
    QVERIFY(WriteAll(path, WriteLesson(lesson)));
    QCOMPARE(f.dialog->openLesson(path), QString());
    QMessageBox *box = f.dialog->lessons().messageBox();
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("LessonNote"));
    // Checked as well as the text, since text() gives back the same string in either format. Read
    // as rich text, the tags would disappear from the screen and the line break would be lost,
    // with the text comparison still passing.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    // The box shows the file's name without its folder, an empty line, and then the note.
    QCOMPARE(box->text(), QStringLiteral("note.velmora\n\n") + lesson.Note);
    QCOMPARE(f.dialog->lessons().note(), lesson.Note);
    box->close();
}

void TestLesson::lessonSeedGivesEveryStudentTheSameRun()
{
    // The teacher's run, saved with its seed.
    DialogFixture teacher(1000);
    QVERIFY(teacher.showAndActivate());
    teacher.scrollBar("ScrollBar3")->setValue(7);
    // The teacher sets no seed, so this run draws one. The history keeps it as the run's origin,
    // and that is the number the lesson has to carry.
    const std::vector<FrameRecord> taught = StepRun(teacher, 80);
    const std::optional<Lesson> lesson = teacher.dialog->lessons().current(QStringLiteral("Look at frame 40."), true);
    QVERIFY(lesson);
    QCOMPARE(lesson->Seed, std::optional<uint32_t>(teacher.dialog->history().Origin().Seed));
    const QString path = m_folder.filePath(QStringLiteral("seeded.velmora"));
    QVERIFY(teacher.dialog->lessons().save(path, *lesson));

    // Two students whose clocks differ, each after a run of their own.
    for (int32_t clock : {2000, 86399999}) {
        DialogFixture student(clock);
        QVERIFY(student.showAndActivate());
        // A run of the student's own moves their generator on first. Equal frames afterwards can
        // then only come from the lesson's seed and not from two programs in the same state.
        StepRun(student, 5);
        QCOMPARE(student.dialog->openLesson(path), QString());
        // The lesson has a note, so opening it puts up a message box, which is closed before the
        // run.
        student.dialog->lessons().messageBox()->close();
        QVERIFY(StepRun(student, 80) == taught);
        // Again, and a replay of it, all the same run.
        QVERIFY(StepRun(student, 80) == taught);
        student.dialog->ReplayBtnClick();
        // Delivers only the queued calls waiting for the dialog, so that the replay is set up
        // before the first step, without letting other pending events in.
        QCoreApplication::sendPostedEvents(student.dialog.get(), QEvent::MetaCall);
        for (int i = 0; i < 80; ++i)
            student.stepButton()->click();
        QVERIFY(student.dialog->history().Origin().Replay);
        QCOMPARE(student.dialog->history().Frames().Count(), int64_t(80));
        // Frames are counted from 0, so 79 is the last of the 80. Its inputs agree only if the
        // replay kept in step with the run to its end.
        QCOMPARE(student.dialog->history().Frames().At(79).Inputs, taught[79].Inputs);
        // The History page shows the seed the runs start from.
        student.pages()->setCurrentWidget(student.get<QWidget>("TabSheet3"));
        QCoreApplication::processEvents();
        QCOMPARE(student.dialog->historyPage()->runSeedEdit()->text(), QString::number(*lesson->Seed));
    }

    // A lesson without a seed lets each Run draw on again.
    DialogFixture other(3000);
    QVERIFY(other.showAndActivate());
    // Sets a seed first, so that the lesson without one has something to clear.
    other.simulation().SetRunSeed(lesson->Seed);
    Lesson unseeded = *lesson;
    unseeded.Seed.reset();
    const QString unseededPath = m_folder.filePath(QStringLiteral("unseeded.velmora"));
    QVERIFY(other.dialog->lessons().save(unseededPath, unseeded));
    QCOMPARE(other.dialog->openLesson(unseededPath), QString());
    QCOMPARE(other.simulation().RunSeed(), std::nullopt);
}

void TestLesson::typedSeed()
{
    DialogFixture f(4000);
    QVERIFY(f.showAndActivate());
    f.pages()->setCurrentWidget(f.get<QWidget>("TabSheet3"));
    QCoreApplication::processEvents();
    QLineEdit *edit = f.dialog->historyPage()->runSeedEdit();
    QVERIFY(edit->isVisible());
    edit->setFocus();
    // Typed key by key and without Enter: the seed must follow the text as it changes.
    QTest::keyClicks(edit, QStringLiteral("4294967295"));
    QCOMPARE(f.simulation().RunSeed(), std::optional<uint32_t>(4294967295u));
    // Nothing beyond 32 bits, and digits alone.
    QTest::keyClicks(edit, QStringLiteral("5x"));
    // A further 5 would make 42949672955, beyond 32 bits, and x is not a digit. Both keys must
    // leave the text as it was.
    QCOMPARE(edit->text(), QStringLiteral("4294967295"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("31415"));
    QCOMPARE(f.simulation().RunSeed(), std::optional<uint32_t>(31415u));

    const std::vector<FrameRecord> first = StepRun(f, 50);
    // Reads the seed from the record of the run, which shows that the run started from it and not
    // merely that it was stored.
    QCOMPARE(f.dialog->history().Origin().Seed, 31415u);
    QVERIFY(!f.dialog->history().Origin().Replay);
    QVERIFY(StepRun(f, 50) == first);

    // The same seed typed in another program, at another time: the same run.
    DialogFixture g(5000);
    QVERIFY(g.showAndActivate());
    g.pages()->setCurrentWidget(g.get<QWidget>("TabSheet3"));
    QCoreApplication::processEvents();
    QTest::keyClicks(g.dialog->historyPage()->runSeedEdit(), QStringLiteral("31415"));
    QVERIFY(StepRun(g, 50) == first);

    // Emptied, each Run draws on from where the generator is.
    f.pages()->setCurrentWidget(f.get<QWidget>("TabSheet3"));
    QCoreApplication::processEvents();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // An empty field means no seed, which is not the same as a seed of 0.
    QCOMPARE(f.simulation().RunSeed(), std::nullopt);
    QVERIFY(StepRun(f, 50) != first);
}

void TestLesson::resetPutsBackTheDesignedStart()
{
    DialogFixture fresh;
    QVERIFY(fresh.showAndActivate());
    // The designed state is read from an untouched second dialog and not written out as numbers,
    // so the test follows the design when it changes.
    const DataInState designed = StateOf(fresh);

    DialogFixture f;
    QVERIFY(f.showAndActivate());
    MoveEverything(f);
    // Moved the other way round too, so that both ranges are narrowed.
    f.scrollBar("ScrollBar2")->setValue(85);
    QVERIFY(StateOf(f) != designed);
    f.pages()->setCurrentWidget(f.get<QWidget>("TabSheet3"));
    QCoreApplication::processEvents();
    f.dialog->historyPage()->runSeedEdit()->setText(QStringLiteral("7"));

    f.dialog->lessons().resetAction()->trigger();
    // The comparison takes in each slider's range and the run seed. Values put back with a range
    // still narrowed would fail here.
    QCOMPARE(StateOf(f), designed);
    QCOMPARE(f.dialog->historyPage()->runSeedEdit()->text(), QString());
    // And a Run reads the designed set.
    f.clickRun();
    QCOMPARE(f.simulation().Parameters, designedParameters());
}

void TestLesson::resetPutsBackTheExperimentsStart()
{
    // The page's settings go back to those it was first shown with; the
    // runs of an experiment done stay, with their chart and their table.
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    ExperimentPage *page = ShowExperimentPage(f);
    QVERIFY(page);
    const ExperimentDefinition start = page->definitionFromControls();
    ExperimentDefinition small = SomeExperiment();
    small.Measure = ExperimentMeasure::FramesUntilTrained;
    small.Cap = 300;
    page->setDefinition(small);
    QSignalSpy finished(page, &ExperimentPage::finished);
    QVERIFY(page->start(1));
    QVERIFY(finished.wait(60000));
    // A copy, so that a Reset which emptied the page's own table would show as a difference.
    const ExperimentTable table = page->table();
    const std::size_t charted = page->chart()->values().size();
    QVERIFY(!table.Results.empty());
    // Moves the settings away from the start once more and also away from the experiment just run.
    // Reset must then restore the settings while the table keeps the definition it was run with.
    page->setDefinition(SomeExperiment());
    QVERIFY(page->definitionFromControls() != start);

    f.dialog->lessons().resetAction()->trigger();
    QCOMPARE(page->definitionFromControls(), start);
    QCOMPARE(page->table().Results.size(), table.Results.size());
    QCOMPARE(page->table().Definition, table.Definition);
    QCOMPARE(page->chart()->values().size(), charted);
    QVERIFY(page->findChild<QPushButton *>(QStringLiteral("ExperimentSaveBtn"))->isEnabled());
    // A lesson saved now carries the start settings.
    const std::optional<Lesson> saved = f.dialog->lessons().current(QString(), false);
    QVERIFY(saved && saved->Experiment);
    QCOMPARE(saved->Experiment->Seed, start.Seed);

    // A lesson's experiment opened before the page was built is dropped by
    // Reset: the page, once shown, starts with its own settings.
    const QString path = m_folder.filePath(QStringLiteral("reset-experiment.velmora"));
    QVERIFY(WriteAll(path, LessonWith(SomeExperiment())));
    DialogFixture before;
    QVERIFY(before.showAndActivate());
    QCOMPARE(before.dialog->openLesson(path), QString());
    before.dialog->lessons().resetAction()->trigger();
    QVERIFY(!before.dialog->experimentPage());
    QVERIFY(!before.dialog->lessons().current(QString(), false)->Experiment);
    ExperimentPage *later = ShowExperimentPage(before);
    QVERIFY(later);
    ExperimentDefinition shown = later->definitionFromControls();
    // Its own start: everything but the seed, which each page draws.
    shown.Seed = start.Seed;
    QCOMPARE(shown, start);
    QVERIFY(later->definitionFromControls().Seed != SomeExperiment().Seed);
}

void TestLesson::offeredByButtonMenuAndKeys()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    LessonActions &lessons = f.dialog->lessons();
    // The order counts: the button's menu and each page's context menu are compared with this list
    // as it stands.
    const QList<QAction *> actions{lessons.openAction(), lessons.saveAction(), lessons.resetAction()};

    // The Lesson button on the Data-in page, inside the page and clear of
    // every designed control.
    auto *button = f.get<QToolButton>("LessonBtn");
    QWidget *page = f.get<QWidget>("TabSheet1");
    QCOMPARE(button->parentWidget(), page);
    QVERIFY(button->isVisible());
    QVERIFY(page->rect().contains(button->geometry()));
    // Only direct children, because geometry() is relative to a widget's own parent. The button's
    // rectangle and that of a deeper widget would be in different coordinates, and their overlap
    // would mean nothing.
    for (QWidget *other : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (other != button)
            QVERIFY2(!other->geometry().intersects(button->geometry()), qPrintable(other->objectName()));
    }
    // Its menu is made when first needed (see buttonMenuMadeWhenPressed).
    QCOMPARE(button->menu() ? button->menu()->actions() : button->actions(), actions);
    // The background of every page offers them together, above the zoom.
    for (int page = 0; page < f.pages()->count(); ++page) {
        f.pages()->setCurrentIndex(page);
        QCoreApplication::processEvents();
        QWidget *sheet = f.pages()->widget(page);
        // A point two pixels in from the lower right corner. The event is sent to the sheet
        // itself, so it reaches the page's background handling whatever control lies nearest.
        const QPoint corner(sheet->width() - 2, sheet->height() - 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, corner, sheet->mapToGlobal(corner));
        QApplication::sendEvent(sheet, &click);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY2(menu, qPrintable(sheet->objectName()));
        QTRY_VERIFY(menu->isVisible());
        const qsizetype at = menu->actions().indexOf(actions.first());
        QVERIFY(at >= 0);
        QCOMPARE(menu->actions().mid(at, 3), actions);
        // The lessons' actions take the places at, at + 1 and at + 2. A size above at + 4 means
        // that at least two more entries follow: with at = 0 the menu has five or more.
        QVERIFY(menu->actions().size() > at + 4); // and the zoom's
        menu->close();
    }
    f.pages()->setCurrentIndex(0);

    // Ctrl+O and Ctrl+S from a control of any page: Open brings the file
    // dialog, Save first asks for the note and the seed.
    QCOMPARE(lessons.openAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(lessons.saveAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // `focus` names the control that holds the focus when the keys are pressed, and `modal` the
    // class of the window they must bring up.
    struct Press {
        const char *focus;
        QKeySequence keys;
        const char *modal;
    };
    for (const Press &press : {Press{"ScrollBar3", QKeySequence(Qt::CTRL | Qt::Key_O), "QFileDialog"},
                               Press{"OKBtn", QKeySequence(Qt::CTRL | Qt::Key_O), "QFileDialog"},
                               Press{"Edit4", QKeySequence(Qt::CTRL | Qt::Key_S), "QDialog"}}) {
        QWidget *focus = f.get<QWidget>(press.focus);
        // Done again for each press: a shortcut works only in the active window, and the modal
        // window closed in the round before may have taken the activation.
        f.dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.dialog.get()));
        focus->setFocus();
        QString seen;
        QTimer closer;
        // The key press does not return while the modal window is open, so its class name is taken
        // and the window closed from a timer inside its event loop. If no window comes up, `seen`
        // stays empty and the comparison fails.
        connect(&closer, &QTimer::timeout, [&seen] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                // metaObject() gives the exact class, so a file dialog brought up by Ctrl+S would
                // not pass for the plain QDialog that asks for the note and the seed.
                seen = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        closer.start(10);
        QTest::keySequence(focus, press.keys);
        QCOMPARE(seen, QString::fromLatin1(press.modal));
    }
}

void TestLesson::buttonMenuMadeWhenPressed_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("pointer") << false;
    QTest::newRow("Space") << true;
}

void TestLesson::buttonMenuMadeWhenPressed()
{
    // A start makes no menu for the Lesson button; the button looks as it
    // does with its menu, and a press opens the menu, with the lessons'
    // actions, whether by the pointer or by a key.
    QFETCH(bool, byKey);
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    auto *button = f.get<QToolButton>("LessonBtn");
    QVERIFY(!button->menu());
    QVERIFY(!f.dialog->findChild<QMenu *>(QStringLiteral("LessonMenu")));
    // Taken before any press, so it shows the button with no menu made. It is the reference for
    // both pictures of the second dialog below.
    const QImage unopened = button->grab().toImage();

    QString opened;
    QTimer closer;
    // Closes the menu as soon as it is up, which lets the press return if it waits for the menu.
    // The name is noted first and tells which menu was opened.
    connect(&closer, &QTimer::timeout, [&opened] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            opened = menu->objectName();
            menu->close();
        }
    });
    closer.start(10);
    if (byKey) {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    } else {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Waits with events running, so it does not matter whether the press came back after the menu
    // had closed or before it was shown. The timer has to go on ticking until then and is stopped
    // only afterwards.
    QTRY_COMPARE(opened, QStringLiteral("LessonMenu"));
    closer.stop();
    QMenu *menu = button->menu();
    QVERIFY(menu);
    LessonActions &lessons = f.dialog->lessons();
    QCOMPARE(menu->actions(),
             (QList<QAction *>{lessons.openAction(), lessons.saveAction(), lessons.resetAction()}));
    QCOMPARE(menu->accessibleName(), QStringLiteral("Lesson"));

    // Made without a press, the menu leaves the button's look as it was.
    DialogFixture other;
    // A second dialog is used because the press may have left the first button focused or drawn
    // differently. Here the menu is the only thing that changes between the two pictures.
    QVERIFY(other.showAndActivate());
    auto *otherButton = other.get<QToolButton>("LessonBtn");
    QCOMPARE(otherButton->grab().toImage(), unopened);
    // Asks the helper for the menu directly. This both makes it and gives it to the button, as the
    // next check shows.
    otherButton->findChild<DeferredButtonMenu *>()->menu();
    QVERIFY(otherButton->menu());
    QCOMPARE(otherButton->grab().toImage(), unopened);
}

void TestLesson::saveFailureIsReported()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    // The folder in this path does not exist and saving does not create it, so the save has to
    // fail. Only the start of the message is compared, since the cause follows it.
    const QString path = m_folder.filePath(QStringLiteral("no such folder/lesson.velmora"));
    const std::optional<Lesson> lesson = f.dialog->lessons().current(QString(), false);
    QVERIFY(lesson);
    QVERIFY(!f.dialog->lessons().save(path, *lesson));
    QMessageBox *box = f.dialog->lessons().messageBox();
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("LessonNotSaved"));
    QVERIFY(box->text().startsWith(QStringLiteral("“%1” could not be saved: ").arg(path)));
    QVERIFY(!QFile::exists(path));
    box->close();
}

void TestLesson::saveOntoALinkOrAFileAsks_data()
{
    QTest::addColumn<QString>("name");  // what the chosen name is
    QTest::addColumn<bool>("yes");      // the answer to the question
    // A new name has one row only, as nothing is asked there and so nothing can be cancelled.
    QTest::newRow("new name") << QStringLiteral("new") << true;
    QTest::newRow("file, answer Cancel") << QStringLiteral("file") << false;
    QTest::newRow("file, answer Replace") << QStringLiteral("file") << true;
    QTest::newRow("dangling link, answer Cancel") << QStringLiteral("dangling link") << false;
    QTest::newRow("dangling link, answer Save there") << QStringLiteral("dangling link") << true;
    QTest::newRow("link onto a lesson, answer Save there") << QStringLiteral("link") << true;
    QTest::newRow("chain of links, answer Cancel") << QStringLiteral("chain") << false;
    QTest::newRow("chain of links, answer Save there") << QStringLiteral("chain") << true;
}

// Save lesson… onto a name that is a link asks first, as the other saves
// do, naming where the link's chain ends; a yes writes the lesson there and
// leaves the links as they are, Cancel writes nothing.
void TestLesson::saveOntoALinkOrAFileAsks()
{
    QFETCH(QString, name);
    QFETCH(bool, yes);
    QTemporaryDir dir;
    // The temporary folder's path may itself lead through a link. The question names the resolved
    // end of the chain, so without this step the test would look for a path spelled differently.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(QDir(base).mkdir(QStringLiteral("elsewhere")));
    const QString chosen = base + QStringLiteral("/lesson.velmora");
    const QString middle = base + QStringLiteral("/middle.velmora");
    // True for "link", "dangling link" and "chain". For these the lesson belongs at the end of the
    // links, in another folder; for the other two the chosen name is itself the end.
    const bool link = name != QLatin1String("new") && name != QLatin1String("file");
    const QString end = link ? base + QStringLiteral("/elsewhere/end.velmora") : chosen;
    const QByteArray old("old");
    // A dangling link gets no file at its end, and a new name has none either, so both start from
    // empty contents.
    if (name == QLatin1String("file") || name == QLatin1String("link") || name == QLatin1String("chain"))
        QVERIFY(WriteAll(end, old));
    if (name == QLatin1String("chain")) {
        // link() takes the target first and the new link second. This builds chosen -> middle ->
        // end, two steps, so a question that followed one link only would name the middle and
        // fail.
        QVERIFY(QFile::link(end, middle));
        QVERIFY(QFile::link(middle, chosen));
    } else if (link) {
        QVERIFY(QFile::link(end, chosen));
    }
    const QByteArray before = ReadAll(end);

    DialogFixture f;
    QVERIFY(f.showAndActivate());
    LessonActions &lessons = f.dialog->lessons();
    const std::optional<Lesson> lesson = lessons.current(QStringLiteral("Links"), false);
    QVERIFY(lesson);
    // Returns true with the question still open and nothing written, so the result does not tell
    // whether the lesson was saved. The click on an answer further down settles that.
    QVERIFY(lessons.saveAsked(chosen, *lesson));
    QMessageBox *question = lessons.saveQuestion();
    if (name == QLatin1String("new")) {
        QVERIFY(!question);
    } else {
        QVERIFY2(question, "asked first");
        QVERIFY2(question->text().contains(chosen), qPrintable(question->text()));
        if (link) {
            QVERIFY2(question->text().contains(QStringLiteral("symbolic link")) && question->text().contains(end),
                     qPrintable(question->text()));
        }
        QCOMPARE(ReadAll(end), before); // nothing written before the answer
        // Found by its object name, since the wording on the button depends on whether a file is
        // replaced or a link followed.
        QAbstractButton *answer = yes ? question->findChild<QPushButton *>(QStringLiteral("SaveQuestionYes"))
                                      : question->button(QMessageBox::Cancel);
        QVERIFY(answer);
        answer->click();
    }
    if (yes) {
        QCOMPARE(ReadAll(end), WriteLesson(*lesson));
        // After a save the dialog keeps the lesson's note, as it does after opening one.
        QCOMPARE(lessons.note(), QStringLiteral("Links"));
    } else {
        QCOMPARE(ReadAll(end), before);
    }
    QVERIFY(!lessons.messageBox());
    if (name == QLatin1String("chain")) {
        // symLinkTarget() follows one link only, so each step of the chain is checked by itself.
        // If the save had put a plain file in place of a link, the target would be empty.
        QCOMPARE(QFileInfo(chosen).symLinkTarget(), middle);
        QCOMPARE(QFileInfo(middle).symLinkTarget(), end);
    } else if (link) {
        QCOMPARE(QFileInfo(chosen).symLinkTarget(), end);
    }
}

void TestLesson::unreadablePauseIsNotSaved()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    // No text, a word, a negative number, and 2^31, which is one beyond the largest pause. For
    // each of them current() gives no lesson at all rather than one with a substitute pause.
    for (const char *pause : {"", "fast", "-1", "2147483648"}) {
        f.pauseEdit()->setText(QString::fromLatin1(pause));
        QVERIFY2(!f.dialog->lessons().current(QString(), false), pause);
    }
    f.pauseEdit()->setText(QStringLiteral("$C8")); // as a Run reads it
    // A leading $ marks a hexadecimal number: C8 is 12 * 16 + 8 = 200. The lesson keeps the number
    // and not the spelling.
    QCOMPARE(f.dialog->lessons().current(QString(), false)->Values[Lesson::PauseMs], 200);
}

// Supplies main(), which makes the application object before the test object. The moc output has
// to be included after the class because the class is declared in a source file and not in a
// header.
QTEST_MAIN(TestLesson)
#include "tst_lesson.moc"
