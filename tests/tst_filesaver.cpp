/*
 * Saves files through SaveTarget::Inspect followed by SaveFile or SaveBytes, and checks both the
 * reported outcome and what is really on the disk. The order matters: Inspect records what stands
 * at a path, and the save then acts on that record, so a test can alter the disk between the two.
 * Failures are compared with the system's text for an errno value, and folder listings taken
 * around a save show any stray file left behind. The rows about permissions skip themselves when
 * the user can write anyway, and the full-disk test needs a small file system named by the
 * environment.
 */
#include "TestSupport.h"

#include "files/FileSaver.h"
#include "files/SaveTarget.h"
#include "files/SystemError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1String>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so tests that care
// about the difference also compare the folder's listing.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces any earlier content. The flush hands Qt's buffer to the system before the result is
// known; without it a failed write could show up only when the file closes, after true was
// returned.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The text is stored in the link as given and need not lead anywhere, which is how the tests make
// dangling links and loops. Relative text is resolved from the folder holding the link, not from
// the working directory. Fails if `where` already exists.
bool MakeLink(const QString &text, const QString &where)
{
    return ::symlink(QFile::encodeName(text).constData(), QFile::encodeName(where).constData()) == 0;
}

// File permissions stop this user's writes (not so for root).
bool PermissionsApply(const QString &folder)
{
    // A path that does not exist also gives true here, so create the file or folder first. It
    // works for a file as well as for a folder.
    return ::access(QFile::encodeName(folder).constData(), W_OK) != 0;
}

// Fills the file system of `folder` up to its last byte.
void FillUp(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    // Unbuffered, so that a write the disk has no room for comes back short at once instead of
    // waiting in Qt's buffer.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    // Whole blocks go quickly until one no longer fits. Up to 4095 bytes may still be free then,
    // and the loop of single bytes below uses them up.
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("f", 1) == 1) {
    }
}

} // namespace

// QTest runs the private slots as tests; a slot ending in _data supplies the rows for the slot of
// the same name, which then runs once per row.
class TestFileSaver : public QObject {
    Q_OBJECT

private slots:
    void savesNewFile();
    void replacesKeepingPermissions();
    void placesThatCannotBeWritten_data();
    void placesThatCannotBeWritten();
    void linksAreReportedNotFollowed_data();
    void linksAreReportedNotFollowed();
    void savesOntoALinksDestination();
    void changedAfterInspection_data();
    void changedAfterInspection();
    void cancelLeavesNothing();
    void producerFailureNamesItsReason();
    void fullFileSystem_data();
    void fullFileSystem();
};

void TestFileSaver::savesNewFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    const SaveTarget target = SaveTarget::Inspect(path);
    QCOMPARE(target.kind(), SaveTarget::Kind::NewFile);
    // The producer returns true to say that its content is complete, and false as soon as the sink
    // refuses a write. Here 1000 writes of 10 bytes must arrive as 10000 bytes in order.
    const SaveOutcome outcome = SaveFile(target, [](FileSink &sink) {
        for (int i = 0; i < 1000; ++i)
            if (!sink.write("0123456789", 10))
                return false;
        return true;
    });
    QVERIFY2(outcome.saved(), qPrintable(outcome.message()));
    QCOMPARE(ReadAll(path), QByteArray("0123456789").repeated(1000));
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("run.csv")});
}

void TestFileSaver::replacesKeepingPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QVERIFY(WriteFile(path, "old"));
    // Under the common umask 022 a newly made file would get 0644, so finding 0640 after the save
    // shows that the mode was carried over from the old file.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    const SaveTarget target = SaveTarget::Inspect(path);
    QCOMPARE(target.kind(), SaveTarget::Kind::ExistingFile);
    const SaveOutcome outcome = SaveBytes(target, "new");
    QVERIFY2(outcome.saved(), qPrintable(outcome.message()));
    QCOMPARE(ReadAll(path), QByteArray("new"));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask drops the file type bits that st_mode also holds.
    QCOMPARE(status.st_mode & 0777, mode_t(0640));
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("run.csv")});
}

void TestFileSaver::placesThatCannotBeWritten_data()
{
    // `kind` selects how the test prepares the disk; `error` is the errno value whose text the
    // outcome must give as its reason.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("folder that does not exist") << "missing folder" << ENOENT;
    QTest::newRow("folder that is a file") << "file as folder" << ENOTDIR;
    QTest::newRow("name too long") << "long name" << ENAMETOOLONG;
    QTest::newRow("a folder of that name") << "folder" << EISDIR;
    QTest::newRow("folder without write permission") << "read-only folder" << EACCES;
    QTest::newRow("file without write permission") << "read-only file" << EACCES;
}

// Each fails with the system's own words, and leaves everything as it was.
void TestFileSaver::placesThatCannotBeWritten()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString base = dir.path();
    // The row "missing folder" uses this path as it is: nothing creates "out", so the lookup ends
    // in ENOENT.
    QString path = base + QStringLiteral("/out/run.csv");
    QString folderToRestore;
    if (kind == QLatin1String("file as folder")) {
        QVERIFY(WriteFile(base + QStringLiteral("/out"), "not a folder"));
    } else if (kind == QLatin1String("long name")) {
        // The name has 300 + 4 = 304 characters, over the 255 bytes that common Linux file systems
        // allow for one name.
        path = base + u'/' + QString(300, u'x') + QStringLiteral(".csv");
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(base).mkpath(QStringLiteral("run.csv")));
        path = base + QStringLiteral("/run.csv");
    } else if (kind == QLatin1String("read-only folder") || kind == QLatin1String("read-only file")) {
        const QString folder = base + QStringLiteral("/out");
        QVERIFY(QDir(base).mkdir(QStringLiteral("out")));
        if (kind == QLatin1String("read-only file")) {
            // The folder stays writable here, so the file's own mode is the only obstacle. Putting
            // a new file in its place by renaming would need write permission on the folder alone,
            // so this row shows that a read-only file is respected even so.
            QVERIFY(WriteFile(path, "old"));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        } else {
            // Mode 0555 lets the folder be listed and entered, but no entry can be made in it.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
            folderToRestore = folder;
        }
        // Asks about whichever of the two lost its write permission. The folder's mode is put back
        // before the skip, because QSKIP leaves the function.
        if (!PermissionsApply(kind == QLatin1String("read-only file") ? path : folder)) {
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            QSKIP("file permissions do not stop this user's writes (root); tst_filesaver@nobody runs this row");
        }
    }
    const QStringList before = FilesIn(base);
    const QByteArray oldBytes = ReadAll(path);

    const SaveOutcome outcome = SaveBytes(SaveTarget::Inspect(path), "new bytes");
    // Done before the checks, since a failing check returns from the test at once and would leave
    // the folder read-only.
    if (!folderToRestore.isEmpty())
        ::chmod(QFile::encodeName(folderToRestore).constData(), 0755);
    QVERIFY(!outcome.saved());
    QCOMPARE(outcome.reason, SystemErrorText(error));
    // If the errno text were itself "Unknown error", the comparison above would pass while telling
    // the user nothing.
    QVERIFY(outcome.reason != QLatin1String("Unknown error"));
    QVERIFY2(outcome.message().startsWith(QStringLiteral("“%1” could not be saved: %2.").arg(path, outcome.reason)),
             qPrintable(outcome.message()));
    QCOMPARE(FilesIn(base), before);
    // Looks inside "out" only where it is a folder, which leaves out the rows where it is missing
    // or a plain file. It must hold run.csv alone in the read-only file row and nothing in the
    // read-only folder row.
    if (QFileInfo(base + QStringLiteral("/out")).isDir())
        QCOMPARE(FilesIn(base + QStringLiteral("/out")), QFileInfo::exists(path) ? QStringList{"run.csv"} : QStringList());
    QCOMPARE(ReadAll(path), oldBytes);
}

void TestFileSaver::linksAreReportedNotFollowed_data()
{
    // An "@" in `linkText` stands for the temporary folder, whose path is not known until the test
    // runs. An empty `destination` marks the loop, which has no end to compare with.
    QTest::addColumn<QString>("linkText");
    QTest::addColumn<QString>("destination"); // relative to the temporary folder
    QTest::addColumn<int>("destinationKind");
    QTest::newRow("dangling, absolute") << "@/elsewhere/new.csv" << "elsewhere/new.csv" << int(SaveTarget::Kind::NewFile);
    QTest::newRow("dangling, relative") << "../elsewhere/new.csv" << "elsewhere/new.csv" << int(SaveTarget::Kind::NewFile);
    QTest::newRow("onto a file") << "@/elsewhere/old.csv" << "elsewhere/old.csv" << int(SaveTarget::Kind::ExistingFile);
    // link.csv leads to chain.csv, which leads to ../elsewhere/old.csv: the destination must be
    // the end of the chain, while the reported link text is still that of the first link.
    QTest::newRow("a chain of links") << "chain.csv" << "elsewhere/old.csv" << int(SaveTarget::Kind::ExistingFile);
    QTest::newRow("into a missing folder") << "@/nowhere/new.csv" << "nowhere/new.csv" << int(SaveTarget::Kind::Unusable);
    QTest::newRow("a loop") << "loop.csv" << "" << int(SaveTarget::Kind::Unusable);
}

void TestFileSaver::linksAreReportedNotFollowed()
{
    QFETCH(QString, linkText);
    QFETCH(QString, destination);
    QFETCH(int, destinationKind);
    QTemporaryDir dir;
    // The destination is compared as a resolved path. If the temporary folder were itself reached
    // through a link, the unresolved spelling would not match.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(QDir(base).mkpath(QStringLiteral("shared")));
    QVERIFY(QDir(base).mkpath(QStringLiteral("elsewhere")));
    QVERIFY(WriteFile(base + QStringLiteral("/elsewhere/old.csv"), "old"));
    QVERIFY(MakeLink(QStringLiteral("../elsewhere/old.csv"), base + QStringLiteral("/shared/chain.csv")));
    QVERIFY(MakeLink(QStringLiteral("loop.csv"), base + QStringLiteral("/shared/loop.csv")));
    linkText.replace(u'@', base);
    const QString link = base + QStringLiteral("/shared/link.csv");
    // The loop row inspects loop.csv, which points to itself, so it needs no further link.
    if (linkText != QLatin1String("loop.csv"))
        QVERIFY(MakeLink(linkText, link));

    const SaveTarget target = SaveTarget::Inspect(linkText == QLatin1String("loop.csv") ? base + "/shared/loop.csv" : link);
    QCOMPARE(target.kind(), SaveTarget::Kind::Link);
    QCOMPARE(target.linkText(), linkText);
    QCOMPARE(int(target.destination().kind()), destinationKind);
    if (!destination.isEmpty())
        QCOMPARE(target.destination().path(), base + u'/' + destination);
    else
        QCOMPARE(target.destination().problem(), SystemErrorText(ELOOP));

    // The link itself is never written through.
    const SaveOutcome outcome = SaveBytes(target, "new");
    QVERIFY(!outcome.saved());
    QCOMPARE(ReadAll(base + QStringLiteral("/elsewhere/old.csv")), QByteArray("old"));
    // Shows for the dangling rows that no new.csv was made at the far end.
    QCOMPARE(FilesIn(base + QStringLiteral("/elsewhere")), QStringList{QStringLiteral("old.csv")});
    QVERIFY(QFileInfo(target.path()).isSymLink());
}

// After the user's yes, the program writes where the link points: the link
// stays as it is, and the file at its end is replaced (or made) whole.
void TestFileSaver::savesOntoALinksDestination()
{
    QTemporaryDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(QDir(base).mkpath(QStringLiteral("elsewhere")));
    const QString link = base + QStringLiteral("/link.csv");
    QVERIFY(MakeLink(QStringLiteral("elsewhere/new.csv"), link));
    const SaveTarget target = SaveTarget::Inspect(link);
    // The destination is a target in its own right, so handing it over instead of the link is what
    // permits the write.
    const SaveOutcome outcome = SaveBytes(target.destination(), "new");
    QVERIFY2(outcome.saved(), qPrintable(outcome.message()));
    QCOMPARE(outcome.path, base + QStringLiteral("/elsewhere/new.csv"));
    QCOMPARE(ReadAll(base + QStringLiteral("/elsewhere/new.csv")), QByteArray("new"));
    QVERIFY(QFileInfo(link).isSymLink());
    // symLinkTarget gives an absolute path, although the link holds the relative text
    // "elsewhere/new.csv".
    QCOMPARE(QFileInfo(link).symLinkTarget(), base + QStringLiteral("/elsewhere/new.csv"));
}

void TestFileSaver::changedAfterInspection_data()
{
    // The test also reads the wording: a value starting with "file" has an old file in place
    // before the inspection, and one ending with "file" leaves planted bytes that must survive.
    // "folder to link" does neither.
    QTest::addColumn<QString>("change");
    QTest::newRow("a link planted where nothing was") << "plant link";
    QTest::newRow("a file put where nothing was") << "plant file";
    QTest::newRow("the file replaced by a link") << "file to link";
    QTest::newRow("the file replaced by another") << "file to file";
    QTest::newRow("the folder replaced by a link") << "folder to link";
}

// Between the question and the write someone changes the name: the save
// follows no link and replaces nothing it was not meant to.
void TestFileSaver::changedAfterInspection()
{
    QFETCH(QString, change);
    QTemporaryDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(QDir(base).mkpath(QStringLiteral("shared")));
    QVERIFY(QDir(base).mkpath(QStringLiteral("elsewhere")));
    const QString path = base + QStringLiteral("/shared/run.csv");
    const QString elsewhere = base + QStringLiteral("/elsewhere/new.csv");
    const bool existing = change.startsWith(QLatin1String("file"));
    if (existing)
        QVERIFY(WriteFile(path, "old"));
    const SaveTarget target = SaveTarget::Inspect(path);
    QCOMPARE(target.kind(), existing ? SaveTarget::Kind::ExistingFile : SaveTarget::Kind::NewFile);

    // The old file is moved aside rather than removed, so that the new one
    // cannot take its inode number.
    if (existing)
        QVERIFY(QFile::rename(path, base + QStringLiteral("/old.csv")));
    if (change == QLatin1String("plant link") || change == QLatin1String("file to link")) {
        QVERIFY(MakeLink(elsewhere, path));
    } else if (change == QLatin1String("plant file") || change == QLatin1String("file to file")) {
        QVERIFY(WriteFile(path, "planted"));
    } else if (change == QLatin1String("folder to link")) {
        // The path string stays the same but now leads into "elsewhere", so a save that merely
        // opened the path again would create run.csv there.
        QVERIFY(QDir(base).rename(QStringLiteral("shared"), QStringLiteral("moved")));
        QVERIFY(MakeLink(base + QStringLiteral("/elsewhere"), base + QStringLiteral("/shared")));
    }
    // Listed after the change, so it includes whatever was planted; the save must leave exactly
    // that.
    const QStringList before = FilesIn(base + QStringLiteral("/shared"));

    const SaveOutcome outcome = SaveBytes(target, "new");
    QVERIFY(!outcome.saved());
    QVERIFY(!outcome.reason.isEmpty());
    // QFileInfo::exists follows links, and new.csv was never created, so it would be true only if
    // the save had written through the planted link.
    QVERIFY(!QFileInfo::exists(elsewhere));
    QCOMPARE(FilesIn(base + QStringLiteral("/elsewhere")), QStringList());
    QCOMPARE(FilesIn(base + QStringLiteral("/shared")), before);
    if (change.endsWith(QLatin1String("file")))
        QCOMPARE(ReadAll(path), QByteArray("planted"));
}

void TestFileSaver::cancelLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QVERIFY(WriteFile(path, "old"));
    std::atomic<bool> cancel{false};
    int writes = 0;
    const SaveOutcome outcome = SaveFile(
        SaveTarget::Inspect(path),
        [&](FileSink &sink) {
            // The flag is set after the 100th successful write. The next write must return false,
            // which ends the loop with the count still at 100; a sink that ignored the flag would
            // keep this loop going.
            while (sink.write("0123456789", 10)) {
                if (++writes == 100)
                    cancel = true;
            }
            return false;
        },
        &cancel);
    // The producer returned false just as it does on a failure, so the outcome has to tell the two
    // apart by the flag.
    QVERIFY(outcome.cancelled());
    QCOMPARE(writes, 100);
    QVERIFY(outcome.oldFileKept);
    QVERIFY(outcome.message().contains(QStringLiteral("cancelled")));
    QCOMPARE(ReadAll(path), QByteArray("old"));
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("run.csv")});
}

void TestFileSaver::producerFailureNamesItsReason()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.png"));
    const SaveOutcome outcome = SaveFile(SaveTarget::Inspect(path), [](FileSink &sink) {
        sink.write("half", 4);
        // The reason given to the sink must reach the outcome word for word, and the 4 bytes
        // already written must not remain as a file.
        sink.fail(QStringLiteral("the picture could not be encoded"));
        return false;
    });
    QVERIFY(!outcome.saved());
    QCOMPARE(outcome.reason, QStringLiteral("the picture could not be encoded"));
    QCOMPARE(FilesIn(dir.path()), QStringList());
}

void TestFileSaver::fullFileSystem_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<int>("bytes");
    QTest::newRow("a new file") << false << 100000;
    QTest::newRow("replacing a file, larger") << true << 100000;
    // The last piece of a file that fits a write buffer but not the disk.
    QTest::newRow("replacing a file, one page more") << true << 5000;
}

// On a disk with no room the old file stays whole, nothing else is left
// behind, and the reason is the system's: "No space left on device".
void TestFileSaver::fullFileSystem()
{
    // Names a folder on a file system small enough to fill. Without it the test is skipped rather
    // than filling the user's own disk.
    const QString small = qEnvironmentVariable("VELMORA_SMALL_FS");
    if (small.isEmpty())
        QSKIP("needs a small file system of its own: tst_filesaver@smallfs runs this under run-with-small-filesystem");
    QFETCH(bool, replacing);
    QFETCH(int, bytes);
    const QString folder = small + QStringLiteral("/full");
    QVERIFY(QDir(small).mkpath(QStringLiteral("full")));
    const QString path = folder + QStringLiteral("/good.csv");
    // 9 bytes times 400 makes 3600, less than one page of 4096, while the 5000 bytes of the last
    // row need two.
    const QByteArray good = QByteArray("frame,R\r\n").repeated(400);
    // The old file has to be written before FillUp, while there is still room for it.
    if (replacing)
        QVERIFY(WriteFile(path, good));
    FillUp(folder);
    // The listing includes the filler, which must still be there after the failed save.
    const QStringList before = FilesIn(folder);

    const SaveOutcome outcome = SaveBytes(SaveTarget::Inspect(path), QByteArray(bytes, 'x'));
    QVERIFY(!outcome.saved());
    QCOMPARE(outcome.reason, SystemErrorText(ENOSPC));
    // True only where there was an old file to keep, so the row for a new file expects false.
    QCOMPARE(outcome.oldFileKept, replacing);
    QCOMPARE(FilesIn(folder), before);
    if (replacing)
        QCOMPARE(ReadAll(path), good);
    // Removes the filler too, which gives the next row its free space back.
    QVERIFY(QDir(folder).removeRecursively());
}

// Creates no application object; none of these tests needs an event loop.
QTEST_APPLESS_MAIN(TestFileSaver)
#include "tst_filesaver.moc"
