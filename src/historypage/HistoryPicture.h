#pragma once

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

class QPainter;
class RunHistory;

// What the History page's picture says in words: its title line and the
// why-text of the frame it shows.
struct PictureCaption {
    QString title;
    QString why;
};

// The caption of the picture of `history` at frame `frame` (0: the newest):
// "Velmora_1 — n = 5, M = 5, L = 5, R_max = 0,8, R_min = 0,7, P(1) = 0,5,
// P(Sw) = 0,1, pause 100 ms — seed 1234 (replay) — frame 37 of 120", and
// that frame's why-text whole (ExplainFrame). Numbers as the page writes
// them: ASCII digits and `decimalSeparator`.
PictureCaption HistoryPictureCaption(const QString &program, const RunHistory &history, int64_t frame,
                                     const QString &decimalSeparator);

// The picture, print-sized whatever the screen and the window's zoom: the
// title on top, the scheme left and the chart right of it, the why-text
// below, on white, 8 inches wide at 300 dots per inch.
struct HistoryPicture {
    QImage image;
    // Where each part went, in the image's pixels.
    QRect title;
    QRect scheme;
    QRect chart;
    QRect why;
};

// The scheme's pixels in the picture for each of its canvas's: the scheme
// drawn afresh at this ratio fills its place one for one.
inline constexpr qreal PictureSchemeRatio = 4.0;
// The chart's zoom in the picture: its texts and lines are this many times
// their designed size.
inline constexpr qreal PictureChartScale = 3.0;

// `scheme`: drawn at PictureSchemeRatio (none: the chart takes the room).
// `drawChart` paints the chart on the pixels of the size it is handed, from
// the painter's origin, at PictureChartScale: beside the scheme and as high
// as it. The texts in `font`'s family.
HistoryPicture ComposeHistoryPicture(const PictureCaption &caption, const QImage &scheme,
                                     const std::function<void(QPainter &, QSize)> &drawChart, const QFont &font);
