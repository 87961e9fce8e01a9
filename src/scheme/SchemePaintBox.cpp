#include "SchemePaintBox.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLatin1String>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QPalette>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <utility>

SchemePaintBox::SchemePaintBox(QWidget *parent) : QWidget(parent), m_description(new DescriptionFeed(*this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The box's colour is the button face, as its text backgrounds are.
    setBackgroundRole(QPalette::Button);
    // The image is made when it is first drawn on or shown: a box on a page
    // not shown yet holds none.
}

QSize SchemePaintBox::sizeHint() const
{
    return size();
}

void SchemePaintBox::setDescriber(std::function<QString()> describe)
{
    m_description->setDescriber(std::move(describe));
}

void SchemePaintBox::descriptionChanged()
{
    m_description->changed();
}

SchemeCanvas &SchemePaintBox::canvas()
{
    ensureImage();
    return m_canvas;
}

const QImage &SchemePaintBox::image()
{
    ensureImage();
    m_canvas.flush();
    return m_image;
}

QSize SchemePaintBox::deviceSize() const
{
    return deviceSize(devicePixelRatioF());
}

QSize SchemePaintBox::deviceSize(qreal ratio) const
{
    return {static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio))};
}

void SchemePaintBox::setZoom(qreal zoom)
{
    if (zoom <= 0 || zoom == m_zoom)
        return;
    m_zoom = zoom;
    requestPlatformPaint();
}

QFont SchemePaintBox::canvasFont(qreal zoom) const
{
    // Zoomed, the texts are drawn as on a screen of that many pixels, where
    // Qt gives up the font's hinting (it serves the pixels of a ratio of 1):
    // the scheme at 200 % is the scheme on a screen of ratio 2.
    QFont canvasFont = font();
    if (zoom != 1.0)
        canvasFont.setHintingPreference(QFont::PreferNoHinting);
    return canvasFont;
}

QSize SchemePaintBox::drawingSize() const
{
    if (m_zoom == 1.0)
        return size();
    return {static_cast<int>(std::lround(width() / m_zoom)), static_cast<int>(std::lround(height() / m_zoom))};
}

void SchemePaintBox::ensureImage()
{
    // The image has the box's device pixels; the zoom is part of its ratio,
    // so that the canvas draws in the designed coordinates. The box's
    // ratio is read once for both (the canvas is asked for twice a frame).
    const qreal deviceRatio = devicePixelRatioF();
    const qreal ratio = deviceRatio * m_zoom;
    const QSize deviceSize = this->deviceSize(deviceRatio);
    if (!m_image.isNull() && m_image.size() == deviceSize && m_image.devicePixelRatio() == ratio)
        return;

    m_canvas.setImage(nullptr);
    m_image = QImage(deviceSize.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(palette().color(backgroundRole()));
    m_canvas.setImage(&m_image);
    m_platformPaintDue = true;
}

void SchemePaintBox::requestPlatformPaint()
{
    m_platformPaintDue = true;
    update();
}

void SchemePaintBox::paintIfDue()
{
    ensureImage();
    if (!m_platformPaintDue)
        return;
    m_platformPaintDue = false;
    prepareForPaint(m_canvas, m_zoom);
    emit paint();
}

void SchemePaintBox::prepareForPaint(SchemeCanvas &canvas, qreal zoom) const
{
    canvas.setFont(canvasFont(zoom));
    canvas.setFontColor(palette().color(QPalette::WindowText));
    canvas.setBrushColor(palette().color(QPalette::Button));
    canvas.Clear(palette().color(backgroundRole()));
}

QImage SchemePaintBox::pictureDrawnBy(const std::function<void(SchemeCanvas &)> &draw, qreal ratio) const
{
    QSize size = deviceSize();
    qreal zoom = m_zoom;
    if (ratio > 0) {
        const QSize drawing = drawingSize();
        size = QSize(static_cast<int>(std::ceil(drawing.width() * ratio)),
                     static_cast<int>(std::ceil(drawing.height() * ratio)));
        zoom = ratio / devicePixelRatioF();
    } else {
        ratio = devicePixelRatioF() * m_zoom;
    }
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(palette().color(backgroundRole()));
    SchemeCanvas canvas(&picture);
    prepareForPaint(canvas, zoom);
    draw(canvas);
    canvas.flush();
    canvas.setImage(nullptr);
    return picture;
}

void SchemePaintBox::updateDrawn()
{
    const QRegion drawn = m_canvas.takeDrawnArea();
    if (m_zoom == 1.0) {
        update(drawn);
        return;
    }
    // The canvas's coordinates are the designed ones: the box's are larger.
    QRegion zoomed;
    for (const QRect &rect : drawn) {
        const int left = static_cast<int>(std::floor(rect.left() * m_zoom));
        const int top = static_cast<int>(std::floor(rect.top() * m_zoom));
        const int right = static_cast<int>(std::ceil((rect.right() + 1) * m_zoom));
        const int bottom = static_cast<int>(std::ceil((rect.bottom() + 1) * m_zoom));
        zoomed += QRect(left, top, right - left, bottom - top);
    }
    update(zoomed);
}

void SchemePaintBox::showCanvas()
{
    if (!m_painting)
        update();
}

void SchemePaintBox::paintEvent(QPaintEvent *event)
{
    {
        const QScopedValueRollback<bool> painting(m_painting, true);
        paintIfDue();
    }
    m_canvas.flush();
    // The image has the box's device pixels, whatever the zoom: drawn over
    // the box it covers them one for one, and the paint's clip keeps it to
    // what is repainted. A frame repaints a few separate parts of the box:
    // each is copied under a clip of its own rectangle, a plain copy of its
    // rows, where a clip of several rectangles would have the painter blend
    // the image into it span by span (and hand tall parts to other threads,
    // which costs more than the copy itself).
    QPainter painter(this);
    const QRectF whole(QPointF(0, 0), QSizeF(m_image.size()) / devicePixelRatioF());
    const QRegion &region = event->region();
    if (region.rectCount() <= 1) {
        painter.drawImage(whole, m_image);
        return;
    }
    for (const QRect &rect : region) {
        painter.setClipRect(rect);
        painter.drawImage(whole, m_image);
    }
}

void SchemePaintBox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
    requestPlatformPaint();
}

void SchemePaintBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    requestPlatformPaint();
}

void SchemePaintBox::watchWindow()
{
    QWindow *window = this->window()->windowHandle();
    if (window == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window;
    m_windowExposed = window && window->isExposed();
    m_windowSizeConfirmed = window ? window->size() : QSize();
    m_windowSystemKeepsContent = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (window)
        window->installEventFilter(this);
}

bool SchemePaintBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        // The platform confirms a new size; its other events of the change
        // are handled before the events posted now.
        m_windowSizeConfirmed = static_cast<QResizeEvent *>(event)->size();
        if (!m_windowResizeConfirmed) {
            m_windowResizeConfirmed = true;
            QTimer::singleShot(0, this, [this] { m_windowResizeConfirmed = false; });
        }
    }
    if (watched == m_watchedWindow && event->type() == QEvent::Expose) {
        const bool wasExposed = m_windowExposed;
        m_windowExposed = m_watchedWindow->isExposed();
        // The window uncovered or shown again: the system asks for a repaint.
        // A Wayland compositor keeps what the window shows and never uncovers
        // it; there Qt exposes a window that is already exposed after each
        // change of its state (it gains or loses the focus), which asks for
        // nothing. The exposes that answer a change of the window's size (a
        // zoom) come until the platform has confirmed it, and with the
        // confirmation: the box has been drawn afresh for that change, and
        // nothing it showed was lost.
        const bool resizing = m_watchedWindow->size() != m_windowSizeConfirmed || m_windowResizeConfirmed;
        const bool uncovered = wasExposed && !m_windowSystemKeepsContent && !resizing;
        if (m_windowExposed && isVisible() && (!wasExposed || uncovered))
            requestPlatformPaint();
    }
    return QWidget::eventFilter(watched, event);
}
