// The baseline of the start-up, memory and CPU figures: a Qt program whose
// window is an empty QDialog of the program's size, started the way the
// program's main() starts its dialog. Nothing of the program is linked in.
//
//   bench_bare_dialog [--settle-ms N] [--label 0|1]
//   bench_bare_dialog --label 1 --pause MS --seconds N [--zoom PERCENT]
//
// With --label 1 the dialog holds one line of text, which is what it takes
// for Qt to load fonts at all: a second baseline, for reading the figures.
//
// Prints app_ready_ns, window_built_ns, first_paint_ns, vm_hwm_kib and
// vm_rss_kib (see FirstPaintProbe.h).
//
// With --pause, the label's number is counted up by a timer of that interval
// instead, as the program's read-out of the frames is, for N seconds from
// its first tick: the least a window can do at each frame. Prints frames,
// elapsed_s and cpu_s, as bench_program's rate child does.
#include "FirstPaintProbe.h"
#include "ProcessFigures.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QTimer>

#include <cstdint>

namespace {

int CountingLabel(QDialog &dialog, QLabel &label, int pauseMs, int seconds, int settleMs)
{
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(pauseMs);
    int64_t frames = 0;
    int64_t startNs = 0;
    double startCpu = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        ++frames;
        label.setText(QStringLiteral("Number of frames: %1").arg(frames));
        if (frames != 1)
            return;
        startNs = MonotonicNs();
        startCpu = CpuSeconds();
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &dialog, [&] {
            const double cpu = CpuSeconds() - startCpu;
            ReportFigure("frames", frames - 1);
            ReportFigure("elapsed_s", (MonotonicNs() - startNs) / 1e9);
            ReportFigure("cpu_s", cpu);
            QCoreApplication::quit();
        });
    });
    auto *probe = new FirstPaintProbe(dialog, [&ticks, settleMs](int64_t) {
        QTimer::singleShot(settleMs, &ticks, qOverload<>(&QTimer::start));
    });
    probe->setParent(&dialog);
    dialog.show();
    dialog.activateWindow();
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora_1"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.velmora.Velmora"));
    ReportFigure("app_ready_ns", MonotonicNs());

    // --zoom: the size and font of the program's window at that zoom.
    const int zoom = IntArgument(argc, argv, "--zoom", 100);
    QDialog dialog;
    dialog.setFixedSize(433 * zoom / 100, 249 * zoom / 100);
    if (zoom != 100) {
        QFont font = dialog.font();
        font.setPixelSize(11 * zoom / 100);
        dialog.setFont(font);
    }
    QLabel *label = nullptr;
    if (IntArgument(argc, argv, "--label", 0) != 0) {
        label = new QLabel(QStringLiteral("Number of frames: 0"), &dialog);
        label->move(8 * zoom / 100, 8 * zoom / 100);
    }
    const int settleMs = IntArgument(argc, argv, "--settle-ms", 200);
    const int pauseMs = IntArgument(argc, argv, "--pause", 0);
    if (pauseMs > 0 && label)
        return CountingLabel(dialog, *label, pauseMs, IntArgument(argc, argv, "--seconds", 10), settleMs);
    return RunStartupFigures(dialog, [&dialog] {
        dialog.show();
        dialog.activateWindow();
    }, settleMs);
}
