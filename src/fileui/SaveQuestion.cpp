/*
 * Decides whether a save may go ahead at once, needs a yes, or has to be refused.
 * AskBeforeSaving() inspects the path once and picks one of three results: a refusal text, a
 * direct call of `write`, or a box made by Ask() that calls `write` later. The inspected target is
 * copied into the box's handler, so what gets written is the target the question named.
 */
#include "SaveQuestion.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QWidget>

#include <utility>

namespace {

QString Quoted(const QString &path)
{
    return QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path));
}

// Opens the box and returns at once; `onYes` runs later, from the button's signal. The connection
// is tied to `context`, so it ends when that object is destroyed. The box deletes itself on
// closing, so a caller that keeps the pointer needs a QPointer.
QMessageBox *Ask(QWidget *window, const QString &text, const QString &details, const QString &yes,
                 QObject *context, std::function<void()> onYes)
{
    auto *box =
        new QMessageBox(QMessageBox::Question, QCoreApplication::applicationName(), text, QMessageBox::NoButton, window);
    box->setObjectName(QStringLiteral("SaveQuestion"));
    box->setInformativeText(details);
    QPushButton *yesButton = box->addButton(yes, QMessageBox::AcceptRole);
    yesButton->setObjectName(QStringLiteral("SaveQuestionYes"));
    QPushButton *no = box->addButton(QMessageBox::Cancel);
    // Cancel is both the default and the escape button: pressing Enter or Escape straight away
    // never agrees to the save.
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::buttonClicked, context,
                     [yesButton, onYes = std::move(onYes)](QAbstractButton *clicked) {
                         if (clicked == yesButton)
                             onYes();
                     });
    box->open();
    return box;
}

} // namespace

SaveQuestion AskBeforeSaving(QWidget *window, const QString &path, QObject *context,
                             std::function<void(const SaveTarget &)> write)
{
    const SaveTarget target = SaveTarget::Inspect(path);
    switch (target.kind()) {
    case SaveTarget::Kind::Unusable:
        return {QStringLiteral("%1 could not be saved: %2.").arg(Quoted(target.path()), target.problem())};
    case SaveTarget::Kind::NewFile:
        // Called before this function returns, so the caller's callback must not count on having
        // the SaveQuestion yet.
        write(target);
        return {};
    case SaveTarget::Kind::ExistingFile:
        return {{},
                Ask(window, QStringLiteral("%1 already exists. Replace it?").arg(Quoted(target.path())),
                    QStringLiteral("The file that is there now stays as it is until the new one is complete."),
                    QStringLiteral("Replace"), context, [target, write = std::move(write)] { write(target); })};
    case SaveTarget::Kind::Link:
        break;
    }
    // A reference into the local `target`, which is gone once the box is open. The lambda below
    // captures `destination` by value and so keeps a copy of its own.
    const SaveTarget &destination = target.destination();
    const QString where = Quoted(destination.resolvedPath());
    // The link itself is fine but its end is not, so the message names both places and gives the
    // reason found at the end.
    if (destination.kind() == SaveTarget::Kind::Unusable)
        return {QStringLiteral("%1 is a symbolic link to %2, where nothing can be saved: %3.")
                    .arg(Quoted(target.path()), where, destination.problem())};
    return {{},
            Ask(window, QStringLiteral("%1 is a symbolic link to %2. Save there?").arg(Quoted(target.path()), where),
                destination.exists()
                    ? QStringLiteral("Saving replaces the file %1 at the link's end; the link itself stays as it is.")
                          .arg(where)
                    : QStringLiteral("Saving makes the new file %1 at the link's end; the link itself stays as it is.")
                          .arg(where),
                QStringLiteral("Save to “%1”").arg(destination.name()), context,
                [destination, write = std::move(write)] { write(destination); })};
}
