#include "X11FrameExtents.h"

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

// xcb's replies are freed with free().
template <typename Reply>
using ReplyPointer = QScopedPointer<Reply, QScopedPointerPodDeleter>;

} // namespace

QMargins AnnouncedFrameExtents(const QWidget &window)
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const QWindow *handle = window.windowHandle();
    // The native window as it is, if there is one yet: winId() would make it.
    const WId native = window.internalWinId();
    if (!x11 || !handle || !native)
        return {};
    xcb_connection_t *connection = x11->connection();
    if (!connection)
        return {};

    // Only if it exists: no window manager has framed anything otherwise.
    const ReplyPointer<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(FrameExtentsAtom), FrameExtentsAtom), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    const ReplyPointer<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(native), atom->atom, XCB_ATOM_CARDINAL, 0,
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
