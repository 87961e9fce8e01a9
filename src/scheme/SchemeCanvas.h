#pragma once

#include "CanvasLineMap.h"
#include "CopiedTexts.h"
#include "DrawnArea.h"
#include "TextPixelCache.h"
#include "TextPlacement.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QRect>
#include <QSize>
#include <QString>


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
//   colour, on an opaque background of the brush colour, kept clear of the
//   lines drawn so far (see TextPlacer).
// Nothing is anti-aliased at a device pixel ratio of 1.
class SchemeCanvas {
public:
    static constexpr int TextGap = TextPlacer::TextGap;
    static constexpr int MaxTextShift = TextPlacer::MaxTextShift;
    static constexpr int MinTextPixels = TextPlacer::MinTextPixels;

    explicit SchemeCanvas(QImage *image = nullptr);
    ~SchemeCanvas();
    SchemeCanvas(const SchemeCanvas &) = delete;
    SchemeCanvas &operator=(const SchemeCanvas &) = delete;

    // The image drawn on. Ends any drawing in progress on the previous one.
    void setImage(QImage *image);
    QImage *image() const { return m_image; }
    // Finishes pending drawing so that the image can be read or shown.
    void flush();

    void setPenColor(QColor color) { m_penColor = color; }
    void setPenWidth(int width) { m_penWidth = width < 1 ? 1 : width; }
    void setBrushColor(QColor color) { m_brushColor = color; }
    void setFont(const QFont &font);
    void setFontColor(QColor color) { m_fontColor = color; }
    // Font size in points, at 96 logical pixels per inch (8 points: 11 pixels).
    void setFontSize(int points);

    QColor penColor() const { return m_penColor; }
    int penWidth() const { return m_penWidth; }
    QColor brushColor() const { return m_brushColor; }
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

    // Around a drawing of the whole scheme, which writes each text once:
    // where texts were copied is remembered for the frames, not during it.
    void beginWholeDrawing();
    void endWholeDrawing();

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
        m_textFontReady = false;
    }

private:
    // The painter over the image in device pixels (shapes) or in logical
    // pixels (texts drawn directly).
    QPainter &devicePainter();
    QPainter &logicalPainter();
    int toDevice(int logical) const;
    // Device columns [first, last) of a stroke of the pen's width on `c`.
    void strokeSpan(int c, int &first, int &last) const;
    void fillDevice(int x1, int y1, int x2, int y2, QColor color);
    // `markLines`: whether the stroke goes into the line map.
    void strokeLine(int x1, int y1, int x2, int y2, bool includeEnd, bool markLines);
    // Marks a stroke of the pen's width over the centres (x1, y1)..(x2, y2).
    void markStroke(int x1, int y1, int x2, int y2);

    // The font as text is drawn with, prepared when the font or the image
    // changes.
    void prepareTextFont();
    // A text's pixels at device (x, y); rows that show them already are left
    // as they are, and pixels copied there last and not drawn over since
    // are not even compared.
    void copyText(const QImage &pixels, int x, int y);
    void drawTextDirectly(QPoint corner, const QString &text, const TextPlacement &place);

    QImage *m_image = nullptr;
    QPainter m_painter;
    bool m_logical = false;
    qreal m_scale = 1.0;

    QColor m_penColor = Qt::black;
    int m_penWidth = 1;
    QColor m_brushColor = Qt::white;
    QFont m_font;
    QColor m_fontColor = Qt::black;
    QList<CanvasText> *m_textLog = nullptr;
    bool m_drawsTexts = true;
    CanvasLineMap m_lines;

    TextPlacer m_placer;
    bool m_textFontReady = false;
    bool m_painterHasTextFont = false;
    bool m_copiesTexts = true;
    TextPixelCache m_renderedTexts;
    DrawnArea m_drawn; // device pixels
    CopiedTexts m_copiedTexts;
};
