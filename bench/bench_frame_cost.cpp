// The cost of one frame and of one full redraw of the shown dialog, for
// callgrind, and the dialog's pixels frame by frame, for comparing two builds.
//
//   bench_frame_cost [--warm-up N] [--frames N] [--redraws N] [--zoom PERCENT]
//   bench_frame_cost --save DIR [--frames N] [--zoom PERCENT]
//   bench_frame_cost --compare DIR [--frames N] [--first N] [--zoom PERCENT]
//
// The dialog runs as a user starts it: shown, a long pause typed into Edit4
// (so that its timer never fires by itself), Run clicked. A frame is what a
// tick of Timer1 does: its timer event is delivered to Timer1, and then the
// posted events are processed, which repaints what the frame changed. A
// redraw is the dialog's DrawScheme slot (as a Run calls it) and its repaint.
//
// Counting mode runs --warm-up frames, then --frames frames, each one call of
// MeasuredFrame, with --redraws calls of MeasuredRedraw spread among them:
// run it under
//   valgrind --tool=callgrind --toggle-collect='MeasuredFrame(*' ...
// and divide the instructions by the frames (likewise for the redraws).
//
// --save writes the window's pixels, as the platform holds them, after the
// Run's redraw and after every frame; --compare reads them back and reports
// every image that differs, from frame --first on (0, the Run's, unless
// given). Beside the images --save writes where the window's controls are;
// --compare then compares only the controls that both windows show, so that
// a window with more controls can be compared with one with fewer. Both run
// at the platform's device pixel ratio (QT_SCALE_FACTOR=2 for a ratio of 2).
// The clock stands still, so every run draws the same inputs. --zoom shows the window at that zoom first, as the
// user's Ctrl++ does (100 unless given).
#include "BenchSupport.h"

#include "CountingBeeper.h"
#include "FixedClock.h"
#include "TPagesDlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QIODevice>
#include <QLatin1Char>
#include <QLineEdit>
#include <QList>
#include <QMetaObject>
#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QtGlobal>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace {

// Long enough that Timer1 never fires on its own, even under callgrind.
const QString NeverFiringPause = QStringLiteral("100000000");

int Argument(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

const char *TextArgument(int argc, char **argv, const char *name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

template <typename T>
T *Child(QObject &parent, const char *name)
{
    T *child = parent.findChild<T *>(QString::fromLatin1(name));
    if (!child) {
        std::fprintf(stderr, "bench_frame_cost: the dialog has no %s\n", name);
        std::exit(4);
    }
    return child;
}

struct RunningDialog {
    explicit RunningDialog(int zoom)
    {
        // Through the slot, which a tree without the zoom lacks.
        if (zoom != 100 && !QMetaObject::invokeMethod(&dialog, "setZoom", Q_ARG(int, zoom))) {
            std::fprintf(stderr, "bench_frame_cost: the dialog has no setZoom slot\n");
            std::exit(4);
        }
        dialog.show();
        dialog.activateWindow();
        QCoreApplication::processEvents();
        Child<QLineEdit>(dialog, "Edit4")->setText(NeverFiringPause);
        Child<QPushButton>(dialog, "OKBtn")->click();
        QCoreApplication::processEvents();
        timer = Child<QTimer>(dialog, "Timer1");
        if (!timer->isActive()) {
            std::fprintf(stderr, "bench_frame_cost: Run did not arm Timer1\n");
            std::exit(4);
        }
    }

    FixedClock clock;
    CountingBeeper beeper;
    TPagesDlg dialog{&beeper, &clock};
    QTimer *timer = nullptr;
};

void Tick(RunningDialog &running)
{
    QTimerEvent tick(running.timer->timerId());
    QCoreApplication::sendEvent(running.timer, &tick);
    QCoreApplication::processEvents();
}

void Redraw(RunningDialog &running)
{
    if (!QMetaObject::invokeMethod(&running.dialog, "DrawScheme", Qt::DirectConnection)) {
        std::fprintf(stderr, "bench_frame_cost: the dialog has no DrawScheme slot\n");
        std::exit(4);
    }
    QCoreApplication::processEvents();
}

// The window's pixels as the platform holds them (the backing store on the
// offscreen platform, the X server's window on xcb).
QImage WindowPixels(RunningDialog &running)
{
    QWindow *window = running.dialog.windowHandle();
    return window->screen()
        ->grabWindow(window->winId(), 0, 0, window->width(), window->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QString ImagePath(const QString &folder, int frame)
{
    return QDir(folder).filePath(QStringLiteral("frame-%1.png").arg(frame, 4, 10, QLatin1Char('0')));
}

// The window's controls that a reader of it sees as one thing: each named
// widget shown without named widgets of its own (Qt's own parts, named
// "qt_...", belong to the control around them), at its place in the window.
using Controls = std::map<QString, QRect>;

Controls ShownControls(QWidget &window)
{
    const auto named = [](const QWidget *widget) {
        return !widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_"));
    };
    Controls controls;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!named(widget) || !widget->isVisibleTo(&window))
            continue;
        const QList<QWidget *> inside = widget->findChildren<QWidget *>();
        if (std::any_of(inside.begin(), inside.end(),
                        [&](QWidget *child) { return named(child) && child->isVisibleTo(&window); }))
            continue;
        controls[widget->objectName()] = QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    }
    return controls;
}

QString ControlsPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("controls.txt"));
}

bool SaveControls(const Controls &controls, const QString &folder)
{
    QFile file(ControlsPath(folder));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (const auto &[name, rect] : controls)
        out << name << ' ' << rect.x() << ' ' << rect.y() << ' ' << rect.width() << ' ' << rect.height() << '\n';
    out.flush();
    return file.error() == QFile::NoError;
}

std::optional<Controls> LoadControls(const QString &folder)
{
    QFile file(ControlsPath(folder));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    Controls controls;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 5)
            controls[parts[0]] = QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt());
    }
    return controls;
}

// What of the window is compared with the saved one: with no list of
// controls beside the images, all of it; with one, the controls both windows
// show (in device pixels; one at another place over both of its places),
// where the other window's own controls do not lie.
struct Compared {
    QRegion region;
    QStringList moved, onlyBefore, onlyNow;
    int same = 0;
};

Compared ComparedRegion(const std::optional<Controls> &before, const Controls &now, const QRect &whole, qreal ratio)
{
    Compared compared;
    if (!before) {
        compared.region = whole;
        return compared;
    }
    const auto device = [ratio](const QRect &rect) {
        return QRect(QPoint(qRound(rect.x() * ratio), qRound(rect.y() * ratio)),
                     QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
    };
    QRegion own;
    for (const auto &[name, rect] : now) {
        const auto found = before->find(name);
        if (found == before->end()) {
            compared.onlyNow << name;
            own += device(rect);
        } else if (found->second != rect) {
            // Its pixels are compared over both places.
            compared.moved << name;
            compared.region += device(found->second | rect);
            ++compared.same;
        } else {
            compared.region += device(rect);
            ++compared.same;
        }
    }
    for (const auto &[name, rect] : *before) {
        if (now.find(name) == now.end()) {
            compared.onlyBefore << name;
            own += device(rect);
        }
    }
    compared.region = (compared.region - own) & whole;
    return compared;
}

// Saves (or compares with) the window after the Run and after every frame.
int Pixels(RunningDialog &running, const QString &folder, bool save, int frames, int first)
{
    if (save && !QDir().mkpath(folder)) {
        std::fprintf(stderr, "bench_frame_cost: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    if (save && !SaveControls(ShownControls(running.dialog), folder)) {
        std::fprintf(stderr, "bench_frame_cost: cannot write %s\n", qPrintable(ControlsPath(folder)));
        return 1;
    }
    const std::optional<Controls> before = save ? std::nullopt : LoadControls(folder);
    std::optional<Compared> compared;
    int differing = 0;
    for (int frame = 0; frame <= frames; ++frame) {
        if (frame > 0)
            Tick(running);
        const QImage now = WindowPixels(running);
        const QString path = ImagePath(folder, frame);
        if (!save && frame < first)
            continue;
        if (save) {
            if (!now.save(path)) {
                std::fprintf(stderr, "bench_frame_cost: cannot write %s\n", qPrintable(path));
                return 1;
            }
            continue;
        }
        if (!compared) {
            compared = ComparedRegion(before, ShownControls(running.dialog), now.rect(),
                                      running.dialog.devicePixelRatioF());
            for (const QString &name : compared->moved)
                std::printf("%s: at another place or of another size; compared over both\n", qPrintable(name));
            if (!compared->onlyNow.isEmpty())
                std::printf("not compared, new: %s\n", qPrintable(compared->onlyNow.join(QLatin1String(", "))));
            if (!compared->onlyBefore.isEmpty())
                std::printf("not compared, gone: %s\n", qPrintable(compared->onlyBefore.join(QLatin1String(", "))));
        }
        const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
        if (image.isNull()) {
            std::fprintf(stderr, "bench_frame_cost: no image %s\n", qPrintable(path));
            return 1;
        }
        if (image.size() != now.size()) {
            std::printf("frame %d: size %dx%d, was %dx%d\n", frame, now.width(), now.height(), image.width(),
                        image.height());
            ++differing;
            continue;
        }
        int pixels = 0;
        for (const QRect &rect : compared->region) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                const auto *a = reinterpret_cast<const QRgb *>(now.constScanLine(y));
                const auto *b = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = rect.left(); x <= rect.right(); ++x)
                    pixels += a[x] != b[x];
            }
        }
        if (pixels > 0) {
            std::printf("frame %d: %d pixels differ\n", frame, pixels);
            now.save(QDir(folder).filePath(QStringLiteral("differs-%1.png").arg(frame, 4, 10, QLatin1Char('0'))));
            ++differing;
        }
    }
    if (save) {
        std::printf("saved %d images in %s\n", frames + 1, qPrintable(folder));
    } else {
        const QString what = !compared || !before
                                 ? QStringLiteral("the whole window")
                                 : QStringLiteral("the %1 controls both windows show").arg(compared->same);
        std::printf("%d of %d images differ (%s)\n", differing, frames + 1 - first, qPrintable(what));
    }
    return differing == 0 ? 0 : 3;
}

} // namespace

// Outside any namespace and never inlined, so that callgrind's
// --toggle-collect finds them by these names.
__attribute__((noinline)) void MeasuredFrame(RunningDialog &running)
{
    Tick(running);
}

__attribute__((noinline)) void MeasuredRedraw(RunningDialog &running)
{
    Redraw(running);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora_1"));
    RunningDialog running(Argument(argc, argv, "--zoom", 100));

    const char *saveFolder = TextArgument(argc, argv, "--save");
    const char *compareFolder = TextArgument(argc, argv, "--compare");
    if (saveFolder || compareFolder) {
        const int frames = Argument(argc, argv, "--frames", 300);
        return Pixels(running, QString::fromLocal8Bit(saveFolder ? saveFolder : compareFolder), saveFolder, frames,
                      Argument(argc, argv, "--first", 0));
    }

    const int warmUp = Argument(argc, argv, "--warm-up", 50);
    const int frames = Argument(argc, argv, "--frames", 200);
    const int redraws = Argument(argc, argv, "--redraws", 50);
    for (int i = 0; i < warmUp; ++i)
        Tick(running);
    // The redraws are spread over the frames, each on a state the frames
    // before it have changed.
    const int framesPerRedraw = redraws > 0 ? std::max(1, frames / redraws) : frames + 1;
    int redrawn = 0;
    for (int i = 0; i < frames; ++i) {
        MeasuredFrame(running);
        if ((i + 1) % framesPerRedraw == 0 && redrawn < redraws) {
            MeasuredRedraw(running);
            ++redrawn;
        }
    }
    while (redrawn < redraws) {
        MeasuredRedraw(running);
        ++redrawn;
    }
    std::printf("frames=%d\nredraws=%d\nframes_total=%d\n", frames, redraws,
                static_cast<int>(running.dialog.simulation().State.Frames));
    return 0;
}
