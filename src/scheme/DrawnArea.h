#pragma once

#include <QRect>
#include <QRegion>
#include <QVarLengthArray>

#include <algorithm>

// The parts of an image drawn since they were last taken, as a few boxes:
// what touches a box or lies close to it grows it (a few pixels more are
// cheaper to show than one more box), and once there are too many boxes one
// box round all of them takes their place.
class DrawnArea {
public:
    // Right and bottom exclusive.
    void add(int left, int top, int right, int bottom)
    {
        if (right <= left || bottom <= top)
            return;
        for (Box &box : m_boxes) {
            if (box.touches(left, top, right, bottom)) {
                box.take(left, top, right, bottom);
                return;
            }
        }
        if (m_boxes.size() == MaxBoxes) {
            Box all = m_boxes[0];
            for (const Box &box : m_boxes)
                all.take(box.left, box.top, box.right, box.bottom);
            m_boxes.clear();
            m_boxes.append(all);
            m_boxes[0].take(left, top, right, bottom);
            return;
        }
        m_boxes.append({left, top, right, bottom});
    }

    // The boxes, emptied.
    QRegion take()
    {
        QRegion region;
        for (const Box &box : m_boxes)
            region += QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
        m_boxes.clear();
        return region;
    }

private:
    struct Box {
        int left, top, right, bottom;
        bool touches(int l, int t, int r, int b) const
        {
            return l <= right + Slack && r + Slack >= left && t <= bottom + Slack && b + Slack >= top;
        }
        void take(int l, int t, int r, int b)
        {
            left = std::min(left, l);
            top = std::min(top, t);
            right = std::max(right, r);
            bottom = std::max(bottom, b);
        }
    };
    static constexpr int Slack = 16;
    static constexpr qsizetype MaxBoxes = 8;
    QVarLengthArray<Box, MaxBoxes> m_boxes;
};
