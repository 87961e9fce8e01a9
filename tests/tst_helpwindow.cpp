// Help in a real window under Xvfb: F1, Ctrl+? and Shift+F1 as real key
// presses, a real click in What's This, and the scheme's tip under a real
// pointer.
#include "DialogFixture.h"
#include "XDriver.h"

#include "help/HandbookWindow.h"
#include "help/HelpController.h"
#include "help/SchemeElements.h"
#include "help/ShortcutSheet.h"
#include "scheme/Scheme.h"

#include <QApplication>
#include <QByteArray>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLatin1String>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QTest>
#include <QToolTip>
#include <QWhatsThis>
#include <QWidget>
#include <QWidgetList>

class TestHelpWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the tests and runs none of them if it fails: the key presses and
    // clicks below need the xcb platform and an open X connection.
    void initTestCase();
    void f1AtTheFocusedControl();
    void keysSheetByCtrlQuestionMark();
    void whatsThisByShiftF1AndAClick();
    void schemeTipUnderThePointer();

private:
    bool showFocused(DialogFixture &f);
    QPoint schemePoint(DialogFixture &f, SchemeElement element);
    XDriver x;
};

void TestHelpWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(x.isOpen());
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
}

// The order matters: X gives no focus to a window that is not yet viewable, so the exposure is
// waited for first, then focus is asked for, then the activation is waited for. Returns false if
// either wait runs out.
bool TestHelpWindow::showFocused(DialogFixture &f)
{
    f.dialog->show();
    if (!QTest::qWaitForWindowExposed(f.dialog.get()))
        return false;
    x.focus(f.dialog->winId());
    return QTest::qWaitForWindowActive(f.dialog.get());
}

// Works out the parts' areas afresh from the dialog's current layout and the paint box's own font,
// and gives the centre of the element's first area in global coordinates. Callers first wait for
// the paint box to be visible.
QPoint TestHelpWindow::schemePoint(DialogFixture &f, SchemeElement element)
{
    const QFontMetrics metrics(f.paintBox()->font());
    // The lambda holds metrics by reference, so metrics has to outlive geometry.
    const SchemeGeometry geometry{f.dialog->scheme().Layout(), f.dialog->scheme().InputY(),
                                  [&metrics](const QString &text) { return metrics.size(0, text); }};
    return f.paintBox()->mapToGlobal(SchemePartAreas(geometry, {element, 0}).first().center());
}

void TestHelpWindow::f1AtTheFocusedControl()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.scrollBar("ScrollBar4")->setFocus();
    // F1 goes to whichever widget has the focus when it arrives, and the anchor expected below
    // belongs to ScrollBar4, so the focus must have settled first.
    QTRY_COMPARE(QApplication::focusWidget(), f.scrollBar("ScrollBar4"));
    x.key("F1");
    HelpController *help = f.dialog->help();
    QTRY_VERIFY(help->handbook() && help->handbook()->isVisible());
    QCOMPARE(help->handbook()->currentAnchor(), QStringLiteral("control-m"));
    QTRY_VERIFY(QTest::qWaitForWindowExposed(help->handbook()));
    // Pictures are saved only where VELMORA_SHOTS names a folder; no check depends on them.
    if (const QByteArray folder = qgetenv("VELMORA_SHOTS"); !folder.isEmpty()) {
        for (const char *section : {"how-it-works", "things-to-notice", "csv"}) {
            help->openHandbook(QLatin1String(section));
            QTest::qWait(100);
            help->handbook()->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/handbook-")
                                          + QLatin1String(section) + QStringLiteral(".png"));
        }
    }
    // Esc closes the handbook.
    x.focus(help->handbook()->winId());
    QTRY_VERIFY(help->handbook()->isActiveWindow());
    x.key("Escape");
    QTRY_VERIFY(!help->handbook()->isVisible());
}

void TestHelpWindow::keysSheetByCtrlQuestionMark()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    // "?" is Shift+/ on the US layout Xvfb has.
    x.keys({"Control_L", "Shift_L", "slash"});
    HelpController *help = f.dialog->help();
    QTRY_VERIFY(help->shortcutSheet() && help->shortcutSheet()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(help->shortcutSheet()));
}

void TestHelpWindow::whatsThisByShiftF1AndAClick()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    f.stepButton()->click();
    QTRY_VERIFY(f.paintBox()->isVisible());
    x.keys({"Shift_L", "F1"});
    QTRY_VERIFY(QWhatsThis::inWhatsThisMode());
    // The windows that exist before the click, so that the popup it brings up can be told from
    // them.
    const QWidgetList windows = QApplication::topLevelWidgets();
    const QSet<QWidget *> before(windows.cbegin(), windows.cend());
    x.click(schemePoint(f, SchemeElement::Tg));
    QTRY_VERIFY(!QWhatsThis::inWhatsThisMode());
    // The text comes up in a popup of its own.
    QWidget *popup = nullptr;
    // QTRY_VERIFY calls the lambda again until a new visible popup turns up or its time runs out.
    QTRY_VERIFY([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (!before.contains(widget) && widget->isVisible() && widget->windowType() == Qt::Popup)
                popup = widget;
        return popup != nullptr;
    }());
    QWhatsThis::hideText();
}

void TestHelpWindow::schemeTipUnderThePointer()
{
    DialogFixture f;
    QVERIFY(showFocused(f));
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    f.stepButton()->click();
    QTRY_VERIFY(f.paintBox()->isVisible());
    // X reports motion only when the pointer's position changes. Starting one pixel to the right
    // makes the second move a real one even if the pointer already stood on the part.
    x.movePointer(schemePoint(f, SchemeElement::RBox) + QPoint(1, 0));
    QTest::qWait(50);
    x.movePointer(schemePoint(f, SchemeElement::RBox));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QVERIFY2(QToolTip::text().startsWith(QStringLiteral("R, the threshold: ")), qPrintable(QToolTip::text()));
    // Elsewhere on the scheme, another part's tip.
    x.movePointer(schemePoint(f, SchemeElement::Tg));
    // A tip is already showing here, so its visibility would prove nothing; the text itself is
    // waited for.
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::text().startsWith(QStringLiteral("Tg, the latch: ")), 5000);
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
