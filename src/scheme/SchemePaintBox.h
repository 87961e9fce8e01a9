#pragma once

#include "DescriptionFeed.h"
#include "SchemeCanvas.h"

#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QPaintEvent;
class QResizeEvent;
class QShowEvent;
class QWindow;

// The paint box of the scheme. It keeps a persistent canvas image, so that
// what the program draws outside a paint (a redraw from a Run, every frame)
// stays on screen. A platform paint (the box shown, resized, or its window
// exposed where the window system lost what it showed) resets the canvas
// font and brush to the box's own, fills the box with its background role's
// colour (the button face; the panel it sits on must fill its own background
// with the same role, so that the two meet without a seam) and emits paint(),
// whose handler redraws.
// The program's own update() calls only show the image as it stands.
class SchemePaintBox : public QWidget {
    Q_OBJECT

public:
    explicit SchemePaintBox(QWidget *parent = nullptr);

    // The canvas, sized to the box.
    SchemeCanvas &canvas();
    // The image as shown, after any pending drawing has been finished.
    const QImage &image();

    // Shows what has been drawn on the canvas since the last time: a repaint
    // of those parts.
    void updateDrawn();
    // Shows the whole canvas: a repaint of the box, except while the box is
    // being painted, where the paint under way shows the canvas as the
    // paint() handler leaves it (a repaint asked for then would paint the
    // whole box, and send it to the window system, once more).
    void showCanvas();

    // Performs the platform paint now if one is due (tests and direct
    // callers that need the canvas in its repainted state).
    void paintIfDue();
    bool platformPaintDue() const { return m_platformPaintDue; }
    // Asks for a platform paint, as an exposure does: the paint() handler
    // redraws the whole box when it is next painted.
    void requestPlatformPaint();
    // What `draw` draws on a canvas of the box's size made ready as for a
    // platform paint, on an image of its own: the box's canvas stays as it
    // is. The image has the box's pixels, or with a `ratio` that many pixels
    // for each of the canvas's (the designed size): the scheme drawn afresh
    // at that size, as the box draws it at that zoom on a screen of ratio 1.
    QImage pictureDrawnBy(const std::function<void(SchemeCanvas &)> &draw, qreal ratio = 0) const;

    QSize sizeHint() const override;

    // The scheme is drawn at `zoom` times its size: the canvas keeps the
    // designed coordinates and its image gains the pixels of the zoom.
    void setZoom(qreal zoom);
    qreal zoom() const { return m_zoom; }
    // The box's size in the canvas's coordinates: its designed size.
    QSize drawingSize() const;

    // The scheme in words for screen readers, made when one asks for it: the
    // box's accessible description (see DescriptionFeed).
    void setDescriber(std::function<QString()> describe);
    // What the box shows has changed: an assistive technology is told.
    void descriptionChanged();

signals:
    // A platform paint: the handler draws the scheme on canvas().
    void paint();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSize deviceSize() const;
    // The box's size in device pixels at `ratio`, its device pixel ratio.
    QSize deviceSize(qreal ratio) const;
    // The font, colours and background of a platform paint.
    void prepareForPaint(SchemeCanvas &canvas, qreal zoom) const;
    QFont canvasFont(qreal zoom) const;
    void ensureImage();
    void watchWindow();

    QImage m_image;
    qreal m_zoom = 1.0;
    bool m_painting = false;
    SchemeCanvas m_canvas;
    bool m_platformPaintDue = true;
    QPointer<QWindow> m_watchedWindow;
    bool m_windowExposed = false;
    // The window's size as the platform last confirmed it, and whether it
    // has just done so: exposes then answer the change of size.
    QSize m_windowSizeConfirmed;
    bool m_windowResizeConfirmed = false;
    bool m_windowSystemKeepsContent = false;
    DescriptionFeed *m_description;
};
