#pragma once

#include <QImage>
#include <QList>
#include <QProxyStyle>
#include <QRect>

class QPainter;
class QStyleOption;
class QTabWidget;
class QWidget;

// The application's style, whose frame of a tab widget's pane is drawn from
// a small picture of it: its corners as they are, its edges and its inside
// stretched from the picture's middle rows and columns. Fusion's frame is a
// fill and three rectangles of translucent lines, which the raster engine
// draws pixel by pixel: about 3 ms at 400 % on a large pane, as much as the
// rest of the window. A pane not much larger than the window's designed
// one is left to the style. The picture is drawn by the style itself. A look of
// the frame (its state, palette, direction and shape) is drawn by the style
// when first seen, and then, from the event queue, the stretched frame is
// compared once with the style's own, pixel for pixel, over a patterned
// ground at that size: a look that differs (a gradient, a texture, a gap
// under the selected tab) is drawn by the style each time, as it is where
// the painter is scaled, rotated, clipped, translucent or not on whole
// device pixels.
class TabFrameStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // Over `base` (taking it); without one, over the application's style.
    explicit TabFrameStyle(QStyle *base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // How many frames have been drawn stretched so far.
    int framesStretched() const { return m_framesStretched; }

private:
    struct Look {
        QStyle::State state;
        int shape;
        Qt::LayoutDirection direction;
        qint64 palette;
        QImage::Format format;
        bool compared = false;
        bool stretches = false;
        bool sameAs(const Look &other) const
        {
            return state == other.state && shape == other.shape && direction == other.direction
                   && palette == other.palette && format == other.format;
        }
    };
    struct PainterState;

    // Draws the frame stretched from its picture; false where it cannot.
    bool drawStretched(const QStyleOption &option, QPainter &painter, const QWidget *widget) const;
    // Compares the stretched frame of the look just added with the style's
    // own, from the event queue.
    void compareLater(const QStyleOption &option, const PainterState &state, const QWidget *widget) const;
    // The frame of `option` drawn by the style with its rect at `rect`, on
    // a transparent picture of that size, by a painter set as `state`.
    QImage picture(const QStyleOption &option, QRect rect, const PainterState &state, const QWidget *widget) const;
    // Whether the frame stretched from `small` over the option's rect is the
    // style's own frame there, pixel for pixel, on an image of `format`.
    bool stretchesAlike(const QStyleOption &option, const QImage &small, const PainterState &state,
                        QImage::Format format, const QWidget *widget) const;

    mutable QList<Look> m_looks;
    mutable int m_framesStretched = 0;
};

// Draws the frame of `tabs` in TabFrameStyle: one style for the whole
// application, made at the first call and gone with the application.
void UseTabFrameStyle(QTabWidget &tabs);
