#pragma once

#include "CanvasLineMap.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QRect>
#include <QString>

#include <optional>

class QPaintDevice;

// Where a text written at a corner of the canvas goes, relative to that
// corner: its left edge, the pixel size it is written in with that size's
// ascent, the area its opaque background fills and, when it had to make way
// for a line, the area its glyphs are kept to.
struct TextPlacement {
    int textX = 0;
    int pixelSize = 0;
    int ascent = 0;
    QRect background;
    QRect glyphs;         // only when clipped
    bool clipped = false; // moved, made smaller or cut to keep clear of a line
    bool operator==(const TextPlacement &) const = default;
};

// What a text measures in the text font, worked out once when first needed.
struct TextMeasures {
    std::optional<int> advance;
    std::optional<QRect> ink; // the glyphs, from the left edge on the baseline
};

// Places the canvas's texts clear of its lines. A text goes at its corner
// when its box, with TextGap pixels round it, touches no line. Otherwise it
// moves along its row by at most MaxTextShift pixels, at the first size
// (counting down to MinTextPixels) at which its glyphs, with TextGap round
// them, are clear; at the smallest size it takes the free columns round the
// corner and is cut where they end. Its background is its box, cut where it
// would touch a line above or below its glyphs.
class TextPlacer {
public:
    static constexpr int TextGap = 1;
    static constexpr int MaxTextShift = 3;
    static constexpr int MinTextPixels = 8;

    // Texts are written in `font` (its size in pixels, or in points at 96
    // logical pixels per inch) on `device`.
    void reset(const QFont &font, const QPaintDevice *device);

    const QFont &font() const { return m_font; }
    int pixelSize() const { return m_pixels; }
    int ascent() const { return m_ascent; }
    int height() const { return m_height; }

    // The placement of `text` written at (x, y) among `lines`.
    TextPlacement place(int x, int y, const QString &text, TextMeasures &measures, const CanvasLineMap &lines);

private:
    const QFontMetrics &metricsAt(int pixelSize);
    int advance(TextMeasures &measures, const QString &text);
    QRect ink(TextMeasures &measures, const QString &text);
    TextPlacement placeAway(int x, int y, const QString &text, TextMeasures &measures, const CanvasLineMap &lines);

    QFont m_font;
    int m_pixels = 0;
    const QPaintDevice *m_device = nullptr;
    std::optional<QFontMetrics> m_metrics;
    // The metrics' ascent and height, read once: every text placed asks
    // for them.
    int m_ascent = 0;
    int m_height = 0;
    QHash<int, QFontMetrics> m_smallerMetrics;
};
