#include "SchemePaintBox.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>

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
    const qreal ratio = devicePixelRatioF();
    return {static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio))};
}

void SchemePaintBox::ensureImage()
{
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize = this->deviceSize();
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
    prepareForPaint(m_canvas);
    emit paint();
}

void SchemePaintBox::prepareForPaint(SchemeCanvas &canvas) const
{
    canvas.setFont(font());
    canvas.setFontColor(palette().color(QPalette::WindowText));
    canvas.setBrushColor(palette().color(QPalette::Button));
    canvas.Clear(palette().color(backgroundRole()));
}

QImage SchemePaintBox::pictureDrawnBy(const std::function<void(SchemeCanvas &)> &draw) const
{
    QImage picture(deviceSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(palette().color(backgroundRole()));
    SchemeCanvas canvas(&picture);
    prepareForPaint(canvas);
    draw(canvas);
    canvas.flush();
    canvas.setImage(nullptr);
    return picture;
}

void SchemePaintBox::updateDrawn()
{
    update(m_canvas.takeDrawnArea());
}

void SchemePaintBox::paintEvent(QPaintEvent *)
{
    paintIfDue();
    m_canvas.flush();
    // The image has the box's device pixels: drawn at the box's origin it
    // covers them one for one, and the paint's clip keeps it to what is
    // repainted.
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_image);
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
    m_windowSystemKeepsContent = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (window)
        window->installEventFilter(this);
}

bool SchemePaintBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Expose) {
        const bool wasExposed = m_windowExposed;
        m_windowExposed = m_watchedWindow->isExposed();
        // The window uncovered or shown again: the system asks for a repaint.
        // A Wayland compositor keeps what the window shows and never uncovers
        // it; there Qt exposes a window that is already exposed after each
        // change of its state (it gains or loses the focus), which asks for
        // nothing.
        const bool uncovered = wasExposed && !m_windowSystemKeepsContent;
        if (m_windowExposed && isVisible() && (!wasExposed || uncovered))
            requestPlatformPaint();
    }
    return QWidget::eventFilter(watched, event);
}
