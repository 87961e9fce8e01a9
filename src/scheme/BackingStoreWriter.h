#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>

#include <optional>

class QWidget;

// Opaque pixels written straight into the window's backing store during a
// widget's paint event: what a painter would write, without setting one up.
// There is a writer only where the paint goes into the store (not into an
// image that the widget is rendered into, as QWidget::grab() does), the store
// is a 32-bit image at a whole number of device pixels per logical pixel and
// the widget paints into it at its place in the window; elsewhere the widget
// paints with a painter.
class BackingStoreWriter {
public:
    // The writer for the paint event `widget` is handling, if there is one.
    static std::optional<BackingStoreWriter> forPaintOf(const QWidget &widget);
    // Whether the paint event `widget` is handling renders the widget on its
    // own into an image (its own QWidget::render() or grab()), rather than
    // into the window or as part of an ancestor rendered with its children.
    static bool paintsAlone(const QWidget &widget);

    // Writes `pixels`, the widget's device pixels from its top-left corner,
    // where they lie in `region` (the widget's logical pixels).
    void write(const QImage &pixels, const QRegion &region);
    // The widget's device pixels as the store holds them, `size` of them.
    QImage read(QSize size) const;

private:
    BackingStoreWriter(QImage &store, QPoint origin, int ratio) : m_store(store), m_origin(origin), m_ratio(ratio) {}

    QImage &m_store;
    QPoint m_origin; // the widget's top-left corner in the store
    int m_ratio;
};
