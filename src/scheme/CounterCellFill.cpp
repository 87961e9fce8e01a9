#include "CounterCellFill.h"

#include "SchemeCanvas.h"

void FillCounterCell(SchemeCanvas &canvas, const SchemeLayout &layout, Counter counter, int32_t cells,
                     int32_t index, QColor colour)
{
    const CounterCell cell = layout.cell(counter, cells, index);
    canvas.setBrushColor(colour);
    canvas.FillRect(cell.left, cell.top, cell.right, cell.bottom);
}
