#include "ScreenCentring.h"

#include "FramePlacement.h"
#include "X11FrameExtents.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLatin1String>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

namespace {

// More than this many pixels off the centre is put right.
constexpr int CentreTolerance = 1;
// When the frame is looked at again after the window first came up.
constexpr int FrameSettleChecksMs[] = {250, 1000, 2500, 5000};

} // namespace

ScreenCentring::ScreenCentring(QWidget &window) : QObject(&window), m_window(window)
{
    if (platformPlacesWindows())
        m_window.installEventFilter(this);
}

bool ScreenCentring::platformPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool ScreenCentring::eventFilter(QObject *watched, QEvent *event)
{
    // Each filter once: the first show, then the first exposure.
    QWindow *handle = m_window.windowHandle();
    if (watched == &m_window && event->type() == QEvent::Show) {
        m_window.removeEventFilter(this);
        centre();
        // The frame is known once the window is on the screen.
        if (handle)
            handle->installEventFilter(this);
    } else if (watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
        handle->removeEventFilter(this);
        centre();
        // A window manager may tell the size of its frame only after the
        // window is on the screen, later still on a busy machine: look again
        // while the window has just come up.
        for (const int delay : FrameSettleChecksMs)
            QTimer::singleShot(delay, this, &ScreenCentring::lookAgain);
    }
    return false;
}

void ScreenCentring::centreAgain()
{
    if (platformPlacesWindows() && m_window.isVisible())
        centre();
}

QRect ScreenCentring::availableArea(const QWidget &window)
{
    // As a dialog without a parent: the screen under the pointer, where the
    // user started the program, else the window's own.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

void ScreenCentring::centre()
{
    const QRect available = availableArea(m_window);
    if (available.isNull())
        return;
    const QRect frame = frameGeometry();
    const QPoint topLeft = FrameTopLeft(frame.size(), available);
    const QPoint off = frame.topLeft() - topLeft;
    if (std::abs(off.x()) > CentreTolerance || std::abs(off.y()) > CentreTolerance) {
        // Where Qt knows of no frame, it takes the window to be there
        // already when its client area is (a window framed late at the
        // screen's corner), and would ask for nothing.
        if (m_window.pos() == topLeft)
            m_window.move(topLeft + QPoint(1, 1));
        m_window.move(topLeft);
    }
    m_clientPlaced = m_window.geometry().topLeft();
}

QRect ScreenCentring::frameGeometry() const
{
    const QRect frame = m_window.frameGeometry();
    if (frame != m_window.geometry())
        return frame;
    // Qt knows of no frame: one announced since it last looked, if any.
    return m_window.geometry().marginsAdded(AnnouncedFrameExtents(m_window));
}

void ScreenCentring::lookAgain()
{
    if (m_placedElsewhere)
        return;
    // Framing moves the client area by at most the frame's left and top
    // edges (or not at all); anything more is a move the user made.
    const QPoint client = m_window.geometry().topLeft();
    const QPoint moved = client - m_clientPlaced;
    const QPoint frameEdges = client - frameGeometry().topLeft();
    if (std::abs(moved.x()) > frameEdges.x() + CentreTolerance
        || std::abs(moved.y()) > frameEdges.y() + CentreTolerance) {
        m_placedElsewhere = true;
        return;
    }
    centre();
}
