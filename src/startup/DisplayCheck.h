#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Whether Qt will be able to open a display, found out before the
// application object is made: Qt ends the process with an abort when no
// platform plugin can connect.
//
// The platforms Qt would try are those of QT_QPA_PLATFORM, or else Qt's own
// choice ("wayland;xcb" in a Wayland session, "xcb" otherwise). X11 and
// Wayland are tried in that order by connecting to the server, up to the
// first that answers (for X11, with the screen that DISPLAY names and
// enough colours on it to draw in); other platforms (offscreen, vnc, eglfs,
// ...) need no server and count as reachable.
struct DisplayCheck {
    // True when at least one of the platforms can be used.
    bool reachable = false;
    // The platforms to hand to Qt as QT_QPA_PLATFORM, those before the first
    // reachable one left out; empty when the list needs no change.
    QByteArray platforms;
    // One line for the user when nothing is reachable.
    QString problem;
    // The connection that answered, to be let go once the application
    // object has its own: an X server whose last client leaves resets
    // itself and refuses connections meanwhile (a bare Xvfb, a kiosk).
    std::shared_ptr<void> connection;
};

DisplayCheck CheckDisplay();
