/*
 * Draws shapes and texts on an image it does not own, taking logical coordinates and working out
 * device pixels from the image's pixel ratio. Shapes are broken down into plain fills of device
 * pixels; texts are copied from rendered pixels or, failing that, drawn by the painter. Whatever
 * paints also records the area for takeDrawnArea and reports it to the record of copied texts,
 * while strokes are marked in a logical map that text placement reads. One painter stays open
 * between calls and switches between device and logical coordinates, until flush ends it.
 */
#include "SchemeCanvas.h"

#include <QPolygon>
#include <QRect>
#include <QTransform>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr qreal LogicalDpi = 96.0;
constexpr qreal PointsPerInch = 72.0;

} // namespace

SchemeCanvas::SchemeCanvas(QImage *image)
{
    setImage(image);
}

SchemeCanvas::~SchemeCanvas()
{
    // An open painter still refers to the image, so the image must outlive the canvas or be
    // replaced through setImage first.
    flush();
}

void SchemeCanvas::setImage(QImage *image)
{
    // Ends the painter on the old image before the pointer changes; the old image must still exist
    // at this point.
    flush();
    m_image = image;
    // The record speaks of the old image's pixels; kept, it would make copyText skip texts that
    // the new image does not show yet.
    m_copiedTexts.clear();
    m_scale = image ? image->devicePixelRatio() : 1.0;
    m_textFontReady = false;
    // Rounded up, so that a partly covered last logical pixel counts: 301 device pixels at a ratio
    // of 1.5 give 201.
    const QSize logical = image ? QSize(static_cast<int>(std::ceil(image->width() / m_scale)),
                                        static_cast<int>(std::ceil(image->height() / m_scale)))
                                : QSize();
    m_lines.reset(logical);
}

void SchemeCanvas::flush()
{
    if (m_painter.isActive())
        m_painter.end();
    // A painter begun anew does not have the text font, so it must be set again.
    m_painterHasTextFont = false;
}

void SchemeCanvas::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    // This replaces the pixel size too, so a size set by setFontSize before this call is lost.
    m_font = font;
    m_textFontReady = false;
}

void SchemeCanvas::setFontSize(int points)
{
    // 9 points give 12 pixels. The lower bound keeps a size of 0 from reaching setPixelSize, which
    // needs a positive value.
    const int pixels = std::max(1, qRound(points * LogicalDpi / PointsPerInch));
    if (m_font.pixelSize() == pixels)
        return;
    m_font.setPixelSize(pixels);
    m_textFontReady = false;
}

// Put off until a text is drawn, so that several font changes in a row cost one reset. It needs an
// image, which TextOut checks first.
void SchemeCanvas::prepareTextFont()
{
    if (m_textFontReady)
        return;
    QFont font = m_font;
    if (m_scale <= 1.0)
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
    m_placer.reset(font, m_image);
    // The texts' measures are kept with their pixels, and go with them.
    m_renderedTexts.reset(font, *m_image, m_copiesTexts);
    m_painterHasTextFont = false;
    m_textFontReady = true;
}

void SchemeCanvas::markStroke(int x1, int y1, int x2, int y2)
{
    // The pen's square around a point, as strokeSpan places it: width 3 covers x - 1 to x + 1,
    // width 2 covers x - 1 and x. QRect's second corner is inclusive, hence the - 1 below.
    const int start = -(m_penWidth / 2);
    m_lines.mark(QRect(QPoint(std::min(x1, x2) + start, std::min(y1, y2) + start),
                       QPoint(std::max(x1, x2) + start + m_penWidth - 1, std::max(y1, y2) + start + m_penWidth - 1)));
}

QPainter &SchemeCanvas::devicePainter()
{
    if (!m_painter.isActive()) {
        m_painter.begin(m_image);
        // Claims the other mode, so that the block below sets up the new painter as well.
        m_logical = true;
    }
    if (m_logical) {
        // Undo the image's device pixel ratio: coordinates are device pixels.
        m_painter.setWorldTransform(QTransform::fromScale(1.0 / m_scale, 1.0 / m_scale));
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_logical = false;
    }
    return m_painter;
}

QPainter &SchemeCanvas::logicalPainter()
{
    if (!m_painter.isActive()) {
        m_painter.begin(m_image);
        m_logical = false;
    }
    if (!m_logical) {
        // Without a transform of its own, a painter on an image with a pixel ratio already works
        // in logical pixels.
        m_painter.setWorldTransform(QTransform());
        m_painter.setRenderHint(QPainter::TextAntialiasing, m_scale > 1.0);
        m_logical = true;
    }
    return m_painter;
}

int SchemeCanvas::toDevice(int logical) const
{
    // Edges are rounded, not widths, so shapes that share a logical edge meet without gap or
    // overlap: at 1.5, pixel 1 becomes device column 2 and pixel 2 becomes columns 3 and 4.
    return static_cast<int>(std::lround(logical * m_scale));
}

void SchemeCanvas::strokeSpan(int c, int &first, int &last) const
{
    const int start = c - m_penWidth / 2;
    first = toDevice(start);
    last = toDevice(start + m_penWidth);
}

void SchemeCanvas::fillDevice(int x1, int y1, int x2, int y2, QColor color)
{
    // Right and bottom are exclusive. Callers rely on empty spans and a null image being dropped
    // here.
    if (!m_image || x2 <= x1 || y2 <= y1)
        return;
    m_drawn.add(x1, y1, x2, y2);
    // Texts under this fill no longer show; without this, copyText could take them as still in
    // place.
    m_copiedTexts.drawn(QRect(x1, y1, x2 - x1, y2 - y1));
    devicePainter().fillRect(QRect(x1, y1, x2 - x1, y2 - y1), color);
}

void SchemeCanvas::copyText(const QImage &pixels, int x, int y)
{
    const QRect place(QPoint(x, y), pixels.size());
    const QRect area = place & m_image->rect();
    if (area.isEmpty())
        return;
    // The same pixels, copied here last and not drawn over since.
    if (m_copiedTexts.holds(place, pixels.cacheKey()))
        return;
    // Noted before the rows are compared, because the text counts as shown here even if no row
    // needs copying.
    m_copiedTexts.copied(place, pixels.cacheKey());
    int first = area.top();
    int last = area.bottom();
    // Bytes can be compared only between images of the same format; otherwise the whole area is
    // copied.
    if (pixels.format() == m_image->format()) {
        // Rows that show these pixels already are left as they are.
        const int bytesPerPixel = m_image->depth() / 8;
        const std::size_t rowBytes = static_cast<std::size_t>(area.width()) * bytesPerPixel;
        // The rows' addresses worked out here, not asked of the images at
        // each row compared.
        const uchar *const from = pixels.constBits() + (area.left() - x) * bytesPerPixel;
        const qsizetype fromStride = pixels.bytesPerLine();
        const uchar *const shownFrom = std::as_const(*m_image).constBits() + area.left() * bytesPerPixel;
        const qsizetype shownStride = m_image->bytesPerLine();
        const auto shown = [&](int row) {
            return std::memcmp(from + (row - y) * fromStride, shownFrom + row * shownStride, rowBytes) == 0;
        };
        while (first <= last && shown(first))
            ++first;
        if (first > last)
            return;
        // Needs no bound: row `first` is known to differ, so the loop stops there at the latest.
        while (shown(last))
            --last;
    }
    m_drawn.add(area.left(), first, area.right() + 1, last + 1);
    QPainter &painter = devicePainter();
    const QRect rows(area.left(), first, area.width(), last - first + 1);
    // Source replaces the pixels, alpha included, instead of blending them. The default mode is
    // put back for the fills that share this painter.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(rows, pixels, rows.translated(-x, -y));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void SchemeCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 == x1 || y2 == y1)
        return;
    // The fill comes first because it also clears the line marks inside, which would wipe those of
    // the border.
    FillRect(x1, y1, x2, y2);

    int left0, left1, right0, right1, top0, top1, bottom0, bottom1;
    strokeSpan(x1, left0, left1);
    strokeSpan(x2 - 1, right0, right1);
    strokeSpan(y1, top0, top1);
    strokeSpan(y2 - 1, bottom0, bottom1);
    // The border runs along x1 and x2 - 1: Rectangle(10, 10, 20, 20) at ratio 1 has its sides in
    // columns 10 and 19 with pen width 1, and in 9 to 11 and 18 to 20 with width 3.
    fillDevice(left0, top0, left1, bottom1, m_penColor);
    fillDevice(right0, top0, right1, bottom1, m_penColor);
    fillDevice(left0, top0, right1, top1, m_penColor);
    fillDevice(left0, bottom0, right1, bottom1, m_penColor);
    markStroke(x1, y1, x1, y2 - 1);
    markStroke(x2 - 1, y1, x2 - 1, y2 - 1);
    markStroke(x1, y1, x2 - 1, y1);
    markStroke(x1, y2 - 1, x2 - 1, y2 - 1);
}

void SchemeCanvas::FillRect(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    fillDevice(toDevice(x1), toDevice(y1), toDevice(x2), toDevice(y2), m_brushColor);
    // Lines under the fill are no longer visible, so their marks go too.
    m_lines.clear(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

void SchemeCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 == x1 || y2 == y1 || !m_image)
        return;
    m_lines.mark(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));

    // Device pixels whose centres lie inside the inscribed ellipse; those
    // within the pen's width of its edge take the pen colour.
    const qreal cx = (x1 + x2) * 0.5 * m_scale;
    const qreal cy = (y1 + y2) * 0.5 * m_scale;
    const qreal a = (x2 - x1) * 0.5 * m_scale;
    const qreal b = (y2 - y1) * 0.5 * m_scale;
    const qreal pen = m_penWidth * m_scale;
    const qreal innerA = a - pen;
    const qreal innerB = b - pen;

    // Pixel i has its centre at i + 0.5. For centre 10 and half-width 3 this gives first = 7 and
    // last = 13, exclusive: pixels 7 to 12.
    auto span = [](qreal centre, qreal half, int &first, int &last) {
        first = static_cast<int>(std::ceil(centre - half - 0.5));
        last = static_cast<int>(std::floor(centre + half - 0.5)) + 1;
    };

    const int top = toDevice(y1);
    const int bottom = toDevice(y2);
    for (int row = top; row < bottom; ++row) {
        const qreal dy = row + 0.5 - cy;
        if (std::fabs(dy) > b)
            continue;
        int first, last;
        // The half-width of the ellipse at this row. A circle of radius 3 at ratio 1 has a
        // half-width of 1.66 in its top row (dy = -2.5), which covers 4 pixels, and 6 pixels in
        // its middle rows. The max keeps a rounding error from reaching the root as a negative
        // number.
        span(cx, a * std::sqrt(std::max<qreal>(0.0, 1.0 - (dy / b) * (dy / b))), first, last);
        fillDevice(first, row, last, row + 1, m_penColor);
        // The brush goes over the pen's span and leaves a ring; an ellipse no thicker than its pen
        // stays all pen colour.
        if (innerA > 0 && innerB > 0 && std::fabs(dy) < innerB) {
            span(cx, innerA * std::sqrt(std::max<qreal>(0.0, 1.0 - (dy / innerB) * (dy / innerB))), first, last);
            fillDevice(first, row, last, row + 1, m_brushColor);
        }
    }
}

void SchemeCanvas::Polygon(const QList<QPoint> &points)
{
    if (points.size() < 2 || !m_image)
        return;
    const QRect bounds = QPolygon(points).boundingRect();
    markStroke(bounds.left(), bounds.top(), bounds.right(), bounds.bottom());

    // Fill: device pixels whose centres lie inside (even-odd rule), with the
    // vertices at the centres of their logical pixels.
    QVarLengthArray<QPointF, 8> device;
    qreal minY = 1e9;
    qreal maxY = -1e9;
    for (const QPoint &p : points) {
        const QPointF d((p.x() + 0.5) * m_scale, (p.y() + 0.5) * m_scale);
        minY = std::min(minY, d.y());
        maxY = std::max(maxY, d.y());
        device.append(d);
    }
    QVarLengthArray<qreal, 8> crossings;
    for (int row = static_cast<int>(std::floor(minY)); row <= static_cast<int>(std::ceil(maxY)); ++row) {
        const qreal yc = row + 0.5;
        crossings.clear();
        for (qsizetype i = 0; i < device.size(); ++i) {
            const QPointF &p = device[i];
            // The last vertex joins the first. The test below counts an edge's upper end but not
            // its lower one, so a vertex exactly on the row's centre line is not counted twice
            // where the outline passes through it, and a level edge, which would divide by zero,
            // is left out.
            const QPointF &q = device[i + 1 < device.size() ? i + 1 : 0];
            if ((p.y() <= yc && yc < q.y()) || (q.y() <= yc && yc < p.y()))
                crossings.append(p.x() + (yc - p.y()) * (q.x() - p.x()) / (q.y() - p.y()));
        }
        std::sort(crossings.begin(), crossings.end());
        for (qsizetype i = 0; i + 1 < crossings.size(); i += 2) {
            // Both ends round alike, so a centre on the left crossing is in and one on the right
            // is out: crossings 2.5 and 5.5 fill pixels 2, 3 and 4.
            const int first = static_cast<int>(std::ceil(crossings[i] - 0.5));
            const int last = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
            fillDevice(first, row, last, row + 1, m_brushColor);
        }
    }

    // Outline: the closed chain of edges, every vertex included (their
    // lines are within the bounds marked above).
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPoint &p = points[i];
        const QPoint &q = points[(i + 1) % points.size()];
        // An edge leaves out its end, which the next edge paints as its start.
        strokeLine(p.x(), p.y(), q.x(), q.y(), false, false);
    }
}

void SchemeCanvas::Line(int x1, int y1, int x2, int y2)
{
    // The end point is left out: a line from x = 0 to x = 10 paints columns 0 to 9.
    strokeLine(x1, y1, x2, y2, false, true);
}

void SchemeCanvas::Polyline(const QList<QPoint> &points)
{
    // A joint is painted by the segment that starts there; the last point of the chain stays
    // unpainted.
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        strokeLine(points[i].x(), points[i].y(), points[i + 1].x(), points[i + 1].y(), false, true);
}

void SchemeCanvas::strokeLine(int x1, int y1, int x2, int y2, bool includeEnd, bool markLines)
{
    if (x1 == x2 && y1 == y2 && !includeEnd)
        return;

    int first, last;
    if (y1 == y2) {
        strokeSpan(y1, first, last);
        int from = std::min(x1, x2);
        int to = std::max(x1, x2) + 1; // one past the right end
        if (!includeEnd) {
            // Which side loses a pixel depends on the direction: from 10 to 4, columns 5 to 10 are
            // painted and 4 is left out.
            if (x2 > x1)
                --to;
            else
                ++from;
        }
        fillDevice(toDevice(from), first, toDevice(to), last, m_penColor);
        if (markLines && to > from)
            markStroke(from, y1, to - 1, y1);
        return;
    }
    if (x1 == x2) {
        strokeSpan(x1, first, last);
        int from = std::min(y1, y2);
        int to = std::max(y1, y2) + 1;
        if (!includeEnd) {
            if (y2 > y1)
                --to;
            else
                ++from;
        }
        fillDevice(first, toDevice(from), last, toDevice(to), m_penColor);
        if (markLines && to > from)
            markStroke(x1, from, x1, to - 1);
        return;
    }

    // Any other direction: Bresenham over logical pixels, each stamped with a
    // square of the pen's width.
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    int x = x1;
    int y = y1;
    while (true) {
        const bool atEnd = x == x2 && y == y2;
        if (atEnd && !includeEnd)
            break;
        int col0, col1, row0, row1;
        strokeSpan(x, col0, col1);
        strokeSpan(y, row0, row1);
        fillDevice(col0, row0, col1, row1, m_penColor);
        if (markLines)
            markStroke(x, y, x, y);
        if (atEnd)
            break;
        // Both tests use the error from before either step, so x and y may move together. From (0,
        // 0) to (3, 1) the error starts at 2, and the pixels are (0, 0), (1, 0) and (2, 1), with
        // the end left out.
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += sx;
        }
        if (doubled <= dx) {
            error += dx;
            y += sy;
        }
    }
}

QRegion SchemeCanvas::takeDrawnArea()
{
    const QRegion device = m_drawn.take();
    if (m_scale == 1.0)
        return device;
    QRegion logical;
    for (const QRect &rect : device) {
        // Rounded outwards, so that partly touched logical pixels are included: at 1.5, device
        // columns 4 to 6 give logical columns 2 to 4.
        const int left = static_cast<int>(std::floor(rect.left() / m_scale));
        const int top = static_cast<int>(std::floor(rect.top() / m_scale));
        const int right = static_cast<int>(std::ceil((rect.right() + 1) / m_scale));
        const int bottom = static_cast<int>(std::ceil((rect.bottom() + 1) / m_scale));
        logical += QRect(left, top, right - left, bottom - top);
    }
    return logical;
}

void SchemeCanvas::TextOut(int x, int y, const QString &text)
{
    const QPoint corner(x, y);
    if (!m_image) {
        if (m_textLog)
            m_textLog->append({corner, text, m_fontColor, m_brushColor, QRect()});
        return;
    }
    // Must come before the cache entry is fetched, since it may reset the cache.
    prepareTextFont();
    TextPixelCache::Entry &entry = m_renderedTexts.entry(text);
    const TextPlacement place = m_placer.place(x, y, text, entry.measures, m_lines);
    // Logged before the check below, so the log also fills while texts are not drawn.
    if (m_textLog)
        m_textLog->append({corner, text, m_fontColor, m_brushColor, place.background.translated(corner)});
    if (!m_drawsTexts)
        return;

    // Drawn once for its colours, placement and phase, then copied.
    const TextPixelCache::Copy copy = m_renderedTexts.find(entry, text, m_fontColor, m_brushColor, place, corner);
    if (copy.pixels)
        copyText(*copy.pixels, copy.at.x(), copy.at.y());
    else
        drawTextDirectly(corner, text, place);
}

void SchemeCanvas::drawTextDirectly(QPoint corner, const QString &text, const TextPlacement &place)
{
    // Glyphs may reach out of the background, by less than a line's height.
    const int height = m_placer.height();
    const QRect background = place.background.translated(corner);
    const QRect reach =
        background.united(QRect(corner, QSize(1, height))).adjusted(-height, -height, height, height);
    // The whole reach is recorded, not just the background, so that glyph parts outside it are
    // shown and texts copied beneath them are forgotten.
    m_drawn.add(toDevice(reach.left()), toDevice(reach.top()), toDevice(reach.right() + 1),
                toDevice(reach.bottom() + 1));
    m_copiedTexts.drawn(QRect(QPoint(toDevice(reach.left()), toDevice(reach.top())),
                              QPoint(toDevice(reach.right() + 1) - 1, toDevice(reach.bottom() + 1) - 1)));
    QPainter &painter = logicalPainter();
    if (!place.clipped) {
        if (!m_painterHasTextFont) {
            painter.setFont(m_placer.font());
            m_painterHasTextFont = true;
        }
        painter.fillRect(background, m_brushColor);
        painter.setPen(m_fontColor);
        // drawText takes the baseline, so the ascent is added to the top corner.
        painter.drawText(corner.x(), corner.y() + place.ascent, text);
        return;
    }

    QFont font = m_placer.font();
    if (place.pixelSize != m_placer.pixelSize())
        font.setPixelSize(place.pixelSize);
    painter.setFont(font);
    // If this text needed another size, the painter now holds that font, and the next unclipped
    // text must set its own again.
    m_painterHasTextFont = place.pixelSize == m_placer.pixelSize();
    painter.fillRect(background, m_brushColor);
    // Limits the clip to this text. The font was set before the save, so it survives the restore,
    // as the flag above assumes.
    painter.save();
    painter.setClipRect(place.glyphs.translated(corner));
    painter.setPen(m_fontColor);
    painter.drawText(corner.x() + place.textX, corner.y() + place.ascent, text);
    painter.restore();
}

void SchemeCanvas::beginWholeDrawing()
{
    m_copiedTexts.rest();
}

void SchemeCanvas::endWholeDrawing()
{
    m_copiedTexts.resume();
}

void SchemeCanvas::Clear(QColor color)
{
    if (!m_image)
        return;
    // Uses the image's own device size, so no rounding can leave an edge uncleared, and leaves the
    // brush colour as it was.
    fillDevice(0, 0, m_image->width(), m_image->height(), color);
    m_lines.clearAll();
}
