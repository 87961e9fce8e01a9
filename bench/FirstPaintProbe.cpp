#include "FirstPaintProbe.h"

#include "ProcessFigures.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <utility>

FirstPaintProbe::FirstPaintProbe(QWidget &window, Callback flushed) : m_window(window), m_flushed(std::move(flushed))
{
    m_window.installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_seen && watched == &m_window && event->type() == QEvent::Paint) {
        m_seen = true;
        // The top-level window is painted first in a repaint pass; its children
        // and the flush of the backing store follow before control returns to
        // the event loop, where this runs.
        QTimer::singleShot(0, this, [this] {
            QGuiApplication::sync();
            m_flushed(MonotonicNs());
        });
    }
    return QObject::eventFilter(watched, event);
}

int RunStartupFigures(QWidget &window, const std::function<void()> &show, int settleMs)
{
    FirstPaintProbe probe(window, [settleMs](int64_t ns) {
        ReportFigure("first_paint_ns", ns);
        QTimer::singleShot(settleMs, qApp, [] { QCoreApplication::quit(); });
    });
    ReportFigure("window_built_ns", MonotonicNs());
    show();
    const int code = QApplication::exec();
    ReportFigure("vm_hwm_kib", StatusKiB("VmHWM"));
    ReportFigure("vm_rss_kib", StatusKiB("VmRSS"));
    return code;
}

int IntArgument(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    }
    return fallback;
}
