/*
 * Runs a modal file dialog for saving or opening and hands back the path and the name filter
 * chosen. Both entry points go through Choose(), which first moves Qt's settings off the disk,
 * then fills the dialog from the request, runs it and notes the chosen file's folder.
 * StartFolderFor() reads that note for the next dialog of the same kind, whether it saves or
 * opens.
 */
#include "FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

namespace {

// Where no settings file can be made: a path below a device, not a folder.
constexpr const char *NoSettingsFolder = "/dev/null";

QHash<QString, QString> &LastFolders()
{
    static QHash<QString, QString> folders;
    return folders;
}

FileChoice Choose(QWidget *parent, const FileDialogRequest &request, QFileDialog::AcceptMode mode)
{
    KeepQtSettingsOffTheDisk();
    QFileDialog dialog(parent);
    // Set before anything else, as QFileDialog asks.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                      QFileDialog::DontResolveSymlinks);
    dialog.setWindowTitle(request.caption);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    dialog.setDirectory(StartFolderFor(request));
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.defaultName.isEmpty())
        dialog.selectFile(request.defaultName);
    // Nothing of another session's folders.
    dialog.setHistory({});

    FileChoice choice;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return choice;
    choice.path = dialog.selectedFiles().constFirst();
    choice.filter = dialog.selectedNameFilter();
    // Only an accepted choice gets here, so cancelling leaves the remembered folder alone.
    // Choosing /data/run/a.csv for "csv" stores /data/run.
    LastFolders().insert(request.kind, QFileInfo(choice.path).absolutePath());
    return choice;
}

} // namespace

void KeepQtSettingsOffTheDisk()
{
    // Runs once, at the first call. QSettings::setPath() affects only QSettings objects made
    // afterwards, so Choose() calls this before it constructs its dialog.
    static const bool done = [] {
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
                QSettings::setPath(format, scope, QString::fromLatin1(NoSettingsFolder));
        return true;
    }();
    (void)done;
}

QString StartFolderFor(const FileDialogRequest &request)
{
    // An unknown kind gives an empty string. A remembered folder that has since been removed fails
    // isDir(), and startFolder is tried next.
    const QString last = LastFolders().value(request.kind);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    if (!request.startFolder.isEmpty() && QFileInfo(request.startFolder).isDir())
        return request.startFolder;
    return QDir::homePath();
}

FileChoice ChooseFileToSave(QWidget *parent, const FileDialogRequest &request)
{
    return Choose(parent, request, QFileDialog::AcceptSave);
}

FileChoice ChooseFileToOpen(QWidget *parent, const FileDialogRequest &request)
{
    return Choose(parent, request, QFileDialog::AcceptOpen);
}
