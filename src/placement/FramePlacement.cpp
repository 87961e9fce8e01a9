#include "FramePlacement.h"

namespace {

// The frame's start along one side of the area: centred, or at the area's
// start where the frame is longer.
int Start(int areaStart, int areaLength, int frameLength)
{
    if (frameLength > areaLength)
        return areaStart;
    return areaStart + (areaLength - frameLength) / 2;
}

} // namespace

QPoint FrameTopLeft(const QSize &frame, const QRect &available)
{
    return {Start(available.x(), available.width(), frame.width()),
            Start(available.y(), available.height(), frame.height())};
}
