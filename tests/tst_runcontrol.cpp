/*
 * Drives the dialog's run controls the way a user does, with clicks, steps and edited texts, and
 * compares the caption, the frame timer, the readouts and the simulation state with what is
 * expected. The dialog tests build a DialogFixture of their own for each row or function, so no
 * simulation state passes between them. Settings stay in the widgets until a Run, or a Step with
 * nothing read yet, reads them into the simulation's parameter set; many tests rest on that
 * difference. Timed frames are mostly made by calling the tick handler directly. The last three
 * tests leave the dialog out and check FrameTimer over a bare QTimer, two of them with a clock
 * moved by hand.
 */
#include "DialogFixture.h"
#include "TestSupport.h"

#include "dialog/FrameTimer.h"
#include "neuron/SimpleNeuron.h"
#include "simulation/SimulationParameters.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLatin1String>
#include <QLocale>
#include <QMessageBox>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <chrono>
#include <memory>

// Qt Test runs initTestCase() first and then the private slots as tests. A slot whose name ends in
// _data is no test: it fills the table for the slot of the same name, which then runs once per
// row.
class TestRunControl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void transitions_data();
    void transitions();
    void readoutsShowTheFreshRun_data();
    void readoutsShowTheFreshRun();
    void runIsDeferred();
    void failedReadKeepsParameters();
    void dataMismatchBox();
    void stepAfterStopUsesLastReadParameters();
    void stepAfterFailedFirstRunReadsParameters();
    void failureIsReported();
    void zeroDisarmsTheTimer_data();
    void zeroDisarmsTheTimer();
    void timerTicksFromDeadlines_data();
    void timerTicksFromDeadlines();
    void timerChangesItsPause_data();
    void timerChangesItsPause();
};

void TestRunControl::initTestCase()
{
    // failureIsReported() expects this name as the title of the error box.
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
    // German writes a decimal comma and groups thousands with a dot, so a conversion that went
    // through the default locale would not read 0.70 as the C locale does. The setting holds for
    // the whole process.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// The values of a row must follow in the order of the columns and match their types; a plain
// literal is stored as a QString.
void TestRunControl::transitions_data()
{
    // Actions: run (a click on Run/Stop and its action), step, tick (one
    // timer tick), pause=<text>. Expected: caption, timer interval, Frames,
    // the neuron after the last action compared with the one before it
    // ("none", "new" or "same"), Step enabled, and whether the data-mismatch
    // message came up.
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("caption");
    // 0 stands for a disarmed timer, for which transitions() also requires that the QTimer is
    // inactive.
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("neuron");
    QTest::addColumn<bool>("stepEnabled");
    QTest::addColumn<bool>("mismatch");

    // With no action the loop in transitions() does not run. This is the one row with Step
    // disabled: a first click on Run enables it, even if the read fails.
    QTest::newRow("fresh") << QStringList{} << "Run" << 0 << 0 << "none" << false << false;
    QTest::newRow("fresh -> running") << QStringList{"run"} << "Stop" << 200 << 0 << "new" << true << false;
    QTest::newRow("running, tick") << QStringList{"run", "tick"} << "Stop" << 200 << 1 << "same" << true << false;
    QTest::newRow("running, ticks") << QStringList{"run", "tick", "tick", "tick"} << "Stop" << 200 << 3 << "same"
                                    << true << false;
    // A step after a timed frame pauses the run: the timer is disarmed, the caption stays "Stop",
    // and the step adds a frame of its own, 1 + 1 = 2, on the same neuron.
    QTest::newRow("running -> paused") << QStringList{"run", "tick", "step"} << "Stop" << 0 << 2 << "same" << true
                                       << false;
    QTest::newRow("paused, step") << QStringList{"run", "tick", "step", "step"} << "Stop" << 0 << 3 << "same"
                                  << true << false;
    // With no frame counted yet, the step does not pause: the timer stays at 200 ms. The step also
    // replaces the neuron that Run has just made, hence "new".
    QTest::newRow("step before the first timed frame")
        << QStringList{"run", "step"} << "Stop" << 200 << 1 << "new" << true << false;
    // Stopping sets Frames back to 0 but leaves the neuron in place.
    QTest::newRow("running -> stopped") << QStringList{"run", "tick", "run"} << "Run" << 0 << 0 << "same" << true
                                        << false;
    QTest::newRow("paused -> stopped") << QStringList{"run", "tick", "step", "run"} << "Run" << 0 << 0 << "same"
                                       << true << false;
    // The stop has put Frames to 0, so the step begins afresh with a new neuron and counts 1. In
    // the next row a second step finds Frames at 1 and keeps the neuron.
    QTest::newRow("stopped, step starts over") << QStringList{"run", "tick", "run", "step"} << "Run" << 0 << 1
                                               << "new" << true << false;
    QTest::newRow("stopped, steps continue") << QStringList{"run", "run", "step", "step"} << "Run" << 0 << 2
                                             << "same" << true << false;
    QTest::newRow("stopped -> running again") << QStringList{"run", "tick", "run", "run"} << "Stop" << 200 << 0
                                              << "new" << true << false;
    // Pause 0 starts a run without a timer: the caption says "Stop", but frames come from Step
    // alone.
    QTest::newRow("pause 0: Step only") << QStringList{"pause=0", "run"} << "Stop" << 0 << 0 << "new" << true
                                        << false;
    QTest::newRow("pause 0, step") << QStringList{"pause=0", "run", "step", "step"} << "Stop" << 0 << 2 << "same"
                                   << true << false;
    QTest::newRow("pause 1") << QStringList{"pause=1", "run"} << "Stop" << 1 << 0 << "new" << true << false;
    QTest::newRow("failed first read") << QStringList{"pause=abc", "run"} << "Run" << 0 << 0 << "none" << true
                                       << true;
    // The pause has to be a whole number, so 1.5 is refused. The neuron of the stopped run
    // survives the refused start.
    QTest::newRow("failed read keeps the neuron")
        << QStringList{"run", "tick", "run", "pause=1.5", "run"} << "Run" << 0 << 0 << "same" << true << true;
    QTest::newRow("negative pause refused") << QStringList{"pause=-5", "run"} << "Run" << 0 << 0 << "none" << true
                                            << true;
    QTest::newRow("trailing blank refused") << QStringList{"pause=200 ", "run"} << "Run" << 0 << 0 << "none"
                                            << true << true;
    // The mismatch column covers the whole row, so it is true here although the last Run succeeds.
    QTest::newRow("after a failed read, Run runs") << QStringList{"pause=abc", "run", "pause=200", "run"} << "Stop"
                                                   << 200 << 0 << "new" << true << true;
    // No parameters were ever read, so Step has to read the texts itself; "abc" is still there,
    // and neither a neuron nor a frame results.
    QTest::newRow("step with nothing ever read") << QStringList{"pause=abc", "run", "step"} << "Run" << 0 << 0
                                                 << "none" << true << true;
    // Here an earlier Run did read parameters. The step works with those, although the text is
    // still "x", and makes a new neuron for frame 1.
    QTest::newRow("step after a failed re-read") << QStringList{"run", "run", "pause=x", "run", "step"} << "Run"
                                                 << 0 << 1 << "new" << true << true;
}

void TestRunControl::transitions()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, caption);
    QFETCH(int, interval);
    QFETCH(int, frames);
    QFETCH(QString, neuron);
    QFETCH(bool, stepEnabled);
    QFETCH(bool, mismatch);

    DialogFixture f;
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    bool mismatchShown = false;
    const SimpleNeuron *before = nullptr;
    for (const QString &action : actions) {
        // Taken before each action, so after the loop it holds the neuron from before the last
        // one. It serves as an address to compare and is not dereferenced, because the action may
        // have replaced the object.
        before = f.simulation().State.Neuron.get();
        if (action == QLatin1String("run")) {
            f.clickRun();
        } else if (action == QLatin1String("step")) {
            f.stepButton()->click();
        } else if (action == QLatin1String("tick")) {
            f.dialog->Timer1Timer();
        } else if (action.startsWith(QLatin1String("pause="))) {
            // Drops the six characters of "pause=" and keeps the rest as it is, so "pause=200 "
            // puts the trailing blank into the field.
            f.pauseEdit()->setText(action.mid(6));
        }
        // The box is closed before the next action, so its appearance has to be remembered in the
        // flag.
        if (f.dialog->dataMismatchBox()) {
            mismatchShown = true;
            f.closeDataMismatch();
        }
    }

    QCOMPARE(f.runButton()->text(), caption);
    // The pause is checked at both levels: as FrameTimer reports it, and as the QTimer underneath
    // really runs.
    QCOMPARE(f.dialog->frameTimer().interval(), interval);
    QCOMPARE(f.timer()->isActive(), interval > 0);
    if (interval > 0)
        QCOMPARE(f.timer()->interval(), interval);
    QCOMPARE(f.simulation().State.Frames, frames);
    const SimpleNeuron *after = f.simulation().State.Neuron.get();
    // "none" is decided first. A null pointer before and a neuron after count as "new", as in
    // "fresh -> running".
    const QString actual = !after ? "none" : after == before ? "same" : "new";
    QCOMPARE(actual, neuron);
    QCOMPARE(f.stepButton()->isEnabled(), stepEnabled);
    QCOMPARE(mismatchShown, mismatch);
}

void TestRunControl::readoutsShowTheFreshRun_data()
{
    // Actions as in transitions, and "replay" (the History page's Replay
    // and its action); the last one starts the fresh run.
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("run after a stopped run") << QStringList{"run", "tick", "tick", "tick", "run", "run"};
    QTest::newRow("run after a paused run") << QStringList{"run", "tick", "step", "run", "run"};
    // With a pause of a minute no timed frame comes soon to refresh the labels, so the start of
    // the run itself has to clear them.
    QTest::newRow("run, slower, after a stopped run")
        << QStringList{"pause=1", "run", "tick", "tick", "run", "pause=60000", "run"};
    QTest::newRow("replay of a stopped run") << QStringList{"run", "tick", "tick", "run", "replay"};
    QTest::newRow("replay while running") << QStringList{"run", "tick", "tick", "replay"};
}

void TestRunControl::readoutsShowTheFreshRun()
{
    QFETCH(QStringList, actions);
    DialogFixture f;
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    QLabel *ones = f.label("Label16");
    QLabel *frames = f.label("Label12");
    QLabel *threshold = f.label("Label14");
    for (const QString &action : actions) {
        if (action == QLatin1String("run")) {
            f.clickRun();
        } else if (action == QLatin1String("step")) {
            f.stepButton()->click();
        } else if (action == QLatin1String("tick")) {
            f.dialog->Timer1Timer();
        } else if (action == QLatin1String("replay")) {
            f.dialog->ReplayBtnClick();
            // Replay's action is a queued call. Delivering just the dialog's queued calls, and no
            // timer events, keeps a timed frame from slipping in before Frames is compared with 0.
            QCoreApplication::sendPostedEvents(f.dialog.get(), QEvent::MetaCall);
        } else if (action.startsWith(QLatin1String("pause="))) {
            f.pauseEdit()->setText(action.mid(6));
        }
        // Compares the text, not the position: in a row ending in "run", the earlier runs are
        // skipped too, and the check happens after ticks and steps. Frames is 0 after a stop, when
        // there is no count to compare.
        if (action != actions.constLast() && f.simulation().State.Frames > 0) {
            // The run before has shown its frames.
            QCOMPARE(frames->text(), QString::number(f.simulation().State.Frames));
            QVERIFY(!threshold->text().isEmpty());
        }
    }
    QCOMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QCOMPARE(f.simulation().State.Frames, 0);

    // The fresh run has no frame yet: neither a count of ones nor a
    // threshold of one.
    QCOMPARE(frames->text(), QStringLiteral("0"));
    QCOMPARE(ones->text(), QString());
    QCOMPARE(threshold->text(), QString());

    // Its first frame shows them.
    f.dialog->Timer1Timer();
    QCOMPARE(frames->text(), QStringLiteral("1"));
    QCOMPARE(ones->text(), QString::number(f.simulation().State.Ones));
    QVERIFY(!threshold->text().isEmpty());
}

void TestRunControl::runIsDeferred()
{
    DialogFixture f;
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    // Clicks the button directly, because clickRun() would carry out the action as well.
    f.runButton()->click();
    // The click has returned; the action has not happened yet.
    QCOMPARE(f.runButton()->text(), QStringLiteral("Run"));
    QVERIFY(!f.simulation().State.Neuron);
    // Runs the event loop until the queued action has changed the caption.
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QVERIFY(f.simulation().State.Neuron);
    QCOMPARE(f.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet2"));

    // A dialog destroyed between the click and its action takes the action
    // with it.
    f.runButton()->click();
    // The second click's action is still queued here. If it outlived the dialog, the
    // processEvents() below would run it on a destroyed object.
    f.dialog.reset();
    QCoreApplication::processEvents();
}

void TestRunControl::failedReadKeepsParameters()
{
    DialogFixture f;
    f.dialog->show();
    f.clickRun();
    f.clickRun(); // stopped
    // A copy, not a reference, so that a later change of the simulation's set shows up in the
    // comparison.
    const SimulationParameters read = f.simulation().Parameters;
    // The scroll bars hold acceptable new values and only the pause is bad. A read that stored
    // values one by one before failing would leave InputCount at 9 instead of 5.
    f.scrollBar("ScrollBar3")->setValue(9);
    f.scrollBar("ScrollBar1")->setValue(90);
    f.pauseEdit()->setText(QStringLiteral("fast"));
    f.clickRun();
    QVERIFY(f.dialog->dataMismatchBox());
    f.closeDataMismatch();
    QCOMPARE(f.simulation().Parameters, read);
    QCOMPARE(f.simulation().Parameters.InputCount, 5);
}

void TestRunControl::dataMismatchBox()
{
    DialogFixture f;
    f.dialog->show();
    f.pauseEdit()->setText(QStringLiteral("abc"));
    f.clickRun();
    // Null both when no box is open and when the open one is not a QMessageBox, so the check below
    // covers the two cases.
    QMessageBox *box = qobject_cast<QMessageBox *>(f.dialog->dataMismatchBox());
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Type of data mismatch. Check again, please."));
    // The blank at the end belongs to the expected title.
    QCOMPARE(box->windowTitle(), QStringLiteral("Input data mistake "));
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(box->isVisible());
    f.closeDataMismatch();
    QVERIFY(!f.dialog->dataMismatchBox());
}

void TestRunControl::stepAfterStopUsesLastReadParameters()
{
    DialogFixture f;
    f.dialog->show();
    f.clickRun();
    f.clickRun();
    f.scrollBar("ScrollBar3")->setValue(11); // moved after the last Run
    f.stepButton()->click();
    // Frames was 0, so the step made a new neuron; it still has 5 inputs, not the 11 now on the
    // scroll bar.
    QCOMPARE(f.simulation().State.Neuron->InputCount, 5);
    QCOMPARE(f.simulation().State.Inputs.size(), 5);
    QCOMPARE(f.simulation().State.Frames, 1);
    QCOMPARE(f.label("Label12")->text(), QStringLiteral("1"));
}

void TestRunControl::stepAfterFailedFirstRunReadsParameters()
{
    DialogFixture f;
    f.dialog->show();
    // A repaint before any Run has put n = M = L = 5 into the parameter set.
    f.pages()->setCurrentIndex(1);
    // Filling the parameter set by painting must not count as a successful read, or the Step below
    // would take 5 inputs from it.
    f.paintBox()->paintIfDue();
    QCOMPARE(f.simulation().Parameters.InputCount, 5);
    f.pauseEdit()->setText(QStringLiteral("abc"));
    f.clickRun();
    QVERIFY(f.dialog->dataMismatchBox());
    f.closeDataMismatch();

    // Step reads the texts as they now are instead of using that set.
    f.pauseEdit()->setText(QStringLiteral("200"));
    f.scrollBar("ScrollBar3")->setValue(7);
    f.stepButton()->click();
    QVERIFY(!f.dialog->dataMismatchBox());
    // The whole set is compared, so the step must have read the other settings at their designed
    // values along with the 7 inputs.
    SimulationParameters expected = designedParameters();
    expected.InputCount = 7;
    QCOMPARE(f.simulation().Parameters, expected);
    QCOMPARE(f.simulation().State.Neuron->InputCount, 7);
    QCOMPARE(f.simulation().State.Neuron->RMin, 0.70f);
    QCOMPARE(f.simulation().State.Frames, 1);
    // Step makes its frame without starting a run: the caption stays "Run" and the timer disarmed.
    QCOMPARE(f.runButton()->text(), QStringLiteral("Run"));
    QVERIFY(!f.dialog->frameTimer().isArmed());
}

void TestRunControl::failureIsReported()
{
    DialogFixture f;
    f.dialog->show();
    f.clickRun();
    f.dialog->Timer1Timer();
    QCOMPARE(f.simulation().State.Frames, 1);
    // A neuron that expects more inputs than a frame draws: its step throws.
    f.simulation().State.Neuron = std::make_unique<SimpleNeuron>(6, 5, 5, 0.70f, 0.75f);

    f.dialog->Timer1Timer();
    QVERIFY(f.dialog->errorReport().isOpen());
    QMessageBox *box = f.dialog->errorReport().box();
    QCOMPARE(box->text(), QStringLiteral("input vector shorter than the neuron's input count."));
    QCOMPARE(box->windowTitle(), QStringLiteral("Velmora_1"));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(f.simulation().State.Frames, 2); // counted before the step failed
    QCOMPARE(f.label("Label12")->text(), QStringLiteral("2"));
    QVERIFY(f.dialog->frameTimer().isArmed()); // the failure does not disarm it

    // While the report is open, timed frames wait and no second report opens.
    f.dialog->Timer1Timer();
    f.dialog->Timer1Timer();
    QCOMPARE(f.simulation().State.Frames, 2);
    // Step is not held back by the open report. Its frame is counted and fails on the same neuron,
    // yet the count of boxes below stays at 1.
    f.stepButton()->click();
    QCOMPARE(f.simulation().State.Frames, 3);
    QCOMPARE(f.dialog->findChildren<QMessageBox *>(QStringLiteral("ErrorReport")).size(), 1);

    box->close();
    // Deletions asked for with deleteLater() are not carried out by a plain processEvents() here,
    // so they are delivered explicitly; the null receiver means the events of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f.dialog->errorReport().isOpen());
    f.dialog->Timer1Timer();
    // 3 + 1: the two ticks during the open report were dropped, not saved up.
    QCOMPARE(f.simulation().State.Frames, 4);
    QVERIFY(f.dialog->errorReport().isOpen()); // the same neuron fails again
}

void TestRunControl::zeroDisarmsTheTimer_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("fires");
    // The designed 0 disarms the timer: a QTimer of 0 ms would fire at once,
    // again and again.
    QTest::newRow("0 disarms") << 0 << false;
    QTest::newRow("negative disarms") << -7 << false;
    QTest::newRow("1 ms") << 1 << true;
    QTest::newRow("20 ms") << 20 << true;
}

void TestRunControl::zeroDisarmsTheTimer()
{
    QFETCH(int, interval);
    QFETCH(bool, fires);
    QTimer timer;
    FrameTimer frameTimer(timer);
    QSignalSpy ticks(&timer, &QTimer::timeout);
    // Armed first, so that the 0 and -7 rows have a running timer to stop; a fresh one would be
    // silent anyway.
    frameTimer.setInterval(50);
    frameTimer.setInterval(interval);
    QCOMPARE(frameTimer.isArmed(), fires);
    // A negative interval reads back as 0, not as -7.
    QCOMPARE(frameTimer.interval(), fires ? interval : 0);
    if (fires) {
        // Tick after tick, as long as it stays armed.
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 5000);
    } else {
        QCoreApplication::processEvents();
        QTest::qWait(80); // longer than the interval it had before
        QCOMPARE(ticks.count(), 0);
    }
}

void TestRunControl::timerTicksFromDeadlines_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("lateUs");  // how long after arming the first tick is handled
    QTest::addColumn<int>("waitMs"); // the wait then scheduled for the next tick
    // At 200 ms the deadlines are 200, 400, 600 ms after arming; the first
    // tick is handled late, the next deadline is 400.
    QTest::newRow("early, sent by hand: the next waits an interval") << 200 << 0 << 200;
    QTest::newRow("late: the next stays on its deadline") << 200 << 300'000 << 100;
    // 400 - 300.4 leaves 99.6 ms. Rounded down to 99, the tick would come before its deadline.
    QTest::newRow("late by a fraction: the wait is rounded up, never early") << 200 << 300'400 << 100;
    QTest::newRow("past the next deadline: the next follows at once") << 200 << 450'000 << 0;
    // At 650 ms the deadline of 400 is more than an interval behind, so the missed ticks are given
    // up and the next is due at 850.
    QTest::newRow("an interval past the next: the deadlines start again") << 200 << 650'000 << 200;
    // At 1 ms a hold-up of a few milliseconds is caught up on, a long one is not.
    QTest::newRow("1 ms, on time: the next a millisecond later") << 1 << 1'000 << 1;
    // The next deadline was 2 ms, so it is 3 ms overdue, several intervals, and is still caught up
    // on. At 100 ms, in the next row, it is not: a short pause gets more slack than one interval.
    QTest::newRow("1 ms, held up briefly: the next follows at once") << 1 << 5'000 << 0;
    QTest::newRow("1 ms, held up for long: the deadlines start again") << 1 << 100'000 << 1;
}

void TestRunControl::timerTicksFromDeadlines()
{
    QFETCH(int, intervalMs);
    QFETCH(int, lateUs);
    QFETCH(int, waitMs);
    // The FrameTimer's clock returns this variable by reference, so adding to it is how time
    // passes. It is declared before the FrameTimer and so outlives it.
    FrameTimer::Clock::time_point now{std::chrono::hours(1)};
    QTimer timer;
    FrameTimer frameTimer(timer, [&now] { return now; });
    frameTimer.setInterval(intervalMs);
    now += std::chrono::microseconds(lateUs);
    // Sending the timer event by hand makes the QTimer emit its timeout at once, without real
    // waiting. The id has to be read after arming, because an inactive QTimer has none.
    QTimerEvent tick(timer.timerId());
    QCoreApplication::sendEvent(&timer, &tick);
    QVERIFY(timer.isActive());
    // The QTimer's interval is the wait for the next tick alone and varies with lateness, while
    // FrameTimer goes on reporting the pause that was set.
    QCOMPARE(timer.interval(), waitMs);
    QCOMPARE(frameTimer.interval(), intervalMs);
}

void TestRunControl::timerChangesItsPause_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("elapsedMs"); // since the timer was armed
    QTest::addColumn<int>("newMs");
    QTest::addColumn<int>("waitMs"); // until the next tick
    // Armed at 200 ms: the next tick was due 200 ms after arming; with the
    // new pause it is due that pause after arming instead.
    QTest::newRow("longer") << 200 << 50 << 500 << 450;
    QTest::newRow("shorter, not due yet") << 200 << 50 << 100 << 50;
    QTest::newRow("shorter, due already: at once") << 200 << 150 << 100 << 0;
}

void TestRunControl::timerChangesItsPause()
{
    QFETCH(int, intervalMs);
    QFETCH(int, elapsedMs);
    QFETCH(int, newMs);
    QFETCH(int, waitMs);
    FrameTimer::Clock::time_point now{std::chrono::hours(1)};
    QTimer timer;
    FrameTimer frameTimer(timer, [&now] { return now; });
    // Disarmed, a new pause leaves it so.
    frameTimer.changeInterval(newMs);
    QVERIFY(!frameTimer.isArmed());
    QVERIFY(!timer.isActive());

    frameTimer.setInterval(intervalMs);
    now += std::chrono::milliseconds(elapsedMs);
    frameTimer.changeInterval(newMs);
    QCOMPARE(frameTimer.interval(), newMs);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), waitMs);

    // The ticks after it keep to the new pause.
    now += std::chrono::milliseconds(waitMs);
    // In the row "due already" this tick comes at 150 ms and a full 100 ms must follow. The
    // deadlines therefore run on from 150, the moment of the change; counted from 100 they would
    // leave a wait of 50. The id is read anew, since restarting a QTimer can change it.
    QTimerEvent tick(timer.timerId());
    QCoreApplication::sendEvent(&timer, &tick);
    QCOMPARE(timer.interval(), newMs);

    // 0 disarms, as for setInterval.
    frameTimer.changeInterval(0);
    QVERIFY(!frameTimer.isArmed());
    QVERIFY(!timer.isActive());
}

// The class has Q_OBJECT in a .cpp file, so the code moc generates for it is included below, after
// the class definition it needs.
QTEST_MAIN(TestRunControl)
#include "tst_runcontrol.moc"
