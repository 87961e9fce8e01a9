// A zoom step to the end of the window's next paint: from the zoom key
// (Ctrl++) to the moment the window has painted itself at the new size and
// its pixels have reached the window system, with the Demonstration and with
// the History page in front, a run of 1,000 frames on both. The window is the
// program's, started as main() starts it; run it on the screen it is meant
// for (run-benchmarks gives it an Xvfb of 1920 x 1080).
//
//   bench_zoom [--repeats N] [--from PERCENT] [--page INDEX]
//
// --from takes only the step from that zoom, --page only that page (1 the
// Demonstration, 2 the History page), for a profiler. Each step is taken
// --repeats times (Ctrl+- back between them, not timed);
// prints the median and the longest of each as one markdown table, against
// one frame of a 60 Hz screen (16 ms).
#include "ProcessFigures.h"

#include "CountingBeeper.h"
#include "FixedClock.h"
#include "dialog/TPagesDlg.h"
#include "startup/X11ImageTransfer.h"
#include "zoom/ZoomSteps.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLatin1String>
#include <QSize>
#include <QString>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr double FrameOfTheScreenMs = 16.0;
constexpr int SettleMs = 150;
constexpr int GiveUpMs = 5000;

// The X server has handled every request the program has sent it: a round
// trip on the program's own connection, whose requests the server handles
// in order. Unlike QGuiApplication::sync(), it handles none of the
// program's events meanwhile: work that the program posts after a paint is
// no part of the time to that paint. Nothing on a platform without a server.
void ServerHasAll()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (connection)
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Ends `loop` at the first paint of `window` at `size`, once that paint has
// been flushed to the window system (its children and the flush of the
// backing store follow the top-level's paint before control returns to the
// event loop; the round trip confirms that the server has it).
class PaintAtSize final : public QObject {
public:
    PaintAtSize(QWidget &window, QSize size, QEventLoop &loop) : m_window(window), m_size(size), m_loop(loop)
    {
        m_window.installEventFilter(this);
    }
    int64_t endNs = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && watched == &m_window && event->type() == QEvent::Paint && m_window.size() == m_size) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] {
                ServerHasAll();
                endNs = MonotonicNs();
                m_loop.quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget &m_window;
    QSize m_size;
    QEventLoop &m_loop;
    bool m_seen = false;
};

struct Step {
    int from;
    int to;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The floor of a step from `from` to `to`: an empty window of the
// palette's colour resized, to the end of its paint; the median in ms.
double BareResizeMs(QSize from, QSize to, int repeats)
{
    QWidget bare;
    bare.setAutoFillBackground(true);
    bare.resize(from);
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare))
        return NAN;
    std::vector<double> ms;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        bare.resize(from);
        QTest::qWait(SettleMs);
        QEventLoop loop;
        PaintAtSize painted(bare, to, loop);
        QTimer::singleShot(GiveUpMs, &loop, &QEventLoop::quit);
        const int64_t startNs = MonotonicNs();
        bare.resize(to);
        loop.exec();
        if (painted.endNs == 0)
            return NAN;
        ms.push_back((painted.endNs - startNs) / 1e6);
    }
    return Median(ms);
}

} // namespace

int main(int argc, char **argv)
{
    int repeats = 15;
    int onlyFrom = 0;
    int onlyPage = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--repeats") == 0)
            repeats = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--from") == 0)
            onlyFrom = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--page") == 0)
            onlyPage = std::atoi(argv[i + 1]);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
    SendWindowPixelsInRequests();
    QApplication application(argc, argv);

    FixedClock clock;
    CountingBeeper beeper;
    TPagesDlg dialog(&beeper, &clock);
    dialog.show();
    dialog.activateWindow();
    if (!QTest::qWaitForWindowExposed(&dialog) || !QTest::qWaitForWindowActive(&dialog)) {
        std::fprintf(stderr, "bench_zoom: the window did not come up with the keyboard's focus\n");
        return 2;
    }
    auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    if (!pages) {
        std::fprintf(stderr, "bench_zoom: the dialog has no PageControl1\n");
        return 4;
    }
    // A run of 1,000 frames, paused: Step starts it, the frame timer's
    // handler goes on with it.
    dialog.Button1Click();
    for (int frame = 1; frame < 1000; ++frame)
        dialog.Timer1Timer();
    QTest::qWait(SettleMs);

    const QSize designed = dialog.size();
    std::printf("| Zoom step | Page | Median | Longest | Bare window, same sizes (median) | Target | Result |\n"
                "| --- | --- | --- | --- | --- | --- | --- |\n");
    for (const Step zoomStep : {Step{100, 125}, Step{300, 400}}) {
        if (onlyFrom != 0 && zoomStep.from != onlyFrom)
            continue;
        dialog.activateWindow();
        const double floorMs =
            BareResizeMs(ZoomSteps::Scaled(designed, zoomStep.from), ZoomSteps::Scaled(designed, zoomStep.to), repeats);
        for (const int page : {1, 2}) {
            if (onlyPage != 0 && page != onlyPage)
                continue;
            pages->setCurrentIndex(page);
            std::vector<double> ms;
            for (int repeat = 0; repeat < repeats; ++repeat) {
                dialog.setZoom(zoomStep.from);
                QTest::qWait(SettleMs);
                // Without a window manager the window may lose the
                // keyboard's focus as it changes its size: given it again.
                dialog.activateWindow();
                if (dialog.zoom() != zoomStep.from || !QTest::qWaitForWindowActive(&dialog))
                    break;
                QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
                QEventLoop loop;
                PaintAtSize painted(dialog, ZoomSteps::Scaled(designed, zoomStep.to), loop);
                QTimer::singleShot(GiveUpMs, &loop, &QEventLoop::quit);
                const int64_t startNs = MonotonicNs();
                QTest::keyClick(focused, Qt::Key_Plus, Qt::ControlModifier);
                loop.exec();
                if (painted.endNs == 0 || dialog.zoom() != zoomStep.to)
                    break;
                ms.push_back((painted.endNs - startNs) / 1e6);
            }
            const QString pageName = pages->tabText(page);
            if (static_cast<int>(ms.size()) < repeats) {
                std::printf("| %d → %d %% | %s | not measured (the window is at %d %%%s) | — | %.2f ms | ≤ %.0f ms | — |\n",
                            zoomStep.from, zoomStep.to, qPrintable(pageName), dialog.zoom(),
                            dialog.isActiveWindow() ? "" : ", without the keyboard's focus", floorMs,
                            FrameOfTheScreenMs);
                continue;
            }
            const double median = Median(ms);
            const double longest = *std::max_element(ms.begin(), ms.end());
            std::printf("| %d → %d %% | %s | %.2f ms | %.2f ms | %.2f ms (%.1f ×) | ≤ %.0f ms | %s |\n", zoomStep.from,
                        zoomStep.to, qPrintable(pageName), median, longest, floorMs, median / floorMs,
                        FrameOfTheScreenMs, median <= FrameOfTheScreenMs ? "PASS" : "FAIL");
            std::fflush(stdout);
        }
    }
    return 0;
}
