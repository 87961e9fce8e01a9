#pragma once

#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

// Which logical pixels of a canvas carry lines: strokes and shapes mark them,
// fills that paint over them clear them. Texts look here to keep clear of the
// drawing. One bit a pixel, a row in whole 64-bit words.
class CanvasLineMap {
public:
    // All clear, for a canvas of `size` logical pixels.
    void reset(QSize size);
    void clearAll();

    void mark(const QRect &area);
    void clear(const QRect &area);

    // Whether any pixel of `area` carries a line (outside the canvas: none).
    bool anyIn(const QRect &area) const;

    QSize size() const { return m_size; }
    // Changes whenever the map may have (its size or a pixel marked or
    // cleared): equal revisions of one map hold the same lines.
    uint64_t revision() const { return m_revision; }

private:
    // `area` clipped to the canvas.
    QRect clipped(const QRect &area) const;
    void fill(const QRect &area, bool lines);

    QSize m_size;
    int m_wordsPerRow = 0;
    std::vector<uint64_t> m_words;
    uint64_t m_revision = 0;
};
