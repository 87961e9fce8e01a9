#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class QEvent;
class QWidget;

// Watches a top-level window for its first paint. Once that paint has been
// flushed to the window system (the flush follows the paint events of the same
// repaint pass, and a round trip to the window system confirms it), calls
// `flushed` with the CLOCK_MONOTONIC time in nanoseconds. Install it before the
// window is shown.
class FirstPaintProbe final : public QObject {
public:
    using Callback = std::function<void(int64_t monotonicNs)>;

    FirstPaintProbe(QWidget &window, Callback flushed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    Callback m_flushed;
    bool m_seen = false;
};

// The start-up run of a child process: reports window_built_ns, installs the
// probe on `window`, calls `show`, reports first_paint_ns once the first frame is on screen, keeps the
// event loop going for `settleMs` more (what the window does right after it
// appears counts towards its peak memory), quits, and reports vm_hwm_kib and
// vm_rss_kib. Returns the exit code for main().
int RunStartupFigures(QWidget &window, const std::function<void()> &show, int settleMs);

// The value of "--name N" in argv, or `fallback`.
int IntArgument(int argc, char **argv, const char *name, int fallback);
