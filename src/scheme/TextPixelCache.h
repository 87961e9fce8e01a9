#pragma once

#include "TextPlacement.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRgba64>
#include <QSize>
#include <QString>
#include <QVarLengthArray>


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
    using Placement = TextPlacement;

    // Device pixels of the background, in the canvas image's format, or none
    // if the text has to be drawn directly.
    using Pixels = QImage;

    // A text's first drawing at a placement, the one others are coloured from.
    struct Shape {
        Placement placement;
        Pixels pixels;
        bool twoValued = false;
        quint32 glyph = 0;
        quint32 background = 0;
    };
    // A text's pixels at a placement in two colours.
    struct Coloured {
        Placement placement;
        QRgba64 color;
        QRgba64 background;
        Pixels pixels;
    };
    // What is known of one text: its measures in the font (worked out by
    // the text placer, kept here so that one look-up finds all of it) and its
    // pixels as drawn so far.
    struct Entry {
        TextMeasures measures;
        QVarLengthArray<Shape, 2> shapes;
        QVarLengthArray<Coloured, 2> coloured;
    };

    // Forgets every text; the next are drawn in `font` (the size of each
    // placement applied) for `image`: at its device pixels per logical
    // pixel and dots per metre, their pixels in its format. Pixels are kept
    // only if `keepPixels`, the ratio is whole (elsewhere a text's pixels
    // depend on where it lies) and the image holds opaque 32-bit pixels.
    void reset(const QFont &font, const QImage &image, bool keepPixels);

    // The entry of `text`, made empty if the text is new. Valid until the
    // next call of entry().
    Entry &entry(const QString &text);
    // The pixels of the entry's `text` at a placement in two colours.
    const Pixels &find(Entry &entry, const QString &text, QColor color, QColor background,
                       const Placement &placement);

private:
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
    QImage::Format m_format = QImage::Format_RGB32;

    Generations<QString, Entry> m_texts;

    QImage m_scratch;
    QPainter m_scratchPainter;
};
