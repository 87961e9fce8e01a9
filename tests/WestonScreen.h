#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

class QWidget;

// The screen of the Weston that tests/weston-run started, as Weston composed
// it (read with weston-screenshooter over Weston's debug protocol), and the
// windows on it. A Wayland client cannot learn where its window is; the
// tests find it on the screen instead.
namespace WestonScreen {

// The colour of weston-run's empty screen.
inline constexpr QRgb Background = 0xff204a87;

// The screen now; a null image when it cannot be read.
QImage grab();

// The bounding box of everything on `screen` that is not background, apart
// from `ignored` (where the pointer is): the one window that is shown, with
// its decoration.
QRect windowsArea(const QImage &screen, QRect ignored = {});

// Where the client area of `window` (a top-level widget, the only window
// shown) lies on `screen`, found from its frame; empty when not shown. The
// screen has `scale` pixels to the window's one.
QRect clientArea(const QImage &screen, const QWidget *window, QRect ignored = {}, int scale = 1);

// Pixels of `color` in `area` of `screen`.
int countPixels(const QImage &screen, QRect area, QRgb color);

} // namespace WestonScreen
