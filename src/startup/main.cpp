#include "CommandLine.h"
#include "DisplayCheck.h"
#include "X11ImageTransfer.h"

#include "dialog/TPagesDlg.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

const QString Description = QStringLiteral(VELMORA_SUMMARY);

void Write(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QStringList Arguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    // The application title, shown in the window's title bar.
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));

    // Help, version and a refused argument are answered before any display
    // is needed.
    const QStringList arguments = Arguments(argc, argv);
    const CommandLineRequest request = ReadCommandLine(arguments, Description);
    switch (request.action) {
    case CommandLineRequest::Action::ShowHelp:
    case CommandLineRequest::Action::ShowVersion:
        Write(stdout, request.text);
        return 0;
    case CommandLineRequest::Action::Refuse:
        Write(stderr, request.text);
        return 1;
    case CommandLineRequest::Action::Start:
        break;
    }

    DisplayCheck display = CheckDisplay();
    if (!display.reachable) {
        Write(stderr, QStringLiteral("%1: %2\n").arg(ProgramName(arguments), display.problem));
        return 1;
    }
    // Qt would try the unreachable ones first and warn about each.
    if (!display.platforms.isEmpty())
        qputenv("QT_QPA_PLATFORM", display.platforms);
    SendWindowPixelsInRequests();

    // Qt is handed no argument of the command line: it has been read, and
    // a lesson's name after "--" is no option of Qt's.
    int qtArgumentCount = 1;
    QApplication application(qtArgumentCount, argv);
    display.connection.reset(); // Qt has its own now
    // Matches the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.velmora.Velmora"));

    TPagesDlg dialog;
    // The window has no caption of its own. X11 window managers then show
    // the application title, which Qt hands them; the title bar that Qt
    // draws itself on Wayland (under GNOME or Weston) shows only the window's
    // own title.
    dialog.setWindowTitle(QCoreApplication::applicationName());
    dialog.setZoom(request.zoomPercent);
    if (request.fullScreen)
        dialog.toggleFullScreen();
    else
        dialog.show();
    dialog.activateWindow();
    // A lesson that cannot be opened is said in the window and here; the
    // program goes on with the designed values.
    if (!request.lessonPath.isEmpty()) {
        const QString problem = dialog.openLesson(request.lessonPath);
        if (!problem.isEmpty())
            Write(stderr, QStringLiteral("%1: %2: %3\n").arg(ProgramName(arguments), request.lessonPath, problem));
    }
    return application.exec();
}
