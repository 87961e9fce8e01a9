// The baseline of the start-up and memory figures: a Qt program whose window
// is an empty QDialog of the program's size, started the way the program's
// main() starts its dialog. Nothing of the program is linked in.
//
//   bench_bare_dialog [--settle-ms N] [--label 0|1]
//
// With --label 1 the dialog holds one line of text, which is what it takes
// for Qt to load fonts at all: a second baseline, for reading the figures.
//
// Prints app_ready_ns, window_built_ns, first_paint_ns, vm_hwm_kib and
// vm_rss_kib (see FirstPaintProbe.h).
#include "FirstPaintProbe.h"
#include "ProcessFigures.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora_1"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.velmora.Velmora"));
    ReportFigure("app_ready_ns", MonotonicNs());

    QDialog dialog;
    dialog.setFixedSize(433, 249);
    if (IntArgument(argc, argv, "--label", 0) != 0) {
        auto *label = new QLabel(QStringLiteral("Number of frames: 0"), &dialog);
        label->move(8, 8);
    }
    return RunStartupFigures(dialog, [&dialog] {
        dialog.show();
        dialog.activateWindow();
    }, IntArgument(argc, argv, "--settle-ms", 200));
}
