/*
 * Takes a save from the chosen path to its outcome, in one widget with a status line, a progress
 * bar and a cancel button. save() puts the path through AskBeforeSaving(), whose callback start()
 * creates the BackgroundSave; a timer then polls its progress until finished() puts the controls
 * away and reports. m_save and m_question hold the state that saving() and busy() are worked out
 * from, so they have to be updated before busyChanged is emitted. mayClose() and the destructor
 * deal with a window that goes while a save is still running.
 */
#include "SavePanel.h"

#include "SaveQuestion.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSizePolicy>
#include <QString>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// How often the progress bar follows the save.
constexpr int ProgressIntervalMs = 100;
constexpr int ProgressSteps = 1000;

QString Quoted(const QString &path)
{
    return QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path));
}

QString Named(const SaveTarget &target)
{
    return QStringLiteral("“%1”").arg(target.name());
}

} // namespace

SavePanel::SavePanel(QWidget *parent)
    : QWidget(parent), m_status(new QLabel(this)), m_progress(new QProgressBar(this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel save"), this))
{
    setObjectName(QStringLiteral("SavePanel"));
    m_status->setObjectName(QStringLiteral("SaveStatus"));
    m_status->setWordWrap(true);
    // As wide as the column it is put in, wrapped to it.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_progress->setObjectName(QStringLiteral("SaveProgress"));
    m_progress->setAccessibleName(QStringLiteral("Save progress"));
    m_progress->setRange(0, ProgressSteps);
    m_progress->setTextVisible(false);
    m_cancel->setObjectName(QStringLiteral("CancelSaveBtn"));
    m_cancel->setToolTip(QStringLiteral("Stops the save: nothing is written, and a file that was there stays as it was"));
    m_progress->hide();
    m_cancel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(m_cancel);

    m_progressTimer.setInterval(ProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &SavePanel::showProgress);
    connect(m_cancel, &QPushButton::clicked, this, &SavePanel::cancel);
}

SavePanel::~SavePanel()
{
    // m_save is a child of the panel and is deleted only after this body, by the QObject base, so
    // it can still be used here. Disconnecting comes first so that finished() is not called on a
    // panel being destroyed, and the outcome is read only after wait().
    if (!saving())
        return;
    // The window goes while a file is written: the save stops, leaving
    // nothing behind, and the terminal is told which way it ended.
    m_save->disconnect(this);
    m_save->cancel();
    m_save->wait();
    const QByteArray line =
        (QCoreApplication::applicationName() + QStringLiteral(": the window closed during a save. ") +
         m_save->outcome().message() + u'\n')
            .toLocal8Bit();
    std::fputs(line.constData(), stderr);
}

bool SavePanel::save(const QString &path, BackgroundSave::Producer produce)
{
    if (busy()) {
        reportFailure(QStringLiteral("%1 was not saved: another save is under way.").arg(Quoted(path)));
        return false;
    }
    // For a new name the callback runs inside this call, so start() has already been through by
    // the time `asked` is returned, with neither a refusal nor a box. For a question it runs
    // later, from the box's button, which is why `produce` is kept in the lambda.
    const SaveQuestion asked = AskBeforeSaving(window(), path, this, [this, produce = std::move(produce)](
                                                                         const SaveTarget &target) {
        start(target, produce);
    });
    if (!asked.refusal.isEmpty()) {
        reportFailure(asked.refusal);
        return false;
    }
    // AskBeforeSaving() connected its own handler to buttonClicked first, and Qt calls slots in
    // the order they were connected. After a yes, start() has therefore run before m_question is
    // cleared here, and busy() does not drop to false in between. After a Cancel it does become
    // false.
    if (QMessageBox *box = asked.box) {
        // Answered, the question goes: the save has started or is dropped.
        connect(box, &QMessageBox::buttonClicked, this, [this, box] {
            if (m_question == box)
                m_question.clear();
            emit busyChanged(busy());
        });
        // Covers a box that is destroyed without an answer, for instance along with its window.
        // QPointers are cleared before destroyed() is emitted, so busy() no longer counts this
        // box.
        connect(box, &QObject::destroyed, this, [this] { emit busyChanged(busy()); });
        m_question = box;
        emit busyChanged(true);
    }
    return true;
}

// Needs the previous save to be over, since m_save is overwritten; save() ensures this by refusing
// while busy(). The finished signal is connected before m_save->start(), so that even a save that
// ends at once is reported.
void SavePanel::start(const SaveTarget &target, BackgroundSave::Producer produce)
{
    m_save = new BackgroundSave(target, std::move(produce), this);
    connect(m_save, &BackgroundSave::finished, this, &SavePanel::finished);
    m_status->setText(QStringLiteral("Saving %1…").arg(Named(target)));
    m_progress->setValue(0);
    m_progress->show();
    m_cancel->show();
    m_cancel->setEnabled(true);
    m_save->start();
    m_progressTimer.start();
    emit busyChanged(true);
}

// Only requests the stop and returns. The controls stay up until finished() arrives, and the final
// text follows the status it brings, not this request.
void SavePanel::cancel()
{
    if (!saving())
        return;
    m_save->cancel();
    m_cancel->setEnabled(false);
    m_status->setText(QStringLiteral("Stopping the save of %1…").arg(Named(m_save->target())));
}

void SavePanel::showProgress()
{
    if (!saving())
        return;
    const double done = std::clamp(m_save->progress(), 0.0, 1.0);
    // The bar rounds and the text rounds down: 0.4567 sets the bar to 457 of 1000 and shows 45 %.
    // The text thus reaches 100 % only when the progress is 1.0.
    m_progress->setValue(static_cast<int>(std::lround(done * ProgressSteps)));
    // Once a stop is requested or the window waits to close, the status line holds the message set
    // by cancel() or mayClose(), which the next tick would otherwise overwrite.
    if (!m_save->cancelRequested() && !m_closeWhenSaved)
        m_status->setText(QStringLiteral("Saving %1… %2 %").arg(Named(m_save->target())).arg(std::floor(done * 100)));
}

void SavePanel::finished(const SaveOutcome &result)
{
    const SaveOutcome outcome = result;
    m_progressTimer.stop();
    m_progress->hide();
    m_cancel->hide();
    const QString name = QStringLiteral("“%1”").arg(QFileInfo(outcome.path).fileName());
    // This slot runs from a signal of m_save, so the object must not be deleted on the spot.
    // Clearing the pointer makes saving() false for the slots of the signals below.
    if (m_save)
        m_save->deleteLater();
    m_save = nullptr;
    switch (outcome.status) {
    case SaveOutcome::Status::Saved:
        m_status->setText(QStringLiteral("Saved %1.").arg(name));
        break;
    case SaveOutcome::Status::Cancelled:
        m_status->setText(outcome.oldFileKept
                              ? QStringLiteral("Save cancelled: nothing was written, and %1 is as it was.").arg(name)
                              : QStringLiteral("Save cancelled: nothing was written."));
        break;
    case SaveOutcome::Status::Failed:
        m_status->setText(QStringLiteral("%1 was not saved.").arg(name));
        reportFailure(outcome.message());
        break;
    }
    // Taken out whatever the outcome, so that a wish to close never carries over to a later save.
    // It is called last and only after a successful save: a failed or cancelled one leaves the
    // window open with its message, and nothing here touches the panel after the call.
    std::function<void()> closeWindow = std::exchange(m_closeWhenSaved, nullptr);
    emit saveFinished(outcome);
    emit busyChanged(busy());
    if (closeWindow && outcome.saved())
        closeWindow();
}

// Returns without waiting for the answer: a false means that `closeWindow` may be called later,
// from the box or from finished(). A question still open before any writing does not hold the
// window back, because saving() is false then.
bool SavePanel::mayClose(std::function<void()> closeWindow)
{
    if (!saving())
        return true;
    if (m_question) {
        m_question->raise();
        return false;
    }
    // The user has already chosen to finish and then close, so another attempt to close is not
    // asked about again.
    if (m_closeWhenSaved)
        return false;
    const QString name = Named(m_save->target());
    auto *box = new QMessageBox(QMessageBox::Question, QCoreApplication::applicationName(),
                                QStringLiteral("%1 is still being saved.").arg(name), QMessageBox::NoButton, window());
    box->setObjectName(QStringLiteral("CloseDuringSave"));
    box->setInformativeText(QStringLiteral("Finish saving and then close, or stop the save and close now: "
                                           "then nothing is written, and a file that was there stays as it was."));
    QPushButton *finish = box->addButton(QStringLiteral("Finish, then close"), QMessageBox::AcceptRole);
    finish->setObjectName(QStringLiteral("FinishThenClose"));
    QPushButton *stop = box->addButton(QStringLiteral("Stop saving and close"), QMessageBox::DestructiveRole);
    stop->setObjectName(QStringLiteral("StopAndClose"));
    QPushButton *stay = box->addButton(QStringLiteral("Keep the window open"), QMessageBox::RejectRole);
    box->setDefaultButton(finish);
    box->setEscapeButton(stay);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // The save goes on while the box is open, so each branch checks saving() again instead of
    // relying on the check above. The `stay` button, which Escape also triggers, has no branch: it
    // only clears the question.
    connect(box, &QMessageBox::buttonClicked, this,
            [this, box, finish, stop, closeWindow = std::move(closeWindow)](QAbstractButton *b) {
                if (m_question == box)
                    m_question.clear();
                if (b == finish) {
                    if (!saving()) {
                        // It ended while the question was open.
                        closeWindow();
                        return;
                    }
                    m_closeWhenSaved = closeWindow;
                    m_status->setText(QStringLiteral("The window closes once %1 is saved.")
                                          .arg(Named(m_save->target())));
                } else if (b == stop) {
                    if (saving()) {
                        // wait() holds up the window's thread until the save has ended, so that
                        // closeWindow() does not run while a file is still being written.
                        m_save->cancel();
                        m_save->wait();
                    }
                    closeWindow();
                }
            });
    m_question = box;
    box->open();
    return false;
}

// Shows the box without blocking the caller. The box deletes itself when closed, which resets
// m_failure to null; a newer failure simply takes over the pointer.
void SavePanel::reportFailure(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                                window());
    box->setObjectName(QStringLiteral("SaveFailed"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->show();
    m_failure = box;
}

bool SavePanel::savePng(const QString &path, QImage image)
{
    return save(path, [image = std::move(image)](FileSink &sink, std::atomic<double> &progress) {
        // The whole picture is encoded in memory before the sink gets a byte, so an encoding error
        // is reported with nothing written. The lambda owns its QImage, as it runs after savePng()
        // has returned.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            sink.fail(QStringLiteral("the picture could not be encoded as PNG"));
            return false;
        }
        // Encoding counts as the first half of the work: the bar stands at 500 of 1000 while the
        // bytes are written.
        progress.store(0.5);
        return sink.write(png);
    });
}
