#pragma once

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class FrameAnnouncements;
class QWidget;

// Centres a top-level widget on the screen it opens on, window frame
// included, when it is first shown; a window larger than the screen keeps
// its title bar and top-left corner on it (see FrameTopLeft). Before the
// window manager has framed the window its frame is not known, so the
// position is put right once more as the window is first exposed, looked at
// again for a few seconds after (Qt may learn the frame late), and again
// when a window manager frames it later still (on a busy machine, or one
// that starts after the program). Once the window has moved by more than a
// frame explains, the user (or the window manager) has placed it, and it is
// left where it is. A Wayland client cannot place its windows: there the
// compositor's placement stands.
class ScreenCentring : public QObject {
    Q_OBJECT

public:
    explicit ScreenCentring(QWidget &window);

    // Whether this platform lets a client place its windows.
    static bool platformPlacesWindows();
    // The area that `window` is placed in: the available area (without
    // panels) of the screen under the pointer, else of the window's own
    // screen; null without a screen. A window that is to fit its screen,
    // frame included, fits this area.
    static QRect availableArea(const QWidget &window);

    // Centres the window again, as its size has changed (a zoom), where the
    // platform lets a client place its windows and the window is shown;
    // in `available`, the availableArea() that the new size was chosen for,
    // where one was (the pointer is not asked for again).
    void centreAgain(const QRect &available = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // In `available`, or in availableArea() where that is null.
    void centre(QRect available = {});
    // The window's frame on the screen, as Qt knows it or as the window
    // manager has announced it since.
    QRect frameGeometry() const;
    // centre(), as a window manager has framed the window since it came up,
    // unless the window has been placed by someone else meanwhile, or is
    // full screen or maximised.
    void lookAgain();

    QWidget &m_window;
    // Where the window's client area was left by the last centre().
    QPoint m_clientPlaced;
    // The window's size at the last centre().
    QSize m_sizeCentred;
    bool m_placedElsewhere = false;
    // Tells of a window manager's framing while the window, exposed before
    // it was framed, waits for it.
    FrameAnnouncements *m_framing = nullptr;
};
