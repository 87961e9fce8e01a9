#pragma once

#include "neuron/OneBasedIntArray.h"

#include <QRect>

#include <cstdint>

// Where the parts of the scheme lie, in pixels of the paint box. Written by
// every full redraw and read by the frame display until the next one.
struct SchemeLayout {
    static constexpr int32_t MarginRight = 10;
    static constexpr int32_t TgOffset = 95;
    static constexpr int32_t CounterSpan = 19; // M and L run over 1..20
    static constexpr int32_t MinCounterWidth = 35;
    static constexpr int32_t CounterLeftLimit = 114;

    int32_t RightX = 0;
    int32_t MidY = 66;
    int32_t TgX = 0;
    int32_t HalfM = 15;
    int32_t WidthM = 0;
    int32_t LowY = 130;
    int32_t HalfL = 10;
    int32_t WidthL = 0;

    // The layout for a paint box `width` pixels wide and counters of m and l cells.
    static SchemeLayout compute(int32_t width, int32_t m, int32_t l);

    // 35 + ceil((TgX - 114) * (cells - 1) / 19), in exact integers.
    int32_t counterWidth(int32_t cells) const;
};

// Half height of the R box for n inputs: 4 * (n - 2) + 20.
int32_t HalfRFor(int32_t inputCount);

// Heights of the n input lines: the centres of n equal slices of the R box.
OneBasedIntArray InputYFor(int32_t inputCount, int32_t midY);

// Cell `index` (1..cells) of a counter of `cells` cells with box width `width`
// on row `y` with half height `half`, its right end at `tgX`: the half-open
// rectangle (left, top)-(right, bottom) as the canvas takes it.
struct CounterCell {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    bool operator==(const CounterCell &) const = default;
};
CounterCell CounterCellRect(int32_t tgX, int32_t cells, int32_t width, int32_t y, int32_t half, int32_t index);
