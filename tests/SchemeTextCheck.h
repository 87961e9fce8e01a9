#pragma once

#include "scheme/SchemeCanvas.h"
#include "scheme/SchemePalette.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>

// The scheme's lines: its pens are dark blue and black.
inline bool isLine(QRgb pixel)
{
    return pixel == SchemePalette::DarkBlue || pixel == SchemePalette::Black;
}

// Checks a drawing with texts against the same drawing without them: no
// text changes a pixel of a line, and no pixel of a text's glyphs comes
// within one pixel of a line. Returns the first fault found, or nothing.
inline QString textFault(const QImage &withTexts, const QImage &withoutTexts, const QList<CanvasText> &texts)
{
    const QRect canvas = withTexts.rect();
    auto lineAt = [&](int x, int y) {
        return canvas.contains(x, y) && isLine(reinterpret_cast<const QRgb *>(withoutTexts.constScanLine(y))[x]);
    };
    for (const CanvasText &text : texts) {
        int glyphPixels = 0;
        const QRect around = text.area.adjusted(-3, -3, 3, 3).intersected(canvas);
        for (int y = around.top(); y <= around.bottom(); ++y) {
            const QRgb *nowRow = reinterpret_cast<const QRgb *>(withTexts.constScanLine(y));
            const QRgb *beforeRow = reinterpret_cast<const QRgb *>(withoutTexts.constScanLine(y));
            for (int x = around.left(); x <= around.right(); ++x) {
                const QRgb now = nowRow[x];
                const QRgb before = beforeRow[x];
                if (now == before)
                    continue;
                auto where = [&] {
                    return QStringLiteral("\"%1\" at (%2, %3): pixel (%4, %5)")
                        .arg(text.text)
                        .arg(text.position.x())
                        .arg(text.position.y())
                        .arg(x)
                        .arg(y);
                };
                if (isLine(before)) {
                    // Named by the last text whose background covers it.
                    QString by = text.text;
                    for (const CanvasText &other : texts)
                        if (other.area.contains(x, y))
                            by = other.text;
                    return where() + QStringLiteral(" of a line covered by \"%1\"").arg(by);
                }
                if (now == text.background.rgb())
                    continue;
                ++glyphPixels;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (lineAt(x + dx, y + dy))
                            return where() + QStringLiteral(" of a glyph touches a line");
            }
        }
        if (glyphPixels == 0 && !text.text.isEmpty())
            return QStringLiteral("\"%1\" left no glyphs").arg(text.text);
    }
    return {};
}

