#include "X11FrameExtents.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScopedPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr char FrameExtentsAtom[] = "_NET_FRAME_EXTENTS";
// Left, right, top and bottom, each a 32-bit CARDINAL.
constexpr int ExtentCount = 4;
// How long after a window manager's last announcement its framing is taken
// to be done.
constexpr int FramingSettlesMs = 100;

// xcb's replies are freed with free().
template <typename Reply>
using ReplyPointer = QScopedPointer<Reply, QScopedPointerPodDeleter>;

xcb_connection_t *X11Connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The atom named _NET_FRAME_EXTENTS; only if it exists already unless
// `make`, XCB_ATOM_NONE otherwise. Once the server has it, it keeps it
// (until it resets, when its clients go): it is asked for once per
// connection, not at each look at the frame (a round trip each time).
xcb_atom_t FrameExtentsAtomOf(xcb_connection_t *connection, bool make)
{
    static xcb_connection_t *knownOn = nullptr;
    static xcb_atom_t known = XCB_ATOM_NONE;
    if (connection == knownOn && known != XCB_ATOM_NONE)
        return known;
    const ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, make ? 0 : 1, std::strlen(FrameExtentsAtom), FrameExtentsAtom),
        nullptr));
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (atom != XCB_ATOM_NONE) {
        knownOn = connection;
        known = atom;
    }
    return atom;
}

} // namespace

QMargins AnnouncedFrameExtents(const QWidget &window)
{
    xcb_connection_t *connection = X11Connection();
    const QWindow *handle = window.windowHandle();
    // The native window as it is, if there is one yet: winId() would make it.
    const WId native = window.internalWinId();
    if (!connection || !handle || !native)
        return {};

    // Only if it exists: no window manager has framed anything otherwise.
    const xcb_atom_t atom = FrameExtentsAtomOf(connection, false);
    if (atom == XCB_ATOM_NONE)
        return {};
    const ReplyPointer<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(native), atom, XCB_ATOM_CARDINAL, 0,
                         ExtentCount),
        nullptr));
    if (!property || property->format != 32
        || xcb_get_property_value_length(property.data()) != ExtentCount * int(sizeof(uint32_t)))
        return {};
    const auto *extents = static_cast<const uint32_t *>(xcb_get_property_value(property.data()));
    // The server counts device pixels.
    const qreal ratio = handle->devicePixelRatio();
    const auto pixels = [ratio](uint32_t device) { return int(std::lround(device / ratio)); };
    return QMargins(pixels(extents[0]), pixels(extents[2]), pixels(extents[1]), pixels(extents[3]));
}

FrameAnnouncements::FrameAnnouncements(QWidget &window) : QObject(&window), m_window(window)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(FramingSettlesMs);
    connect(&m_settle, &QTimer::timeout, this, &FrameAnnouncements::framed);
    if (X11Connection())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

bool FrameAnnouncements::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const WId native = m_window.internalWinId();
    if (!native)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks an event another client sent.
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
        if (notify->window == native && namesFrameExtents(notify->atom))
            m_settle.start();
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *notify = static_cast<const xcb_reparent_notify_event_t *>(message);
        if (notify->window == native)
            m_settle.start();
        break;
    }
    default:
        break;
    }
    return false;
}

bool FrameAnnouncements::namesFrameExtents(uint32_t atom)
{
    // The name exists once a window manager has used it, and is made
    // otherwise; FrameExtentsAtomOf asks the server only the first time.
    xcb_connection_t *connection = X11Connection();
    return connection && atom == FrameExtentsAtomOf(connection, true);
}
