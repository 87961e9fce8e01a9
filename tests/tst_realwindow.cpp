#include "DialogFixture.h"
#include "TestSupport.h"
#include "ProgramExperiment.h"
#include "XDriver.h"

#include "scheme/SchemePaintBox.h"
#include "scheme/SchemePalette.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QImage>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSignalSpy>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace {


QPoint centreOf(QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// The widget's place in its window.
QRect inWindow(QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Pixels of black text in `area` of the window as the X server shows it:
// nearly black (the page's bevel, which a read-out may reach, is grey).
int textPixels(QWidget *window, const QRect &area)
{
    constexpr int TextLevel = 64;
    const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
    int marked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            marked += qGray(shot.pixel(x, y)) < TextLevel;
    return marked;
}

} // namespace

// Tests with a real window on an X server (run under Xvfb): what the server
// sees, and real key presses and clicks.
class TestRealWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void titleAndClientArea();
    void enterRunsAndStops();
    void enterStepsAfterClickOnStep();
    void escapeDoesNothing();
    void readoutsShowTheFreshRun();
    void messageBoxForBadPause_data();
    void messageBoxForBadPause();
    void exposeRepaintsTheScheme();
    void closingDuringRunExitsCleanly();
    void closingDuringAnExperimentExitsCleanly();
    void framesReachTheServerWithoutSharedMemory();

private:
    bool showFocused(DialogFixture &f);
    XDriver x;
};

void TestRealWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(x.isOpen());
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

bool TestRealWindow::showFocused(DialogFixture &f)
{
    f.dialog->show();
    if (!QTest::qWaitForWindowExposed(f.dialog.get()))
        return false;
    x.focus(f.dialog->winId());
    return QTest::qWaitForWindowActive(f.dialog.get());
}

void TestRealWindow::titleAndClientArea()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    QCOMPARE(x.windowName(f.dialog->winId()), QStringLiteral("Velmora_1"));
    QCOMPARE(x.windowSize(f.dialog->winId()), QSize(433, 249));
    QTRY_COMPARE(f.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
}

void TestRealWindow::enterRunsAndStops()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    QVERIFY(QApplication::focusWidget() != f.stepButton());
    x.key("Return");
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QVERIFY(f.dialog->frameTimer().isArmed());
    x.key("KP_Enter");
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Run"));
    QVERIFY(!f.dialog->frameTimer().isArmed());
}

void TestRealWindow::enterStepsAfterClickOnStep()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.pauseEdit()->setText(QStringLiteral("0")); // frames only by Step
    x.key("Return");
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));

    x.click(centreOf(f.stepButton()));
    QTRY_COMPARE(f.simulation().State.Frames, 1);
    QTRY_COMPARE(QApplication::focusWidget(), f.stepButton());
    x.key("Return");
    QTRY_COMPARE(f.simulation().State.Frames, 2);
    QCOMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QCOMPARE(f.label("Label12")->text(), QStringLiteral("2"));
}

void TestRealWindow::escapeDoesNothing()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    x.key("Escape");
    x.key("Escape");
    QTest::qWait(100);
    QVERIFY(f.dialog->isVisible());
    x.key("Return");
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    x.key("Escape");
    QTest::qWait(100);
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.runButton()->text(), QStringLiteral("Stop"));
}

void TestRealWindow::readoutsShowTheFreshRun()
{
    // A quick run, stopped; the next Run waits a minute for its first frame.
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.pauseEdit()->setText(QStringLiteral("1"));
    x.key("Return");
    QTRY_VERIFY(f.simulation().State.Frames > 50);
    x.key("Return");
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Run"));
    QLabel *ones = f.label("Label16");
    QLabel *frames = f.label("Label12");
    QLabel *threshold = f.label("Label14");
    QVERIFY(frames->text().toInt() > 50);
    // Where the last run's numbers are shown.
    const QRect onesArea = inWindow(ones);
    const QRect thresholdArea = inWindow(threshold);
    QTest::qWait(50);
    QVERIFY(textPixels(f.dialog.get(), onesArea) > 0);
    QVERIFY(textPixels(f.dialog.get(), thresholdArea) > 0);

    f.pauseEdit()->setText(QStringLiteral("60000"));
    x.key("Return");
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QCOMPARE(f.simulation().State.Frames, 0);
    QCOMPARE(frames->text(), QStringLiteral("0"));
    QCOMPARE(ones->text(), QString());
    QCOMPARE(threshold->text(), QString());
    // What the window shows: no count and no threshold.
    QTRY_COMPARE(textPixels(f.dialog.get(), onesArea), 0);
    QTRY_COMPARE(textPixels(f.dialog.get(), thresholdArea), 0);
}

void TestRealWindow::messageBoxForBadPause_data()
{
    QTest::addColumn<QString>("pause");
    QTest::newRow("letters") << "abc";
    QTest::newRow("fraction") << "1.5";
    QTest::newRow("trailing blank") << "200 ";
    QTest::newRow("negative") << "-5";
}

void TestRealWindow::messageBoxForBadPause()
{
    QFETCH(QString, pause);
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.pauseEdit()->setText(pause);
    x.click(centreOf(f.pauseEdit()));
    QTRY_COMPARE(QApplication::focusWidget(), f.pauseEdit());
    x.key("Return");
    QTRY_VERIFY(f.dialog->dataMismatchBox() && f.dialog->dataMismatchBox()->isVisible());
    QMessageBox *box = f.dialog->dataMismatchBox();
    QCOMPARE(box->text(), QStringLiteral("Type of data mismatch. Check again, please."));
    QCOMPARE(x.windowName(box->winId()), QStringLiteral("Input data mistake "));
    QCOMPARE(f.runButton()->text(), QStringLiteral("Run"));

    // OK closes it with the keyboard; the dialog is stopped and usable.
    x.focus(box->winId());
    QTRY_VERIFY(box->isActiveWindow());
    x.key("Return");
    QTRY_VERIFY(!f.dialog->dataMismatchBox());
    QCOMPARE(f.runButton()->text(), QStringLiteral("Run"));
    QVERIFY(!f.dialog->frameTimer().isArmed());
    QCOMPARE(f.simulation().State.Frames, 0);

    x.focus(f.dialog->winId());
    QTRY_VERIFY(f.dialog->isActiveWindow());
    f.pauseEdit()->setText(QStringLiteral("200"));
    x.click(centreOf(f.runButton()));
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QCOMPARE(f.simulation().Parameters.PauseMs, 200);
}

void TestRealWindow::exposeRepaintsTheScheme()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.pauseEdit()->setText(QStringLiteral("0"));
    x.key("Return");
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QTRY_VERIFY(!f.paintBox()->platformPaintDue());
    f.stepButton()->click();
    QTest::qWait(50);
    const QRect digit(1, 34, 7, 11);
    QVERIFY(countPixels(f.paintBox()->image(), digit, SchemePalette::DarkBlue) > 0);

    const int digitPixels = countPixels(f.paintBox()->image(), digit, SchemePalette::DarkBlue);

    // Another window covers the scheme and goes away: the uncovered window
    // is repainted, and the repaint shows the last frame whole, its input
    // digits included.
    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    cover.setGeometry(QRect(f.paintBox()->mapToGlobal(QPoint(-20, -20)), QSize(200, 120)));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTest::qWait(50);
    QVERIFY(countPixels(f.paintBox()->image(), digit, SchemePalette::DarkBlue) > 0); // still on the canvas
    QSignalSpy repaints(f.paintBox(), &SchemePaintBox::paint);
    cover.hide();
    QTRY_VERIFY(repaints.count() > 0);
    QCOMPARE(countPixels(f.paintBox()->image(), digit, SchemePalette::DarkBlue), digitPixels);
    QCOMPARE(f.simulation().State.Frames, 1);
}

void TestRealWindow::closingDuringRunExitsCleanly()
{
    QProcess program;
    program.start(QStringLiteral(VELMORA_BINARY), {});
    QVERIFY(program.waitForStarted());
    XDriver::Window window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = x.findWindowOfProcess(program.processId())) != 0, 10000);
    QTRY_COMPARE(x.windowName(window), QStringLiteral("Velmora_1"));
    QCOMPARE(x.windowSize(window), QSize(433, 249));

    x.focus(window);
    QTest::qWait(200);
    x.key("Return"); // Run
    QTest::qWait(700);
    x.requestClose(window);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void TestRealWindow::closingDuringAnExperimentExitsCleanly()
{
    // The real program with an experiment on every core, started from a
    // lesson as a user starts it; the window closed as a window manager
    // closes it. The program ends normally, with status 0, and nothing from
    // the sanitizers (in their build). The wait is a guard against a hang,
    // not a measure: bench_experiment measures the close.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ProgramExperiment program(x);
    QVERIFY2(program.start(folder.filePath(QStringLiteral("long experiment.velmora"))), qPrintable(program.why()));
    QCOMPARE(program.process().state(), QProcess::Running);
    QTest::qWait(300);
    QVERIFY(program.close(30000));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(program.errors());
    QVERIFY2(!errors.contains(QStringLiteral("Sanitizer")) && !errors.contains(QStringLiteral("runtime error")),
             qPrintable(errors));
}

void TestRealWindow::framesReachTheServerWithoutSharedMemory()
{
    // The program sends its pixels inside its requests: it maps no memory
    // shared with the X server (MIT-SHM segments, which the server makes as
    // memfd "xorg" or which are SysV segments), as a window that leaves
    // this to Qt does.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_XCB_NO_MITSHM"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELMORA_BINARY), {});
    QVERIFY(program.waitForStarted());
    XDriver::Window window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = x.findWindowOfProcess(program.processId())) != 0, 10000);
    x.focus(window);
    QTest::qWait(200);

    // Its frames reach the server all the same: the window as the server
    // holds it changes from frame to frame.
    const auto serverImage = [window] {
        return QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    };
    x.key("Return"); // Run, a frame every 200 ms
    QTest::qWait(500);
    const QImage earlier = serverImage();
    QVERIFY(!earlier.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(serverImage() != earlier, 5000);

    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QString mapped = QString::fromLocal8Bit(maps.readAll());
    QVERIFY(mapped.contains(QStringLiteral("libQt6XcbQpa"))); // the program's own mappings, read while it runs
    QVERIFY2(!mapped.contains(QStringLiteral("memfd:xorg")) && !mapped.contains(QStringLiteral("/SYSV")),
             qPrintable(mapped));

    x.requestClose(window);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
}

QTEST_MAIN(TestRealWindow)
#include "tst_realwindow.moc"
