#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <optional>

class QEvent;

// A widget that fills itself with the one colour its ancestors paint beneath
// it, where they paint one: a change on it (a read-out's new text on the
// Demonstration page) is then repainted on it alone, without the ancestors
// under it (the tab widget's pane and frame, the window's background), and
// every pixel stays as it was.
//
// What lies beneath is worked out from the ancestors' own painting, each
// rendered without its children from the window down (QWidget::render),
// whenever it may have changed: the widget shown, moved or resized, an
// ancestor moved, resized, restyled or given another palette, the window
// activated or deactivated. Until then, and where the ancestors paint more
// than one colour beneath it (a style's gradient, a texture) or the device
// pixels do not line up with its logical ones, the widget stays transparent,
// as Qt makes it. A change of geometry alone (a zoom, a move) leaves a fill
// that still lies on whole device pixels in place for the widget's next
// paint, and the colour beneath is worked out again right after that paint
// (should it differ, the widget is repainted then).
//
// The colour is kept in the widget's AlternateBase role, its background role
// then, which only item views paint with (their alternate rows): the roles
// that the widget's children paint with stay as they are. A widget given a
// palette of its own before is left transparent.
class SolidBackground : public QObject {
public:
    explicit SolidBackground(QWidget &widget);

    // The colour the widget fills itself with now, if it does.
    std::optional<QColor> colour() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Transparent now; looked at again from the event queue.
    void invalidate();
    // The widget or an ancestor moved or resized: a filled widget that
    // still lies on whole device pixels keeps its fill for its next paint,
    // and is looked at again once it has been painted.
    void geometryChanged();
    void examineSoon();
    void examine();
    void watchScreen();
    // Whether the widget lies on whole device pixels of its window.
    bool onWholePixels() const;
    // The one colour beneath the widget, if there is one.
    std::optional<QColor> colourBeneath() const;

    QWidget &m_widget;
    QList<QPointer<QWidget>> m_ancestors; // from the parent up to the window
    QPointer<QWindow> m_watchedWindow;
    const bool m_foreignPalette;
    bool m_examinePending = false;
    bool m_examineAfterPaint = false;
};
