#pragma once

#include "files/BackgroundSave.h"
#include "files/FileSaver.h"
#include "files/SaveTarget.h"

#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// A save as the window shows it, one at a time: the questions before it
// (AskBeforeSaving: a name that is a symbolic link, where it points, and
// whether to save there; a file that would be replaced), then the writing on a thread of its
// own (BackgroundSave) with its progress, a Cancel that leaves no file
// behind and the old one untouched, and the outcome in a line of text or,
// for a failure, a message box that names the file and the cause.
//
// A link is never followed silently: after the user's yes the file is
// written at the end of the link's chain (the link stays as it is), and
// only while that place is still what the question named.
class SavePanel : public QWidget {
    Q_OBJECT

public:
    explicit SavePanel(QWidget *parent = nullptr);
    ~SavePanel() override;

    // Saves onto `path`, the name the user chose. `produce` runs on the
    // save's thread. False when it failed at once (reported); true when it
    // is under way or waits for an answer.
    bool save(const QString &path, BackgroundSave::Producer produce);
    // `image` as PNG onto `path`: encoded and written on the save's thread.
    bool savePng(const QString &path, QImage image);
    // A save is being written.
    bool saving() const { return m_save && m_save->running(); }
    // A save is asked about or written.
    bool busy() const { return saving() || m_question; }
    void cancel();

    // Whether the window may close now. While a save is written it asks
    // whether to finish it first or to stop it, and calls `closeWindow` once
    // the window may close; then false.
    bool mayClose(std::function<void()> closeWindow);

    // The open question (link, replace or close), the last failure's box,
    // and the controls, for tests and the window.
    QMessageBox *questionBox() const { return m_question; }
    QMessageBox *failureBox() const { return m_failure; }
    QPushButton *cancelButton() const { return m_cancel; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *statusLabel() const { return m_status; }

signals:
    void busyChanged(bool busy);
    void saveFinished(const SaveOutcome &outcome);

private:
    void start(const SaveTarget &target, BackgroundSave::Producer produce);
    void finished(const SaveOutcome &outcome);
    void showProgress();
    void reportFailure(const QString &text);

    QLabel *m_status;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QTimer m_progressTimer;
    BackgroundSave *m_save = nullptr;
    QPointer<QMessageBox> m_question;
    QPointer<QMessageBox> m_failure;
    std::function<void()> m_closeWhenSaved;
};
