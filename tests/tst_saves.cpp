// Saves as the window makes them (SavePanel, on the History page): the
// questions before a save (a file to replace, a symbolic link and where it
// points), the writing on a thread of its own while the window answers and
// the run goes on, Cancel, a full disk, and the window closed during a save.
#include "DialogFixture.h"
#include "FixedClock.h"
#include "TestSupport.h"

#include "files/SystemError.h"
#include "fileui/SavePanel.h"
#include "history/HistoryCsv.h"
#include "history/RunHistory.h"
#include "historypage/HistoryPage.h"
#include "simulation/Simulation.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLatin1String>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A run on random inputs, recorded frame by frame; the same seed gives the
// same frames.
struct RecordedRun {
    explicit RecordedRun(int64_t frames, int64_t capacity = FrameHistory::DefaultCapacity)
        : clock(34567890), simulation(clock), history(capacity)
    {
        simulation.Parameters = designedParameters();
        simulation.Parameters.PauseMs = 1;
        simulation.NewNeuron();
        more(frames);
    }
    void more(int64_t frames)
    {
        for (int64_t i = 0; i < frames; ++i) {
            simulation.NextFrame();
            history.Record(simulation);
        }
    }
    FixedClock clock;
    Simulation simulation;
    RunHistory history;
};

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

bool MakeLink(const QString &text, const QString &where)
{
    return ::symlink(QFile::encodeName(text).constData(), QFile::encodeName(where).constData()) == 0;
}

QString Canonical(const QTemporaryDir &dir)
{
    return QFileInfo(dir.path()).canonicalFilePath();
}

void Answer(QMessageBox *box, const char *buttonName)
{
    QPushButton *button = box->findChild<QPushButton *>(QLatin1String(buttonName));
    QVERIFY2(button, buttonName);
    button->click();
}

void AnswerCancel(QMessageBox *box)
{
    QAbstractButton *cancel = box->button(QMessageBox::Cancel);
    QVERIFY(cancel);
    cancel->click();
}

SaveOutcome Outcome(const QSignalSpy &spy)
{
    return spy.isEmpty() ? SaveOutcome() : spy.first().first().value<SaveOutcome>();
}

// A producer that writes a record at least, and more until it is
// cancelled or `release` is set.
BackgroundSave::Producer WriteUntil(std::shared_ptr<std::atomic<bool>> release)
{
    return [release](FileSink &sink, std::atomic<double> &progress) {
        progress.store(0.5);
        do {
            if (!sink.write("frame\r\n", 7))
                return false;
            QThread::usleep(200);
        } while (!release->load());
        return true;
    };
}

// A page of its own over a history, shown on the offscreen screen.
struct PageFixture {
    explicit PageFixture(const RunHistory &history) : page(history, {})
    {
        page.resize(600, 300);
        page.show();
    }
    SavePanel *panel() const { return page.savePanel(); }
    HistoryPage page;
};

} // namespace

class TestSaves : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void replaceIsAsked_data();
    void replaceIsAsked();
    void linkInAStickyFolderIsAskedAbout_data();
    void linkInAStickyFolderIsAskedAbout();
    void linkPlantedAfterTheQuestionIsNotFollowed();
    void linkToNowhereIsReported();
    void fullDiskKeepsTheOldFiles();
    void windowAnswersWhileALargeRunIsSaved();
    void cancelLeavesTheOldFile();
    void closingDuringASave_data();
    void closingDuringASave();
    void windowGoneDuringASave();
    void programWindowAsksBeforeClosingDuringASave();
};

void TestSaves::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
}

void TestSaves::replaceIsAsked_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("answer Cancel") << false;
    QTest::newRow("answer Replace") << true;
}

void TestSaves::replaceIsAsked()
{
    QFETCH(bool, replace);
    RecordedRun run(20);
    PageFixture f(run.history);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QVERIFY(WriteFile(path, "old"));
    QSignalSpy finished(f.panel(), &SavePanel::saveFinished);
    QVERIFY(f.page.saveCsv(path));
    QMessageBox *question = f.panel()->questionBox();
    QVERIFY(question);
    QVERIFY2(question->text().contains(path), qPrintable(question->text()));
    QVERIFY(!f.page.findChild<QPushButton *>(QStringLiteral("SaveBtn"))->isEnabled());
    if (!replace) {
        AnswerCancel(question);
        QTest::qWait(50);
        QVERIFY(finished.isEmpty());
        QCOMPARE(ReadAll(path), QByteArray("old"));
        QVERIFY(f.page.findChild<QPushButton *>(QStringLiteral("SaveBtn"))->isEnabled());
        return;
    }
    Answer(question, "SaveQuestionYes");
    QVERIFY(finished.wait());
    QVERIFY(Outcome(finished).saved());
    QVERIFY(ReadAll(path).startsWith("frame,"));
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("run.csv")});
    QVERIFY(f.page.findChild<QPushButton *>(QStringLiteral("SaveBtn"))->isEnabled());
}

void TestSaves::linkInAStickyFolderIsAskedAbout_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<bool>("yes");
    QTest::newRow("dangling link, answer Cancel") << true << false;
    QTest::newRow("dangling link, answer Save there") << true << true;
    QTest::newRow("link onto a file, answer Cancel") << false << false;
    QTest::newRow("link onto a file, answer Save there") << false << true;
}

// A link planted in a shared folder with the sticky bit (as /tmp), by
// another user where the test runs as root: saving onto it asks first and
// names where it points; only a yes writes there, and the link stays.
void TestSaves::linkInAStickyFolderIsAskedAbout()
{
    QFETCH(bool, dangling);
    QFETCH(bool, yes);
    QTemporaryDir dir;
    const QString base = Canonical(dir);
    const QString shared = base + QStringLiteral("/shared");
    const QString elsewhere = base + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(QDir().mkpath(elsewhere));
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString destination = elsewhere + (dangling ? QStringLiteral("/new.csv") : QStringLiteral("/old.csv"));
    if (!dangling)
        QVERIFY(WriteFile(destination, "old"));
    const QString link = shared + QStringLiteral("/dang.csv");
    QVERIFY(MakeLink(destination, link));
    if (::geteuid() == 0)
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);

    RecordedRun run(20);
    PageFixture f(run.history);
    QSignalSpy finished(f.panel(), &SavePanel::saveFinished);
    QVERIFY(f.page.saveCsv(link));
    QMessageBox *question = f.panel()->questionBox();
    QVERIFY2(question, "a save onto a link asks first");
    QVERIFY2(question->text().contains(link) && question->text().contains(destination), qPrintable(question->text()));
    QVERIFY(question->text().contains(QStringLiteral("symbolic link")));
    // Nothing is written before the answer.
    QCOMPARE(FilesIn(elsewhere), dangling ? QStringList() : QStringList{QStringLiteral("old.csv")});
    if (!yes) {
        AnswerCancel(question);
        QTest::qWait(50);
        QVERIFY(finished.isEmpty());
        QCOMPARE(FilesIn(elsewhere), dangling ? QStringList() : QStringList{QStringLiteral("old.csv")});
    } else {
        Answer(question, "SaveQuestionYes");
        QVERIFY(finished.wait());
        QVERIFY2(Outcome(finished).saved(), qPrintable(Outcome(finished).message()));
        QVERIFY(ReadAll(destination).startsWith("frame,"));
        QCOMPARE(FilesIn(elsewhere), QStringList{QFileInfo(destination).fileName()});
    }
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), destination);
    QCOMPARE(FilesIn(shared), QStringList{QStringLiteral("dang.csv")});
}

// Between the question and the write, the file is replaced by a link: the
// save follows it nowhere and says so.
void TestSaves::linkPlantedAfterTheQuestionIsNotFollowed()
{
    QTemporaryDir dir;
    const QString base = Canonical(dir);
    const QString path = base + QStringLiteral("/run.csv");
    const QString elsewhere = base + QStringLiteral("/elsewhere.csv");
    QVERIFY(WriteFile(path, "old"));
    RecordedRun run(20);
    PageFixture f(run.history);
    QSignalSpy finished(f.panel(), &SavePanel::saveFinished);
    QVERIFY(f.page.saveCsv(path));
    QVERIFY(f.panel()->questionBox());
    QVERIFY(QFile::rename(path, base + QStringLiteral("/moved.csv")));
    QVERIFY(MakeLink(elsewhere, path));
    Answer(f.panel()->questionBox(), "SaveQuestionYes");
    QVERIFY(finished.wait());
    QVERIFY(!Outcome(finished).saved());
    QVERIFY(!QFileInfo::exists(elsewhere));
    QVERIFY(QFileInfo(path).isSymLink());
    QVERIFY(f.page.saveFailedBox());
    QVERIFY2(f.page.saveFailedBox()->text().contains(path), qPrintable(f.page.saveFailedBox()->text()));
    QCOMPARE(FilesIn(base), QStringList({QStringLiteral("moved.csv"), QStringLiteral("run.csv")}));
}

void TestSaves::linkToNowhereIsReported()
{
    QTemporaryDir dir;
    const QString base = Canonical(dir);
    const QString link = base + QStringLiteral("/run.csv");
    QVERIFY(MakeLink(base + QStringLiteral("/missing/run.csv"), link));
    RecordedRun run(20);
    PageFixture f(run.history);
    QVERIFY(!f.page.saveCsv(link));
    QVERIFY(!f.panel()->questionBox());
    QMessageBox *box = f.page.saveFailedBox();
    QVERIFY(box);
    QVERIFY2(box->text().contains(link) && box->text().contains(base + QStringLiteral("/missing/run.csv")) &&
                 box->text().contains(SystemErrorText(ENOENT)),
             qPrintable(box->text()));
}

// The CSV and the picture onto a full disk, each replacing a good file: the
// good files stay as they were, and the message names the file and the
// system's cause.
void TestSaves::fullDiskKeepsTheOldFiles()
{
    const QString small = qEnvironmentVariable("VELMORA_SMALL_FS");
    if (small.isEmpty())
        QSKIP("needs a small file system of its own: tst_saves@smallfs runs this under run-with-small-filesystem");
    RecordedRun run(3000);
    PageFixture f(run.history);
    const QString csv = small + QStringLiteral("/good.csv");
    const QString png = small + QStringLiteral("/good.png");
    const QByteArray goodCsv = QByteArray("frame,R\r\n").repeated(300);
    const QByteArray goodPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(2000, 'p');
    QVERIFY(WriteFile(csv, goodCsv));
    QVERIFY(WriteFile(png, goodPng));
    {
        QFile filler(small + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        while (filler.write(QByteArray(512, 'f')) > 0) {
        }
    }
    const QStringList before = FilesIn(small);

    for (const QString &path : {csv, png}) {
        QSignalSpy finished(f.panel(), &SavePanel::saveFinished);
        QVERIFY(path == csv ? f.page.saveCsv(path) : f.page.savePicture(path));
        QVERIFY(f.panel()->questionBox());
        Answer(f.panel()->questionBox(), "SaveQuestionYes");
        QVERIFY(finished.wait());
        QVERIFY(!Outcome(finished).saved());
        QMessageBox *box = f.page.saveFailedBox();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("“%1” could not be saved: %2. The file that was there is unchanged.")
                                  .arg(path, SystemErrorText(ENOSPC)));
        box->close();
        QCOMPARE(FilesIn(small), before);
    }
    QCOMPARE(ReadAll(csv), goodCsv);
    QCOMPARE(ReadAll(png), goodPng);
    QVERIFY(QFile::remove(small + QStringLiteral("/filler")));
}

// A save of three million frames while the run goes on: the event loop
// never waits more than 50 ms, and the file holds the run as it was when
// the save began, frame for frame, though frames kept coming and the
// oldest were dropped meanwhile.
void TestSaves::windowAnswersWhileALargeRunIsSaved()
{
    constexpr int64_t Frames = 3'000'000;
    RecordedRun run(Frames, Frames);
    RecordedRun twin(Frames, Frames);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.csv"));
    const QString expected = dir.filePath(QStringLiteral("expected.csv"));
    QString error;
    QVERIFY2(SaveHistoryCsv(expected, twin.history, {QStringLiteral("Velmora_1"), QStringLiteral(VELMORA_VERSION)},
                            &error),
             qPrintable(error));

    PageFixture f(run.history);
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    QSignalSpy finished(f.panel(), &SavePanel::saveFinished);
    QVERIFY(f.page.saveCsv(path));
    QVERIFY(f.panel()->saving());

    QElapsedTimer sinceLast;
    qint64 longestGapMs = 0;
    int ticks = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    connect(&tick, &QTimer::timeout, &f.page, [&] {
        longestGapMs = std::max(longestGapMs, sinceLast.elapsed());
        sinceLast.start();
        ++ticks;
        // The run goes on: frames recorded and shown, the oldest dropped.
        run.more(200);
        f.page.framesRecorded();
    });
    sinceLast.start();
    tick.start();
    QVERIFY(finished.wait(120000));
    tick.stop();
    QVERIFY2(Outcome(finished).saved(), qPrintable(Outcome(finished).message()));
    QVERIFY2(ticks > 10, "the save was over before the event loop could be measured");
    qInfo("longest gap of the event loop during the save: %lld ms over %d ticks", longestGapMs, ticks);
#if !VELMORA_SANITIZED
    QVERIFY2(longestGapMs <= 50, qPrintable(QStringLiteral("the event loop waited %1 ms").arg(longestGapMs)));
#else
    // The sanitizers slow the run's own frames and repaints, between which
    // the gap is measured, several times over: the bound holds in the
    // normal build, here the gap is only reported.
#endif
    QVERIFY(run.history.Frames().Dropped() > 0);

    QFile saved(path);
    QFile reference(expected);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(reference.open(QIODevice::ReadOnly));
    QCOMPARE(saved.size(), reference.size());
    while (!reference.atEnd()) {
        const QByteArray want = reference.read(1 << 20);
        if (saved.read(1 << 20) != want)
            QFAIL("the saved frames differ from the run as it was when the save began");
    }
}

void TestSaves::cancelLeavesTheOldFile()
{
    RecordedRun run(1'000'000);
    PageFixture f(run.history);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QVERIFY(WriteFile(path, "old"));
    QSignalSpy finished(f.panel(), &SavePanel::saveFinished);
    QVERIFY(f.page.saveCsv(path));
    Answer(f.panel()->questionBox(), "SaveQuestionYes");
    QVERIFY(f.panel()->cancelButton()->isVisibleTo(&f.page));
    QVERIFY(f.panel()->progressBar()->isVisibleTo(&f.page));
    f.panel()->cancelButton()->click();
    QVERIFY(finished.wait());
    QVERIFY(Outcome(finished).cancelled());
    QCOMPARE(ReadAll(path), QByteArray("old"));
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("run.csv")});
    QVERIFY(!f.panel()->cancelButton()->isVisibleTo(&f.page));
    QVERIFY(f.panel()->statusLabel()->text().contains(QStringLiteral("cancelled")));
}

void TestSaves::closingDuringASave_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("finish, then close") << "FinishThenClose";
    QTest::newRow("stop saving and close") << "StopAndClose";
    QTest::newRow("keep the window open") << "";
}

// Closing the window while a file is written asks which: finish the save
// and then close, or stop it (nothing written) and close, or stay.
void TestSaves::closingDuringASave()
{
    QFETCH(QString, answer);
    QWidget window;
    auto *panel = new SavePanel(&window);
    window.show();
    bool closed = false;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    auto release = std::make_shared<std::atomic<bool>>(false);
    QSignalSpy finished(panel, &SavePanel::saveFinished);
    QVERIFY(panel->save(path, WriteUntil(release)));
    QVERIFY(panel->saving());

    const auto closeWindow = [&] {
        closed = true;
        window.close();
    };
    QVERIFY(!panel->mayClose(closeWindow));
    QMessageBox *question = panel->questionBox();
    QVERIFY(question);
    QCOMPARE(question->objectName(), QStringLiteral("CloseDuringSave"));
    if (answer.isEmpty()) {
        question->escapeButton()->click();
        QTest::qWait(20);
        QVERIFY(!closed);
        QVERIFY(panel->saving());
        release->store(true);
        QVERIFY(finished.wait());
        QVERIFY(Outcome(finished).saved());
        QVERIFY(!closed);
        return;
    }
    Answer(question, answer.toLatin1().constData());
    if (answer == QLatin1String("StopAndClose")) {
        QVERIFY(closed);
        QCOMPARE(finished.size(), 1);
        QVERIFY(Outcome(finished).cancelled());
        QCOMPARE(FilesIn(dir.path()), QStringList());
        return;
    }
    QVERIFY(!closed);
    QVERIFY(panel->statusLabel()->text().contains(QStringLiteral("closes once")));
    release->store(true);
    QVERIFY(finished.wait());
    QVERIFY(Outcome(finished).saved());
    QVERIFY(closed);
    QVERIFY(ReadAll(path).startsWith("frame\r\n"));
}

// The window destroyed while a file is written (the program ends): the
// save stops and leaves nothing behind.
void TestSaves::windowGoneDuringASave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QVERIFY(WriteFile(path, "old"));
    auto release = std::make_shared<std::atomic<bool>>(false);
    {
        QWidget window;
        auto *panel = new SavePanel(&window);
        QVERIFY(panel->save(path, WriteUntil(release)));
        Answer(panel->questionBox(), "SaveQuestionYes");
        QVERIFY(panel->saving());
        QTest::qWait(20);
    }
    QCOMPARE(ReadAll(path), QByteArray("old"));
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("run.csv")});
}

// The program's window: its close during a save comes to the question.
void TestSaves::programWindowAsksBeforeClosingDuringASave()
{
    DialogFixture f;
    QVERIFY(f.showAndActivate());
    f.pauseEdit()->setText(QStringLiteral("0"));
    f.clickRun();
    for (int i = 0; i < 10; ++i)
        f.stepButton()->click();
    f.pages()->setCurrentWidget(f.get<QWidget>("TabSheet3"));
    QCoreApplication::processEvents();
    HistoryPage *page = f.dialog->historyPage();
    QVERIFY(page);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QVERIFY(page->saveCsv(path));
    // Until its end is reported, the save counts as under way.
    f.dialog->close();
    QVERIFY(f.dialog->isVisible());
    QMessageBox *question = page->savePanel()->questionBox();
    QVERIFY(question);
    QCOMPARE(question->objectName(), QStringLiteral("CloseDuringSave"));
    Answer(question, "FinishThenClose");
    QTRY_VERIFY(!f.dialog->isVisible());
    QVERIFY(ReadAll(path).startsWith("frame,"));
}

QTEST_MAIN(TestSaves)
#include "tst_saves.moc"
