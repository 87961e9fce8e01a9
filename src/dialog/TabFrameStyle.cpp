#include "TabFrameStyle.h"

#include <QColor>
#include <QBrush>
#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPointer>
#include <QRgb>
#include <QSize>
#include <QStyleOption>
#include <QTabWidget>
#include <QTimer>
#include <QTransform>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The corners kept as the style draws them: wider than any style's rounding
// and shadow. The picture is two corners and one middle row and column.
constexpr int Corner = 8;
constexpr int PictureSide = 2 * Corner + 1;
// Around the frame, where a style that draws beyond its rect would show it.
constexpr int Margin = 4;
// Panes of fewer pixels are drawn by the style: twice the designed pane and
// more, from a zoom of about 150 % up.
constexpr qint64 SmallestStretchedPane = 2 * 422 * 216;

bool Whole(qreal value)
{
    return value == std::floor(value);
}

// A ground that no frame drawn over it could leave looking alike when the
// two drawings differ in what they blend; its rows from `firstRow` on.
QImage PatternedGround(QSize size, QImage::Format format, int firstRow = 0)
{
    QImage ground(size, format);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(ground.scanLine(y));
        const int at = firstRow + y;
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb((x * 37 + at * 11) & 0xff, (at * 59 + x * 3) & 0xff, ((x + at) * 17) & 0xff);
    }
    return ground;
}

// The rows of the stretched frame drawn at a time for the comparison: beside
// the style's frame, a large pane is held whole only once.
constexpr int BandRows = 32;

// `rows` rows of `width` pixels, row r of which repeats `pixel(r)`.
template<typename Pixel>
QImage RepeatedRows(int width, int rows, Pixel pixel)
{
    QImage band(width, rows, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < rows; ++y) {
        auto *row = reinterpret_cast<QRgb *>(band.scanLine(y));
        std::fill(row, row + width, pixel(y));
    }
    return band;
}

QRgb PixelOf(const QImage &image, int x, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
}

// The frame over `rect`, stretched from `small` (the frame drawn at the
// picture's size); false where its inside is neither opaque nor clear.
bool DrawStretched(QPainter &painter, QRect rect, const QImage &small)
{
    const QRgb inside = PixelOf(small, Corner, Corner);
    if (qAlpha(inside) != 0 && qAlpha(inside) != 255)
        return false;
    const int innerWidth = rect.width() - 2 * Corner;
    const int innerHeight = rect.height() - 2 * Corner;
    const int right = rect.x() + rect.width() - Corner;
    const int bottom = rect.y() + rect.height() - Corner;
    const int pictureFar = Corner + 1;
    painter.drawImage(rect.topLeft(), small, QRect(0, 0, Corner, Corner));
    painter.drawImage(QPoint(right, rect.y()), small, QRect(pictureFar, 0, Corner, Corner));
    painter.drawImage(QPoint(rect.x(), bottom), small, QRect(0, pictureFar, Corner, Corner));
    painter.drawImage(QPoint(right, bottom), small, QRect(pictureFar, pictureFar, Corner, Corner));
    painter.drawImage(QPoint(rect.x() + Corner, rect.y()),
                      RepeatedRows(innerWidth, Corner, [&](int y) { return PixelOf(small, Corner, y); }));
    painter.drawImage(QPoint(rect.x() + Corner, bottom),
                      RepeatedRows(innerWidth, Corner, [&](int y) { return PixelOf(small, Corner, pictureFar + y); }));
    // The side edges: each row is the picture's middle row there.
    QImage leftEdge(Corner, innerHeight, QImage::Format_ARGB32_Premultiplied);
    QImage rightEdge(Corner, innerHeight, QImage::Format_ARGB32_Premultiplied);
    const auto *middle = reinterpret_cast<const QRgb *>(small.constScanLine(Corner));
    for (int y = 0; y < innerHeight; ++y) {
        std::copy(middle, middle + Corner, reinterpret_cast<QRgb *>(leftEdge.scanLine(y)));
        std::copy(middle + pictureFar, middle + pictureFar + Corner, reinterpret_cast<QRgb *>(rightEdge.scanLine(y)));
    }
    painter.drawImage(QPoint(rect.x(), rect.y() + Corner), leftEdge);
    painter.drawImage(QPoint(right, rect.y() + Corner), rightEdge);
    if (qAlpha(inside) == 255)
        painter.fillRect(QRect(rect.x() + Corner, rect.y() + Corner, innerWidth, innerHeight), QColor(inside));
    return true;
}

} // namespace

// What a fresh painter on a picture takes from the painter of the frame.
struct TabFrameStyle::PainterState {
    explicit PainterState(const QPainter &painter)
        : pen(painter.pen()), brush(painter.brush()), font(painter.font()), background(painter.background()),
          backgroundMode(painter.backgroundMode()), hints(painter.renderHints())
    {
    }
    void applyTo(QPainter &painter) const
    {
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.setFont(font);
        painter.setBackground(background);
        painter.setBackgroundMode(backgroundMode);
        painter.setRenderHints(hints);
    }
    QPen pen;
    QBrush brush;
    QFont font;
    QBrush background;
    Qt::BGMode backgroundMode;
    QPainter::RenderHints hints;
};

TabFrameStyle::TabFrameStyle(QStyle *base) : QProxyStyle(base) {}

void TabFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    if (element == PE_FrameTabWidget && option && painter && drawStretched(*option, *painter, widget))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

bool TabFrameStyle::drawStretched(const QStyleOption &option, QPainter &painter, const QWidget *widget) const
{
    const QRect rect = option.rect;
    // A pane of the window's designed size costs the style little to draw;
    // its picture, and the comparison of its look, would cost more memory
    // at start-up than they save there.
    if (rect.width() < PictureSide || rect.height() < PictureSide || !painter.isActive()
        || qint64(rect.width()) * rect.height() < SmallestStretchedPane)
        return false;
    // Whole device pixels, blended as the style blends: on a raster image,
    // neither scaled nor clipped by the painter, at full opacity.
    const QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    const auto *image = dynamic_cast<const QImage *>(device);
    if (!image || engine->type() != QPaintEngine::Raster || device->devicePixelRatioF() != 1.0
        || painter.hasClipping() || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || !Whole(transform.dx()) || !Whole(transform.dy()))
        return false;
    const QImage::Format format = image->format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)
        return false;

    const auto *tabFrame = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(&option);
    const Look look{option.state, tabFrame ? int(tabFrame->shape) : -1, option.direction, option.palette.cacheKey(),
                    format};
    const auto known = std::find_if(m_looks.cbegin(), m_looks.cend(),
                                    [&look](const Look &other) { return other.sameAs(look); });
    if (known == m_looks.cend()) {
        // A new look is drawn by the style, and compared once the window
        // has been painted (not in the way of the window's first paint).
        // A handful of looks at most (active, inactive, disabled); a palette
        // that keeps changing is compared anew each time.
        if (m_looks.size() >= 16)
            m_looks.clear();
        m_looks.append(look);
        compareLater(option, PainterState(painter), widget);
        return false;
    }
    if (!known->compared || !known->stretches)
        return false;
    const QImage small = picture(option, QRect(0, 0, PictureSide, PictureSide), PainterState(painter), widget);
    if (!DrawStretched(painter, rect, small))
        return false;
    ++m_framesStretched;
    return true;
}

void TabFrameStyle::compareLater(const QStyleOption &option, const PainterState &state, const QWidget *widget) const
{
    const auto *tabFrame = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(&option);
    const std::shared_ptr<const QStyleOption> copy =
        tabFrame ? std::shared_ptr<const QStyleOption>(std::make_shared<QStyleOptionTabWidgetFrame>(*tabFrame))
                 : std::make_shared<QStyleOption>(option);
    const Look look = m_looks.last();
    // The widget only informs the style; it may be gone by then.
    const QPointer<QWidget> target(const_cast<QWidget *>(widget));
    QTimer::singleShot(0, this, [this, copy, state, look, target] {
        const auto known =
            std::find_if(m_looks.begin(), m_looks.end(), [&look](const Look &other) { return other.sameAs(look); });
        if (known == m_looks.end() || known->compared)
            return;
        const QImage small = picture(*copy, QRect(0, 0, PictureSide, PictureSide), state, target);
        known->stretches = stretchesAlike(*copy, small, state, look.format, target);
        known->compared = true;
    });
}

QImage TabFrameStyle::picture(const QStyleOption &option, QRect rect, const PainterState &state,
                              const QWidget *widget) const
{
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    state.applyTo(painter);
    painter.translate(-rect.topLeft());
    if (const auto *tabFrame = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(&option)) {
        QStyleOptionTabWidgetFrame copy(*tabFrame);
        copy.rect = rect;
        QProxyStyle::drawPrimitive(PE_FrameTabWidget, &copy, &painter, widget);
    } else {
        QStyleOption copy(option);
        copy.rect = rect;
        QProxyStyle::drawPrimitive(PE_FrameTabWidget, &copy, &painter, widget);
    }
    return image;
}

bool TabFrameStyle::stretchesAlike(const QStyleOption &option, const QImage &small, const PainterState &state,
                                   QImage::Format format, const QWidget *widget) const
{
    const QRect rect = option.rect;
    QImage own = PatternedGround(rect.size() + QSize(2 * Margin, 2 * Margin), format);
    const QPoint shift(Margin - rect.x(), Margin - rect.y());
    {
        QPainter painter(&own);
        state.applyTo(painter);
        painter.translate(shift);
        QProxyStyle::drawPrimitive(PE_FrameTabWidget, &option, &painter, widget);
    }
    // The stretched frame is drawn from whole pictures at whole pixels, so
    // that a band of it has the pixels of the same rows of the whole.
    for (int top = 0; top < own.height(); top += BandRows) {
        const int rows = std::min(BandRows, own.height() - top);
        QImage stretched = PatternedGround(QSize(own.width(), rows), format, top);
        {
            QPainter painter(&stretched);
            painter.translate(shift - QPoint(0, top));
            if (!DrawStretched(painter, rect, small))
                return false;
        }
        if (stretched != own.copy(0, top, own.width(), rows))
            return false;
    }
    return true;
}

void UseTabFrameStyle(QTabWidget &tabs)
{
    static QPointer<TabFrameStyle> style;
    if (!style) {
        style = new TabFrameStyle; // follows the application's style, whichever it is
        style->setParent(QCoreApplication::instance());
    }
    tabs.setStyle(style);
}
