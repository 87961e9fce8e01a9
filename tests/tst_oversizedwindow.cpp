#include "XDriver.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// Longer than the program goes on looking at its frame after it came up.
constexpr int ProgramSettleMs = 6000;
// Past the program's first looks at its frame (at 250 ms and 1 s), before
// its last ones.
constexpr int AfterFirstLooksMs = 1500;

// When the window manager starts, if there is one.
enum class Manager { None, First, Late };

QString Described(const QRect &frame, const QSize &screen)
{
    return QStringLiteral("frame %1, %2 %3x%4 on a %5x%6 screen")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(screen.width())
        .arg(screen.height());
}

} // namespace

Q_DECLARE_METATYPE(Manager)

// The real program's window on a screen too small for it (run under an
// Xvfb of 320 x 240, and of 1280 x 1024 where the window at ratio 7 does
// not fit): the window keeps its title bar and its top-left corner on the
// screen, with and without a window manager, and when the window manager
// frames it late. Along a side where it fits, it
// is centred as ever.
class TestOversizedWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void topLeftStaysOnTheScreen_data();
    void topLeftStaysOnTheScreen();

private:
    // The frame of the program's window, started with `scale` as its
    // QT_SCALE_FACTOR, once its position has settled; empty if it never
    // came up. `meanwhile` runs AfterFirstLooksMs after the window appeared.
    QRect programFrame(const QString &scale, const std::function<void()> &meanwhile);
    bool startWindowManager(QProcess &manager);
    XDriver x;
};

void TestOversizedWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(x.isOpen());
    QVERIFY(!x.windowManagerRunning());
}

bool TestOversizedWindow::startWindowManager(QProcess &manager)
{
#ifdef VELMORA_WINDOW_MANAGER
    manager.start(QStringLiteral(VELMORA_WINDOW_MANAGER), {QStringLiteral("--sm-disable")});
    return manager.waitForStarted() && QTest::qWaitFor([this] { return x.windowManagerRunning(); }, 10000);
#else
    Q_UNUSED(manager);
    return false;
#endif
}

QRect TestOversizedWindow::programFrame(const QString &scale, const std::function<void()> &meanwhile)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELMORA_BINARY), {});
    if (!program.waitForStarted())
        return {};
    XDriver::Window window = 0;
    QRect frame;
    if (QTest::qWaitFor([&] { return (window = x.findWindowOfProcess(program.processId())) != 0; }, 30000)) {
        QElapsedTimer sinceShown;
        sinceShown.start();
        if (meanwhile) {
            QTest::qWait(AfterFirstLooksMs);
            meanwhile();
        }
        QTest::qWait(std::max(0, ProgramSettleMs - int(sinceShown.elapsed())));
        frame = x.settledFrameGeometry(window, 100);
    }
    if (window == 0) {
        // Say why, for a run that failed far from here.
        qWarning("no window of the program: %s, exit status %d, stderr: %s",
                 program.state() == QProcess::Running ? "still running" : "ended", program.exitCode(),
                 program.readAllStandardError().constData());
    }
    program.terminate();
    program.waitForFinished(5000);
    return frame;
}

void TestOversizedWindow::topLeftStaysOnTheScreen_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<Manager>("manager");
    QTest::newRow("ratio 1") << QStringLiteral("1") << Manager::None;
    QTest::newRow("ratio 7") << QStringLiteral("7") << Manager::None;
    QTest::newRow("ratio 1, window manager") << QStringLiteral("1") << Manager::First;
    QTest::newRow("ratio 7, window manager") << QStringLiteral("7") << Manager::First;
    // The frame comes after the program's first looks at it.
    QTest::newRow("ratio 1, window manager started late") << QStringLiteral("1") << Manager::Late;
}

void TestOversizedWindow::topLeftStaysOnTheScreen()
{
    QFETCH(QString, scale);
    QFETCH(Manager, manager);
#ifndef VELMORA_WINDOW_MANAGER
    if (manager != Manager::None)
        QSKIP("No window manager to test with (openbox was not found when building)");
#endif
    QProcess windowManager;
    bool managerStarted = false;
    if (manager == Manager::First)
        QVERIFY(managerStarted = startWindowManager(windowManager));
    const QRect frame = programFrame(scale, [&] {
        if (manager == Manager::Late)
            managerStarted = startWindowManager(windowManager);
    });
    if (manager != Manager::None) {
        windowManager.terminate();
        windowManager.waitForFinished(5000);
        QTRY_VERIFY(!x.windowManagerRunning());
        QVERIFY(managerStarted);
    }

    const QSize screen = x.screenSize();
    const QString described = Described(frame, screen);
    qInfo("%s", qPrintable(described));
    QVERIFY2(!frame.isEmpty(), "the window came up");
    if (manager != Manager::None)
        QVERIFY2(frame.height() > 249 * scale.toInt(), "the window manager framed the window");
    // The title bar and the top-left corner on the screen.
    QVERIFY2(frame.left() >= 0 && frame.top() >= 0, qPrintable(described));
    // Along each side: the window at the screen's edge where it is longer
    // than the screen, else centred (within one logical pixel, as the
    // program places it in logical pixels).
    const int tolerance = 2 * scale.toInt();
    const auto placedAlong = [tolerance](int start, int length, int screenLength) {
        return length > screenLength ? start == 0 : std::abs(2 * start + length - screenLength) <= tolerance;
    };
    QVERIFY2(placedAlong(frame.x(), frame.width(), screen.width()), qPrintable(described));
    QVERIFY2(placedAlong(frame.y(), frame.height(), screen.height()), qPrintable(described));
}

QTEST_MAIN(TestOversizedWindow)
#include "tst_oversizedwindow.moc"
