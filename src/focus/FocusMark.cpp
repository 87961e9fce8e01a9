#include "FocusMark.h"

#include <QPainter>
#include <QPalette>
#include <QPen>

void DrawFocusMark(QPainter &painter, const QRect &area, const QPalette &palette)
{
    if (area.isEmpty())
        return;
    painter.save();
    // A cosmetic pen: one device pixel, inside the area's edge.
    QPen pen(palette.color(QPalette::Active, QPalette::Highlight), 0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.restore();
}
