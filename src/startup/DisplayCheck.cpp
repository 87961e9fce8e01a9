#include "DisplayCheck.h"

#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <cstdlib>

struct wl_display;

namespace {

constexpr char DefaultWaylandDisplay[] = "wayland-0";
// The Wayland client library is loaded only when a Wayland display is to be
// tried: a start on X11 maps and links one library (and its own) less. Qt's
// Wayland platform plugin links the same library.
constexpr char WaylandClientLibrary[] = "libwayland-client.so.0";

QList<QByteArray> RequestedPlatforms(bool &fromEnvironment)
{
    const QByteArray requested = qgetenv("QT_QPA_PLATFORM");
    fromEnvironment = !requested.isEmpty();
    if (fromEnvironment)
        return requested.split(';');
    // Qt's own order on Linux: Wayland first in a Wayland session, then X11.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        return {"wayland", "xcb"};
    return {"xcb"};
}

// The plugin's name without its options ("xcb:option=value" -> "xcb").
QByteArray PluginName(const QByteArray &platform)
{
    const qsizetype colon = platform.indexOf(':');
    return (colon < 0 ? platform : platform.left(colon)).trimmed();
}

// The fewest bits of colour that Qt draws in: on an 8-bit (palette) screen
// Qt's own drawing fails (a text cursor brings the program down).
constexpr int MinimumColourDepth = 15;

// Why the screen `number` of the X server cannot show the window, if it
// cannot: the server does not have it, or it has too few colours.
QString X11ScreenProblem(xcb_connection_t *connection, int number, const QString &quoted)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (number < 0 || number >= screens.rem) {
        const QString has = screens.rem == 1 ? QStringLiteral("only screen 0")
                                             : QStringLiteral("only screens 0 to %1").arg(screens.rem - 1);
        return QStringLiteral("the X11 display %1 has no screen %2: its server has %3")
            .arg(quoted, QString::number(number), has);
    }
    for (int i = 0; i < number; ++i)
        xcb_screen_next(&screens);
    const int depth = screens.data->root_depth;
    if (depth < MinimumColourDepth)
        return QStringLiteral("the X11 display %1 has a colour depth of %2 bits, fewer than the %3 the program needs")
            .arg(quoted, QString::number(depth), QString::number(MinimumColourDepth));
    return {};
}

// Empty when the X server named by DISPLAY accepts a connection and has the
// screen it names, with enough colours; else why not.
QString X11Problem(std::shared_ptr<void> &opened)
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    const QString quoted = QStringLiteral("\"%1\"").arg(QString::fromLocal8Bit(display));
    // The screen that DISPLAY names (".7" in ":0.7"), 0 without one. Asked
    // for at the connection, a screen the server lacks would only fail it,
    // without saying how many there are.
    int screen = 0;
    char *host = nullptr;
    int number = 0;
    if (xcb_parse_display(display.constData(), &host, &number, &screen) != 0)
        std::free(host);
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return QStringLiteral("the X11 display %1 cannot be opened").arg(quoted);
    }
    // Qt would end the process with an abort on a screen it cannot use.
    if (const QString problem = X11ScreenProblem(connection, screen, quoted); !problem.isEmpty()) {
        xcb_disconnect(connection);
        return problem;
    }
    opened = std::shared_ptr<void>(connection, [](void *c) { xcb_disconnect(static_cast<xcb_connection_t *>(c)); });
    return {};
}

// Empty when the Wayland compositor accepts a connection, else why not.
QString WaylandProblem(std::shared_ptr<void> &opened)
{
    // A socket handed over by the compositor can be used only once: it is
    // left for Qt.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return {};
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = DefaultWaylandDisplay;
    const QString quoted = QStringLiteral("\"%1\"").arg(QString::fromLocal8Bit(name));
    // Checked here, as the library would otherwise write a message of its own.
    if (!name.startsWith('/') && !qgetenv("XDG_RUNTIME_DIR").startsWith('/'))
        return QStringLiteral("the Wayland display %1 cannot be found: XDG_RUNTIME_DIR is not set to a directory")
            .arg(quoted);
    const QString cannotOpen = QStringLiteral("the Wayland display %1 cannot be opened").arg(quoted);
    // Kept loaded once loaded: the platform plugin is about to use it.
    void *library = dlopen(WaylandClientLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return cannotOpen;
    using Connect = wl_display *(*)(const char *);
    using Disconnect = void (*)(wl_display *);
    const auto connect = reinterpret_cast<Connect>(dlsym(library, "wl_display_connect"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "wl_display_disconnect"));
    if (!connect || !disconnect)
        return cannotOpen;
    wl_display *display = connect(nullptr);
    if (!display)
        return cannotOpen;
    opened = std::shared_ptr<void>(display, [disconnect](void *d) { disconnect(static_cast<wl_display *>(d)); });
    return {};
}

QString Problem(const QByteArray &plugin, std::shared_ptr<void> &opened)
{
    if (plugin == "xcb")
        return X11Problem(opened);
    if (plugin.startsWith("wayland"))
        return WaylandProblem(opened);
    return {};
}

} // namespace

DisplayCheck CheckDisplay()
{
    bool fromEnvironment = false;
    const QList<QByteArray> requested = RequestedPlatforms(fromEnvironment);

    // Qt takes the first platform that connects, so the check stops there
    // too: the ones after it are left untried (in a GNOME session, a
    // connection to DISPLAY would start Xwayland for nothing).
    QStringList problems;
    DisplayCheck check;
    for (qsizetype i = 0; i < requested.size(); ++i) {
        const QByteArray plugin = PluginName(requested[i]);
        if (plugin.isEmpty())
            continue;
        const QString problem = Problem(plugin, check.connection);
        if (problem.isEmpty()) {
            check.reachable = true;
            if (!problems.isEmpty())
                check.platforms = requested.mid(i).join(';');
            return check;
        }
        if (!problems.contains(problem))
            problems << problem;
    }

    QString why;
    if (problems.isEmpty())
        why = QStringLiteral("QT_QPA_PLATFORM names no platform");
    else if (!fromEnvironment && !qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        why = QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    else if (fromEnvironment)
        why = QStringLiteral("QT_QPA_PLATFORM is \"%1\": %2")
                  .arg(QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")), problems.join(QStringLiteral("; ")));
    else
        why = problems.join(QStringLiteral("; "));
    check.problem =
        QStringLiteral("no display could be opened (%1); set DISPLAY for X11 or WAYLAND_DISPLAY for Wayland").arg(why);
    return check;
}
