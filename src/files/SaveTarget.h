#pragma once

#include <QString>

#include <memory>
#include <sys/types.h>

// Where a save would go, looked at before anything is written or asked: the
// folder (with every link in its path resolved) and the name in it, and what
// that name is now. Nothing is followed: a name that is a symbolic link is
// reported as a link, with where it points, and a save writes there only
// when it is handed the link's destination() (after the user's yes).
//
// FileSaver writes a target only while its name is still what it was when
// it was inspected (the same file, or still nothing), so that a link or a
// file put there between the question and the write is never followed nor
// replaced.
class SaveTarget {
public:
    enum class Kind {
        NewFile,      // nothing of that name yet
        ExistingFile, // a regular file, to be replaced
        Link,         // a symbolic link (dangling or not): see destination()
        Unusable,     // no file can be saved there: see problem()
    };

    // `path` as the user gave it; a relative one is taken from the current folder.
    static SaveTarget Inspect(const QString &path);

    Kind kind() const { return m_kind; }
    bool isLink() const { return m_kind == Kind::Link; }
    bool exists() const { return m_kind == Kind::ExistingFile; }
    // The path as given (made absolute).
    QString path() const { return m_path; }
    // The folder, its links resolved, and the name in it.
    QString folder() const { return m_folder; }
    QString name() const { return m_name; }
    // folder() and name() together: where the bytes would go.
    QString resolvedPath() const;
    // Why nothing can be saved here (for Unusable), in the system's words.
    QString problem() const { return m_problem; }

    // For a link: the text it holds and the target at the end of its chain of
    // links (which is never itself a link: a NewFile, an ExistingFile or
    // Unusable, for instance a loop of links or a folder that is missing).
    QString linkText() const { return m_linkText; }
    const SaveTarget &destination() const;

    // For an ExistingFile: what identifies it and its permissions.
    dev_t device() const { return m_device; }
    ino_t inode() const { return m_inode; }
    mode_t mode() const { return m_mode; }

private:
    static SaveTarget inspect(const QString &path, int linksLeft);

    Kind m_kind = Kind::Unusable;
    QString m_path;
    QString m_folder;
    QString m_name;
    QString m_problem;
    QString m_linkText;
    std::shared_ptr<const SaveTarget> m_destination;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    mode_t m_mode = 0;
};
