#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class QFrame;

// Lays a window's form out at a zoom factor: every placed control's geometry
// and every explicitly set font are those of the designed form, scaled, so
// that texts and controls are drawn afresh at the larger size (never a
// picture enlarged). Widgets that a layout or a container places (the pages
// of a tab widget, a page built with a layout) follow their container.
class WindowZoom {
public:
    // Takes the present geometry and fonts of `window` and its descendants
    // as the designed ones, those of 100 %.
    void capture(QWidget &window);
    bool captured() const { return !m_window.isNull(); }
    // `widget` zooms its own drawing: its geometry follows the zoom, its
    // font stays the designed one.
    void keepFont(QWidget *widget) { m_keepFont.append(widget); }
    // The designed size of the window.
    QSize designedSize() const { return m_designedSize; }

    // Lays the form out at `percent` of its designed size, its top-level
    // controls shifted by `offset` (to centre the form in a larger window).
    // At 100 % and no offset the designed form is restored exactly.
    void apply(int percent, QPoint offset = {});
    // The zoom and offset the form is laid out at now.
    int percent() const { return m_percent; }
    QPoint offset() const { return m_offset; }

    // `font` at `percent` of its size.
    static QFont Scaled(const QFont &font, int percent);
    // `rect` at `percent`, its edges rounded to the nearest pixel, so that
    // controls that meet in the form meet at every zoom.
    static QRect Scaled(const QRect &rect, int percent);

private:
    struct Designed {
        QPointer<QWidget> widget;
        QRect geometry;
        bool placed = false; // geometry is the form's, not a container's
        bool ownFont = false;
        QFont font;
        QRect frameRect; // a frame drawn in a part of its widget only
        bool ownFrameRect = false;
    };

    QPointer<QWidget> m_window;
    QSize m_designedSize;
    QFont m_windowFont;
    QList<Designed> m_widgets;
    QList<QPointer<QWidget>> m_keepFont;
    int m_percent = 100;
    QPoint m_offset;
};
