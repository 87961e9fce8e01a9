#pragma once

#include "neuron/OneBasedIntArray.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

struct SchemeLayout;
struct SimState;
struct SimulationParameters;

// The parts of the functional scheme that explain themselves (tooltip and
// What's This), where they lie, worked out from the scheme's layout, and
// what they say with their values now.
enum class SchemeElement { None, Input, RBox, B, MCounter, N, C, LCounter, Z, Tg, Sw, Ob, Swf };

struct SchemePart {
    SchemeElement Element = SchemeElement::None;
    int32_t Input = 0; // 1..n for an input line
    bool operator==(const SchemePart &) const = default;
};

// What the parts are measured against: the layout of the last full redraw,
// its input lines, the number of inputs, and the size of a text in the
// scheme's font.
struct SchemeGeometry {
    const SchemeLayout &Layout;
    const OneBasedIntArray &InputY;
    std::function<QSize(const QString &)> TextSize;
};

// Every part in the order they are looked up (texts before the boxes and
// lines they sit by), the inputs one by one.
QList<SchemePart> SchemeParts(int32_t inputCount);

// Where a part lies: its texts, box and lines, in the paint box's pixels.
QList<QRect> SchemePartAreas(const SchemeGeometry &geometry, SchemePart part);

// The part at `point`, or None.
SchemePart SchemePartAt(const SchemeGeometry &geometry, QPoint point);

// The values a part's texts are written from.
struct SchemeValues {
    const SimState &State;
    const SimulationParameters &Parameters;
    QString DecimalSeparator;
};

// "R, the threshold: 0,7786": the part's name and its value now.
QString SchemePartTip(SchemePart part, const SchemeValues &values);
// Two or three sentences on what the part is, with its value now.
QString SchemePartWhatsThis(SchemePart part, const SchemeValues &values);
// The handbook's anchor for the part.
QString SchemePartAnchor(SchemePart part);
