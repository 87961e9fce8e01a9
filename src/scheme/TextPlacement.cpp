#include "TextPlacement.h"


#include <QPaintDevice>
#include <QPoint>

#include <algorithm>

namespace {

constexpr qreal LogicalDpi = 96.0;
constexpr qreal PointsPerInch = 72.0;

} // namespace

void TextPlacer::reset(const QFont &font, const QPaintDevice *device)
{
    m_font = font;
    m_device = device;
    m_metrics.emplace(font, device);
    m_ascent = m_metrics->ascent();
    m_height = m_metrics->height();
    // A font given in points is taken at the canvas's 96 logical pixels per
    // inch; the sizes tried when a text has to be fitted count down from it.
    m_pixels = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * LogicalDpi / PointsPerInch);
    m_smallerMetrics.clear();
}

const QFontMetrics &TextPlacer::metricsAt(int pixelSize)
{
    if (pixelSize == m_pixels)
        return *m_metrics;
    auto found = m_smallerMetrics.constFind(pixelSize);
    if (found == m_smallerMetrics.constEnd()) {
        QFont font = m_font;
        font.setPixelSize(pixelSize);
        found = m_smallerMetrics.insert(pixelSize, QFontMetrics(font, m_device));
    }
    return *found;
}

int TextPlacer::advance(TextMeasures &measures, const QString &text)
{
    if (!measures.advance)
        measures.advance = m_metrics->horizontalAdvance(text);
    return *measures.advance;
}

QRect TextPlacer::ink(TextMeasures &measures, const QString &text)
{
    if (!measures.ink)
        measures.ink = m_metrics->tightBoundingRect(text);
    return *measures.ink;
}

TextPlacement TextPlacer::place(int x, int y, const QString &text, TextMeasures &measures,
                                const CanvasLineMap &lines)
{
    const QRect box(x, y, advance(measures, text), height());
    const QRect canvas(QPoint(0, 0), lines.size());
    if (canvas.contains(box) && !lines.anyIn(box.adjusted(-TextGap, -TextGap, TextGap, TextGap)))
        return {0, m_pixels, ascent(), box.translated(-x, -y), QRect(), false};
    return placeAway(x, y, text, measures, lines);
}

TextPlacement TextPlacer::placeAway(int x, int y, const QString &text, TextMeasures &measures,
                                    const CanvasLineMap &lines)
{
    const QRect canvas(QPoint(0, 0), lines.size());
    for (int pixels = m_pixels;; --pixels) {
        const QFontMetrics &metrics = metricsAt(pixels);
        const bool baseSize = pixels == m_pixels;
        const int advance = baseSize ? this->advance(measures, text) : metrics.horizontalAdvance(text);
        const QRect glyphs = baseSize ? ink(measures, text) : metrics.tightBoundingRect(text);
        const QRect inked = glyphs.translated(x, y + metrics.ascent());
        // The columns the text reaches (its box and its glyphs) and the rows
        // that must stay clear of lines: the glyphs' rows and a gap around.
        const int left = std::min(x, inked.left());
        const int right = std::max(x + advance - 1, inked.right());
        const int clearTop = inked.top() - TextGap;
        const int clearBottom = inked.bottom() + TextGap;
        auto columnsFree = [&](int from, int to) {
            return from >= canvas.left() && to <= canvas.right()
                   && !lines.anyIn(QRect(QPoint(from - TextGap, clearTop), QPoint(to + TextGap, clearBottom)));
        };

        // The smallest move along the row that clears the lines.
        std::optional<int> shift;
        for (int distance = 0; distance <= MaxTextShift && !shift; ++distance) {
            for (int candidate : {distance, -distance}) {
                if (columnsFree(left + candidate, right + candidate)) {
                    shift = candidate;
                    break;
                }
            }
        }
        if (!shift && pixels > MinTextPixels)
            continue;

        int glyphLeft = left;
        int glyphRight = right;
        if (!shift) {
            // At the smallest size: anywhere in the free columns around the
            // corner (never across a line), else cut off where they end.
            while (glyphLeft <= left + MaxTextShift && !columnsFree(glyphLeft, glyphLeft))
                ++glyphLeft;
            int runLeft = glyphLeft;
            int runRight = glyphLeft - 1;
            if (glyphLeft <= left + MaxTextShift) {
                while (columnsFree(runLeft - 1, runLeft - 1))
                    --runLeft;
                while (columnsFree(runRight + 1, runRight + 1))
                    ++runRight;
            }
            const int span = right - left + 1;
            if (runRight - runLeft + 1 >= span)
                shift = std::clamp(left, runLeft, runRight - span + 1) - left;
            else
                glyphRight = std::min(right, runRight);
        }
        if (shift) {
            glyphLeft = left + *shift;
            glyphRight = right + *shift;
        }
        const int textX = x + (shift ? *shift : glyphLeft - left);
        QRect glyphArea(QPoint(glyphLeft, clearTop + TextGap), QPoint(glyphRight, clearBottom - TextGap));

        // The background: the text's box, cut where it would cover or touch
        // a line above or below the glyphs.
        const int boxLeft = std::max(textX, glyphLeft);
        const int boxRight = std::min(textX + advance - 1, glyphRight);
        auto rowFree = [&](int row) {
            return !lines.anyIn(
                QRect(QPoint(boxLeft - TextGap, row - TextGap), QPoint(boxRight + TextGap, row + TextGap)));
        };
        int top = glyphArea.top();
        int bottom = glyphArea.bottom();
        while (top > y && rowFree(top - 1))
            --top;
        while (bottom < y + metrics.height() - 1 && rowFree(bottom + 1))
            ++bottom;
        const QRect background = QRect(QPoint(boxLeft, top), QPoint(boxRight, bottom)).intersected(canvas);
        glyphArea = glyphArea.intersected(canvas);
        const QPoint corner(x, y);
        return {textX - x, pixels, metrics.ascent(), background.translated(-corner), glyphArea.translated(-corner),
                true};
    }
}
