/*
 * Computes the scheme's geometry by arithmetic alone. The box width fixes the right-hand anchors,
 * these fix the counter widths, and the cells are cut out of those widths from right to left.
 * Input lines depend only on their number and the middle row.
 */
#include "SchemeLayout.h"

#include <cstdint>

namespace {

// Ceiling of a non-negative quotient.
int64_t ceilDiv(int64_t numerator, int64_t denominator)
{
    return (numerator + denominator - 1) / denominator;
}

// x_k = TgX - ceil(k * (W - 2) / K): the boundaries of a counter's cells,
// computed as a truncation of TgX - k * (W - 2) / K in floating point.
int32_t cellBoundary(int32_t tgX, int32_t cells, int32_t width, int32_t k)
{
    const double x = static_cast<double>(tgX) - static_cast<double>(k) * (width - 2) / cells;
    return static_cast<int32_t>(x);
}

} // namespace

SchemeLayout SchemeLayout::compute(int32_t width, int32_t m, int32_t l)
{
    SchemeLayout layout;
    // RightX, then TgX, must be set before counterWidth(), which reads TgX.
    layout.RightX = width - MarginRight;
    layout.TgX = layout.RightX - TgOffset;
    layout.WidthM = layout.counterWidth(m);
    layout.WidthL = layout.counterWidth(l);
    return layout;
}

int32_t SchemeLayout::counterWidth(int32_t cells) const
{
    const int64_t product = static_cast<int64_t>(TgX - CounterLeftLimit) * (cells - 1);
    // When TgX is below 114 the product is negative; division truncates towards zero, so -20 / 19
    // gives -1, already the ceiling.
    const int64_t extra = product >= 0 ? ceilDiv(product, CounterSpan) : -(-product / CounterSpan);
    return static_cast<int32_t>(MinCounterWidth + extra);
}

CounterCell SchemeLayout::cell(Counter counter, int32_t cells, int32_t index) const
{
    if (counter == Counter::M)
        return CounterCellRect(TgX, cells, WidthM, MidY, HalfM, index);
    return CounterCellRect(TgX, cells, WidthL, LowY, HalfL, index);
}

int32_t HalfRFor(int32_t inputCount)
{
    return 4 * (inputCount - 2) + 20;
}

OneBasedIntArray InputYFor(int32_t inputCount, int32_t midY)
{
    const int32_t halfR = HalfRFor(inputCount);
    OneBasedIntArray inputY(inputCount);
    // Two inputs with midY 66: halfR is 20 and the lines lie at 56 and 76.
    for (int32_t i = 1; i <= inputCount; ++i)
        inputY[i] = midY - halfR + static_cast<int32_t>(static_cast<int64_t>(2 * i - 1) * halfR / inputCount);
    return inputY;
}

CounterCell CounterCellRect(int32_t tgX, int32_t cells, int32_t width, int32_t y, int32_t half, int32_t index)
{
    // Index 1 is the rightmost cell; the - 1 leaves one column free between neighbours.
    return {cellBoundary(tgX, cells, width, index), y - half + 2, cellBoundary(tgX, cells, width, index - 1) - 1,
            y + half - 2};
}
