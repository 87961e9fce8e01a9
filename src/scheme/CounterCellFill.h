#pragma once

#include "SchemeLayout.h"

#include <QColor>

#include <cstdint>

class SchemeCanvas;

// Fills cell `index` of the M or L counter, drawn with `cells` cells at
// `layout`, in `colour`. The brush is left in that colour.
void FillCounterCell(SchemeCanvas &canvas, const SchemeLayout &layout, Counter counter, int32_t cells,
                     int32_t index, QColor colour);
