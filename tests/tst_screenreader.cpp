#include "DialogFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

// With a screen reader listening (see run-with-screen-reader): the scheme's
// description is announced at a pace one can follow while frames run, and
// once more after the last, so that what is read is the latest state.
class TestScreenReader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void announcedAtAPaceEndingOnTheLatest();
    void lessonButtonIsAMenuButton();

private:
    static void recordEvent(QAccessibleEvent *event);
    static inline QList<qint64> s_announced; // ms since s_clock started
    static inline QObject *s_paintBox = nullptr;
    static inline QElapsedTimer s_clock;
    // A window made before the screen reader's bridge came up.
    static inline std::unique_ptr<DialogFixture> s_early;
};

void TestScreenReader::recordEvent(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::DescriptionChanged && event->object() == s_paintBox)
        s_announced.append(s_clock.elapsed());
}

void TestScreenReader::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
    s_early = std::make_unique<DialogFixture>();
    // The bridge to the screen reader comes up once the session answers.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    s_clock.start();
    QAccessible::installUpdateHandler(recordEvent);
}

void TestScreenReader::cleanupTestCase()
{
    QAccessible::installUpdateHandler(nullptr);
    s_early.reset();
}

void TestScreenReader::announcedAtAPaceEndingOnTheLatest()
{
    DialogFixture f;
    s_paintBox = f.paintBox();
    f.pauseEdit()->setText(QStringLiteral("1"));
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
    qint64 lastFrame = 0;
    connect(f.timer(), &QTimer::timeout, this, [&lastFrame] { lastFrame = s_clock.elapsed(); });

    s_announced.clear();
    const qint64 start = s_clock.elapsed();
    f.clickRun();
    QTest::qWait(1600);
    const int32_t frames = f.simulation().State.Frames;
    const int32_t n = f.simulation().State.Neuron->N;
    f.clickRun(); // stop
    const qint64 stopped = s_clock.elapsed();
    QVERIFY2(frames > 100, qPrintable(QString::number(frames)));
    QTest::qWait(2 * DescriptionFeed::MinimumIntervalMs);

    // Told at most once per interval, hundreds of frames notwithstanding.
    QVERIFY2(s_announced.size() >= 2, qPrintable(QString::number(s_announced.size())));
    const qint64 span = stopped - start + DescriptionFeed::MinimumIntervalMs;
    QVERIFY2(s_announced.size() <= span / DescriptionFeed::MinimumIntervalMs + 1,
             qPrintable(QString::number(s_announced.size())));
    for (qsizetype i = 1; i < s_announced.size(); ++i)
        QVERIFY(s_announced[i] - s_announced[i - 1] >= DescriptionFeed::MinimumIntervalMs - 5);
    // The last announcement comes after the last frame: the state read then
    // is the latest.
    QVERIFY(s_announced.last() >= lastFrame);
    QVERIFY(f.schemeDescription().contains(QStringLiteral("N = %1,").arg(n)));
}

void TestScreenReader::lessonButtonIsAMenuButton()
{
    // The Lesson button, never pressed, is told as a button with a menu that
    // can be opened, in a window made before the screen reader came and in
    // one made after.
    DialogFixture late;
    for (DialogFixture *f : {s_early.get(), &late}) {
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(f->get<QToolButton>("LessonBtn"));
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::ButtonMenu);
        QVERIFY(button->state().hasPopup);
        QAccessibleActionInterface *actions = button->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    }
}

QTEST_MAIN(TestScreenReader)
#include "tst_screenreader.moc"

#include <cstdint>

#include "scheme/DescriptionFeed.h"
