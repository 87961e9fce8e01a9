#include "SchemeCanvas.h"

#include <QFontMetrics>
#include <QPolygon>
#include <QRect>
#include <QTransform>
#include <QVarLengthArray>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

constexpr qreal LogicalDpi = 96.0;
constexpr qreal PointsPerInch = 72.0;

// Rows at most this many pixels wide are written one pixel at a time: a
// block copy costs more than the few stores it saves.
constexpr int NarrowFill = 16;

// `count` pixels of one value: a few written one by one, then copied in
// doubling blocks (block copies run wide where a loop of single stores does not).
void fillPixels(quint32 *pixels, int count, quint32 value)
{
    constexpr int Seed = NarrowFill;
    const int seeded = std::min(count, Seed);
    for (int i = 0; i < seeded; ++i)
        pixels[i] = value;
    for (int filled = seeded; filled < count;) {
        const int block = std::min(filled, count - filled);
        std::memcpy(pixels + filled, pixels, static_cast<std::size_t>(block) * sizeof(quint32));
        filled += block;
    }
}

// `value` into columns [left, right) of rows [top, bottom), one pixel at a
// time; the area lies within the image.
void writeNarrowRows(uchar *bits, qsizetype stride, int left, int top, int right, int bottom, quint32 value)
{
    for (int y = top; y < bottom; ++y) {
        auto *row = reinterpret_cast<quint32 *>(bits + y * stride);
        for (int x = left; x < right; ++x)
            row[x] = value;
    }
}

} // namespace

SchemeCanvas::SchemeCanvas(QImage *image)
{
    setImage(image);
}

SchemeCanvas::~SchemeCanvas()
{
    flush();
}

SchemeCanvas::Fill SchemeCanvas::Fill::of(QColor color)
{
    return {color, color.rgba64().toArgb32(), color.alpha() == 255};
}

void SchemeCanvas::setImage(QImage *image)
{
    flush();
    m_image = image;
    m_directPixels = image && writesPixelsDirectly();
    m_deviceSize = image ? image->size() : QSize();
    m_stride = image ? image->bytesPerLine() : 0;
    m_scale = image ? image->devicePixelRatio() : 1.0;
    m_integerScale = m_scale == std::floor(m_scale);
    m_textMetrics.reset();
    const QSize logical = image ? QSize(static_cast<int>(std::ceil(image->width() / m_scale)),
                                        static_cast<int>(std::ceil(image->height() / m_scale)))
                                : QSize();
    m_lines.reset(logical);
}

void SchemeCanvas::flush()
{
    if (m_painter.isActive())
        m_painter.end();
    m_painterHasTextFont = false;
}

void SchemeCanvas::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    m_textMetrics.reset();
}

void SchemeCanvas::setFontSize(int points)
{
    const int pixels = std::max(1, qRound(points * LogicalDpi / PointsPerInch));
    if (m_font.pixelSize() == pixels)
        return;
    m_font.setPixelSize(pixels);
    m_textMetrics.reset();
}

void SchemeCanvas::prepareTextFont()
{
    if (m_textMetrics)
        return;
    m_textFont = m_font;
    if (m_scale <= 1.0)
        m_textFont.setStyleStrategy(QFont::StyleStrategy(m_textFont.styleStrategy() | QFont::NoAntialias));
    m_textMetrics.emplace(m_textFont, m_image);
    // A font given in points is taken at the canvas's 96 logical pixels per
    // inch; the sizes tried when a text has to be fitted count down from it.
    m_textPixels = m_textFont.pixelSize() > 0 ? m_textFont.pixelSize()
                                             : qRound(m_textFont.pointSizeF() * LogicalDpi / PointsPerInch);
    ++m_fontRevision;
    m_textAscent = m_textMetrics->ascent();
    m_textHeight = m_textMetrics->height();
    m_smallerMetrics.clear();
    // The texts' widths and glyphs are kept with their pixels, and go with them.
    m_renderedTexts.reset(m_textFont, m_scale, m_image ? m_image->dotsPerMeterX() : 0,
                          m_image ? m_image->dotsPerMeterY() : 0, m_image && m_copiesTexts && m_directPixels);
    m_painterHasTextFont = false;
}

const QFontMetrics &SchemeCanvas::metricsAt(int pixelSize)
{
    if (pixelSize == m_textPixels)
        return *m_textMetrics;
    auto found = m_smallerMetrics.constFind(pixelSize);
    if (found == m_smallerMetrics.constEnd()) {
        QFont font = m_textFont;
        font.setPixelSize(pixelSize);
        found = m_smallerMetrics.insert(pixelSize, QFontMetrics(font, m_image));
    }
    return *found;
}

int SchemeCanvas::textWidth(TextPixelCache::Entry &entry, const QString &text)
{
    if (!entry.advance)
        entry.advance = m_textMetrics->horizontalAdvance(text);
    return *entry.advance;
}

QRect SchemeCanvas::textInk(TextPixelCache::Entry &entry, const QString &text)
{
    if (!entry.ink)
        entry.ink = m_textMetrics->tightBoundingRect(text);
    return *entry.ink;
}

void SchemeCanvas::markStroke(int x1, int y1, int x2, int y2)
{
    const int start = -(m_penWidth / 2);
    m_lines.mark(QRect(QPoint(std::min(x1, x2) + start, std::min(y1, y2) + start),
                       QPoint(std::max(x1, x2) + start + m_penWidth - 1, std::max(y1, y2) + start + m_penWidth - 1)));
}

QPainter &SchemeCanvas::devicePainter()
{
    if (!m_painter.isActive()) {
        m_painter.begin(m_image);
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
        m_painter.setWorldTransform(QTransform());
        m_painter.setRenderHint(QPainter::TextAntialiasing, m_scale > 1.0);
        m_logical = true;
    }
    return m_painter;
}

int SchemeCanvas::toDevice(int logical) const
{
    if (m_integerScale)
        return logical * static_cast<int>(m_scale);
    return static_cast<int>(std::lround(logical * m_scale));
}

void SchemeCanvas::strokeSpan(int c, int &first, int &last) const
{
    const int start = c - m_penWidth / 2;
    first = toDevice(start);
    last = toDevice(start + m_penWidth);
}

bool SchemeCanvas::writesPixelsDirectly() const
{
    switch (m_image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

uchar *SchemeCanvas::writablePixels()
{
    // A shared image is copied on writing; a painter must not be left on the
    // copy that the other owner keeps.
    if (!m_image->isDetached())
        flush();
    return m_image->bits();
}

void SchemeCanvas::fillDevice(int x1, int y1, int x2, int y2, const Fill &fill)
{
    if (!m_image || x2 <= x1 || y2 <= y1)
        return;
    m_drawn.add(x1, y1, x2, y2);
    if (!m_directPixels || !fill.opaque) {
        devicePainter().fillRect(QRect(x1, y1, x2 - x1, y2 - y1), fill.color);
        return;
    }
    // An opaque colour on a 32-bit image: the painter would write this value
    // into every pixel of the rectangle, clipped to the image.
    const int left = std::max(x1, 0);
    const int top = std::max(y1, 0);
    const int right = std::min(x2, m_deviceSize.width());
    const int bottom = std::min(y2, m_deviceSize.height());
    if (right <= left || bottom <= top)
        return;
    const int width = right - left;
    const quint32 value = fill.pixel;
    uchar *bits = writablePixels();
    const qsizetype stride = m_stride;
    auto *first = reinterpret_cast<quint32 *>(bits + top * stride) + left;
    if (width <= NarrowFill) {
        writeNarrowRows(bits, stride, left, top, right, bottom, value);
        return;
    }
    fillPixels(first, width, value);
    // The other rows are copies of the first.
    for (int y = top + 1; y < bottom; ++y)
        std::memcpy(reinterpret_cast<quint32 *>(bits + y * stride) + left, first,
                    static_cast<std::size_t>(width) * sizeof(quint32));
}

void SchemeCanvas::copyDevice(const QImage &source, int x, int y)
{
    const QRect area = QRect(QPoint(x, y), source.size()) & m_image->rect();
    if (area.isEmpty())
        return;
    // Rows that are the same already are left as they are.
    const std::size_t rowBytes = static_cast<std::size_t>(area.width()) * sizeof(quint32);
    const qsizetype stride = m_image->bytesPerLine();
    const qsizetype sourceStride = source.bytesPerLine();
    const uchar *from = source.constBits() + (area.top() - y) * sourceStride + (area.left() - x) * sizeof(quint32);
    const uchar *now = m_image->constBits() + area.top() * stride + area.left() * sizeof(quint32);
    int first = area.top();
    while (first <= area.bottom() && std::memcmp(from, now, rowBytes) == 0) {
        ++first;
        from += sourceStride;
        now += stride;
    }
    if (first > area.bottom())
        return;
    m_drawn.add(area.left(), first, area.right() + 1, area.bottom() + 1);

    uchar *to = writablePixels() + first * stride + area.left() * sizeof(quint32);
    for (int row = first; row <= area.bottom(); ++row) {
        std::memcpy(to, from, rowBytes);
        from += sourceStride;
        to += stride;
    }
}

void SchemeCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 == x1 || y2 == y1)
        return;
    FillRect(x1, y1, x2, y2);

    int left0, left1, right0, right1, top0, top1, bottom0, bottom1;
    strokeSpan(x1, left0, left1);
    strokeSpan(x2 - 1, right0, right1);
    strokeSpan(y1, top0, top1);
    strokeSpan(y2 - 1, bottom0, bottom1);
    fillDevice(left0, top0, left1, bottom1, m_penFill);
    fillDevice(right0, top0, right1, bottom1, m_penFill);
    fillDevice(left0, top0, right1, top1, m_penFill);
    fillDevice(left0, bottom0, right1, bottom1, m_penFill);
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
    fillDevice(toDevice(x1), toDevice(y1), toDevice(x2), toDevice(y2), m_brushFill);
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
        span(cx, a * std::sqrt(std::max<qreal>(0.0, 1.0 - (dy / b) * (dy / b))), first, last);
        fillDevice(first, row, last, row + 1, m_penFill);
        if (innerA > 0 && innerB > 0 && std::fabs(dy) < innerB) {
            span(cx, innerA * std::sqrt(std::max<qreal>(0.0, 1.0 - (dy / innerB) * (dy / innerB))), first, last);
            fillDevice(first, row, last, row + 1, m_brushFill);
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
            const QPointF &q = device[i + 1 < device.size() ? i + 1 : 0];
            if ((p.y() <= yc && yc < q.y()) || (q.y() <= yc && yc < p.y()))
                crossings.append(p.x() + (yc - p.y()) * (q.x() - p.x()) / (q.y() - p.y()));
        }
        std::sort(crossings.begin(), crossings.end());
        for (qsizetype i = 0; i + 1 < crossings.size(); i += 2) {
            const int first = static_cast<int>(std::ceil(crossings[i] - 0.5));
            const int last = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
            fillDevice(first, row, last, row + 1, m_brushFill);
        }
    }

    // Outline: the closed chain of edges, every vertex included (their
    // lines are within the bounds marked above).
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPoint &p = points[i];
        const QPoint &q = points[(i + 1) % points.size()];
        strokeLine(p.x(), p.y(), q.x(), q.y(), false, false);
    }
}

void SchemeCanvas::Line(int x1, int y1, int x2, int y2)
{
    strokeLine(x1, y1, x2, y2, false, true);
}

void SchemeCanvas::Polyline(const QList<QPoint> &points)
{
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
            if (x2 > x1)
                --to;
            else
                ++from;
        }
        fillDevice(toDevice(from), first, toDevice(to), last, m_penFill);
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
        fillDevice(first, toDevice(from), last, toDevice(to), m_penFill);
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
    // Opaque squares on a 32-bit image at a whole scale are written here, the
    // area they cover noted once for the whole line.
    const bool direct = m_image && m_directPixels && m_penFill.opaque && m_integerScale;
    const int stamp = m_penWidth * static_cast<int>(m_scale);
    uchar *bits = direct ? writablePixels() : nullptr;
    int stampedLeft = INT_MAX, stampedTop = INT_MAX, stampedRight = INT_MIN, stampedBottom = INT_MIN;
    while (true) {
        const bool atEnd = x == x2 && y == y2;
        if (atEnd && !includeEnd)
            break;
        int col0, col1, row0, row1;
        if (direct) {
            col0 = (x - m_penWidth / 2) * static_cast<int>(m_scale);
            row0 = (y - m_penWidth / 2) * static_cast<int>(m_scale);
            col1 = col0 + stamp;
            row1 = row0 + stamp;
            stampedLeft = std::min(stampedLeft, col0);
            stampedTop = std::min(stampedTop, row0);
            stampedRight = std::max(stampedRight, col1);
            stampedBottom = std::max(stampedBottom, row1);
            writeNarrowRows(bits, m_stride, std::max(col0, 0), std::max(row0, 0),
                            std::min(col1, m_deviceSize.width()), std::min(row1, m_deviceSize.height()),
                            m_penFill.pixel);
        } else {
            strokeSpan(x, col0, col1);
            strokeSpan(y, row0, row1);
            fillDevice(col0, row0, col1, row1, m_penFill);
        }
        if (markLines)
            markStroke(x, y, x, y);
        if (atEnd)
            break;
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
    if (direct && stampedLeft < stampedRight)
        m_drawn.add(stampedLeft, stampedTop, stampedRight, stampedBottom);
}

QRegion SchemeCanvas::takeDrawnArea()
{
    const QRegion device = m_drawn.take();
    if (m_scale == 1.0)
        return device;
    QRegion logical;
    for (const QRect &rect : device) {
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
    if (!m_image) {
        if (m_textLog)
            m_textLog->append({QPoint(x, y), text, m_fontColor, m_brushFill.color, QRect()});
        return;
    }
    prepareTextFont();
    if (m_drawsTexts) {
        if (const RecentText *recent = recentText(x, y, text)) {
            if (m_textLog)
                m_textLog->append({QPoint(x, y), text, m_fontColor, m_brushFill.color, recent->place.background});
            if (recent->pixels.isNull())
                drawTextDirectly(x, y, text, recent->place);
            else
                copyDevice(recent->pixels, toDevice(recent->place.background.x()),
                           toDevice(recent->place.background.y()));
            return;
        }
    }
    TextPixelCache::Entry &entry = m_renderedTexts.entry(text);
    const TextPlacement place = placeText(x, y, text, entry);
    if (m_textLog)
        m_textLog->append({QPoint(x, y), text, m_fontColor, m_brushFill.color, place.background});
    if (!m_drawsTexts)
        return;

    // Drawn once for its colours and placement, then copied.
    const QPoint corner(x, y);
    const TextPixelCache::Placement relative{
        place.x - x,
        place.pixelSize,
        place.atCorner ? m_textAscent : metricsAt(place.pixelSize).ascent(),
        place.background.translated(-corner),
        place.atCorner ? QRect() : place.glyphArea.translated(-corner),
        !place.atCorner};
    const TextPixelCache::Pixels &pixels = m_renderedTexts.find(entry, text, m_fontColor, m_brushFill.color, relative);
    keepRecentText(x, y, text, place, pixels);
    if (pixels.isNull())
        drawTextDirectly(x, y, text, place);
    else
        copyDevice(pixels, toDevice(place.background.x()), toDevice(place.background.y()));
}

std::size_t SchemeCanvas::recentKind(int x, int y) const
{
    return (static_cast<unsigned>(x) * 7u + static_cast<unsigned>(y) * 13u) % RecentKinds;
}

SchemeCanvas::RecentText *SchemeCanvas::recentText(int x, int y, const QString &text)
{
    RecentText *kind = &m_recentTexts[recentKind(x, y) * RecentWays];
    const quint64 lines = m_lines.revision();
    for (std::size_t way = 0; way < RecentWays; ++way) {
        RecentText &recent = kind[way];
        if (recent.fontRevision == m_fontRevision && recent.linesRevision == lines && recent.x == x
            && recent.y == y && recent.text == text && recent.color == m_fontColor
            && recent.background == m_brushFill.color) {
            recent.used = ++m_recentUses;
            return &recent;
        }
    }
    return nullptr;
}

void SchemeCanvas::keepRecentText(int x, int y, const QString &text, const TextPlacement &place,
                                  const TextPixelCache::Pixels &pixels)
{
    RecentText *kind = &m_recentTexts[recentKind(x, y) * RecentWays];
    RecentText *older = std::min_element(kind, kind + RecentWays, [](const RecentText &a, const RecentText &b) {
        return a.used < b.used;
    });
    *older = {x, y, m_fontRevision, m_lines.revision(), text, m_fontColor, m_brushFill.color, place, pixels,
              ++m_recentUses};
}

void SchemeCanvas::drawTextDirectly(int x, int y, const QString &text, const TextPlacement &place)
{
    // Glyphs may reach out of the background, by less than a line's height.
    const int height = m_textHeight;
    const QRect reach = place.background.united(QRect(x, y, 1, height)).adjusted(-height, -height, height, height);
    m_drawn.add(toDevice(reach.left()), toDevice(reach.top()), toDevice(reach.right() + 1),
                toDevice(reach.bottom() + 1));
    QPainter &painter = logicalPainter();
    if (place.atCorner) {
        if (!m_painterHasTextFont) {
            painter.setFont(m_textFont);
            m_painterHasTextFont = true;
        }
        painter.fillRect(place.background, m_brushFill.color);
        painter.setPen(m_fontColor);
        painter.drawText(x, y + m_textAscent, text);
        return;
    }

    QFont font = m_textFont;
    if (place.pixelSize != m_textPixels)
        font.setPixelSize(place.pixelSize);
    painter.setFont(font);
    m_painterHasTextFont = place.pixelSize == m_textPixels;
    painter.fillRect(place.background, m_brushFill.color);
    painter.save();
    painter.setClipRect(place.glyphArea);
    painter.setPen(m_fontColor);
    painter.drawText(place.x, y + metricsAt(place.pixelSize).ascent(), text);
    painter.restore();
}

SchemeCanvas::TextPlacement SchemeCanvas::placeText(int x, int y, const QString &text,
                                                    TextPixelCache::Entry &entry)
{
    const int width = textWidth(entry, text);
    const QRect box(x, y, width, m_textHeight);
    const QRect canvas(QPoint(0, 0), m_lines.size());
    TextPlacement place{x, m_textPixels, box, box, true};
    if (canvas.contains(box) && !m_lines.anyIn(box.adjusted(-TextGap, -TextGap, TextGap, TextGap)))
        return place;

    place.atCorner = false;
    for (int pixels = m_textPixels;; --pixels) {
        const QFontMetrics &metrics = metricsAt(pixels);
        const bool baseSize = pixels == m_textPixels;
        const int advance = baseSize ? width : metrics.horizontalAdvance(text);
        const QRect glyphs = baseSize ? textInk(entry, text) : metrics.tightBoundingRect(text);
        const QRect ink = glyphs.translated(x, y + metrics.ascent());
        // The columns the text reaches (its box and its glyphs) and the rows
        // that must stay clear of lines: the glyphs' rows and a gap around.
        const int left = std::min(x, ink.left());
        const int right = std::max(x + advance - 1, ink.right());
        const int clearTop = ink.top() - TextGap;
        const int clearBottom = ink.bottom() + TextGap;
        auto columnsFree = [&](int from, int to) {
            return from >= canvas.left() && to <= canvas.right()
                   && !m_lines.anyIn(QRect(QPoint(from - TextGap, clearTop), QPoint(to + TextGap, clearBottom)));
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
            if (runRight - runLeft + 1 >= span) {
                shift = std::clamp(left, runLeft, runRight - span + 1) - left;
            } else {
                glyphRight = std::min(right, runRight);
            }
        }
        if (shift) {
            glyphLeft = left + *shift;
            glyphRight = right + *shift;
        }
        place.x = x + (shift ? *shift : glyphLeft - left);
        place.pixelSize = pixels;
        place.glyphArea = QRect(QPoint(glyphLeft, clearTop + TextGap), QPoint(glyphRight, clearBottom - TextGap));

        // The background: the text's box, cut where it would cover or touch
        // a line above or below the glyphs.
        const int boxLeft = std::max(place.x, glyphLeft);
        const int boxRight = std::min(place.x + advance - 1, glyphRight);
        auto rowFree = [&](int row) {
            return !m_lines.anyIn(
                QRect(QPoint(boxLeft - TextGap, row - TextGap), QPoint(boxRight + TextGap, row + TextGap)));
        };
        int top = place.glyphArea.top();
        int bottom = place.glyphArea.bottom();
        while (top > y && rowFree(top - 1))
            --top;
        while (bottom < y + metrics.height() - 1 && rowFree(bottom + 1))
            ++bottom;
        place.background = QRect(QPoint(boxLeft, top), QPoint(boxRight, bottom)).intersected(canvas);
        place.glyphArea = place.glyphArea.intersected(canvas);
        return place;
    }
}

void SchemeCanvas::Clear(QColor color)
{
    if (!m_image)
        return;
    fillDevice(0, 0, m_deviceSize.width(), m_deviceSize.height(), Fill::of(color));
    m_lines.clearAll();
}
