#pragma once

#include "SaveTarget.h"

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>

// Writes every file the program saves, so that a save either puts the whole
// new file in place or changes nothing: the bytes go into a temporary file
// in the target's folder (created anew, never through a link), every write,
// the flush to the disk and the close are checked, and only then is the
// temporary file renamed onto the target's name. On any failure, and on a
// cancel, the temporary file is removed and an existing file stays as it
// was; the outcome says why in the system's own words.
//
// Reentrant: a save may run on any thread, several at once.

// Where a producer hands its bytes. write() is false once the save has
// failed or been cancelled: the producer then stops.
class FileSink {
public:
    bool write(const char *data, std::size_t size);
    bool write(QByteArrayView bytes) { return write(bytes.data(), static_cast<std::size_t>(bytes.size())); }
    // The producer's own failure (a picture that cannot be encoded ...), in
    // words for the user's message.
    void fail(const QString &reason);
    // Whether the save has been cancelled; a long producer may look between writes.
    bool cancelled() const;
    std::size_t bytesWritten() const { return m_written; }

private:
    friend class FileSaveRun;
    FileSink(int fd, const std::atomic<bool> *cancel) : m_fd(fd), m_cancel(cancel) {}

    int m_fd;
    const std::atomic<bool> *m_cancel;
    std::size_t m_written = 0;
    int m_error = 0;
    QString m_reason;
};

struct SaveOutcome {
    enum class Status { Saved, Failed, Cancelled };
    Status status = Status::Failed;
    // Why it failed, in the system's words ("No space left on device").
    QString reason;
    // The path whose file was (or would have been) written.
    QString path;
    // There was a file at `path` before, and it is unchanged.
    bool oldFileKept = false;

    bool saved() const { return status == Status::Saved; }
    bool cancelled() const { return status == Status::Cancelled; }
    // The sentence for the user: "“/home/ann/run.csv” could not be saved: No
    // space left on device. The file that was there is unchanged."
    QString message() const;
};

// Produces the file's bytes into the sink; false when it stops early.
using FileProducer = std::function<bool(FileSink &)>;

// Saves onto `target`, which must be a NewFile or an ExistingFile (a link's
// destination() included); anything else fails with the target's problem.
// `cancel`, when given, is looked at between writes: once it is set the save
// ends as Cancelled and leaves nothing behind.
SaveOutcome SaveFile(const SaveTarget &target, const FileProducer &produce,
                     const std::atomic<bool> *cancel = nullptr);
SaveOutcome SaveBytes(const SaveTarget &target, QByteArrayView bytes,
                      const std::atomic<bool> *cancel = nullptr);
