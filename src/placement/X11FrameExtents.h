#pragma once

#include <QMargins>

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
