#include "DialogFixture.h"
#include "XDriver.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLatin1String>
#include <QList>
#include <QLocale>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <random>

namespace {

constexpr int Actions = 1000;

QPoint centreOf(QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace

// Rapid clicks and key presses in random order on a real window at a 1 ms
// pause, then the window closed in the middle of a run.
class TestStress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void randomClicksAndKeys();

private:
    XDriver x;
};

void TestStress::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(x.isOpen());
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestStress::randomClicksAndKeys()
{
    DialogFixture f(0);
    f.pauseEdit()->setText(QStringLiteral("1"));
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    x.focus(f.dialog->winId());
    QVERIFY(QTest::qWaitForWindowActive(f.dialog.get()));

    QTabBar *tabs = f.pages()->tabBar();
    const QList<QPoint> targets{
        centreOf(f.runButton()),
        centreOf(f.stepButton()),
        tabs->mapToGlobal(tabs->tabRect(0).center()),
        tabs->mapToGlobal(tabs->tabRect(1).center()),
    };
    const char *keys[] = {"Return", "space", "Escape", "Tab", "Right", "Left", "End", "Home"};

    std::mt19937 random(1221);
    int clicks = 0;
    int presses = 0;
    int reports = 0;
    // Tab reaches the Lesson button. Its menu, and the dialogs that ask for
    // a lesson's file or its note, run in a loop of their own: each is
    // closed, or answered with Cancel, from within that loop, so that the
    // presses go on and nothing is read or written.
    int fileDialogs = 0;
    QTimer canceller;
    connect(&canceller, &QTimer::timeout, [&fileDialogs] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            ++fileDialogs;
            popup->close();
        }
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (dialog && (qobject_cast<QFileDialog *>(dialog) || dialog->objectName() == QLatin1String("SaveLessonDetails"))) {
            ++fileDialogs;
            dialog->reject();
        }
    });
    canceller.start(20);
    for (int action = 0; action < Actions; ++action) {
        const unsigned choice = random() % 12;
        if (choice < 4) {
            x.click(targets[choice]);
            ++clicks;
        } else {
            x.key(keys[choice - 4]);
            ++presses;
        }
        QTest::qWait(1);
        if (QMessageBox *box = f.dialog->dataMismatchBox()) {
            // A stray blank in the pause field: the message came up; answer it.
            ++reports;
            box->close();
            f.pauseEdit()->setText(QStringLiteral("1"));
        }
        QVERIFY(!f.dialog->errorReport().isOpen());
    }

    // Let the last presses and clicks and the actions that they queued arrive.
    QTest::qWait(300);
    if (QMessageBox *box = f.dialog->dataMismatchBox())
        box->close();
    QTest::qWait(50);

    // End with a fresh run going, then close the window mid-run.
    f.pauseEdit()->setText(QStringLiteral("1"));
    if (f.runButton()->text() != QLatin1String("Run"))
        f.clickRun();
    f.clickRun();
    QCOMPARE(f.runButton()->text(), QStringLiteral("Stop"));
    QVERIFY(f.dialog->frameTimer().isArmed());
    QTRY_VERIFY(f.simulation().State.Frames > 5);
    x.requestClose(f.dialog->winId());
    QTRY_VERIFY(!f.dialog->isVisible());
    QVERIFY(!f.dialog->errorReport().isOpen());
    qInfo("stress: %d clicks, %d key presses, %d data-mismatch messages, %d lesson menus or dialogs, %d frames in the last "
          "run",
          clicks, presses, reports, fileDialogs, f.simulation().State.Frames);
}

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
