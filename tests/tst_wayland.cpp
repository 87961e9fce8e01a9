#include "DialogFixture.h"
#include "FixedClock.h"
#include "WestonScene.h"
#include "WestonScreen.h"
#include "XDriver.h"
#include "zoom/ZoomSteps.h"

#include "dialog/TPagesDlg.h"
#include "scheme/Beeper.h"
#include "scheme/SchemePaintBox.h"
#include "scheme/SchemePalette.h"

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QRgb>
#include <QScreen>
#include <QSignalSpy>
#include <QSize>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace {

// How long the screen may take to show what a test waits for: the real
// program under the sanitizers, on a full machine, has taken over 5 s to
// draw its title bar.
constexpr int ScreenTimeoutMs = 15000;
constexpr int ProgramTimeoutMs = 15000;
// The first input's digit on the scheme, in the paint box (n = 5).
const QRect FirstDigit(1, 34, 7, 11);
// The pointer is parked in the bottom right corner of Weston's screen,
// where little of its image shows, and left out when windows are looked for.
constexpr int PointerCornerSize = 32;
// A place on the X screen off Weston's window (tests/weston-run).
constexpr int OffWeston = 32;
// The title bar that Qt draws on Wayland: the band of its text and buttons.
constexpr int TitleBandTop = 5;
constexpr int TitleBandBottom = 25;
constexpr int ButtonsWidth = 90;
constexpr int DarkLevel = 100;
// Pixels in which the window on the screen may differ from its own grab.
constexpr int AllowedDifferingPixels = 100;

// Counts the expose events of a window, as the system sends them.
class ExposeCounter : public QObject {
public:
    explicit ExposeCounter(QWindow *window) { window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Expose;
        return false;
    }
};

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += (a.pixel(x, y) & RGB_MASK) != (b.pixel(x, y) & RGB_MASK);
    return count;
}

QString describe(QRect r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool isDark(QRgb pixel)
{
    return qGray(pixel) < DarkLevel;
}

// Dark pixels (text, button glyphs) in `area` of `screen`.
QList<QPoint> darkPixels(const QImage &screen, QRect area)
{
    QList<QPoint> found;
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (isDark(screen.pixel(x, y)))
                found << QPoint(x, y);
    return found;
}

QRect boundingBox(const QList<QPoint> &points)
{
    QRect box;
    for (const QPoint &point : points)
        box |= QRect(point, QSize(1, 1));
    return box;
}

// The centre of `widget` in its window.
QPoint centreInWindow(const QWidget *widget)
{
    return widget->mapTo(widget->window(), widget->rect().center());
}

QProcessEnvironment sessionEnvironment()
{
    // As a Wayland desktop session has it: Qt chooses the platform itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    return environment;
}

} // namespace

// The program on Wayland, under a Weston started for the test (weston-run).
//
// Headless, Weston has no input devices, so keys and clicks are Qt Test's:
// they enter Qt where the Wayland plugin hands over the events it reads
// from the compositor (QWindowSystemInterface), and from there take the
// path of real ones to the focus widget and the dialog's default button.
// Not exercised then: the compositor's keyboard focus and the plugin's
// translation of key codes. With Weston's X11 backend on an Xvfb of its
// own (DISPLAY set), the keyboard and pointer are real: XTEST events reach
// Weston, which sends them to the focused client as Wayland events; the
// tests that need them are skipped headless.
//
// What is seen is read from Weston's screen, as Weston composed it.
class TestWayland : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsAsDrawn();
    void enterRunsAndStops();
    void enterStepsWhenStepHasFocus();
    void escapeDoesNothing();
    void fullScreenAndBack();
    void messageBoxForBadPause_data();
    void messageBoxForBadPause();
    void canvasKeepsFramesThroughItsOwnRepaints();
    void uncoveringNeedsNoRepaint();
    void showingAgainRepaintsTheScheme();
    void framesThatBeepRunQuietly();

    void realKeysRunStepAndStop();
    void realKeysEscapeAndMessageBox();
    void focusChangesKeepTheFrames();

    void realProgramComesUpQuietly();
    void realProgramOnWaylandClosesCleanly();
    void realProgramFallsBackToX11();

private:
    bool realInput() const { return m_x.isOpen(); }
    void parkPointer();
    QRect pointerCorner() const;
    bool screenIsEmpty();
    // The screen once `condition` holds for it, or the last one read.
    QImage screenWhen(const std::function<bool(const QImage &)> &condition);
    QRect clientArea(const QImage &screen, const QWidget *window) const;
    bool showAndFocus(DialogFixture &f);
    void clickOnScreen(const QWidget *widget);
    int digitPixelsOnScreen(const QImage &screen, const DialogFixture &f) const;
    int digitPixelsAt(const QImage &screen, QRect client, const DialogFixture &f) const;

    XDriver m_x;
    QSize m_screenSize;
    // Screen pixels to one of the program's (Weston's --scale).
    int m_scale = 1;
};

void TestWayland::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY(qEnvironmentVariableIsSet("WAYLAND_DISPLAY"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
    const QImage screen = WestonScreen::grab();
    QVERIFY2(!screen.isNull(), "weston-screenshooter cannot read the screen");
    m_screenSize = screen.size();
    m_scale = screen.width() / QGuiApplication::primaryScreen()->geometry().width();
    QVERIFY(m_scale >= 1);
    parkPointer();
    QTRY_VERIFY2_WITH_TIMEOUT(screenIsEmpty(),
                              qPrintable(QStringLiteral("something on the screen at %1")
                                             .arg(describe(WestonScreen::windowsArea(WestonScreen::grab(),
                                                                                     pointerCorner())))),
                              ScreenTimeoutMs * 3);
    qInfo("input: %s; scale %d", realInput() ? "real, through Weston's X11 backend" : "Qt Test's, headless",
          m_scale);
}

void TestWayland::init()
{
    // Anything Qt has to say on Wayland (a window placed, a request the
    // compositor cannot grant) fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    parkPointer();
}

void TestWayland::cleanup()
{
    // Windows left over from a failed test would hide the next one's.
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->hide();
    parkPointer();
    QTRY_VERIFY(screenIsEmpty());
}

void TestWayland::parkPointer()
{
    if (!realInput())
        return;
    // Weston follows the X pointer's moves relatively, from where it entered
    // Weston's window; out and in again, it is where XTEST puts it.
    m_x.movePointer(QPoint(m_screenSize.width() + OffWeston, m_screenSize.height() + OffWeston));
    m_x.movePointer(QPoint(m_screenSize.width() - 1, m_screenSize.height() - 1));
}

QRect TestWayland::pointerCorner() const
{
    if (!realInput())
        return {};
    return QRect(QPoint(m_screenSize.width(), m_screenSize.height()) - QPoint(PointerCornerSize, PointerCornerSize),
                 QSize(PointerCornerSize, PointerCornerSize));
}

bool TestWayland::screenIsEmpty()
{
    const QImage screen = WestonScreen::grab();
    return !screen.isNull() && WestonScreen::windowsArea(screen, pointerCorner()).isEmpty();
}

QImage TestWayland::screenWhen(const std::function<bool(const QImage &)> &condition)
{
    QImage screen;
    QDeadlineTimer deadline(ScreenTimeoutMs);
    do {
        screen = WestonScreen::grab();
        if (!screen.isNull() && condition(screen))
            break;
        QTest::qWait(20);
    } while (!deadline.hasExpired());
    return screen;
}

QRect TestWayland::clientArea(const QImage &screen, const QWidget *window) const
{
    return WestonScreen::clientArea(screen, window, pointerCorner(), m_scale);
}

bool TestWayland::showAndFocus(DialogFixture &f)
{
    f.dialog->show();
    if (!QTest::qWaitForWindowExposed(f.dialog.get()))
        return false;
    // Qt's Wayland plugin does not claim window activation; Weston gives a
    // new window the keyboard focus of its seat, when it has one.
    if (realInput())
        return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == f.dialog->windowHandle(); });
    return true;
}

void TestWayland::clickOnScreen(const QWidget *widget)
{
    const QImage screen = screenWhen([&](const QImage &s) { return !clientArea(s, widget->window()).isEmpty(); });
    const QRect client = clientArea(screen, widget->window());
    m_x.click(client.topLeft() + centreInWindow(widget));
    parkPointer();
}

int TestWayland::digitPixelsOnScreen(const QImage &screen, const DialogFixture &f) const
{
    return digitPixelsAt(screen, clientArea(screen, f.dialog.get()), f);
}

int TestWayland::digitPixelsAt(const QImage &screen, QRect client, const DialogFixture &f) const
{
    if (client.isEmpty())
        return -1;
    const QPoint box = client.topLeft() + f.paintBox()->mapTo(f.dialog.get(), QPoint(0, 0)) * m_scale;
    const QRect digit(box + FirstDigit.topLeft() * m_scale, FirstDigit.size() * m_scale);
    return WestonScreen::countPixels(screen, digit, SchemePalette::DarkBlue);
}

void TestWayland::showsAsDrawn()
{
    DialogFixture f;
    QVERIFY(showAndFocus(f));
    QCOMPARE(f.dialog->size(), QSize(433, 249));
    QCOMPARE(f.pages()->currentWidget()->objectName(), QStringLiteral("TabSheet1"));

    // Weston shows the window where it chooses, as the dialog drew it. (Up
    // to a few pixels: headless the window is never active, and the style
    // draws the slider ticks of its first paint in the active colours.)
    const QImage drawn = f.dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage screen = screenWhen([&](const QImage &s) {
        const QRect client = clientArea(s, f.dialog.get());
        return !client.isEmpty()
               && differingPixels(s.copy(client), drawn) <= AllowedDifferingPixels * m_scale * m_scale;
    });
    const QRect client = clientArea(screen, f.dialog.get());
    QCOMPARE(client.size(), QSize(433, 249) * m_scale);
    QCOMPARE(drawn.size(), client.size());
    QVERIFY2(differingPixels(screen.copy(client), drawn) <= AllowedDifferingPixels * m_scale * m_scale,
             qPrintable(QStringLiteral("%1 pixels differ").arg(differingPixels(screen.copy(client), drawn))));
}

void TestWayland::enterRunsAndStops()
{
    DialogFixture f;
    QVERIFY(showAndFocus(f));
    QWindow *window = f.dialog->windowHandle();
    QVERIFY(f.dialog->focusWidget() != f.stepButton());
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QVERIFY(f.dialog->frameTimer().isArmed());
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Run"));
    QVERIFY(!f.dialog->frameTimer().isArmed());
}

void TestWayland::enterStepsWhenStepHasFocus()
{
    DialogFixture f;
    QVERIFY(showAndFocus(f));
    QWindow *window = f.dialog->windowHandle();
    f.pauseEdit()->setText(QStringLiteral("0")); // frames only by Step
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));

    QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(f.stepButton()));
    QTRY_COMPARE(f.simulation().State.Frames, 1);
    QCOMPARE(f.dialog->focusWidget(), f.stepButton());
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(f.simulation().State.Frames, 2);
    QCOMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QCOMPARE(f.label("Label12")->text(), QStringLiteral("2"));
}

void TestWayland::escapeDoesNothing()
{
    DialogFixture f;
    QVERIFY(showAndFocus(f));
    QWindow *window = f.dialog->windowHandle();
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::qWait(100);
    QVERIFY(f.dialog->isVisible());
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::qWait(100);
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.runButton()->text(), QStringLiteral("Stop"));
}

void TestWayland::fullScreenAndBack()
{
    // The compositor places the window and fills its screen with it; the
    // window comes back at its size and zoom. Where it comes back is the
    // compositor's to choose.
    DialogFixture f;
    QVERIFY(showAndFocus(f));
    f.dialog->setZoom(125);
    QTRY_COMPARE(f.dialog->size(), QSize(541, 311));
    // Real keys where Weston has a keyboard; headless, where no window has
    // the focus that a window's keys need, the action itself.
    const auto press = [&](const char *key) {
        if (realInput())
            m_x.key(key);
        else
            f.dialog->toggleFullScreen();
    };
    press("F11");
    const QSize screen = f.dialog->screen()->geometry().size();
    QTRY_COMPARE_WITH_TIMEOUT(f.dialog->size(), screen, ScreenTimeoutMs);
    QVERIFY(f.dialog->isFullScreen());
    QTRY_COMPARE(f.dialog->zoom(), ZoomSteps::LargestFitting(QSize(433, 249), screen));
    press("Escape");
    QTRY_COMPARE_WITH_TIMEOUT(f.dialog->size(), QSize(541, 311), ScreenTimeoutMs);
    QVERIFY(!f.dialog->isFullScreen());
    QCOMPARE(f.dialog->zoom(), 125);
}

void TestWayland::messageBoxForBadPause_data()
{
    QTest::addColumn<QString>("pause");
    QTest::newRow("letters") << "abc";
    QTest::newRow("trailing blank") << "200 ";
    QTest::newRow("negative") << "-5";
}

void TestWayland::messageBoxForBadPause()
{
    QFETCH(QString, pause);
    DialogFixture f;
    QVERIFY(showAndFocus(f));
    QWindow *window = f.dialog->windowHandle();
    f.pauseEdit()->setText(pause);
    // The key goes to the tab bar, which has the focus, and from there to
    // the default button. Not to the line edit: with no seat, Qt's Wayland
    // plugin crashes when a line edit asks it for the seat's text input.
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY(f.dialog->dataMismatchBox() && f.dialog->dataMismatchBox()->isVisible());
    QMessageBox *box = f.dialog->dataMismatchBox();
    // A window of its own, mapped by the compositor, with the caption in the
    // title that Qt hands it and draws.
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QCOMPARE(box->text(), QStringLiteral("Type of data mismatch. Check again, please."));
    QCOMPARE(box->windowHandle()->title(), QStringLiteral("Input data mistake "));
    QCOMPARE(box->windowHandle()->transientParent(), window);
    QCOMPARE(f.runButton()->text(), QStringLiteral("Run"));

    // The dialog takes no keys while the box is open; Enter closes the box.
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(f.dialog->dataMismatchBox());
    QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    QTRY_VERIFY(!f.dialog->dataMismatchBox());
    QCOMPARE(f.runButton()->text(), QStringLiteral("Run"));
    QVERIFY(!f.dialog->frameTimer().isArmed());
    QCOMPARE(f.simulation().State.Frames, 0);

    f.pauseEdit()->setText(QStringLiteral("200"));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(f.runButton()));
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QCOMPARE(f.simulation().Parameters.PauseMs, 200);
}

void TestWayland::canvasKeepsFramesThroughItsOwnRepaints()
{
    DialogFixture f;
    QVERIFY(showAndFocus(f));
    f.pauseEdit()->setText(QStringLiteral("0"));
    QTest::keyClick(f.dialog->windowHandle(), Qt::Key_Return);
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QTRY_VERIFY(!f.paintBox()->platformPaintDue());
    f.stepButton()->click();
    QImage screen = screenWhen([&](const QImage &s) { return digitPixelsOnScreen(s, f) > 0; });
    QVERIFY(digitPixelsOnScreen(screen, f) > 0);

    // The program's own repaints show the canvas as it stands.
    ExposeCounter exposes(f.dialog->windowHandle());
    f.paintBox()->update();
    f.dialog->update();
    f.dialog->repaint();
    QTest::qWait(200);
    QVERIFY(!f.paintBox()->platformPaintDue());
    screen = WestonScreen::grab();
    QVERIFY(digitPixelsOnScreen(screen, f) > 0);
    QVERIFY(countPixels(f.paintBox()->image(), FirstDigit, SchemePalette::DarkBlue) > 0);
    QCOMPARE(exposes.count, 0);
    QCOMPARE(f.simulation().State.Frames, 1);
}

void TestWayland::uncoveringNeedsNoRepaint()
{
    DialogFixture f;
    QVERIFY(showAndFocus(f));
    f.pauseEdit()->setText(QStringLiteral("0"));
    QTest::keyClick(f.dialog->windowHandle(), Qt::Key_Return);
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QTRY_VERIFY(!f.paintBox()->platformPaintDue());
    f.stepButton()->click();
    QImage screen = screenWhen([&](const QImage &s) { return digitPixelsOnScreen(s, f) > 0; });
    const QRect client = clientArea(screen, f.dialog.get());
    QVERIFY(digitPixelsAt(screen, client, f) > 0);

    // A window over the whole screen, then gone: on X11 the uncovered window
    // is repainted; a Wayland compositor shows what it kept of it, with the
    // frame's digits.
    {
        QWidget cover;
        cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        cover.showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        screen = screenWhen([&](const QImage &s) { return digitPixelsAt(s, client, f) == 0; });
        QCOMPARE(digitPixelsAt(screen, client, f), 0); // covered
    }
    screen = screenWhen([&](const QImage &s) { return digitPixelsAt(s, client, f) > 0; });
    QVERIFY(digitPixelsAt(screen, client, f) > 0);
    QVERIFY(!f.paintBox()->platformPaintDue());
    QVERIFY(countPixels(f.paintBox()->image(), FirstDigit, SchemePalette::DarkBlue) > 0);
    QCOMPARE(f.simulation().State.Frames, 1);
}

void TestWayland::showingAgainRepaintsTheScheme()
{
    DialogFixture f;
    QVERIFY(showAndFocus(f));
    f.pauseEdit()->setText(QStringLiteral("0"));
    QTest::keyClick(f.dialog->windowHandle(), Qt::Key_Return);
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QTRY_VERIFY(!f.paintBox()->platformPaintDue());
    f.stepButton()->click();
    QVERIFY(digitPixelsOnScreen(screenWhen([&](const QImage &s) { return digitPixelsOnScreen(s, f) > 0; }), f) > 0);

    // Hidden and shown again, the window is mapped anew and asks for a
    // repaint: the scheme is redrawn with the last frame whole, its digits
    // included.
    QSignalSpy repaints(f.paintBox(), &SchemePaintBox::paint);
    f.dialog->hide();
    QTRY_VERIFY(screenIsEmpty());
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    QTRY_VERIFY(repaints.count() > 0);
    QImage screen = screenWhen([&](const QImage &s) { return digitPixelsOnScreen(s, f) > 0; });
    QVERIFY(digitPixelsOnScreen(screen, f) > 0);
    QVERIFY(countPixels(f.paintBox()->image(), FirstDigit, SchemePalette::DarkBlue) > 0);
    QCOMPARE(f.simulation().State.Frames, 1);
}

void TestWayland::framesThatBeepRunQuietly()
{
    // With the system's beeper. Qt's Wayland plugin has no beep (Wayland
    // has no protocol for one in Debian 12's compositors): the sound is
    // absent on Wayland, and the frames that would beep run as the others.
    FixedClock clock(0);
    TPagesDlg dialog(nullptr, &clock);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *pause = dialog.findChild<QLineEdit *>(QStringLiteral("Edit4"));
    auto *probability = dialog.findChild<QSlider *>(QStringLiteral("TrackBar1"));
    auto *switchProbability = dialog.findChild<QSlider *>(QStringLiteral("TrackBar2"));
    pause->setText(QStringLiteral("1"));
    // Every input 1 and no switch signal: Ob is 1, and beeps, from the
    // frame after the neuron is trained.
    probability->setValue(probability->maximum());
    switchProbability->setValue(switchProbability->minimum());
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    QTRY_VERIFY(dialog.simulation().State.Frames >= 50);
    QCOMPARE(dialog.simulation().State.Ob, 1);
    SystemBeeper().Beep();
}

void TestWayland::realKeysRunStepAndStop()
{
    if (!realInput())
        QSKIP("Headless Weston has no keyboard or pointer");
    DialogFixture f;
    QVERIFY(showAndFocus(f));
    f.pauseEdit()->setText(QStringLiteral("0"));
    QVERIFY(QApplication::focusWidget() != f.stepButton());
    m_x.key("Return");
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    m_x.key("KP_Enter");
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Run"));
    m_x.key("Return");
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));

    // Step takes the focus with its click; Enter then steps.
    clickOnScreen(f.stepButton());
    QTRY_COMPARE(f.simulation().State.Frames, 1);
    QTRY_COMPARE(QApplication::focusWidget(), f.stepButton());
    m_x.key("Return");
    QTRY_COMPARE(f.simulation().State.Frames, 2);
    m_x.key("KP_Enter");
    QTRY_COMPARE(f.simulation().State.Frames, 3);
    QCOMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QCOMPARE(f.label("Label12")->text(), QStringLiteral("3"));
}

void TestWayland::realKeysEscapeAndMessageBox()
{
    if (!realInput())
        QSKIP("Headless Weston has no keyboard or pointer");
    DialogFixture f;
    QVERIFY(showAndFocus(f));
    m_x.key("Escape");
    QTest::qWait(100);
    QVERIFY(f.dialog->isVisible());

    f.pauseEdit()->setText(QStringLiteral("1.5"));
    clickOnScreen(f.pauseEdit());
    QTRY_COMPARE(QApplication::focusWidget(), f.pauseEdit());
    m_x.key("Return");
    QTRY_VERIFY(f.dialog->dataMismatchBox() && f.dialog->dataMismatchBox()->isVisible());
    QMessageBox *box = f.dialog->dataMismatchBox();
    // Weston gives the box the keyboard; Enter on it presses OK.
    QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());
    m_x.key("Escape"); // closes a message box with a single OK, as on X11
    QTRY_VERIFY(!f.dialog->dataMismatchBox());
    QTRY_COMPARE(QGuiApplication::focusWindow(), f.dialog->windowHandle());
    QCOMPARE(f.runButton()->text(), QStringLiteral("Run"));

    m_x.key("Return");
    QTRY_VERIFY(f.dialog->dataMismatchBox() && f.dialog->dataMismatchBox()->isVisible());
    box = f.dialog->dataMismatchBox();
    QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());
    m_x.key("Return");
    QTRY_VERIFY(!f.dialog->dataMismatchBox());
    QVERIFY(f.dialog->isVisible());
    QCOMPARE(f.simulation().State.Frames, 0);
}

void TestWayland::focusChangesKeepTheFrames()
{
    if (!realInput())
        QSKIP("Headless Weston has no keyboard focus to move");
    DialogFixture f;
    QVERIFY(showAndFocus(f));
    f.pauseEdit()->setText(QStringLiteral("0"));
    m_x.key("Return");
    QTRY_COMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QTRY_VERIFY(!f.paintBox()->platformPaintDue());
    f.stepButton()->click();
    QVERIFY(digitPixelsOnScreen(screenWhen([&](const QImage &s) { return digitPixelsOnScreen(s, f) > 0; }), f) > 0);

    // Another window takes the focus and goes away; Weston hands it back.
    // Each change reaches Qt as a new configuration of the window, which
    // Qt passes on as an expose event; nothing was lost, nothing is redrawn.
    ExposeCounter exposes(f.dialog->windowHandle());
    {
        QWidget other;
        other.resize(120, 60);
        other.show();
        QTRY_COMPARE(QGuiApplication::focusWindow(), other.windowHandle());
    }
    QTRY_COMPARE(QGuiApplication::focusWindow(), f.dialog->windowHandle());
    QTRY_VERIFY(exposes.count >= 2);
    QTest::qWait(100);
    QVERIFY(!f.paintBox()->platformPaintDue());
    QVERIFY(countPixels(f.paintBox()->image(), FirstDigit, SchemePalette::DarkBlue) > 0);
    QImage screen = screenWhen([&](const QImage &s) { return digitPixelsOnScreen(s, f) > 0; });
    QVERIFY(digitPixelsOnScreen(screen, f) > 0);
    QCOMPARE(f.simulation().State.Frames, 1);
}

void TestWayland::realProgramComesUpQuietly()
{
    // What reaches the compositor is read from the compositor: the program
    // runs as a user starts it, and says nothing of its own.
    WestonScene::ReceivedRequests received;
    QVERIFY2(received.isRecording(), "weston-debug cannot read Weston's requests");
    QProcess program;
    program.setProcessEnvironment(sessionEnvironment());
    program.start(QStringLiteral(VELMORA_BINARY), {});
    QVERIFY(program.waitForStarted());

    // It comes up on Weston's screen, 433 x 249 inside Qt's title bar.
    const QImage screen = screenWhen([&](const QImage &s) {
        return WestonScreen::windowsArea(s, pointerCorner()).height() > 249 * m_scale;
    });
    const QRect frame = WestonScreen::windowsArea(screen, pointerCorner());
    QVERIFY(frame.width() > 433 * m_scale && frame.height() > 249 * m_scale);
    // Weston shows it as the program's top-level window, with its title and
    // the name of its desktop entry.
    const auto programWindows = [&] {
        QList<WestonScene::Toplevel> windows = WestonScene::toplevels();
        windows.removeIf([&](const WestonScene::Toplevel &w) { return w.pid != program.processId(); });
        return windows;
    };
    QTRY_COMPARE_WITH_TIMEOUT(programWindows().size(), qsizetype(1), ScreenTimeoutMs);
    const WestonScene::Toplevel window = programWindows().value(0);
    QCOMPARE(window.title, QStringLiteral("Velmora_1"));
    QCOMPARE(window.appId, QStringLiteral("io.github.velmora.Velmora"));
    QTest::qWait(300);

    program.terminate(); // headless there is no pointer to close it with
    QVERIFY(program.waitForFinished(ProgramTimeoutMs));
    // Nothing on standard error: no warning from Qt, no message of its own.
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), QString());

    // The designed size is the smallest; the window may grow (its form is
    // zoomed then), so the last maximum size asked for is none: Qt 6.4 asks
    // for (0, 0), Qt 6.8 for Qt's largest size with the margins of its title
    // bar and border added. Only the program shows a window meanwhile.
    const QStringList requests = received.requests();
    QVERIFY2(requests.contains(QStringLiteral("xdg_toplevel.set_min_size(433, 249)")),
             qPrintable(requests.filter(QStringLiteral("size")).join(u'\n')));
    static const QRegularExpression maximum(QStringLiteral(R"(^xdg_toplevel\.set_max_size\((\d+), (\d+)\)$)"));
    QRegularExpressionMatch lastMaximum;
    for (const QString &request : requests)
        if (const QRegularExpressionMatch match = maximum.match(request); match.hasMatch())
            lastMaximum = match;
    if (lastMaximum.hasMatch()) {
        const qlonglong width = lastMaximum.captured(1).toLongLong();
        const qlonglong height = lastMaximum.captured(2).toLongLong();
        QVERIFY2((width == 0 && height == 0) || (width >= QWIDGETSIZE_MAX && height >= QWIDGETSIZE_MAX),
                 qPrintable(lastMaximum.captured(0)));
    }
}

void TestWayland::realProgramOnWaylandClosesCleanly()
{
    if (!realInput())
        QSKIP("Headless Weston has no pointer to press the close button with");
    // DISPLAY and WAYLAND_DISPLAY both set, as in a GNOME session with
    // Xwayland: the program opens its window on Wayland.
    QProcess program;
    program.setProcessEnvironment(sessionEnvironment());
    program.start(QStringLiteral(VELMORA_BINARY), {});
    QVERIFY(program.waitForStarted());
    QImage screen = screenWhen([&](const QImage &s) {
        return WestonScreen::windowsArea(s, pointerCorner()).height() > 249 * m_scale;
    });
    const QRect frame = WestonScreen::windowsArea(screen, pointerCorner());
    QVERIFY(frame.height() > 249 * m_scale);
    QCOMPARE(m_x.findWindowOfProcess(program.processId()), XDriver::Window(0)); // no X11 window

    // Qt's title bar shows the application title left of its buttons.
    const QRect titleBand(frame.left(), frame.top() + TitleBandTop, frame.width(), TitleBandBottom - TitleBandTop);
    screen = screenWhen([&](const QImage &s) {
        return !darkPixels(s, titleBand.adjusted(0, 0, -ButtonsWidth, 0)).isEmpty();
    });
    QVERIFY2(!darkPixels(screen, titleBand.adjusted(0, 0, -ButtonsWidth, 0)).isEmpty(), "no title");

    // A real Enter runs it.
    m_x.key("Return");
    QTest::qWait(700);

    // The close button: the rightmost glyph of the title bar.
    const QList<QPoint> glyphs = darkPixels(screen, titleBand.adjusted(titleBand.width() - ButtonsWidth / 3, 0, 0, 0));
    QVERIFY(!glyphs.isEmpty());
    m_x.click(boundingBox(glyphs).center());
    parkPointer();
    QVERIFY(program.waitForFinished(ProgramTimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

void TestWayland::realProgramFallsBackToX11()
{
    if (!realInput())
        QSKIP("Headless there is no X server to fall back to");
    // A Wayland session whose compositor is gone, with an X server still
    // there: the program opens its window on X11, without a word about the
    // Wayland display it could not reach.
    QProcessEnvironment environment = sessionEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("velmora-gone"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELMORA_BINARY), {});
    QVERIFY(program.waitForStarted());
    XDriver::Window window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = m_x.findWindowOfProcess(program.processId())) != 0, ProgramTimeoutMs);
    QTRY_COMPARE(m_x.windowName(window), QStringLiteral("Velmora_1"));
    m_x.requestClose(window);
    QVERIFY(program.waitForFinished(ProgramTimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

QTEST_MAIN(TestWayland)
#include "tst_wayland.moc"
