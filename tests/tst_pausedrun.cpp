// A run that pauses, resumes, changes its speed and goes back to its
// recorded frames, on the offscreen platform: through the keys and through
// clicks on the controls of the "Demonstration" page and the History chart.
#include "DialogFixture.h"

#include "history/RunHistory.h"
#include "historypage/HistoryChart.h"
#include "historypage/HistoryPage.h"
#include "historypage/HistoryPicture.h"
#include "historypage/WrappedText.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>

#include <vector>

namespace {

std::vector<FrameRecord> Frames(const RunHistory &history)
{
    std::vector<FrameRecord> frames;
    for (int64_t i = 0; i < history.Frames().Count(); ++i)
        frames.push_back(history.Frames().At(i));
    return frames;
}

void Key(DialogFixture &f, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : f.dialog.get();
    QTest::keyClick(target, key, modifiers);
}

void ShowPage(DialogFixture &f, const char *name)
{
    f.pages()->setCurrentWidget(f.get<QWidget>(name));
    QCoreApplication::processEvents();
}

// What the Demonstration page shows of a frame: the scheme's pixels and the
// three read-outs.
struct Shown {
    QImage scheme;
    QString ones, frames, threshold;
};

Shown ShownNow(DialogFixture &f)
{
    f.paintBox()->paintIfDue();
    return {f.paintBox()->image().copy(), f.label("Label16")->text(), f.label("Label12")->text(),
            f.label("Label14")->text()};
}

void CompareShown(const Shown &actual, const Shown &expected, int frame)
{
    const QByteArray where = "frame " + QByteArray::number(frame);
    QVERIFY2(actual.scheme == expected.scheme, where.constData());
    QVERIFY2(actual.ones == expected.ones, where.constData());
    QVERIFY2(actual.frames == expected.frames, where.constData());
    QVERIFY2(actual.threshold == expected.threshold, where.constData());
}

} // namespace

class TestPausedRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void resumedRunEqualsUninterrupted();
    void pauseResumeControls();
    void speedWhileRunning();
    void pauseAndSpeedInTheBackgroundMenu();
    void longPauseShownWhole_data();
    void longPauseShownWhole();
    void pastFramesAsTheyWereDrawn_data();
    void pastFramesAsTheyWereDrawn();
    void chartChoosesTheFrameShown();
    void pictureShowsTheChosenFrame();
};

void TestPausedRun::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
}

void TestPausedRun::resumedRunEqualsUninterrupted()
{
    // The same seed: both dialogs draw from the same clock's reading.
    DialogFixture uninterrupted;
    QVERIFY(uninterrupted.showAndActivate());
    uninterrupted.trackBar("TrackBar1")->setValue(80);
    uninterrupted.clickRun();
    for (int i = 0; i < 12; ++i)
        uninterrupted.dialog->Timer1Timer();

    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.trackBar("TrackBar1")->setValue(80);
    f.clickRun();
    const uint64_t run = f.simulation().RunNumber();
    for (int i = 0; i < 3; ++i)
        f.dialog->Timer1Timer();
    Key(f, Qt::Key_Space, Qt::ControlModifier); // pause
    QCOMPARE(f.dialog->frameTimer().interval(), 0);
    QCOMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    Key(f, Qt::Key_Space, Qt::ControlModifier); // resume
    QCOMPARE(f.dialog->frameTimer().interval(), 200);
    for (int i = 0; i < 3; ++i)
        f.dialog->Timer1Timer();
    f.stepButton()->click(); // pauses, one frame
    QCOMPARE(f.dialog->frameTimer().interval(), 0);
    Key(f, Qt::Key_Pause); // resume
    QCOMPARE(f.dialog->frameTimer().interval(), 200);
    for (int i = 0; i < 2; ++i)
        f.dialog->Timer1Timer();
    f.get<QPushButton>("PauseBtn")->click(); // pause
    QCOMPARE(f.dialog->frameTimer().interval(), 0);
    f.get<QPushButton>("PauseBtn")->click(); // resume
    for (int i = 0; i < 3; ++i)
        f.dialog->Timer1Timer();

    QCOMPARE(f.simulation().RunNumber(), run); // the same run and neuron throughout
    QCOMPARE(f.simulation().State.Frames, 12);
    QCOMPARE(f.dialog->history().Origin().Seed, uninterrupted.dialog->history().Origin().Seed);
    QVERIFY(Frames(f.dialog->history()) == Frames(uninterrupted.dialog->history()));
    QCOMPARE(f.simulation().State.Inputs, uninterrupted.simulation().State.Inputs);
}

void TestPausedRun::pauseResumeControls()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    QPushButton *pause = f.get<QPushButton>("PauseBtn");
    QVERIFY(!pause->isEnabled()); // nothing to pause before a run
    Key(f, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(f.dialog->frameTimer().interval(), 0);
    QCOMPARE(f.runButton()->text(), QStringLiteral("Run"));

    f.clickRun();
    QVERIFY(pause->isEnabled());
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    pause->setFocus();
    QTest::keyClick(pause, Qt::Key_Space); // Space presses the focused button
    QCOMPARE(f.dialog->frameTimer().interval(), 0);
    QCOMPARE(pause->text(), QStringLiteral("Resume"));
    // Enter still means Run/Stop while the button has the focus.
    QTest::keyClick(pause, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(f.dialog.get(), QEvent::MetaCall);
    QCOMPARE(f.runButton()->text(), QStringLiteral("Run"));
    QVERIFY(!pause->isEnabled()); // stopped, no frame since: nothing to resume

    // Steps after a Stop are a run of their own that can go on.
    f.stepButton()->click();
    f.stepButton()->click();
    QVERIFY(pause->isEnabled());
    QCOMPARE(pause->text(), QStringLiteral("Resume"));
    const uint64_t run = f.simulation().RunNumber();
    pause->click();
    QCOMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QCOMPARE(f.dialog->frameTimer().interval(), 200);
    f.dialog->Timer1Timer();
    QCOMPARE(f.simulation().State.Frames, 3);
    QCOMPARE(f.simulation().RunNumber(), run);

    // A run at pause 0 goes by Step only: there is no pause to resume with.
    f.clickRun(); // Stop
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    f.stepButton()->click();
    QVERIFY(!pause->isEnabled());
    Key(f, Qt::Key_Pause);
    QCOMPARE(f.dialog->frameTimer().interval(), 0);
}

void TestPausedRun::speedWhileRunning()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    QPushButton *slower = f.get<QPushButton>("SlowerBtn");
    QPushButton *faster = f.get<QPushButton>("FasterBtn");
    QVERIFY(!slower->isEnabled()); // no run yet
    f.clickRun();
    f.dialog->Timer1Timer();
    QLabel *shown = f.label("PauseText");
    QVERIFY(shown->text().contains(QStringLiteral("200 ms")));

    slower->click();
    QCOMPARE(f.simulation().Parameters.PauseMs, 500);
    QCOMPARE(f.dialog->frameTimer().interval(), 500);
    QVERIFY(f.timer()->isActive());
    QVERIFY(f.timer()->remainingTime() <= 500);
    QCOMPARE(f.pauseEdit()->text(), QStringLiteral("500"));
    QVERIFY(shown->text().contains(QStringLiteral("500 ms")));
    faster->click();
    faster->click();
    QCOMPARE(f.dialog->frameTimer().interval(), 100);
    QCOMPARE(f.pauseEdit()->text(), QStringLiteral("100"));

    // Paused, the new pause is the one the run resumes with.
    Key(f, Qt::Key_Space, Qt::ControlModifier);
    faster->click();
    QCOMPARE(f.dialog->frameTimer().interval(), 0);
    QCOMPARE(f.pauseEdit()->text(), QStringLiteral("50"));
    Key(f, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(f.dialog->frameTimer().interval(), 50);

    // Never down to 0, which would stop the timed frames.
    for (int i = 0; i < 10; ++i)
        faster->click();
    QCOMPARE(f.dialog->frameTimer().interval(), 1);
    QVERIFY(!faster->isEnabled());
    QCOMPARE(f.pauseEdit()->text(), QStringLiteral("1"));

    // The next Run reads the pause written on the Data-in page.
    slower->click();
    f.clickRun(); // Stop
    f.clickRun(); // Run
    QCOMPARE(f.simulation().Parameters.PauseMs, 2);
    QCOMPARE(f.dialog->frameTimer().interval(), 2);

    // With pause 0 the run goes by Step only, and stays so.
    f.clickRun();
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    QVERIFY(!slower->isEnabled());
    QVERIFY(!faster->isEnabled());
    QVERIFY(shown->text().isEmpty());
    QCOMPARE(f.dialog->frameTimer().interval(), 0);
}

void TestPausedRun::longPauseShownWhole_data()
{
    QTest::addColumn<int>("pause");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("slower");
    QTest::addColumn<bool>("faster");
    for (const int zoom : {100, 150, 200}) {
        const QByteArray at = " at " + QByteArray::number(zoom) + " %";
        QTest::newRow("designed" + at) << 200 << zoom << true << true;
        QTest::newRow("slowest step" + at) << 10000 << zoom << false << true;
        QTest::newRow("beyond the steps" + at) << 123456 << zoom << false << true;
        QTest::newRow("a day" + at) << 86400000 << zoom << false << true;
        QTest::newRow("largest" + at) << 2147483647 << zoom << false << true;
        QTest::newRow("fastest" + at) << 1 << zoom << true << false;
    }
}

void TestPausedRun::longPauseShownWhole()
{
    QFETCH(int, pause);
    QFETCH(int, zoom);
    QFETCH(bool, slower);
    QFETCH(bool, faster);
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.dialog->setZoom(zoom);
    f.pauseEdit()->setText(QString::number(pause));
    f.clickRun();
    QCoreApplication::processEvents();
    // The number and its unit are always whole inside the label's room.
    QLabel *shown = f.label("PauseText");
    QVERIFY2(shown->text().endsWith(QString::number(pause) + QStringLiteral(" ms")), qPrintable(shown->text()));
    QVERIFY2(QFontMetrics(shown->font()).horizontalAdvance(shown->text()) <= shown->contentsRect().width(),
             qPrintable(shown->text()));
    // Slower and Faster are offered only where they change the pause.
    QCOMPARE(f.get<QPushButton>("SlowerBtn")->isEnabled(), slower);
    QCOMPARE(f.get<QPushButton>("FasterBtn")->isEnabled(), faster);
    f.clickRun(); // Stop
}

void TestPausedRun::pauseAndSpeedInTheBackgroundMenu()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.clickRun();
    f.dialog->Timer1Timer();
    // A right click on the page's background opens the menu.
    QWidget *page = f.get<QWidget>("TabSheet2");
    const QPoint spot(2, page->height() - 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, spot, page->mapToGlobal(spot));
    QCoreApplication::sendEvent(page, &click);
    auto *menu = f.dialog->findChild<QMenu *>(QStringLiteral("BackgroundMenu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    const QList<QAction *> actions = menu->actions();
    QVERIFY(actions.size() > 3);
    QAction *pause = actions[0];
    QAction *slower = actions[1];
    QAction *faster = actions[2];
    QVERIFY(pause->text().startsWith(QStringLiteral("Pause")));
    QVERIFY(slower->text().contains(QStringLiteral("500 ms")));
    QVERIFY(faster->text().contains(QStringLiteral("100 ms")));
    slower->trigger();
    QCOMPARE(f.dialog->frameTimer().interval(), 500);
    QCOMPARE(f.pauseEdit()->text(), QStringLiteral("500"));
    menu->hide();

    pause->trigger();
    QCOMPARE(f.dialog->frameTimer().interval(), 0);
    emit menu->aboutToShow();
    QVERIFY(pause->text().startsWith(QStringLiteral("Resume")));
    QVERIFY(faster->text().contains(QStringLiteral("200 ms")));
    faster->trigger();
    pause->trigger();
    QCOMPARE(f.dialog->frameTimer().interval(), 200);
}

void TestPausedRun::pastFramesAsTheyWereDrawn_data()
{
    QTest::addColumn<int>("zoom"); // per cent
    QTest::newRow("100 %") << 100;
    QTest::newRow("150 %") << 150;
    QTest::newRow("200 %") << 200;
}

void TestPausedRun::pastFramesAsTheyWereDrawn()
{
    QFETCH(int, zoom);
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.dialog->setZoom(zoom);
    f.trackBar("TrackBar1")->setValue(90); // firings, lit cells and a trained unit
    f.scrollBar("ScrollBar4")->setValue(3);
    f.scrollBar("ScrollBar5")->setValue(2);
    f.trackBar("TrackBar2")->setValue(30);
    f.clickRun();
    f.paintBox()->paintIfDue();
    const int count = 14;
    std::vector<Shown> drawn(count + 1);
    for (int i = 1; i <= count; ++i) {
        if (i == 1)
            f.dialog->Timer1Timer();
        else
            f.stepButton()->click(); // pauses at frame 2
        drawn[i] = ShownNow(f);
    }
    QLabel *mark = f.label("PastFrameText");
    QVERIFY(mark->text().isEmpty());

    Key(f, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(f.dialog->shownFrame().pastFrame(), count - 1);
    QCOMPARE(mark->text(), QStringLiteral("Frame %1 of %2").arg(count - 1).arg(count));
    CompareShown(ShownNow(f), drawn[count - 1], count - 1);
    QPushButton *back = f.get<QPushButton>("BackBtn");
    for (int frame = count - 2; frame >= 1; --frame) {
        back->click();
        CompareShown(ShownNow(f), drawn[frame], frame);
    }
    QVERIFY(!back->isEnabled()); // at the first frame
    Key(f, Qt::Key_Right, Qt::ControlModifier);
    CompareShown(ShownNow(f), drawn[2], 2);
    f.get<QPushButton>("ForwardBtn")->click();
    CompareShown(ShownNow(f), drawn[3], 3);
    Key(f, Qt::Key_Home, Qt::ControlModifier);
    CompareShown(ShownNow(f), drawn[1], 1);

    // The History page explains the same frame.
    ShowPage(f, "TabSheet3");
    QVERIFY(f.get<WrappedText>("WhyText")->text().startsWith(QStringLiteral("Frame 1: ")));
    ShowPage(f, "TabSheet2");

    // End: the newest frame again, as it was; nothing of the run changed.
    Key(f, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(!f.dialog->shownFrame().isPast());
    QVERIFY(mark->text().isEmpty());
    CompareShown(ShownNow(f), drawn[count], count);
    QCOMPARE(f.simulation().State.Frames, count);
    QCOMPARE(f.dialog->history().Frames().Count(), count);

    // Resuming returns to the newest frame too, and the run goes on.
    Key(f, Qt::Key_Left, Qt::ControlModifier);
    QVERIFY(f.dialog->shownFrame().isPast());
    Key(f, Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(!f.dialog->shownFrame().isPast());
    QVERIFY(mark->text().isEmpty());
    CompareShown(ShownNow(f), drawn[count], count);
    f.dialog->Timer1Timer();
    QCOMPARE(f.label("Label12")->text(), QString::number(count + 1));

    // Back while the run goes pauses it.
    Key(f, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(f.dialog->frameTimer().interval(), 0);
    CompareShown(ShownNow(f), drawn[count], count);
}

void TestPausedRun::chartChoosesTheFrameShown()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    std::vector<Shown> drawn(9);
    for (int i = 1; i <= 8; ++i) {
        f.stepButton()->click();
        drawn[i] = ShownNow(f);
    }
    ShowPage(f, "TabSheet3");
    HistoryChart *chart = f.dialog->historyPage()->chart();
    chart->setFocus();
    QTest::keyClick(chart, Qt::Key_Left);
    QTest::keyClick(chart, Qt::Key_Left);
    QCOMPARE(f.dialog->shownFrame().pastFrame(), 6);
    QCOMPARE(f.label("PastFrameText")->text(), QStringLiteral("Frame 6 of 8"));
    ShowPage(f, "TabSheet2");
    CompareShown(ShownNow(f), drawn[6], 6);

    // Step goes on from the newest frame, and the chart follows it again.
    f.stepButton()->click();
    QVERIFY(!f.dialog->shownFrame().isPast());
    QCOMPARE(f.dialog->historyPage()->chosenFrame(), 0);
    QCOMPARE(f.simulation().State.Frames, 9);
    ShowPage(f, "TabSheet3");
    QTest::keyClick(chart, Qt::Key_Home);
    QCOMPARE(f.dialog->shownFrame().pastFrame(), 1);
    QTest::keyClick(chart, Qt::Key_End);
    QVERIFY(!f.dialog->shownFrame().isPast());
}

void TestPausedRun::pictureShowsTheChosenFrame()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    std::vector<QImage> drawn(7);
    for (int i = 1; i <= 6; ++i) {
        f.stepButton()->click();
        drawn[i] = ShownNow(f).scheme;
    }
    for (int i = 0; i < 3; ++i)
        Key(f, Qt::Key_Left, Qt::ControlModifier);
    ShowPage(f, "TabSheet3");
    HistoryPage *page = f.dialog->historyPage();
    QCOMPARE(page->chosenFrame(), 3);
    // The scheme as it was shown, drawn afresh at the picture's size.
    const ShownFrame &shown = f.dialog->shownFrame();
    QVERIFY(shown.pictureOf(3) == drawn[3]);
    auto schemeIn = [](const HistoryPicture &picture) { return picture.image.copy(picture.scheme); };
    auto printed = [&shown](int64_t frame) {
        QImage scheme = shown.pictureOf(frame, PictureSchemeRatio).convertToFormat(QImage::Format_RGB32);
        scheme.setDevicePixelRatio(1.0);
        return scheme;
    };
    QVERIFY(schemeIn(page->composedPicture()) == printed(3));
    QVERIFY(printed(3) != printed(6));
    // The newest frame, while the page is in front and the scheme's repaint
    // is still due.
    QTest::keyClick(page->chart(), Qt::Key_End);
    QVERIFY(f.paintBox()->platformPaintDue());
    QVERIFY(shown.pictureOf(6) == drawn[6]);
    QVERIFY(schemeIn(page->composedPicture()) == printed(6));
}

QTEST_MAIN(TestPausedRun)
#include "tst_pausedrun.moc"
