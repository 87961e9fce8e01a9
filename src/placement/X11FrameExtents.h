#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QMargins>
#include <QObject>
#include <QTimer>
#include <QtGlobal>

#include <cstdint>

class QWidget;

// The frame an X11 window manager has put around a top-level window, as it
// announces it (_NET_FRAME_EXTENTS), in the widget's own pixels; no margins
// where the window is not on X11, has no native window yet, or nobody has
// announced a frame.
//
// Qt learns a frame when its window is configured. A window manager that
// frames a window already on the screen (one that starts after the program,
// or one held up on a busy machine) may leave the window as it was, and
// Qt's frame geometry then goes on leaving the frame out.
QMargins AnnouncedFrameExtents(const QWidget &window);

// Tells when an X11 window manager frames a top-level window or changes its
// frame: it announces the frame's size (_NET_FRAME_EXTENTS) or takes the
// window into a frame window of its own (a reparent). `framed` is emitted
// once the burst of such events is over, since a window manager announces,
// reparents and moves in turn. Nothing is emitted where the application is
// not on X11.
class FrameAnnouncements : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit FrameAnnouncements(QWidget &window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void framed();

private:
    bool namesFrameExtents(uint32_t atom);

    QWidget &m_window;
    QTimer m_settle;
};
