// The program's file dialogs: choosing a file stores nothing on the disk
// (Qt's own dialog would write ~/.config/QtProject.conf), a kind of file
// starts in the folder last chosen for it, and the save dialog leaves the
// question about replacing a file to the save. Run with HOME and
// XDG_CONFIG_HOME in folders of the test's own (tests/CMakeLists.txt).
#include "TestSupport.h"

#include "fileui/FileChooser.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Everything below `folder`, hidden entries included.
QStringList Everything(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Drives the next file dialog: once it is open, notes its folder, types
// `name` and presses Enter; a question of the dialog's own that comes up
// then is noted and closed, and the dialog with it.
class DialogDriver : public QObject {
public:
    explicit DialogDriver(const QString &name) : m_name(name)
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogDriver::tick);
        m_timer.start(10);
    }
    QString folder;
    bool replaceAsked = false;

private:
    void tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!m_dialog) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return;
            m_dialog = dialog;
            folder = dialog->directory().absolutePath();
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!edit)
                qFatal("the file dialog has no name field");
            edit->setText(m_name);
            QTest::keyClick(edit, Qt::Key_Return);
            return;
        }
        if (modal && modal != m_dialog) {
            replaceAsked = true;
            modal->close();
            m_dialog->reject();
        }
    }

    QString m_name;
    QTimer m_timer;
    QPointer<QFileDialog> m_dialog;
};

} // namespace

class TestFileChooser : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void choosingStoresNothing();
    void kindStartsInItsLastFolder();
    void replacingIsLeftToTheSave();

private:
    QString m_home;
};

void TestFileChooser::initTestCase()
{
    m_home = qEnvironmentVariable("HOME");
    QVERIFY2(m_home.contains(QStringLiteral("filechooser-home")), "HOME is set by tests/CMakeLists.txt");
    QVERIFY(QDir(m_home).removeRecursively());
    QVERIFY(QDir().mkpath(m_home));
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(QDir(config).removeRecursively());
    QVERIFY(QDir().mkpath(config));
}

void TestFileChooser::choosingStoresNothing()
{
    QTemporaryDir dir;
    DialogDriver driver(QStringLiteral("run.csv"));
    const FileChoice choice = ChooseFileToSave(nullptr, {QStringLiteral("Save the run as CSV"), QStringLiteral("csv"),
                                                         dir.path(), {QStringLiteral("CSV files (*.csv)")},
                                                         QStringLiteral("velmora-run.csv"), QStringLiteral("csv")});
    QCOMPARE(choice.path, dir.filePath(QStringLiteral("run.csv")));
    QCOMPARE(choice.filter, QStringLiteral("CSV files (*.csv)"));
    // The dialog is gone, and with it anything it would have stored.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Everything(m_home), QStringList());
    QCOMPARE(Everything(qEnvironmentVariable("XDG_CONFIG_HOME")), QStringList());
    QCOMPARE(FilesIn(dir.path()), QStringList());
}

void TestFileChooser::kindStartsInItsLastFolder()
{
    QTemporaryDir first;
    QTemporaryDir start;
    QVERIFY(QDir(first.path()).mkdir(QStringLiteral("reports")));
    const QString reports = first.filePath(QStringLiteral("reports"));
    const FileDialogRequest csv{QStringLiteral("Save"), QStringLiteral("csv-kind"), start.path(),
                                {QStringLiteral("CSV files (*.csv)")}, QString(), QStringLiteral("csv")};
    const FileDialogRequest png{QStringLiteral("Save"), QStringLiteral("png-kind"), start.path(),
                                {QStringLiteral("PNG pictures (*.png)")}, QString(), QStringLiteral("png")};
    {
        DialogDriver driver(reports + QStringLiteral("/a.csv"));
        QCOMPARE(ChooseFileToSave(nullptr, csv).path, reports + QStringLiteral("/a.csv"));
        QCOMPARE(driver.folder, start.path());
    }
    {
        DialogDriver driver(QStringLiteral("b.csv"));
        QCOMPARE(ChooseFileToSave(nullptr, csv).path, reports + QStringLiteral("/b.csv"));
        QCOMPARE(driver.folder, reports);
    }
    {
        // Another kind keeps its own folder.
        DialogDriver driver(QStringLiteral("c.png"));
        QCOMPARE(ChooseFileToSave(nullptr, png).path, start.filePath(QStringLiteral("c.png")));
        QCOMPARE(driver.folder, start.path());
    }
    QCOMPARE(Everything(m_home), QStringList());
}

void TestFileChooser::replacingIsLeftToTheSave()
{
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("old.csv")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    DialogDriver driver(QStringLiteral("old.csv"));
    const FileChoice choice =
        ChooseFileToSave(nullptr, {QStringLiteral("Save"), QStringLiteral("replace-kind"), dir.path(),
                                   {QStringLiteral("CSV files (*.csv)")}, QString(), QStringLiteral("csv")});
    QCOMPARE(choice.path, dir.filePath(QStringLiteral("old.csv")));
    QVERIFY(!driver.replaceAsked);
}

QTEST_MAIN(TestFileChooser)
#include "tst_filechooser.moc"
