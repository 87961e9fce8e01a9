#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The file dialogs of the program: Qt's own (not the desktop's, which keeps
// a list of recent files) with its settings kept in memory, so that
// choosing a file stores nothing on the disk (Qt's dialog would write its
// folders and view to ~/.config/QtProject.conf). Each kind of file ("csv",
// "picture", "lesson" ...) starts in the folder last chosen for it in this
// session, at first in `startFolder`.
//
// The save dialog does not ask about replacing a file: the caller asks, once
// it knows whether the name is a file or a link (SaveTarget).
struct FileChoice {
    QString path;   // empty when the dialog was cancelled
    QString filter; // the name filter chosen, one of those given
};

struct FileDialogRequest {
    QString caption;
    QString kind;        // the folder is remembered per kind
    QString startFolder; // the first time; the user's home when empty
    QStringList filters; // "CSV files (*.csv)" ...
    QString defaultName; // for a save: the name proposed
    QString defaultSuffix;
};

FileChoice ChooseFileToSave(QWidget *parent, const FileDialogRequest &request);
FileChoice ChooseFileToOpen(QWidget *parent, const FileDialogRequest &request);

// Points Qt's own settings (which only its file dialog writes) away from
// the disk; the file dialogs above do it before they open. Safe to call
// more than once.
void KeepQtSettingsOffTheDisk();

// The folder a kind's next dialog starts in.
QString StartFolderFor(const FileDialogRequest &request);
