#include "BackingStoreWriter.h"

#include <QBackingStore>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Where a widget's paint event paints: the window's backing store, or an
// image the widget is rendered into (QWidget::render(), grab()), as Qt has
// redirected it. QWidget::redirected() says so but is protected; this class
// only lends the access.
class PaintTarget final : public QWidget {
public:
    // `offset` (if given): from the widget's coordinates to the device's,
    // negated.
    static const QPaintDevice *of(const QWidget &widget, QPoint *offset = nullptr)
    {
        return (widget.*&PaintTarget::redirected)(offset);
    }
};

} // namespace

std::optional<BackingStoreWriter> BackingStoreWriter::forPaintOf(const QWidget &widget)
{
    QBackingStore *store = widget.backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device != PaintTarget::of(widget) || device->devType() != QInternal::Image)
        return std::nullopt;
    auto *image = static_cast<QImage *>(device);
    const qreal ratio = widget.devicePixelRatioF();
    if (ratio < 1.0 || ratio != std::floor(ratio) || image->devicePixelRatio() != ratio
        || (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied))
        return std::nullopt;
    // Painted into the window's own store, not that of a native child.
    QWidget *window = widget.window();
    if (widget.nativeParentWidget() != window)
        return std::nullopt;
    const int whole = static_cast<int>(ratio);
    const QPoint origin = widget.mapTo(window, QPoint(0, 0)) * whole;
    if (!image->rect().contains(QRect(origin, widget.size() * whole)))
        return std::nullopt;
    return BackingStoreWriter(*image, origin, whole);
}

bool BackingStoreWriter::paintsAlone(const QWidget &widget)
{
    QPoint offset;
    const QPaintDevice *target = PaintTarget::of(widget, &offset);
    QBackingStore *store = widget.backingStore();
    // Rendered as part of an ancestor, the widget lies away from the
    // image's corner.
    return target && (!store || target != store->paintDevice()) && offset.isNull();
}

void BackingStoreWriter::write(const QImage &pixels, const QRegion &region)
{
    uchar *bits = m_store.bits();
    const qsizetype stride = m_store.bytesPerLine();
    const uchar *source = pixels.constBits();
    const qsizetype sourceStride = pixels.bytesPerLine();
    const QRect whole = pixels.rect();
    for (const QRect &logical : region) {
        const QRect part = QRect(logical.topLeft() * m_ratio, logical.size() * m_ratio) & whole;
        if (part.isEmpty())
            continue;
        const std::size_t bytes = static_cast<std::size_t>(part.width()) * sizeof(quint32);
        const uchar *from = source + part.top() * sourceStride + part.left() * sizeof(quint32);
        uchar *to = bits + (m_origin.y() + part.top()) * stride + (m_origin.x() + part.left()) * sizeof(quint32);
        for (int rows = part.height(); rows > 0; --rows) {
            std::memcpy(to, from, bytes);
            from += sourceStride;
            to += stride;
        }
    }
}

QImage BackingStoreWriter::read(QSize size) const
{
    return m_store.copy(QRect(m_origin, size));
}
