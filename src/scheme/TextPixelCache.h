#pragma once

#include "TextPlacement.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPoint>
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
// At a whole ratio every logical pixel is a whole number of device pixels.
// At a ratio p/q (in lowest terms, q a power of two up to MaxPhase) a text
// written at logical x lands at device x * p / q: corners the same number of
// pixels past a multiple of q (the same phase) put the glyphs and the
// background's edges at the same fractions of a device pixel, so that their
// pixels are the same, moved by whole device pixels. Pixels are kept per
// phase, drawn at a corner of that phase. At other ratios every text is drawn
// directly.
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

    // The largest denominator of a ratio at which pixels are kept: the
    // corners of one phase are this many logical pixels apart at most.
    static constexpr int MaxPhase = 16;

    // A text's first drawing at a placement, the one others are coloured from.
    struct Shape {
        Placement placement;
        QPoint phase;  // the corner's logical pixels past a multiple of the phase
        QPoint offset; // the pixels' device position for a corner at `phase`
        Pixels pixels;
        bool twoValued = false;
        quint32 glyph = 0;
        quint32 background = 0;
    };
    // A text's pixels at a placement in two colours.
    struct Coloured {
        Placement placement;
        QPoint phase;
        QPoint offset;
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

    // A text's pixels and the device pixel of the canvas their top-left
    // corner goes to; no pixels if the text has to be drawn directly.
    struct Copy {
        const Pixels *pixels = nullptr;
        QPoint at;
    };

    // Forgets every text; the next are drawn in `font` (the size of each
    // placement applied) for `image`: at its device pixels per logical
    // pixel and dots per metre, their pixels in its format. Pixels are kept
    // only if `keepPixels`, the ratio is at least 1 and whole or a fraction
    // with a power of two up to MaxPhase below (elsewhere a text's pixels
    // depend on where it lies), and the image holds opaque 32-bit pixels.
    void reset(const QFont &font, const QImage &image, bool keepPixels);

    // Whether texts' pixels are kept at all, and the phase: corners this
    // many logical pixels apart give the same pixels (1 at a whole ratio).
    bool keepsPixels() const { return m_keepsPixels; }
    int phase() const { return m_phase; }

    // The entry of `text`, made empty if the text is new. Valid until the
    // next call of entry().
    Entry &entry(const QString &text);
    // The pixels of the entry's `text` at a placement in two colours,
    // written at the logical `corner`. Valid until the next call of find().
    Copy find(Entry &entry, const QString &text, QColor color, QColor background, const Placement &placement,
              QPoint corner);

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

    // The pixels at `placement` for corners of `phase`.
    Shape draw(const QString &text, QColor color, QColor background, const Placement &placement, QPoint phase);
    static Pixels recolour(const Shape &shape, QColor color, QColor background);
    void prepareScratch(QSize deviceSize);
    // The canvas's device pixel that `offset` stands for at `corner`.
    QPoint deviceAt(QPoint corner, QPoint phase, QPoint offset) const;

    QFont m_font;
    qreal m_scale = 1.0;
    bool m_keepsPixels = false;
    int m_phase = 1;       // q of the ratio p/q
    int m_phasePixels = 1; // p: the device pixels of q logical ones
    int m_dotsPerMeterX = 0;
    int m_dotsPerMeterY = 0;
    QImage::Format m_format = QImage::Format_RGB32;

    Generations<QString, Entry> m_texts;

    QImage m_scratch;
    QPainter m_scratchPainter;
};
