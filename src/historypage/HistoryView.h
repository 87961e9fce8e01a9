#pragma once

#include <cstdint>

// Which frames a chart of the run shows on its pixel columns, and which frame
// it explains. Frames are numbered as the history numbers them; the history
// holds frames First() .. Last() (none while Last() < First()).
//
// The zoom is a power of two: at level z >= 0 a column shows 2^z frames, at
// z < 0 a frame takes 2^-z columns. The view follows the run (its last column
// shows the newest frame) until the user scrolls away from the end or selects
// a frame other than the newest; selecting the newest frame again, or End,
// follows again.
class HistoryView {
public:
    static constexpr int MostColumnsPerFrameLevel = -3; // 8 columns a frame
    static constexpr int DefaultZoom = -2;              // 4 columns a frame

    // A new run: no frames yet, default zoom, following, nothing selected.
    void Reset();
    void SetColumns(int columns);
    // The frames the history holds now; a selected frame that has been
    // dropped moves to the oldest frame kept.
    void SetFrames(int64_t first, int64_t last);

    int Columns() const { return m_columns; }
    int64_t First() const { return m_first; }
    int64_t Last() const { return m_last; }
    bool Empty() const { return m_last < m_first; }

    int Zoom() const { return m_zoom; }
    // The widest zoom: every frame kept fits (and never narrower than the
    // default).
    int MaxZoom() const;
    // Zooms in (negative steps) or out, keeping the frame under
    // `anchorColumn` where it is, as far as the ends allow.
    void ZoomBy(int steps, int anchorColumn);

    // Frames that the columns hold, the last one perhaps in part.
    int64_t VisibleFrames() const;
    int64_t FirstVisible() const { return m_firstVisible; }
    // The largest FirstVisible(): the newest frame in the last column.
    int64_t LastScrollPosition() const;
    void ScrollTo(int64_t firstVisible);
    void ScrollBy(int64_t frames) { ScrollTo(m_firstVisible + frames); }
    bool Following() const { return m_following; }

    // The frames shown on a column: `count` frames from `frame`; count is 0
    // beyond the newest frame.
    struct FrameRange {
        int64_t frame;
        int64_t count;
    };
    FrameRange FramesAt(int column) const;
    // The frame under a column, clamped to the frames kept; 0 when empty.
    int64_t FrameAt(int column) const;
    // The columns of a frame: [left, left + width), which may lie outside
    // 0 .. Columns() - 1.
    struct ColumnRange {
        int64_t left;
        int64_t width;
    };
    ColumnRange ColumnsOf(int64_t frame) const;
    // Columns a frame takes (1 at zoom levels >= 0).
    int ColumnsPerFrame() const { return m_zoom < 0 ? 1 << -m_zoom : 1; }
    // Frames a column holds (1 at zoom levels <= 0).
    int64_t FramesPerColumn() const { return m_zoom > 0 ? int64_t{1} << m_zoom : 1; }

    // The frame explained: the selected one, or the newest.
    int64_t Explained() const { return m_selected != 0 ? m_selected : m_last; }
    // Whether a frame other than the newest is selected.
    bool HasSelection() const { return m_selected != 0; }
    void Select(int64_t frame);
    void SelectPrevious() { Select(Explained() - 1); }
    void SelectNext() { Select(Explained() + 1); }
    void SelectFirst() { Select(m_first); }
    void SelectLast() { Select(m_last); }

private:
    int64_t clampScroll(int64_t firstVisible) const;
    // Whether all of the frame's columns are on the chart.
    bool shows(int64_t frame) const;
    void followIfAtEnd();
    void showFrame(int64_t frame);

    int m_columns = 1;
    int64_t m_first = 1;
    int64_t m_last = 0;
    int m_zoom = DefaultZoom;
    int64_t m_firstVisible = 1;
    // Where the user, a zoom or a choice last put the view while it did not
    // follow; a change of size shows from there again, as far as it can.
    int64_t m_scrolledTo = 1;
    bool m_following = true;
    int64_t m_selected = 0;
};
