#pragma once

#include "FileSaver.h"
#include "SaveTarget.h"

#include <QObject>

#include <atomic>
#include <functional>

class QThread;

// One save (FileSaver) on a thread of its own, so that the window goes on
// answering while a large file is written. The producer runs on that thread:
// it may read only what does not change meanwhile (a snapshot), and reports
// how far it has got through `progress` (0 to 1). finished() comes on the
// thread the object lives on, once.
//
// Destroyed while it runs, it cancels the save and waits for its thread:
// the temporary file is removed and an existing file stays as it was.
class BackgroundSave : public QObject {
    Q_OBJECT

public:
    using Producer = std::function<bool(FileSink &sink, std::atomic<double> &progress)>;

    BackgroundSave(SaveTarget target, Producer produce, QObject *parent = nullptr);
    ~BackgroundSave() override;

    void start();
    // Asks the save to stop; it ends as Cancelled unless it was already
    // putting its file in place.
    void cancel();
    // Waits for the thread to end (after a cancel(), a moment).
    void wait();
    bool running() const { return m_running; }
    bool cancelRequested() const { return m_cancel.load(); }
    double progress() const { return m_progress.load(std::memory_order_relaxed); }
    const SaveTarget &target() const { return m_target; }
    // Once finished.
    const SaveOutcome &outcome() const { return m_outcome; }

signals:
    void finished(const SaveOutcome &outcome);

private:
    void threadEnded();

    SaveTarget m_target;
    Producer m_produce;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    std::atomic<double> m_progress{0.0};
    SaveOutcome m_outcome;
    bool m_running = false;
    bool m_reported = false;
};
