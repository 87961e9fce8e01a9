#include "TPagesDlg.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The application title: the window has no caption of its own and shows it.
    QApplication::setApplicationName(QStringLiteral("Velmora_1"));
    // Matches the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.velmora.Velmora"));

    TPagesDlg dialog;
    dialog.show();
    dialog.activateWindow();
    return application.exec();
}
