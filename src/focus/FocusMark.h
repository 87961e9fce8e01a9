#pragma once

#include <QRect>

class QPainter;
class QPalette;

// The sign that a control has the keyboard focus, where its style shows
// none (or one that does not change with the focus): a line in the
// palette's highlight colour around `area`, one device pixel wide at any
// ratio, drawn over what the control has drawn.
void DrawFocusMark(QPainter &painter, const QRect &area, const QPalette &palette);
