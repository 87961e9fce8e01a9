#pragma once

#include "neuron/OneBasedIntArray.h"

#include <QPoint>

#include <cstdint>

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

// The scheme's two counters: M on the middle row, L on the low row.
enum class Counter { M, L };

// Where the parts of the scheme lie, in pixels of the paint box. Written by
// every full redraw and read by the frame display until the next one.
struct SchemeLayout {
    static constexpr int32_t MarginRight = 10;
    static constexpr int32_t TgOffset = 95;
    static constexpr int32_t CounterSpan = 19; // M and L run over 1..20
    static constexpr int32_t MinCounterWidth = 35;
    static constexpr int32_t CounterLeftLimit = 114;

    // The frame runs from (FrameLeft, FrameTop) to (frameRight(), the paint
    // box's height), with a border of FrameBorderWidth.
    static constexpr int32_t FrameLeft = 12;
    static constexpr int32_t FrameTop = 1;
    static constexpr int32_t FrameRightGap = 30;
    static constexpr int32_t FrameBorderWidth = 2;
    // Half the length of the openings in the frame where a line crosses it.
    static constexpr int32_t OpeningHalf = 4;
    // The R box spans x RBoxLeft to RBoxRight around MidY; the input lines
    // start at InputLineLeft, left of the frame.
    static constexpr int32_t RBoxLeft = 29;
    static constexpr int32_t RBoxRight = 54;
    static constexpr int32_t InputLineLeft = 9;
    // The row of the Sw input, which enters from the right edge.
    static constexpr int32_t SwLineY = 20;
    // The Swf output leaves through the frame's left edge and ends here.
    static constexpr int32_t SwfLineEnd = 5;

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

    // The right end of the frame's rectangle, and the column its right border
    // is drawn on (where the Sw and Ob lines cross it).
    int32_t frameRight() const { return RightX - FrameRightGap; }
    int32_t frameRightBorder() const { return frameRight() - 1; }
    // The Tg box: x tgLeft() to tgRight(), rows MidY - 34 to MidY + 16.
    int32_t tgLeft() const { return TgX + 25; }
    int32_t tgRight() const { return TgX + 47; }
    int32_t tgTop() const { return MidY - 34; }
    int32_t tgBottom() const { return MidY + 16; }
    // The column where the Sw line turns down into Tg and the branch to the L
    // counter leaves the middle row.
    int32_t branchX() const { return TgX + 15; }
    // The row of the Ob output.
    int32_t obLineY() const { return MidY - 10; }

    // Cell `index` (1..cells) of the M or L counter, drawn with `cells` cells.
    CounterCell cell(Counter counter, int32_t cells, int32_t index) const;

    // Where the texts sit (their top-left corners), as a frame writes them.
    QPoint bText() const { return {57, MidY - 17}; }
    QPoint cText() const { return {TgX + 2, MidY - 17}; }
    QPoint nText() const { return {TgX - 35, MidY - 32}; }
    QPoint zText() const { return {TgX - 35, LowY - 27}; }
    QPoint obText() const { return {RightX - 27, MidY - 27}; }
    QPoint swText() const { return {RightX - 28, 4}; }
    QPoint swfText() const { return {25, LowY + 4}; }
    QPoint tgText() const { return {tgLeft() + 1, MidY - 32}; }
    // The "R" in an R box of half height `halfR`.
    QPoint rText(int32_t halfR) const { return {RBoxLeft + 3, MidY - halfR + 5}; }
    // The value of the input on line `inputY`, just left of the frame.
    static QPoint inputText(int32_t inputY) { return {1, inputY - 6}; }

    // A full redraw writes the Ob and Sw texts one pixel left of where a frame
    // writes them, and the c text of a present neuron one pixel higher.
    static constexpr QPoint RedrawObSwOffset{-1, 0};
    static constexpr QPoint RedrawNeuronCOffset{0, -1};
};

// Half height of the R box for n inputs: 4 * (n - 2) + 20.
int32_t HalfRFor(int32_t inputCount);

// Heights of the n input lines: the centres of n equal slices of the R box.
OneBasedIntArray InputYFor(int32_t inputCount, int32_t midY);
