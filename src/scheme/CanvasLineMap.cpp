#include "CanvasLineMap.h"

#include <algorithm>
#include <cstring>

void CanvasLineMap::reset(QSize size)
{
    m_size = size.expandedTo(QSize(0, 0));
    m_cells.assign(static_cast<size_t>(m_size.width()) * static_cast<size_t>(m_size.height()), 0);
}

void CanvasLineMap::clearAll()
{
    std::fill(m_cells.begin(), m_cells.end(), uint8_t{0});
}

QRect CanvasLineMap::clipped(const QRect &area) const
{
    return area.intersected(QRect(QPoint(0, 0), m_size));
}

void CanvasLineMap::fill(const QRect &area, uint8_t value)
{
    const QRect r = clipped(area);
    if (r.isEmpty())
        return;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memset(&m_cells[static_cast<size_t>(y) * m_size.width() + r.left()], value, r.width());
}

void CanvasLineMap::mark(const QRect &area)
{
    fill(area, 1);
}

void CanvasLineMap::clear(const QRect &area)
{
    fill(area, 0);
}

bool CanvasLineMap::anyIn(const QRect &area) const
{
    const QRect r = clipped(area);
    if (r.isEmpty())
        return false;
    for (int y = r.top(); y <= r.bottom(); ++y)
        if (std::memchr(&m_cells[static_cast<size_t>(y) * m_size.width() + r.left()], 1, r.width()))
            return true;
    return false;
}
