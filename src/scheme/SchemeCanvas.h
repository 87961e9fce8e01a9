#pragma once

#include "DrawnArea.h"
#include "TextPixelCache.h"

#include "CanvasLineMap.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QRect>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// One text written on the canvas, as a text log keeps it: where it was asked
// for, and the area its opaque background covered.
struct CanvasText {
    QPoint position;
    QString text;
    QColor color;
    QColor background;
    QRect area;
    bool operator==(const CanvasText &) const = default;
};

// A drawing surface with a current pen, brush and font that persist from call
// to call, over a QImage. Coordinates are logical pixels; on an image with a
// device pixel ratio above 1 every shape is rendered at the device resolution.
//
// Coverage, for a pen of width w (a stroke "on" column c covers the columns
// c - w/2 .. c - w/2 + w - 1, rows likewise):
// - Rectangle(x1, y1, x2, y2): the brush fills x1 <= x < x2, y1 <= y < y2;
//   the outline runs along x = x1, x = x2 - 1, y = y1 and y = y2 - 1.
// - FillRect: the brush alone over the same half-open area.
// - Line(a, b): from a towards b, leaving out b. Polyline: a chain of lines.
// - Ellipse: inscribed in the half-open box, filled and outlined.
// - Polygon: filled with the brush and outlined with the pen (closed).
// - TextOut: top-left corner at the point, in the current font and font
//   colour, on an opaque background of the brush colour.
// Nothing is anti-aliased at a device pixel ratio of 1.
class SchemeCanvas {
public:
    static constexpr int TextGap = 1;
    static constexpr int MaxTextShift = 3;
    static constexpr int MinTextPixels = 8;

    explicit SchemeCanvas(QImage *image = nullptr);
    ~SchemeCanvas();
    SchemeCanvas(const SchemeCanvas &) = delete;
    SchemeCanvas &operator=(const SchemeCanvas &) = delete;

    // The image drawn on. Ends any drawing in progress on the previous one.
    void setImage(QImage *image);
    QImage *image() const { return m_image; }
    // Finishes pending drawing so that the image can be read or shown.
    void flush();

    void setPenColor(QColor color) { m_penFill = Fill::of(color); }
    void setPenWidth(int width) { m_penWidth = width < 1 ? 1 : width; }
    void setBrushColor(QColor color) { m_brushFill = Fill::of(color); }
    void setFont(const QFont &font);
    void setFontColor(QColor color) { m_fontColor = color; }
    // Font size in points, at 96 logical pixels per inch (8 points: 11 pixels).
    void setFontSize(int points);

    QColor penColor() const { return m_penFill.color; }
    int penWidth() const { return m_penWidth; }
    QColor brushColor() const { return m_brushFill.color; }
    const QFont &font() const { return m_font; }
    QColor fontColor() const { return m_fontColor; }

    void Rectangle(int x1, int y1, int x2, int y2);
    void FillRect(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Polygon(const QList<QPoint> &points);
    void Line(int x1, int y1, int x2, int y2);
    void Polyline(const QList<QPoint> &points);
    void TextOut(int x, int y, const QString &text);
    void TextOut(QPoint at, const QString &text) { TextOut(at.x(), at.y(), text); }

    // Fills the whole image, whatever the brush.
    void Clear(QColor color);

    // The part of the image drawn since the last call, in whole logical
    // pixels round what was drawn, emptied. A text drawn over the same
    // pixels as before has changed nothing and is left out.
    QRegion takeDrawnArea();

    // While set, every TextOut is also appended to `log` (for inspection).
    void setTextLog(QList<CanvasText> *log) { m_textLog = log; }
    // Texts can be left out, to compare a drawing with and without them.
    void setDrawsTexts(bool draws) { m_drawsTexts = draws; }
    // A text is drawn once and then copied as pixels (see TextPixelCache)
    // unless the canvas is told to paint every one afresh, to compare the two.
    void setCopiesTexts(bool copies)
    {
        m_copiesTexts = copies;
        m_textMetrics.reset();
    }

private:
    // A colour as fills write it: opaque colours straight into the pixels.
    struct Fill {
        QColor color;
        quint32 pixel = 0; // the 32-bit value written for an opaque colour
        bool opaque = false;
        static Fill of(QColor color);
    };

    // Where a text goes: its left edge, the pixel size it is written in, the
    // area of its background and the area its glyphs may cover.
    struct TextPlacement {
        int x = 0;
        int pixelSize = 0;
        QRect background;
        QRect glyphArea;
        bool atCorner = true;
    };

    QPainter &devicePainter();
    QPainter &logicalPainter();
    int toDevice(int logical) const;
    // Device columns [first, last) of a stroke of the pen's width on `c`.
    void strokeSpan(int c, int &first, int &last) const;
    void fillDevice(int x1, int y1, int x2, int y2, const Fill &fill);
    // Whether the image's pixels can be written as 32-bit values: what a
    // painter writes for opaque colours on these formats.
    bool writesPixelsDirectly() const;
    // The image's pixels for writing; ends the painter first if writing would
    // detach the image from under it.
    uchar *writablePixels();
    void copyDevice(const QImage &source, int x, int y);
    void drawTextDirectly(int x, int y, const QString &text, const TextPlacement &place);
    // `markLines`: whether the stroke goes into the line map.
    void strokeLine(int x1, int y1, int x2, int y2, bool includeEnd, bool markLines);
    // The font as text is drawn with, its metrics and the widths of the texts
    // drawn so far, rebuilt when the font or the image changes.
    void prepareTextFont();
    const QFontMetrics &metricsAt(int pixelSize);
    // The advance of the entry's `text` in the text font.
    int textWidth(TextPixelCache::Entry &entry, const QString &text);
    // The glyphs' rectangle of the entry's `text` in the text font, from its
    // left edge on the baseline.
    QRect textInk(TextPixelCache::Entry &entry, const QString &text);
    TextPlacement placeText(int x, int y, const QString &text, TextPixelCache::Entry &entry);
    // A text written lately at a corner, with its placement and pixels: the
    // same text written there again in the same colours, font and lines is
    // placed and drawn the same. Kept by corner, a few for each (the texts
    // a corner shows in turn, in their colours), the one used longest ago
    // making way.
    struct RecentText {
        int x = 0;
        int y = 0;
        quint64 fontRevision = 0; // 0: none yet
        quint64 linesRevision = 0;
        QString text;
        QColor color;
        QColor background;
        TextPlacement place;
        TextPixelCache::Pixels pixels;
        quint64 used = 0;
    };
    static constexpr std::size_t RecentKinds = 32;
    static constexpr std::size_t RecentWays = 4;
    RecentText *recentText(int x, int y, const QString &text);
    void keepRecentText(int x, int y, const QString &text, const TextPlacement &place,
                        const TextPixelCache::Pixels &pixels);
    std::size_t recentKind(int x, int y) const;
    // Marks a stroke of the pen's width over the centres (x1, y1)..(x2, y2).
    void markStroke(int x1, int y1, int x2, int y2);

    QImage *m_image = nullptr;
    // Of the image, taken when it is set: whether opaque fills write its
    // pixels directly (see writesPixelsDirectly), its size and row length.
    bool m_directPixels = false;
    QSize m_deviceSize;
    qsizetype m_stride = 0;
    QPainter m_painter;
    bool m_logical = false;
    qreal m_scale = 1.0;

    Fill m_penFill = Fill::of(Qt::black);
    int m_penWidth = 1;
    Fill m_brushFill = Fill::of(Qt::white);
    QFont m_font;
    QColor m_fontColor = Qt::black;
    QList<CanvasText> *m_textLog = nullptr;
    bool m_drawsTexts = true;
    CanvasLineMap m_lines;

    QFont m_textFont;
    int m_textPixels = 0;
    std::optional<QFontMetrics> m_textMetrics;
    int m_textAscent = 0; // of the text font
    int m_textHeight = 0;
    QHash<int, QFontMetrics> m_smallerMetrics;
    bool m_painterHasTextFont = false;
    bool m_integerScale = true;
    bool m_copiesTexts = true;
    TextPixelCache m_renderedTexts;
    quint64 m_fontRevision = 0; // counts the text fonts prepared
    std::array<RecentText, RecentKinds * RecentWays> m_recentTexts;
    quint64 m_recentUses = 0;
    DrawnArea m_drawn; // device pixels
};
