#include "XDriver.h"

#include <QTest>

#include <cstdlib>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <iterator>

namespace {

Display *display(void *handle)
{
    return static_cast<Display *>(handle);
}

} // namespace

XDriver::XDriver() : m_display(XOpenDisplay(nullptr)) {}

XDriver::~XDriver()
{
    if (m_display)
        XCloseDisplay(display(m_display));
}

QString XDriver::windowName(Window window) const
{
    Display *d = display(m_display);
    const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    QString name;
    if (XGetWindowProperty(d, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &remaining, &data)
            == Success
        && data) {
        name = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
        XFree(data);
    }
    return name;
}

QSize XDriver::windowSize(Window window) const
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display(m_display), window, &attributes);
    return {attributes.width, attributes.height};
}

QPoint XDriver::windowPosition(Window window) const
{
    Display *d = display(m_display);
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y};
}

QRect XDriver::settledFrameGeometry(Window window, int looks) const
{
    QRect frame, last;
    for (int same = 0, look = 0; same < 5 && look < looks; ++look) {
        QTest::qWait(40);
        frame = frameGeometry(window);
        same = frame == last ? same + 1 : 0;
        last = frame;
    }
    return frame;
}

QRect XDriver::frameGeometry(Window window) const
{
    Display *d = display(m_display);
    const ::Window rootWindow = DefaultRootWindow(d);
    ::Window frame = window;
    for (int depth = 0; depth < 8; ++depth) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, frame, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == rootWindow || parent == 0)
            break;
        frame = parent;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, frame, &attributes);
    const QPoint topLeft = windowPosition(frame);
    const int border = attributes.border_width;
    return {topLeft - QPoint(border, border), QSize(attributes.width + 2 * border, attributes.height + 2 * border)};
}

QSize XDriver::screenSize() const
{
    Display *d = display(m_display);
    return {DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
}

namespace {

// The window named by `window`'s _NET_SUPPORTING_WM_CHECK, or 0.
Window SupportingWindow(Display *d, Window window, Atom check)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(d, window, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &remaining, &data)
            == Success
        && data) {
        if (items == 1)
            named = static_cast<Window>(*reinterpret_cast<unsigned long *>(data));
        XFree(data);
    }
    return named;
}

int IgnoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

bool XDriver::windowManagerRunning() const
{
    // A running window manager names a window on the root that names itself
    // in turn (_NET_SUPPORTING_WM_CHECK). A manager that has gone may leave
    // the root's property behind, naming a window that no longer exists.
    Display *d = display(m_display);
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0)
        return false;
    const Window named = SupportingWindow(d, DefaultRootWindow(d), check);
    if (named == 0)
        return false;
    XSync(d, False);
    const auto previous = XSetErrorHandler(IgnoreErrors);
    const bool alive = SupportingWindow(d, named, check) == named;
    XSync(d, False);
    XSetErrorHandler(previous);
    return alive;
}

XDriver::Window XDriver::findWindowOfProcess(int64_t pid) const
{
    return findWindowOfProcess(DefaultRootWindow(display(m_display)), pid, 0);
}

XDriver::Window XDriver::findWindowOfProcess(Window parentWindow, int64_t pid, int depth) const
{
    Display *d = display(m_display);
    const Atom netWmPid = XInternAtom(d, "_NET_WM_PID", True);
    if (netWmPid == 0 || depth > 3)
        return 0;
    ::Window root = 0;
    ::Window parent = 0;
    ::Window *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(d, parentWindow, &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long remaining = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(d, children[i], netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &remaining, &data)
                == Success
            && data) {
            if (items == 1 && *reinterpret_cast<unsigned long *>(data) == static_cast<unsigned long>(pid))
                found = children[i];
            XFree(data);
        }
        // A window manager's frame holds the window one level down.
        if (!found)
            found = findWindowOfProcess(children[i], pid, depth + 1);
    }
    if (children)
        XFree(children);
    return found;
}

void XDriver::focus(Window window)
{
    XSetInputFocus(display(m_display), window, RevertToParent, CurrentTime);
    XSync(display(m_display), False);
}

void XDriver::key(const char *key)
{
    Display *d = display(m_display);
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(key));
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
}

void XDriver::keys(std::initializer_list<const char *> keys)
{
    Display *d = display(m_display);
    for (const char *key : keys)
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(key)), True, CurrentTime);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(*key)), False, CurrentTime);
    XSync(d, False);
}

void XDriver::click(QPoint screenPosition)
{
    Display *d = display(m_display);
    XTestFakeMotionEvent(d, -1, screenPosition.x(), screenPosition.y(), CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

void XDriver::wheel(QPoint screenPosition, int notches)
{
    // Buttons 4 and 5 are the wheel's steps up and down.
    constexpr unsigned int WheelUp = 4;
    constexpr unsigned int WheelDown = 5;
    Display *d = display(m_display);
    XTestFakeMotionEvent(d, -1, screenPosition.x(), screenPosition.y(), CurrentTime);
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(d, notches > 0 ? WheelUp : WheelDown, True, CurrentTime);
        XTestFakeButtonEvent(d, notches > 0 ? WheelUp : WheelDown, False, CurrentTime);
    }
    XSync(d, False);
}

void XDriver::movePointer(QPoint screenPosition)
{
    Display *d = display(m_display);
    XTestFakeMotionEvent(d, -1, screenPosition.x(), screenPosition.y(), CurrentTime);
    XSync(d, False);
}

void XDriver::moveWindow(Window window, QPoint topLeft)
{
    Display *d = display(m_display);
    XMoveWindow(d, window, topLeft.x(), topLeft.y());
    XSync(d, False);
}

void XDriver::requestClose(Window window)
{
    Display *d = display(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
}
