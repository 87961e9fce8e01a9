#include "DialogFixture.h"
#include "XDriver.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QByteArrayList>
#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRgb>
#include <QScreen>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTabBar>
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

// The window as the X server shows it.
QImage screenImage(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The part of `widget` inside its border, in the window's pixels.
QRect insideOf(QWidget *widget, int border)
{
    const QRect rect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    return rect.adjusted(border, border, -border, -border);
}

// The darkest grey level in `area`: 0 for black.
int darkestIn(const QImage &image, QRect area)
{
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

// Pixels in `area` that differ from its corner (the button's face).
int markedIn(const QImage &image, QRect area)
{
    const QRgb face = image.pixel(area.topLeft());
    int marked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            marked += image.pixel(x, y) != face;
    return marked;
}

// A caption's glyphs lie inside this many pixels of the button's edge.
constexpr int ButtonBorder = 5;
// Black text: its fully covered pixels.
constexpr int BlackLevel = 16;
// A disabled caption: no pixel darker than this, in any style.
constexpr int DisabledLevel = 96;

} // namespace

// What a user sees of the real window under an X server (Xvfb), in the style
// the suite runs with (the default, or -style fusion / -style windows).
class TestAppearance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void disabledStepLooksDisabled();
    void captionsStayBlackInInactiveWindow();
    void paintBoxMeetsItsPanelWithoutSeam();
    void pageKeysFromEveryControl_data();
    void pageKeysFromEveryControl();
    void focusIsShownOnEveryControl_data();
    void focusIsShownOnEveryControl();
    void centredWithoutWindowManager();
    void centredWithWindowManager();
    void centredWhenFramedLate();
    void leftWhereTheUserMovedIt();
    void fullScreenAndBack_data();
    void fullScreenAndBack();
    void openedFullScreenAndBack_data();
    void openedFullScreenAndBack();

private:
    bool showFocused(DialogFixture &f);
    // The frame of the program's window, started as a user starts it, once
    // its position has settled; `meanwhile` runs AfterFirstLooksMs after the
    // window appeared.
    QRect programFrame(const std::function<void(XDriver::Window)> &meanwhile = {});
    bool startWindowManager(QProcess &manager);
    XDriver x;
};

void TestAppearance::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(x.isOpen());
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    qInfo("style: %s", qPrintable(QApplication::style()->name()));
}

bool TestAppearance::showFocused(DialogFixture &f)
{
    f.dialog->show();
    if (!QTest::qWaitForWindowExposed(f.dialog.get()))
        return false;
    x.focus(f.dialog->winId());
    if (!QTest::qWaitForWindowActive(f.dialog.get()))
        return false;
    QTest::qWait(50); // the first paint reaches the server
    return true;
}

void TestAppearance::disabledStepLooksDisabled()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    QVERIFY(!f.stepButton()->isEnabled());
    QVERIFY(f.stepButton()->font().bold() && f.runButton()->font().bold());

    // Run as designed: a black caption. Step, disabled: a caption drawn, but
    // nowhere black or near it.
    QImage shot = screenImage(f.dialog.get());
    const QRect run = insideOf(f.runButton(), ButtonBorder);
    const QRect step = insideOf(f.stepButton(), ButtonBorder);
    qInfo("darkest grey: Run %d, disabled Step %d", darkestIn(shot, run), darkestIn(shot, step));
    QVERIFY2(darkestIn(shot, run) <= BlackLevel, qPrintable(QString::number(darkestIn(shot, run))));
    QVERIFY(markedIn(shot, step) > 20);
    QVERIFY2(darkestIn(shot, step) >= DisabledLevel, qPrintable(QString::number(darkestIn(shot, step))));

    // The first Run enables Step: from then on it is black like Run.
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    QVERIFY(f.stepButton()->isEnabled());
    QTRY_VERIFY(darkestIn(screenImage(f.dialog.get()), step) <= BlackLevel);
}

void TestAppearance::captionsStayBlackInInactiveWindow()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    QWidget other;
    other.setGeometry(10, 10, 120, 60);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    x.focus(other.winId());
    QTRY_VERIFY(!f.dialog->isActiveWindow());
    QTest::qWait(50);
    const QImage shot = screenImage(f.dialog.get());
    QVERIFY(darkestIn(shot, insideOf(f.runButton(), ButtonBorder)) <= BlackLevel);
    QVERIFY(darkestIn(shot, insideOf(f.label("Label11"), 0)) <= BlackLevel);
    QVERIFY(darkestIn(shot, insideOf(f.stepButton(), ButtonBorder)) >= DisabledLevel);
}

void TestAppearance::paintBoxMeetsItsPanelWithoutSeam()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.pages()->setCurrentIndex(1);
    QTRY_VERIFY(!f.paintBox()->platformPaintDue());
    QTest::qWait(50);
    const QImage shot = screenImage(f.dialog.get());

    // Inside the panel's bevel, around the paint box, and in the paint box
    // outside the scheme's frame (left of x = 11, right of x = 257, below
    // the Ob output): one colour.
    QWidget *panel = f.get<QWidget>("Panel3");
    QWidget *box = f.paintBox();
    auto inWindow = [](QWidget *w, QPoint p) { return w->mapTo(w->window(), p); };
    const QList<QPoint> around{
        inWindow(panel, {4, 40}),   inWindow(panel, {4, 170}),  inWindow(panel, {150, 4}),
        inWindow(panel, {150, 172}), inWindow(panel, {308, 90}), inWindow(panel, {7, 7}),
        inWindow(box, {0, 150}),    inWindow(box, {5, 10}),     inWindow(box, {9, 155}),
        inWindow(box, {262, 150}),  inWindow(box, {297, 160}),  inWindow(box, {280, 100}),
    };
    const QRgb panelColour = shot.pixel(around.first());
    for (const QPoint &p : around)
        QVERIFY2(shot.pixel(p) == panelColour,
                 qPrintable(QStringLiteral("(%1, %2): %3, the panel %4")
                                .arg(p.x())
                                .arg(p.y())
                                .arg(QColor(shot.pixel(p)).name(), QColor(panelColour).name())));
}

void TestAppearance::pageKeysFromEveryControl_data()
{
    QTest::addColumn<QStringList>("keys"); // X key names, pressed together
    QTest::addColumn<int>("direction");    // +1: the next page, -1: the previous one
    QTest::newRow("Ctrl+Tab") << QStringList{"Control_L", "Tab"} << +1;
    QTest::newRow("Ctrl+Shift+Tab") << QStringList{"Control_L", "Shift_L", "Tab"} << -1;
    QTest::newRow("Ctrl+PgDown") << QStringList{"Control_L", "Next"} << +1;
    QTest::newRow("Ctrl+PgUp") << QStringList{"Control_L", "Prior"} << -1;
}

void TestAppearance::pageKeysFromEveryControl()
{
    QFETCH(QStringList, keys);
    QFETCH(int, direction);
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun(); // Step can take the focus once a run has started
    QVERIFY(f.stepButton()->isEnabled());
    const QByteArrayList names{keys.value(0).toLatin1(), keys.value(1).toLatin1(), keys.value(2).toLatin1()};
    auto press = [&] {
        if (keys.size() == 2)
            x.keys({names[0].constData(), names[1].constData()});
        else
            x.keys({names[0].constData(), names[1].constData(), names[2].constData()});
    };

    // On every page, from every control that can take the focus there: the
    // page's own, the tab bar, Run and Step.
    const int count = f.pages()->count();
    QVERIFY(count >= 2);
    int tried = 0;
    for (int page = 0; page < count; ++page) {
        f.pages()->setCurrentIndex(page);
        QCoreApplication::processEvents();
        QList<QWidget *> controls;
        for (QWidget *widget : f.dialog->findChildren<QWidget *>())
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
                && !widget->focusProxy()) // the page control hands its focus to the tab bar
                controls << widget;
        for (QWidget *control : controls) {
            const QString where = QStringLiteral("%1 on page %2").arg(control->objectName()).arg(page);
            f.pages()->setCurrentIndex(page);
            control->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), control);
            auto *slider = qobject_cast<QAbstractSlider *>(control);
            const int position = slider ? slider->value() : 0;
            press();
            QTRY_VERIFY2(f.pages()->currentIndex() == (page + direction + count) % count, qPrintable(where));
            if (slider)
                QVERIFY2(slider->value() == position, qPrintable(where)); // the control did not take the key
            ++tried;
        }
    }
    qInfo("%d controls on %d pages", tried, count);
    QVERIFY(tried >= 12);
}

void TestAppearance::focusIsShownOnEveryControl_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("Data-in") << 0;
    QTest::newRow("Demonstration") << 1;
    QTest::newRow("History") << 2;
}

void TestAppearance::focusIsShownOnEveryControl()
{
    // Tab goes round the controls of the page in front, and the tab bar, Run
    // and Step: the control that takes the focus looks different from the
    // moment before, as the X server shows it.
    QFETCH(int, page);
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun(); // Step can take the focus once a run has started
    f.stepButton()->click(); // a frame on the History page
    QVERIFY(f.stepButton()->isEnabled());
    f.pages()->setCurrentIndex(page);
    QTRY_VERIFY(f.pages()->currentIndex() == page && f.pages()->currentWidget()->isVisible());
    if (page == 2) // built when first shown
        QTRY_VERIFY(f.dialog->findChild<QWidget *>(QStringLiteral("HistoryChart"))
                    && f.dialog->findChild<QWidget *>(QStringLiteral("HistoryChart"))->isVisible());
    f.pages()->tabBar()->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), f.pages()->tabBar());

    QSet<QWidget *> expected;
    for (QWidget *widget : f.dialog->findChildren<QWidget *>())
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
            && !widget->focusProxy())
            expected << widget;
    QStringList names;
    for (QWidget *widget : std::as_const(expected))
        names << widget->objectName();
    names.sort();
    qInfo("%s", qPrintable(names.join(u' ')));
    QVERIFY(expected.size() >= 3); // the tab bar, Run and Step at least

    QSet<QWidget *> shown;
    QStringList unmarked;
    for (int presses = 0; presses < 3 * expected.size() && shown.size() < expected.size(); ++presses) {
        QWidget *before = QApplication::focusWidget();
        QTest::qWait(80); // the last change has reached the server
        const QImage earlier = screenImage(f.dialog.get());
        x.key("Tab");
        QTRY_VERIFY(QApplication::focusWidget() != before);
        QWidget *control = QApplication::focusWidget();
        QVERIFY2(expected.contains(control), qPrintable(control->objectName()));
        if (shown.contains(control))
            continue;
        shown << control;
        const QRect area(control->mapTo(f.dialog.get(), QPoint(0, 0)), control->size());
        const bool marked = QTest::qWaitFor([&] { return screenImage(f.dialog.get()).copy(area) != earlier.copy(area); },
                                            1000);
        if (!marked)
            unmarked << control->objectName();
    }
    QCOMPARE(shown.size(), expected.size()); // Tab reaches every control
    QVERIFY2(unmarked.isEmpty(), qPrintable(QStringLiteral("no sign of focus: ") + unmarked.join(u' ')));
}

QRect TestAppearance::programFrame(const std::function<void(XDriver::Window)> &meanwhile)
{
    QProcess program;
    program.start(QStringLiteral(VELMORA_BINARY), {});
    if (!program.waitForStarted())
        return {};
    XDriver::Window window = 0;
    QRect frame;
    // A machine busy building can keep the window from coming up for seconds.
    if (QTest::qWaitFor([&] { return (window = x.findWindowOfProcess(program.processId())) != 0; }, 30000)) {
        QElapsedTimer sinceShown;
        sinceShown.start();
        if (meanwhile) {
            QTest::qWait(AfterFirstLooksMs);
            meanwhile(window);
        }
        // Wait until the position has settled (a window manager frames the
        // window, the program puts itself right for the frame, looking again
        // for a few seconds after it came up).
        QTest::qWait(std::max(0, ProgramSettleMs - int(sinceShown.elapsed())));
        frame = x.settledFrameGeometry(window, 100);
    } else {
        // Say why, for a run that failed far from here.
        qWarning("no window of the program: %s, exit status %d, stderr: %s",
                 program.state() == QProcess::Running ? "still running" : "ended", program.exitCode(),
                 program.readAllStandardError().constData());
    }
    program.terminate();
    program.waitForFinished(5000);
    return frame;
}

void TestAppearance::centredWithoutWindowManager()
{
    QVERIFY(!x.windowManagerRunning());
    const QRect frame = programFrame();
    QCOMPARE(frame.size(), QSize(433, 249)); // no frame around the client area
    const QSize screen = x.screenSize();
    // Centres within one pixel: twice the offset within two.
    QVERIFY2(std::abs(2 * frame.x() + frame.width() - screen.width()) <= 2, qPrintable(QString::number(frame.x())));
    QVERIFY2(std::abs(2 * frame.y() + frame.height() - screen.height()) <= 2, qPrintable(QString::number(frame.y())));
}

bool TestAppearance::startWindowManager(QProcess &manager)
{
#ifdef VELMORA_WINDOW_MANAGER
    manager.start(QStringLiteral(VELMORA_WINDOW_MANAGER), {QStringLiteral("--sm-disable")});
    return manager.waitForStarted() && QTest::qWaitFor([this] { return x.windowManagerRunning(); }, 10000);
#else
    Q_UNUSED(manager);
    return false;
#endif
}

namespace {

QString Described(const QRect &frame)
{
    return QStringLiteral("frame %1, %2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

// Centred within one pixel: twice the offset within two.
bool CentredOn(const QRect &frame, const QSize &screen)
{
    return std::abs(2 * frame.x() + frame.width() - screen.width()) <= 2
           && std::abs(2 * frame.y() + frame.height() - screen.height()) <= 2;
}

bool Framed(const QRect &frame)
{
    return frame.width() >= 433 && frame.height() > 249;
}

} // namespace

void TestAppearance::centredWithWindowManager()
{
#ifndef VELMORA_WINDOW_MANAGER
    QSKIP("No window manager to test with (openbox was not found when building)");
#else
    QProcess manager;
    QVERIFY(startWindowManager(manager));
    const QRect frame = programFrame();
    manager.terminate();
    manager.waitForFinished(5000);

    QVERIFY2(Framed(frame), "the window manager framed the window");
    QVERIFY2(CentredOn(frame, x.screenSize()), qPrintable(Described(frame)));
#endif
}

void TestAppearance::centredWhenFramedLate()
{
    // The window manager frames the window only after the program's first
    // looks at its frame (here it starts after the program; a busy machine
    // can delay it as long): the window is centred, frame included, all the
    // same.
#ifndef VELMORA_WINDOW_MANAGER
    QSKIP("No window manager to test with (openbox was not found when building)");
#else
    QVERIFY(!x.windowManagerRunning());
    QProcess manager;
    bool started = false;
    const QRect frame = programFrame([&](XDriver::Window) { started = startWindowManager(manager); });
    manager.terminate();
    manager.waitForFinished(5000);

    QVERIFY(started);
    QVERIFY2(Framed(frame), "the window manager framed the window");
    QVERIFY2(CentredOn(frame, x.screenSize()), qPrintable(Described(frame)));
#endif
}

void TestAppearance::leftWhereTheUserMovedIt()
{
    // Moved away from the centre while the program still looks at its
    // frame, the window stays where it was put.
#ifndef VELMORA_WINDOW_MANAGER
    QSKIP("No window manager to test with (openbox was not found when building)");
#else
    QProcess manager;
    QVERIFY(startWindowManager(manager));
    QRect moved;
    const QRect frame = programFrame([&](XDriver::Window window) {
        const QRect before = x.frameGeometry(window);
        x.moveWindow(window, QPoint(100, 80));
        if (QTest::qWaitFor([&] { return x.frameGeometry(window) != before; }, 2000)) {
            QTest::qWait(300);
            moved = x.frameGeometry(window);
        }
    });
    manager.terminate();
    manager.waitForFinished(5000);

    QVERIFY2(Framed(moved) && !CentredOn(moved, x.screenSize()), qPrintable(Described(moved)));
    QCOMPARE(frame, moved);
#endif
}

void TestAppearance::openedFullScreenAndBack_data()
{
    QTest::addColumn<QByteArray>("leave"); // the X key that gives the window back
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("F11") << QByteArray("F11") << QStringList();
    QTest::newRow("zoomed, Esc") << QByteArray("Escape") << QStringList{QStringLiteral("--zoom=150")};
}

void TestAppearance::openedFullScreenAndBack()
{
    // Opened with --full-screen, the window fills the screen, and F11 or Esc
    // gives it the place and size it opens with without --full-screen, under
    // a window manager.
#ifndef VELMORA_WINDOW_MANAGER
    QSKIP("No window manager to test with (openbox was not found when building)");
#else
    QFETCH(QByteArray, leave);
    QFETCH(QStringList, arguments);
    QProcess manager;
    QVERIFY(startWindowManager(manager));
    const auto settledFrame = [&](const QStringList &programArguments, const QByteArray &key, QRect *full) {
        QProcess program;
        program.start(QStringLiteral(VELMORA_BINARY), programArguments);
        if (!program.waitForStarted())
            return QRect();
        XDriver::Window window = 0;
        if (!QTest::qWaitFor([&] { return (window = x.findWindowOfProcess(program.processId())) != 0; }, 10000))
            window = 0;
        QRect frame;
        if (window) {
            QTest::qWait(ProgramSettleMs);
            frame = x.settledFrameGeometry(window, 150);
            if (full) {
                *full = frame;
                x.focus(window);
                x.key(key.constData());
                frame = x.settledFrameGeometry(window, 150);
            }
        }
        program.terminate();
        program.waitForFinished(5000);
        return frame;
    };
    const QRect opened = settledFrame(arguments, {}, nullptr);
    QRect full;
    const QRect after = settledFrame(arguments + QStringList{QStringLiteral("--full-screen")}, leave, &full);
    manager.terminate();
    manager.waitForFinished(5000);

    QVERIFY2(Framed(opened) && CentredOn(opened, x.screenSize()), qPrintable(Described(opened)));
    QCOMPARE(full, QRect(QPoint(0, 0), x.screenSize()));
    QCOMPARE(after, opened);
#endif
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"

void TestAppearance::fullScreenAndBack_data()
{
    QTest::addColumn<QByteArray>("leave"); // the X key that gives the window back
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("F11 and F11") << QByteArray("F11") << QStringList();
    QTest::newRow("zoomed, F11 and Esc") << QByteArray("Escape") << QStringList{QStringLiteral("--zoom=150")};
}

void TestAppearance::fullScreenAndBack()
{
    // F11 fills the screen; F11 or Esc gives the window back exactly the
    // place and size it had, under a window manager.
#ifndef VELMORA_WINDOW_MANAGER
    QSKIP("No window manager to test with (openbox was not found when building)");
#else
    QFETCH(QByteArray, leave);
    QFETCH(QStringList, arguments);
    QProcess manager;
    QVERIFY(startWindowManager(manager));
    QProcess program;
    program.start(QStringLiteral(VELMORA_BINARY), arguments);
    QVERIFY(program.waitForStarted());
    XDriver::Window window = 0;
    QVERIFY(QTest::qWaitFor([&] { return (window = x.findWindowOfProcess(program.processId())) != 0; }, 10000));
    QTest::qWait(ProgramSettleMs);
    const QRect before = x.settledFrameGeometry(window, 150);
    x.focus(window);
    x.key("F11");
    const QRect full = x.settledFrameGeometry(window, 150);
    x.key(leave.constData());
    const QRect after = x.settledFrameGeometry(window, 150);
    program.terminate();
    program.waitForFinished(5000);
    manager.terminate();
    manager.waitForFinished(5000);

    QCOMPARE(full, QRect(QPoint(0, 0), x.screenSize()));
    QCOMPARE(after, before);
#endif
}
