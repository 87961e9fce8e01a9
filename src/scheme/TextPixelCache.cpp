#include "TextPixelCache.h"

#include <QPoint>
#include <QRgb>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Texts in each of the two generations.
constexpr qsizetype EntriesPerGeneration = 32;
// Placements and colours kept of one text; when more come, it starts again.
constexpr qsizetype PlacementsPerText = 8;

bool isOpaque(QColor color)
{
    return color.alpha() == 255;
}

// The 32-bit value a painter writes for an opaque colour.
quint32 pixelValue(QColor color)
{
    return color.rgba64().premultiplied().toArgb32();
}

// Whether `count` pixels are all transparent (zero).
bool isClear(const quint32 *pixels, int count)
{
    static constexpr quint32 Clear[64] = {};
    while (count > 0) {
        const int block = std::min(count, 64);
        if (std::memcmp(pixels, Clear, static_cast<std::size_t>(block) * sizeof(quint32)) != 0)
            return false;
        pixels += block;
        count -= block;
    }
    return true;
}

// Whether `count` pixels are all opaque.
bool isOpaqueRun(const quint32 *pixels, int count)
{
    quint32 all = ~0u;
    for (int i = 0; i < count; ++i)
        all &= pixels[i];
    return qAlpha(all) == 255;
}

} // namespace

template <typename K, typename V>
V *TextPixelCache::Generations<K, V>::find(const K &key)
{
    auto newer = m_newer.find(key);
    if (newer != m_newer.end())
        return &*newer;
    auto older = m_older.find(key);
    if (older == m_older.end())
        return nullptr;
    V value = std::move(*older);
    m_older.erase(older);
    return &insert(key, std::move(value));
}

template <typename K, typename V>
V &TextPixelCache::Generations<K, V>::insert(const K &key, V value)
{
    if (m_newer.size() >= EntriesPerGeneration) {
        m_older = std::move(m_newer);
        m_newer.clear();
    }
    return *m_newer.insert(key, std::move(value));
}

template <typename K, typename V>
void TextPixelCache::Generations<K, V>::clear()
{
    m_newer.clear();
    m_older.clear();
}

void TextPixelCache::reset(const QFont &font, const QImage &image, bool keepPixels)
{
    if (m_scratchPainter.isActive())
        m_scratchPainter.end();
    m_scratch = QImage();
    m_font = font;
    m_scale = image.devicePixelRatio();
    m_format = image.format();
    const bool opaque32 = m_format == QImage::Format_RGB32 || m_format == QImage::Format_ARGB32_Premultiplied;
    m_phase = 1;
    while (m_phase < MaxPhase && m_scale * m_phase != std::floor(m_scale * m_phase))
        m_phase *= 2;
    const qreal phasePixels = m_scale * m_phase;
    m_keepsPixels = keepPixels && opaque32 && m_scale >= 1.0 && phasePixels == std::floor(phasePixels);
    if (!m_keepsPixels)
        m_phase = 1;
    m_phasePixels = m_keepsPixels ? static_cast<int>(phasePixels) : 1;
    m_dotsPerMeterX = image.dotsPerMeterX();
    m_dotsPerMeterY = image.dotsPerMeterY();
    m_texts.clear();
}

TextPixelCache::Entry &TextPixelCache::entry(const QString &text)
{
    if (Entry *found = m_texts.find(text))
        return *found;
    return m_texts.insert(text, Entry());
}

QPoint TextPixelCache::deviceAt(QPoint corner, QPoint phase, QPoint offset) const
{
    // Exact: the corner lies a whole number of phases past `phase`.
    return offset + (corner - phase) / m_phase * m_phasePixels;
}

TextPixelCache::Copy TextPixelCache::find(Entry &entry, const QString &text, QColor color, QColor background,
                                          const Placement &placement, QPoint corner)
{
    if (!m_keepsPixels)
        return {};
    const auto residue = [this](int c) { return (c % m_phase + m_phase) % m_phase; };
    const QPoint phase(residue(corner.x()), residue(corner.y()));
    if (m_phase > 1) {
        // Past the canvas's top or left edge, half pixels round the other
        // way: such texts are drawn directly.
        const QRect reach = placement.background.united(QRect(placement.textX, 0, 1, 1)).united(placement.glyphs);
        if (corner.x() + reach.left() < 0 || corner.y() + reach.top() < 0)
            return {};
    }

    const QRgba64 colorKey = color.rgba64();
    const QRgba64 backgroundKey = background.rgba64();
    for (const Coloured &known : std::as_const(entry.coloured)) {
        if (known.color == colorKey && known.background == backgroundKey && known.phase == phase
            && known.placement == placement) {
            if (known.pixels.isNull())
                return {};
            return {&known.pixels, deviceAt(corner, phase, known.offset)};
        }
    }

    Pixels made;
    QPoint offset;
    const auto shape = std::find_if(entry.shapes.cbegin(), entry.shapes.cend(), [&](const Shape &known) {
        return known.phase == phase && known.placement == placement;
    });
    if (shape != entry.shapes.cend()) {
        offset = shape->offset;
        if (shape->twoValued && isOpaque(color) && isOpaque(background))
            made = recolour(*shape, color, background);
        else if (!shape->pixels.isNull())
            made = draw(text, color, background, placement, phase).pixels;
        // else: its glyphs reach out of the background in any colour
    } else {
        Shape drawn = draw(text, color, background, placement, phase);
        made = drawn.pixels;
        offset = drawn.offset;
        if (entry.shapes.size() >= PlacementsPerText)
            entry.shapes.clear();
        entry.shapes.append(std::move(drawn));
    }
    if (entry.coloured.size() >= PlacementsPerText)
        entry.coloured.clear();
    entry.coloured.append({placement, phase, offset, colorKey, backgroundKey, std::move(made)});
    const Coloured &kept = entry.coloured.last();
    if (kept.pixels.isNull())
        return {};
    return {&kept.pixels, deviceAt(corner, phase, kept.offset)};
}

void TextPixelCache::prepareScratch(QSize deviceSize)
{
    if (!m_scratch.isNull() && m_scratch.width() >= deviceSize.width() && m_scratch.height() >= deviceSize.height())
        return;
    if (m_scratchPainter.isActive())
        m_scratchPainter.end();
    m_scratch = QImage(deviceSize.expandedTo(m_scratch.size()), QImage::Format_ARGB32_Premultiplied);
    m_scratch.setDevicePixelRatio(m_scale);
    m_scratch.setDotsPerMeterX(m_dotsPerMeterX);
    m_scratch.setDotsPerMeterY(m_dotsPerMeterY);
    // The painter's settings for text on the canvas.
    m_scratchPainter.begin(&m_scratch);
    m_scratchPainter.setRenderHint(QPainter::TextAntialiasing, m_scale > 1.0);
}

TextPixelCache::Shape TextPixelCache::draw(const QString &text, QColor color, QColor background,
                                           const Placement &placement, QPoint phase)
{
    Shape shape;
    shape.placement = placement;
    shape.phase = phase;
    const QRect &box = placement.background;
    // A background that lets the image show through is drawn directly.
    if (!m_keepsPixels || box.isEmpty() || !isOpaque(background))
        return shape;

    // Everything the text can touch, with a margin of its size around, on a
    // transparent image; the corner it is written at lies at `origin`, of
    // the same phase as the canvas's corner.
    const int margin = std::max(placement.pixelSize, 1) * 3 / 2;
    const QRect reach = box.united(QRect(placement.textX, 0, 1, 1)).united(placement.glyphs);
    const auto ofPhase = [this](int least, int residue) {
        return least + ((residue - least) % m_phase + m_phase) % m_phase;
    };
    const QPoint origin(ofPhase(margin - reach.left(), phase.x()), ofPhase(margin - reach.top(), phase.y()));
    const QSize logical(origin.x() + reach.right() + 1 + margin, origin.y() + reach.bottom() + 1 + margin);
    const QSize used(static_cast<int>(std::ceil(logical.width() * m_scale)),
                     static_cast<int>(std::ceil(logical.height() * m_scale)));
    prepareScratch(used);
    const qsizetype stride = m_scratch.bytesPerLine();
    // Only the part used is cleared (with a logical pixel more, which covers
    // the device pixels a fraction of one takes): the scratch is as wide as
    // the widest text so far, and nothing outside the part is read.
    m_scratchPainter.setCompositionMode(QPainter::CompositionMode_Source);
    m_scratchPainter.fillRect(QRect(QPoint(0, 0), logical + QSize(1, 1)), Qt::transparent);
    m_scratchPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    QFont font = m_font;
    font.setPixelSize(placement.pixelSize);
    m_scratchPainter.setFont(font);
    m_scratchPainter.fillRect(box.translated(origin), background);
    m_scratchPainter.setPen(color);
    if (placement.clipped) {
        m_scratchPainter.save();
        m_scratchPainter.setClipRect(placement.glyphs.translated(origin));
        m_scratchPainter.drawText(origin.x() + placement.textX, origin.y() + placement.ascent, text);
        m_scratchPainter.restore();
    } else {
        m_scratchPainter.drawText(origin.x() + placement.textX, origin.y() + placement.ascent, text);
    }

    // The background's device pixels, its edges rounded to the nearest as
    // the painter's fill without anti-aliasing rounds them (the scan below
    // holds it to that: the box must be opaque whole and nothing beside it
    // touched).
    const QRect moved = box.translated(origin);
    const auto toDevice = [this](int logical) { return static_cast<int>(std::lround(logical * m_scale)); };
    const QRect deviceBox(QPoint(toDevice(moved.left()), toDevice(moved.top())),
                          QPoint(toDevice(moved.right() + 1) - 1, toDevice(moved.bottom() + 1) - 1));
    const int right = deviceBox.right() + 1;
    const uchar *scratch = m_scratch.constBits();
    for (int y = 0; y < used.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(scratch + y * stride);
        const bool besideBox = y >= deviceBox.top() && y <= deviceBox.bottom();
        const bool clear = besideBox ? isClear(row, deviceBox.left()) && isClear(row + right, used.width() - right)
                                     : isClear(row, used.width());
        if (!clear)
            return shape; // a glyph reaches out of the background
        // The background covers its box whole (so that a copy of it is what
        // the canvas shows after drawing the text); at a whole ratio its
        // edges lie on device pixels' edges.
        if (m_phase > 1 && besideBox && !isOpaqueRun(row + deviceBox.left(), deviceBox.width()))
            return shape;
    }
    shape.offset = deviceBox.topLeft() - (origin - phase) / m_phase * m_phasePixels;
    // In the image's format, at one pixel per pixel: the canvas copies them
    // one for one.
    shape.pixels = m_scratch.copy(deviceBox).convertToFormat(m_format);
    shape.pixels.setDevicePixelRatio(1.0);

    // Glyphs without anti-aliasing cover a pixel wholly or not at all.
    if (!(m_font.styleStrategy() & QFont::NoAntialias) || !isOpaque(color))
        return shape;
    shape.glyph = pixelValue(color);
    shape.background = pixelValue(background);
    if (shape.glyph == shape.background)
        return shape;
    const QImage &pixels = shape.pixels;
    const int columns = pixels.width();
    const int rows = pixels.height();
    for (int y = 0; y < rows; ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(pixels.constScanLine(y));
        for (int x = 0; x < columns; ++x) {
            if (row[x] != shape.glyph && row[x] != shape.background)
                return shape;
        }
    }
    shape.twoValued = true;
    return shape;
}

TextPixelCache::Pixels TextPixelCache::recolour(const Shape &shape, QColor color, QColor background)
{
    Pixels pixels(shape.pixels.size(), shape.pixels.format());
    const quint32 glyph = pixelValue(color);
    const quint32 paper = pixelValue(background);
    const int width = pixels.width();
    const int height = pixels.height();
    for (int y = 0; y < height; ++y) {
        const auto *from = reinterpret_cast<const quint32 *>(shape.pixels.constScanLine(y));
        auto *to = reinterpret_cast<quint32 *>(pixels.scanLine(y));
        for (int x = 0; x < width; ++x)
            to[x] = from[x] == shape.glyph ? glyph : paper;
    }
    return pixels;
}
