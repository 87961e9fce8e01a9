#pragma once

#include <QString>
#include <QStringList>

// What the program's command line asks for: --help, --version, for the
// window --zoom PERCENT and --full-screen, and one lesson file to open;
// anything else is refused. Reading it needs no display and
// no application object, so that the answers work on a text console.
struct CommandLineRequest {
    enum class Action {
        Start,       // no arguments: the window comes up
        ShowHelp,    // text goes to standard output, status 0
        ShowVersion, // text goes to standard output, status 0
        Refuse,      // text goes to standard error, status 1
    };
    Action action = Action::Start;
    QString text;
    // For Start: the window's zoom in per cent, and whether it fills the
    // screen.
    int zoomPercent = 100;
    bool fullScreen = false;
    // For Start: the lesson to open once the window is up, or empty.
    QString lessonPath = QString();
};

// The name the program was started by, without its folder ("velmora").
QString ProgramName(const QStringList &arguments);

// `arguments` as the process got them, the program's own name first.
// `description` is the one-line summary shown under the usage line.
CommandLineRequest ReadCommandLine(const QStringList &arguments, const QString &description);
