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
// When the frame is looked at again after the window first came up, as Qt
// may learn it some time after the window manager has framed the window.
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
        for (const int delay : FrameSettleChecksMs)
            QTimer::singleShot(delay, this, &ScreenCentring::lookAgain);
        // A window manager may frame the window only after it is on the
        // screen, much later on a busy machine or when it starts after the
        // program: look again once it has.
        if (frameGeometry() == m_window.geometry()) {
            m_framing = new FrameAnnouncements(m_window);
            connect(m_framing, &FrameAnnouncements::framed, this, &ScreenCentring::lookAgain);
        }
    }
    return false;
}

void ScreenCentring::centreAgain(const QRect &available)
{
    if (platformPlacesWindows() && m_window.isVisible())
        centre(available);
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

void ScreenCentring::centre(QRect available)
{
    // A full-screen or maximised window is where its state puts it; a move
    // would take that state from it (Qt drops it at any move or resize) while
    // the window manager keeps the window as it is.
    if (m_window.windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized))
        return;
    // Where the pointer is costs a round trip to an X server.
    if (available.isNull())
        available = availableArea(m_window);
    if (available.isNull())
        return;
    const QRect frame = frameGeometry();
    const QPoint topLeft = FrameTopLeft(frame.size(), available);
    const QPoint off = frame.topLeft() - topLeft;
    if (std::abs(off.x()) > CentreTolerance || std::abs(off.y()) > CentreTolerance) {
        // Where Qt knows of no frame it moves the client area, which is to
        // lie inside the frame the window manager has announced.
        const QPoint target = m_window.frameGeometry() == m_window.geometry()
                                  ? topLeft + (m_window.geometry().topLeft() - frame.topLeft())
                                  : topLeft;
        // Qt would ask for nothing where it takes the window to be there
        // already (a window framed late at the screen's corner).
        if (m_window.pos() == target)
            m_window.move(target + QPoint(1, 1));
        m_window.move(target);
    }
    m_clientPlaced = m_window.geometry().topLeft();
    m_sizeCentred = m_window.size();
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
    // Between the sizes a zoom asked for, as an X server confirms them one
    // by one, a move would ask again for the size the window has just been
    // told (Qt sends place and size together): no look then.
    if (m_placedElsewhere || m_window.size() != m_sizeCentred)
        return;
    // Framing moves the client area by at most the frame's left and top
    // edges (or not at all); anything more is a move the user made. A
    // full-screen or maximised window is where its state puts it.
    const QPoint client = m_window.geometry().topLeft();
    const QPoint moved = client - m_clientPlaced;
    const QPoint frameEdges = client - frameGeometry().topLeft();
    m_placedElsewhere = std::abs(moved.x()) > frameEdges.x() + CentreTolerance
                        || std::abs(moved.y()) > frameEdges.y() + CentreTolerance
                        || (m_window.windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized));
    if (!m_placedElsewhere)
        centre();
    // Once framed (or placed by someone else) the window stays where it is
    // when its frame changes later, as it does for full screen and back.
    if (m_framing && (m_placedElsewhere || frameGeometry() != m_window.geometry())) {
        m_framing->deleteLater();
        m_framing = nullptr;
    }
}
