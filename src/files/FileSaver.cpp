#include "FileSaver.h"

#include "SystemError.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Tries at most this many names for the temporary file.
constexpr int TemporaryNameAttempts = 100;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes it, reporting the close's own failure (the last chance a file
    // system has to say that the data did not reach it).
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

QString ChangedMeanwhile()
{
    return QStringLiteral("it was changed by something else while this file was being written "
                          "(what is there now was left as it is)");
}

// The folder, opened one name at a time from the root without following
// any link: a folder replaced by a link since it was inspected is refused.
int OpenFolderWithoutLinks(const QString &folder, int *error)
{
    Descriptor fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        *error = errno;
        return -1;
    }
    const QList<QByteArray> names = QFile::encodeName(folder).split('/');
    for (const QByteArray &name : names) {
        if (name.isEmpty())
            continue;
        const int next = ::openat(fd.get(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            *error = errno;
            return -1;
        }
        fd.reset(next);
    }
    return fd.release();
}

// Whether the name in the folder is still what the target found there.
bool StillAsInspected(int folder, const QByteArray &name, const SaveTarget &target)
{
    struct stat status {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT && target.kind() == SaveTarget::Kind::NewFile;
    return target.kind() == SaveTarget::Kind::ExistingFile && S_ISREG(status.st_mode) &&
           status.st_dev == target.device() && status.st_ino == target.inode();
}

} // namespace

bool FileSink::write(const char *data, std::size_t size)
{
    if (m_error != 0 || !m_reason.isEmpty() || cancelled())
        return false;
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return false;
        }
        if (written == 0) {
            m_error = EIO;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        m_written += static_cast<std::size_t>(written);
    }
    return true;
}

void FileSink::fail(const QString &reason)
{
    if (m_reason.isEmpty())
        m_reason = reason.isEmpty() ? QStringLiteral("it could not be written") : reason;
}

bool FileSink::cancelled() const
{
    return m_cancel && m_cancel->load(std::memory_order_relaxed);
}

QString SaveOutcome::message() const
{
    const QString shown = QStringLiteral("“%1”").arg(path);
    const QString kept = oldFileKept ? QStringLiteral(" The file that was there is unchanged.") : QString();
    switch (status) {
    case Status::Saved:
        return QStringLiteral("%1 was saved.").arg(shown);
    case Status::Cancelled:
        return QStringLiteral("The save of %1 was cancelled; nothing was written.%2").arg(shown, kept);
    case Status::Failed:
        break;
    }
    return QStringLiteral("%1 could not be saved: %2.%3").arg(shown, reason, kept);
}

// One save, from the temporary file to the rename.
class FileSaveRun {
public:
    FileSaveRun(const SaveTarget &target, const std::atomic<bool> *cancel) : m_target(target), m_cancel(cancel)
    {
        m_outcome.path = target.resolvedPath();
        m_outcome.oldFileKept = target.exists();
    }

    SaveOutcome run(const FileProducer &produce)
    {
        if (m_target.kind() != SaveTarget::Kind::NewFile && m_target.kind() != SaveTarget::Kind::ExistingFile)
            return failed(m_target.isLink() ? QStringLiteral("it is a link") : m_target.problem());
        m_outcome.path = m_target.resolvedPath();
        int error = 0;
        m_folder.reset(OpenFolderWithoutLinks(m_target.folder(), &error));
        if (!m_folder.valid())
            return failed(error == ENOTDIR || error == ELOOP
                              ? QStringLiteral("a folder on the way to it has been replaced by a link")
                              : SystemErrorText(error));
        m_name = QFile::encodeName(m_target.name());
        if (!StillAsInspected(m_folder.get(), m_name, m_target))
            return failed(ChangedMeanwhile());
        if (m_target.exists() && ::faccessat(m_folder.get(), m_name.constData(), W_OK, AT_EACCESS) != 0)
            return failed(SystemErrorText(errno));
        if (isCancelled())
            return cancelled();

        Descriptor file(createTemporary(&error));
        if (!file.valid())
            return failed(SystemErrorText(error));
        if (m_target.exists())
            ::fchmod(file.get(), m_target.mode() & (S_IRWXU | S_IRWXG | S_IRWXO));

        FileSink sink(file.get(), m_cancel);
        const bool produced = produce(sink);
        if (!produced || sink.m_error != 0 || !sink.m_reason.isEmpty()) {
            if (isCancelled() && sink.m_error == 0 && sink.m_reason.isEmpty())
                return cancelled();
            if (sink.m_error != 0)
                return failed(SystemErrorText(sink.m_error));
            return failed(sink.m_reason.isEmpty() ? QStringLiteral("it could not be written") : sink.m_reason);
        }
        while (::fsync(file.get()) != 0) {
            if (errno != EINTR)
                return failed(SystemErrorText(errno));
        }
        if (const int closeError = file.close(); closeError != 0)
            return failed(SystemErrorText(closeError));
        if (isCancelled())
            return cancelled();
        if (!StillAsInspected(m_folder.get(), m_name, m_target))
            return failed(ChangedMeanwhile());
        if (const int renameError = moveIntoPlace(); renameError != 0)
            return failed(renameError == EEXIST ? ChangedMeanwhile() : SystemErrorText(renameError));
        m_temporary.clear();

        // The new name on the disk too; the file is in place whatever this says.
        Descriptor folder(::openat(m_folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.valid())
            ::fsync(folder.get());
        m_outcome.status = SaveOutcome::Status::Saved;
        m_outcome.oldFileKept = false;
        return m_outcome;
    }

    ~FileSaveRun()
    {
        if (!m_temporary.isEmpty() && m_folder.valid())
            ::unlinkat(m_folder.get(), m_temporary.constData(), 0);
    }

private:
    bool isCancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    SaveOutcome failed(const QString &reason)
    {
        removeTemporary();
        m_outcome.status = SaveOutcome::Status::Failed;
        m_outcome.reason = reason;
        return m_outcome;
    }
    SaveOutcome cancelled()
    {
        removeTemporary();
        m_outcome.status = SaveOutcome::Status::Cancelled;
        return m_outcome;
    }
    void removeTemporary()
    {
        if (!m_temporary.isEmpty() && m_folder.valid())
            ::unlinkat(m_folder.get(), m_temporary.constData(), 0);
        m_temporary.clear();
    }

    int createTemporary(int *error)
    {
        for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
            const QByteArray name =
                ".velmora-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
            const int fd = ::openat(m_folder.get(), name.constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd >= 0) {
                m_temporary = name;
                return fd;
            }
            if (errno != EEXIST) {
                *error = errno;
                return -1;
            }
        }
        *error = EEXIST;
        return -1;
    }

    // Renames the temporary file onto the name: a new file only while the
    // name is still free, so that nothing put there meanwhile is replaced.
    int moveIntoPlace()
    {
        const int folder = m_folder.get();
        if (m_target.exists())
            return ::renameat(folder, m_temporary.constData(), folder, m_name.constData()) == 0 ? 0 : errno;
        if (::renameat2(folder, m_temporary.constData(), folder, m_name.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // A file system without that rename: a second name that must be
        // new, then the temporary one goes.
        if (::linkat(folder, m_temporary.constData(), folder, m_name.constData(), 0) == 0) {
            ::unlinkat(folder, m_temporary.constData(), 0);
            return 0;
        }
        if (errno == EEXIST)
            return EEXIST;
        // Nor hard links (FAT): a plain rename after one more look.
        if (!StillAsInspected(folder, m_name, m_target))
            return EEXIST;
        return ::renameat(folder, m_temporary.constData(), folder, m_name.constData()) == 0 ? 0 : errno;
    }

    const SaveTarget &m_target;
    const std::atomic<bool> *m_cancel;
    SaveOutcome m_outcome;
    Descriptor m_folder;
    QByteArray m_name;
    QByteArray m_temporary;
};

SaveOutcome SaveFile(const SaveTarget &target, const FileProducer &produce, const std::atomic<bool> *cancel)
{
    FileSaveRun run(target, cancel);
    return run.run(produce);
}

SaveOutcome SaveBytes(const SaveTarget &target, QByteArrayView bytes, const std::atomic<bool> *cancel)
{
    return SaveFile(
        target, [bytes](FileSink &sink) { return sink.write(bytes); }, cancel);
}
