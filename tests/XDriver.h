#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <initializer_list>

// Drives the X server for real-window tests: real key presses and mouse
// clicks through the XTEST extension, window properties as the server sees
// them, and the window manager's close request.
class XDriver {
public:
    using Window = unsigned long;

    XDriver();
    ~XDriver();
    XDriver(const XDriver &) = delete;
    XDriver &operator=(const XDriver &) = delete;

    bool isOpen() const { return m_display != nullptr; }

    QString windowName(Window window) const;
    // The size of the window's client area.
    QSize windowSize(Window window) const;
    // The top-left corner of the window on the screen.
    QPoint windowPosition(Window window) const;
    // The window's frame on the screen: the window manager's frame around
    // it, or the window itself where there is none.
    QRect frameGeometry(Window window) const;
    // The frame once it has looked the same five times in a row, 40 ms
    // apart (a window manager framing the window, the program putting itself
    // right), or as it was at the last of `looks` looks.
    QRect settledFrameGeometry(Window window, int looks) const;
    QSize screenSize() const;
    // Whether a window manager has announced itself on the screen.
    bool windowManagerRunning() const;
    // A mapped top-level window of the process `pid` (inside a window
    // manager's frame or not), or 0.
    Window findWindowOfProcess(int64_t pid) const;

    void focus(Window window);
    // A key press and release; `key` is an X key name ("Return", "Escape").
    void key(const char *key);
    // Keys pressed in turn and released in reverse: {"Control_L", "Tab"}.
    void keys(std::initializer_list<const char *> keys);
    void click(QPoint screenPosition);
    // Turns the mouse wheel at a point by whole notches: up (away from the
    // user) for positive counts.
    void wheel(QPoint screenPosition, int notches);
    void movePointer(QPoint screenPosition);
    // Moves the window's client area to `topLeft` on the screen, as a
    // program other than the window's own asks for it (through the window
    // manager where one runs).
    void moveWindow(Window window, QPoint topLeft);
    // Asks the window to close, as a window manager's close button does.
    void requestClose(Window window);

private:
    Window findWindowOfProcess(Window parent, int64_t pid, int depth) const;
    void *m_display = nullptr;
};
