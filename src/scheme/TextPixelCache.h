#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QHashFunctions>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

// Short texts drawn once and then copied as pixels. A text is drawn as the
// canvas draws it at a placement (its background filled, its glyphs on it,
// clipped to their area when the text had to make way for a line), alone on
// a transparent image with a margin around; its pixels are kept when no
// glyph reaches out of the background, and are then the same wherever the
// text is drawn at whole device pixels with the same placement. Texts whose
// glyphs reach out of their background are drawn directly each time.
//
// A text drawn in exactly two values (glyph and background, as glyphs without
// anti-aliasing are) is coloured anew for other colours from its first
// pixels instead of being drawn again.
class TextPixelCache {
public:
    // Where a text goes, relative to the corner it is written at.
    struct Placement {
        int textX = 0;      // the text's left edge
        int pixelSize = 0;  // the size it is written in
        int ascent = 0;     // of the font at that size
        QRect background;   // filled with the background colour
        QRect glyphs;       // when clipped, the area the glyphs are kept to
        bool clipped = false; // moved or cut to keep clear of a line
        bool operator==(const Placement &) const = default;
        friend size_t qHash(const Placement &p, size_t seed = 0)
        {
            return qHashMulti(seed, p.textX, p.pixelSize, p.ascent, p.background.x(), p.background.y(),
                              p.background.width(), p.background.height(), p.glyphs.x(), p.glyphs.y(),
                              p.glyphs.width(), p.glyphs.height(), p.clipped);
        }
    };

    // Device pixels of the background, 32-bit premultiplied, or none if the
    // text has to be drawn directly.
    using Pixels = QImage;

    // Forgets every text; the next are drawn in `font` (the size of each
    // placement applied) at `scale` device pixels per logical pixel, for an
    // image of these dots per metre. Pixels are kept only if `keepPixels` and
    // the scale is whole.
    void reset(const QFont &font, qreal scale, int dotsPerMeterX, int dotsPerMeterY, bool keepPixels);

    const Pixels &find(const QString &text, QColor color, QColor background, const Placement &placement);

private:
    struct Key {
        QString text;
        quint64 color;
        quint64 background;
        Placement placement;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.color, key.background, key.placement);
        }
    };
    struct ShapeKey {
        QString text;
        Placement placement;
        bool operator==(const ShapeKey &) const = default;
        friend size_t qHash(const ShapeKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.placement);
        }
    };
    // A text's first drawing, the one others are coloured from.
    struct Shape {
        Pixels pixels;
        bool twoValued = false;
        quint32 glyph = 0;
        quint32 background = 0;
    };

    // Two generations: an entry used again moves to the newer one, and the
    // older one is dropped when the newer is full. Counts make ever new texts
    // ("N=1234"); the texts of every frame stay.
    template <typename K, typename V>
    class Generations {
    public:
        V *find(const K &key);
        V &insert(const K &key, V value);
        void clear();

    private:
        QHash<K, V> m_newer;
        QHash<K, V> m_older;
    };

    Shape draw(const QString &text, QColor color, QColor background, const Placement &placement);
    static Pixels recolour(const Shape &shape, QColor color, QColor background);
    void prepareScratch(QSize logicalSize);

    QFont m_font;
    qreal m_scale = 1.0;
    bool m_keepsPixels = false;
    int m_dotsPerMeterX = 0;
    int m_dotsPerMeterY = 0;

    Generations<Key, Pixels> m_texts;
    Generations<ShapeKey, Shape> m_shapes;

    QImage m_scratch;
    QPainter m_scratchPainter;
};
