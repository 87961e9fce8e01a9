#include "CanvasLineMap.h"

#include <QPoint>

#include <algorithm>
#include <cstddef>

namespace {

constexpr int WordBits = 64;

// The bits of columns first..last (within one word) set.
uint64_t spanMask(int first, int last)
{
    const uint64_t fromFirst = ~uint64_t{0} << (first % WordBits);
    const uint64_t toLast = ~uint64_t{0} >> (WordBits - 1 - last % WordBits);
    return fromFirst & toLast;
}

} // namespace

void CanvasLineMap::reset(QSize size)
{
    m_size = size.expandedTo(QSize(0, 0));
    m_wordsPerRow = (m_size.width() + WordBits - 1) / WordBits;
    m_words.assign(static_cast<size_t>(m_wordsPerRow) * static_cast<size_t>(m_size.height()), 0);
    ++m_revision;
}

void CanvasLineMap::clearAll()
{
    std::fill(m_words.begin(), m_words.end(), uint64_t{0});
    ++m_revision;
}

QRect CanvasLineMap::clipped(const QRect &area) const
{
    return area.intersected(QRect(QPoint(0, 0), m_size));
}

void CanvasLineMap::fill(const QRect &area, bool lines)
{
    const QRect r = clipped(area);
    if (r.isEmpty())
        return;
    // The masks of the first and last word are the same on every row.
    const int firstWord = r.left() / WordBits;
    const int lastWord = r.right() / WordBits;
    const uint64_t firstMask = spanMask(r.left(), firstWord == lastWord ? r.right() : WordBits - 1);
    const uint64_t lastMask = spanMask(0, r.right());
    uint64_t *row = &m_words[static_cast<size_t>(r.top()) * m_wordsPerRow];
    for (int y = r.top(); y <= r.bottom(); ++y, row += m_wordsPerRow) {
        if (lines) {
            row[firstWord] |= firstMask;
            if (lastWord > firstWord) {
                std::fill(row + firstWord + 1, row + lastWord, ~uint64_t{0});
                row[lastWord] |= lastMask;
            }
        } else {
            row[firstWord] &= ~firstMask;
            if (lastWord > firstWord) {
                std::fill(row + firstWord + 1, row + lastWord, uint64_t{0});
                row[lastWord] &= ~lastMask;
            }
        }
    }
    ++m_revision;
}

void CanvasLineMap::mark(const QRect &area)
{
    fill(area, true);
}

void CanvasLineMap::clear(const QRect &area)
{
    fill(area, false);
}

bool CanvasLineMap::anyIn(const QRect &area) const
{
    const QRect r = clipped(area);
    if (r.isEmpty())
        return false;
    const int firstWord = r.left() / WordBits;
    const int lastWord = r.right() / WordBits;
    const uint64_t firstMask = spanMask(r.left(), firstWord == lastWord ? r.right() : WordBits - 1);
    const uint64_t lastMask = spanMask(0, r.right());
    const uint64_t *row = &m_words[static_cast<size_t>(r.top()) * m_wordsPerRow];
    for (int y = r.top(); y <= r.bottom(); ++y, row += m_wordsPerRow) {
        if (row[firstWord] & firstMask)
            return true;
        if (lastWord > firstWord) {
            if (row[lastWord] & lastMask)
                return true;
            for (int w = firstWord + 1; w < lastWord; ++w)
                if (row[w])
                    return true;
        }
    }
    return false;
}
