#include "SaveTarget.h"

#include "SystemError.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// As many links in a row as the kernel follows before it gives up (ELOOP).
constexpr int MaxLinksInChain = 40;

QByteArray Encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString Decoded(const QByteArray &bytes)
{
    return QFile::decodeName(bytes);
}

// The folder's path with every link in it resolved, or empty with `errno` set.
QByteArray CanonicalFolder(const QByteArray &folder)
{
    char *resolved = ::realpath(folder.isEmpty() ? "/" : folder.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

QString Joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

QString SaveTarget::resolvedPath() const
{
    if (m_folder.isEmpty())
        return m_path;
    return Joined(m_folder, m_name);
}

const SaveTarget &SaveTarget::destination() const
{
    static const SaveTarget none;
    return m_destination ? *m_destination : none;
}

SaveTarget SaveTarget::Inspect(const QString &path)
{
    return inspect(path, MaxLinksInChain);
}

SaveTarget SaveTarget::inspect(const QString &path, int linksLeft)
{
    SaveTarget target;
    target.m_path = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (path.isEmpty()) {
        target.m_problem = SystemErrorText(ENOENT);
        return target;
    }
    if (path.endsWith(u'/')) {
        target.m_problem = SystemErrorText(EISDIR);
        return target;
    }
    const qsizetype slash = target.m_path.lastIndexOf(u'/');
    const QString folder = target.m_path.left(slash);
    target.m_name = target.m_path.mid(slash + 1);
    if (target.m_name == QLatin1String(".") || target.m_name == QLatin1String("..")) {
        target.m_problem = SystemErrorText(EISDIR);
        return target;
    }

    errno = 0;
    const QByteArray canonical = CanonicalFolder(Encoded(folder));
    if (canonical.isEmpty()) {
        target.m_problem = SystemErrorText(errno ? errno : ENOENT);
        return target;
    }
    target.m_folder = Decoded(canonical);

    struct stat status {};
    const QByteArray where = Encoded(target.resolvedPath());
    if (::lstat(where.constData(), &status) != 0) {
        if (errno == ENOENT) {
            target.m_kind = Kind::NewFile;
            return target;
        }
        target.m_problem = SystemErrorText(errno);
        return target;
    }
    if (S_ISLNK(status.st_mode)) {
        target.m_kind = Kind::Link;
        QByteArray text(PATH_MAX, '\0');
        const ssize_t length = ::readlink(where.constData(), text.data(), static_cast<size_t>(text.size()));
        SaveTarget end;
        if (length < 0) {
            end.m_problem = SystemErrorText(errno);
        } else {
            text.truncate(length);
            target.m_linkText = Decoded(text);
            const QString next =
                target.m_linkText.startsWith(u'/') ? target.m_linkText : Joined(target.m_folder, target.m_linkText);
            if (linksLeft <= 1) {
                end.m_path = next;
                end.m_problem = SystemErrorText(ELOOP);
            } else {
                end = inspect(next, linksLeft - 1);
                // A link to a link: the chain's end is the destination.
                if (end.m_kind == Kind::Link) {
                    SaveTarget last = end.destination();
                    end = std::move(last);
                }
            }
        }
        target.m_destination = std::make_shared<const SaveTarget>(std::move(end));
        return target;
    }
    if (S_ISDIR(status.st_mode)) {
        target.m_problem = SystemErrorText(EISDIR);
        return target;
    }
    if (!S_ISREG(status.st_mode)) {
        target.m_problem = QStringLiteral("it is not a regular file");
        return target;
    }
    target.m_kind = Kind::ExistingFile;
    target.m_device = status.st_dev;
    target.m_inode = status.st_ino;
    target.m_mode = status.st_mode;
    return target;
}
