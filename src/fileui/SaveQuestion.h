#pragma once

#include "files/SaveTarget.h"

#include <QString>

#include <functional>

class QMessageBox;
class QObject;
class QWidget;

// What every save of the program asks before it writes, once the user has
// chosen a name: a file that would be replaced, and a symbolic link, named
// with the place at the end of its chain of links (a link is never followed
// silently). A name where nothing can be saved is refused at once, with the
// reason.
struct SaveQuestion {
    // Why nothing can be saved there; empty when it can.
    QString refusal;
    // The question, while it is open (it goes when it is answered); none
    // when nothing needed asking, and then the save went ahead at once.
    QMessageBox *box = nullptr;
};

// Before a save onto `path`: calls `write` with the target to write, at once
// for a new name, or after the user's yes in a window-modal box over
// `window`: the file to replace, or the end of the link's chain (the link
// itself stays as it is). `write` is not called if `context` has gone.
SaveQuestion AskBeforeSaving(QWidget *window, const QString &path, QObject *context,
                             std::function<void(const SaveTarget &)> write);
