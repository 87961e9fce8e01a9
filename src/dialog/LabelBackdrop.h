#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>

class QLabel;
class QPaintEvent;
class QRegion;
class QWidget;

// Makes a label that is written often opaque: it paints what lies beneath it
// itself, from a copy of its parents' pixels, and then its text on it, so
// that a new text repaints the label alone and not every parent under it.
// The pixels are the same as a transparent label's.
//
// The copy is taken at the label's first paint and again whenever what lies
// beneath can have changed: a new size or place in the window, a new palette,
// style, font, enabled state, window activation, screen or ratio.
//
// Where the label paints into a backing store that is an image of whole
// device pixels per logical pixel, the copy is written into it directly, and
// the label's pixels for each text it has shown more than once are kept (a
// few) and written again when the text comes back, without painting it.
class LabelBackdrop final : public QObject {
    Q_OBJECT

public:
    // Installs itself on the label, as a child of it.
    static LabelBackdrop *install(QLabel *label);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LabelBackdrop(QLabel *label);

    bool paint(QPaintEvent *event);
    bool isCurrent() const;
    void capture();
    // Renders `widget` into the copy where it lies under the label.
    void renderUnderLabel(QWidget *widget, bool withChildren, bool asWindow);

    QPointer<QLabel> m_label;
    QImage m_pixels;
    bool m_stale = true;
    QSize m_size;
    QPoint m_placeInWindow;
    qreal m_ratio = 0.0;
    // The label's whole pixels by text, over the present copy, for texts
    // shown more than once.
    QHash<QString, QImage> m_shown;
    QSet<QString> m_seen;
};
