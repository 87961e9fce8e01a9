#include "TPagesDlg.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The application title: the window has no caption of its own and shows it.
    QApplication::setApplicationName(QStringLiteral("Velmora_1"));

    TPagesDlg dialog;
    dialog.show();
    dialog.activateWindow();
    return application.exec();
}
