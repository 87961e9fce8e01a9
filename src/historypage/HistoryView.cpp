#include "HistoryView.h"

#include <algorithm>

void HistoryView::Reset()
{
    const int columns = m_columns;
    *this = HistoryView();
    m_columns = columns;
}

void HistoryView::SetColumns(int columns)
{
    // A chosen frame on the chart stays on it when the chart narrows.
    const bool chosenShown = m_selected != 0 && shows(m_selected);
    m_columns = std::max(columns, 1);
    if (m_following) {
        m_firstVisible = LastScrollPosition();
        return;
    }
    // From where the view was put, not from where a passing size (the
    // layout's, in the middle of a zoom) may have pushed it.
    m_firstVisible = clampScroll(m_scrolledTo);
    if (chosenShown && !shows(m_selected)) {
        // Just far enough for the chosen frame to end in the last column.
        const int64_t before = m_zoom >= 0 ? int64_t{m_columns - 1} << m_zoom
                                           : std::max<int64_t>(m_columns / ColumnsPerFrame(), 1) - 1;
        m_firstVisible = clampScroll(std::max(m_firstVisible, m_selected - before));
    }
}

void HistoryView::SetFrames(int64_t first, int64_t last)
{
    m_first = first;
    m_last = std::max(last, first - 1);
    if (Empty())
        m_selected = 0;
    else if (m_selected != 0)
        m_selected = std::clamp(m_selected, m_first, m_last);
    if (m_following)
        m_firstVisible = LastScrollPosition();
    else
        m_firstVisible = clampScroll(m_firstVisible);
    m_scrolledTo = std::max(m_scrolledTo, m_first);
}

int HistoryView::MaxZoom() const
{
    int zoom = 0;
    const int64_t count = std::max<int64_t>(m_last - m_first + 1, 1);
    while ((int64_t{m_columns} << zoom) < count && zoom < 62)
        ++zoom;
    return std::max(zoom, DefaultZoom);
}

int64_t HistoryView::VisibleFrames() const
{
    if (m_zoom >= 0)
        return int64_t{m_columns} << m_zoom;
    return std::max<int64_t>((m_columns + ColumnsPerFrame() - 1) / ColumnsPerFrame(), 1);
}

int64_t HistoryView::LastScrollPosition() const
{
    // The newest frame ends at the last column, or the run starts at the
    // first column while it is shorter than the view.
    const int64_t fullFrames = m_zoom >= 0 ? VisibleFrames() : std::max<int64_t>(m_columns / ColumnsPerFrame(), 1);
    return std::max(m_first, m_last - fullFrames + 1);
}

bool HistoryView::shows(int64_t frame) const
{
    const ColumnRange columns = ColumnsOf(frame);
    return columns.left >= 0 && columns.left + columns.width <= m_columns;
}

int64_t HistoryView::clampScroll(int64_t firstVisible) const
{
    return std::clamp(firstVisible, m_first, LastScrollPosition());
}

void HistoryView::followIfAtEnd()
{
    m_following = m_selected == 0 && m_firstVisible == LastScrollPosition();
}

void HistoryView::ScrollTo(int64_t firstVisible)
{
    m_firstVisible = clampScroll(firstVisible);
    m_scrolledTo = m_firstVisible;
    followIfAtEnd();
}

void HistoryView::ZoomBy(int steps, int anchorColumn)
{
    const int zoom = std::clamp(m_zoom + steps, MostColumnsPerFrameLevel, MaxZoom());
    if (zoom == m_zoom)
        return;
    anchorColumn = std::clamp(anchorColumn, 0, m_columns - 1);
    const int64_t anchor = FramesAt(anchorColumn).frame;
    const bool following = m_following;
    m_zoom = zoom;
    if (following) {
        m_firstVisible = LastScrollPosition();
        return;
    }
    // The anchor frame stays under the same column.
    const int64_t before = m_zoom >= 0 ? int64_t{anchorColumn} << m_zoom : anchorColumn / ColumnsPerFrame();
    m_firstVisible = clampScroll(anchor - before);
    m_scrolledTo = m_firstVisible;
    followIfAtEnd();
}

HistoryView::FrameRange HistoryView::FramesAt(int column) const
{
    FrameRange range{};
    if (column < 0 || column >= m_columns || Empty())
        return range;
    if (m_zoom >= 0) {
        range.frame = m_firstVisible + (int64_t{column} << m_zoom);
        range.count = FramesPerColumn();
    } else {
        range.frame = m_firstVisible + column / ColumnsPerFrame();
        range.count = 1;
    }
    if (range.frame > m_last)
        return {range.frame, 0};
    range.count = std::min(range.count, m_last - range.frame + 1);
    return range;
}

int64_t HistoryView::FrameAt(int column) const
{
    if (Empty())
        return 0;
    const FrameRange range = FramesAt(std::clamp(column, 0, m_columns - 1));
    return std::clamp(range.frame, m_first, m_last);
}

HistoryView::ColumnRange HistoryView::ColumnsOf(int64_t frame) const
{
    const int64_t offset = frame - m_firstVisible;
    if (m_zoom >= 0) {
        // Floor division, for frames left of the view too.
        const int64_t perColumn = FramesPerColumn();
        const int64_t column = offset >= 0 ? offset / perColumn : -((-offset + perColumn - 1) / perColumn);
        return {column, 1};
    }
    return {offset * ColumnsPerFrame(), ColumnsPerFrame()};
}

void HistoryView::showFrame(int64_t frame)
{
    if (shows(frame))
        return;
    // Out of view: bring it to the middle.
    const int64_t half = VisibleFrames() / 2;
    m_firstVisible = clampScroll(frame - half);
    m_scrolledTo = m_firstVisible;
}

void HistoryView::Select(int64_t frame)
{
    if (Empty())
        return;
    frame = std::clamp(frame, m_first, m_last);
    if (frame == m_last) {
        m_selected = 0;
        m_following = true;
        m_firstVisible = LastScrollPosition();
        return;
    }
    m_selected = frame;
    m_following = false;
    m_scrolledTo = m_firstVisible;
    showFrame(frame);
}
