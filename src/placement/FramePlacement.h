#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window's frame goes in the area of the screen that windows may
// take (the screen without its panels): centred along each side where it
// fits. Where it is longer than the area, it starts at the area's left or
// top edge and runs off at the right or the bottom instead, so that its
// title bar and its top-left corner, where the window's controls begin,
// stay on the screen.
//
// A window that can change its size is best made to fit first: the frame's
// room is the area's size, and a frame no larger than that is centred.
QPoint FrameTopLeft(const QSize &frame, const QRect &available);
