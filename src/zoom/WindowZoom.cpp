#include "WindowZoom.h"

#include <QFrame>
#include <QLatin1String>
#include <QLayout>
#include <QStackedWidget>
#include <QString>

#include <cmath>

namespace {

int ScaledLength(int length, int percent)
{
    return static_cast<int>(std::lround(length * percent / 100.0));
}

// Whether the form places `widget` itself: a named control not laid out by
// a layout, nor a page of a stacked or tabbed container, nor a part that a
// Qt control makes of its own.
bool PlacedByForm(const QWidget &widget)
{
    const QString name = widget.objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        return false;
    const QWidget *parent = widget.parentWidget();
    if (!parent || qobject_cast<const QStackedWidget *>(parent))
        return false;
    const QLayout *layout = parent->layout();
    return !layout || layout->indexOf(&widget) < 0;
}

} // namespace

QFont WindowZoom::Scaled(const QFont &font, int percent)
{
    // Rounded down: a text never outgrows the box that the zoom gives it.
    QFont scaled = font;
    if (font.pixelSize() > 0)
        scaled.setPixelSize(std::max(1, font.pixelSize() * percent / 100));
    else if (font.pointSizeF() > 0)
        scaled.setPointSizeF(font.pointSizeF() * percent / 100.0);
    return scaled;
}

QRect WindowZoom::Scaled(const QRect &rect, int percent)
{
    const int left = ScaledLength(rect.x(), percent);
    const int top = ScaledLength(rect.y(), percent);
    const int right = ScaledLength(rect.x() + rect.width(), percent);
    const int bottom = ScaledLength(rect.y() + rect.height(), percent);
    return {left, top, right - left, bottom - top};
}

void WindowZoom::capture(QWidget &window)
{
    m_window = &window;
    m_designedSize = window.size();
    m_windowFont = window.font();
    m_percent = 100;
    m_offset = {};
    m_widgets.clear();
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->isWindow())
            continue;
        Designed designed;
        designed.widget = widget;
        designed.placed = PlacedByForm(*widget);
        designed.geometry = widget->geometry();
        designed.ownFont = widget->testAttribute(Qt::WA_SetFont);
        designed.font = widget->font();
        if (auto *frame = qobject_cast<QFrame *>(widget); frame && designed.placed) {
            designed.frameRect = frame->frameRect();
            designed.ownFrameRect = designed.frameRect != frame->rect();
        }
        m_widgets.append(designed);
    }
}

void WindowZoom::apply(int percent, QPoint offset)
{
    if (!m_window)
        return;
    m_percent = percent;
    m_offset = offset;
    m_window->setFont(Scaled(m_windowFont, percent));
    for (const Designed &designed : std::as_const(m_widgets)) {
        QWidget *widget = designed.widget;
        if (!widget)
            continue;
        // A font that a fitter set since is given up: the label inherits
        // the zoomed font again, and is fitted anew in it.
        if (!m_keepFont.contains(widget))
            widget->setFont(designed.ownFont ? Scaled(designed.font, percent) : QFont());
        if (!designed.placed)
            continue;
        QRect geometry = Scaled(designed.geometry, percent);
        if (widget->parentWidget() == m_window)
            geometry.translate(offset);
        widget->setGeometry(geometry);
        if (designed.ownFrameRect)
            static_cast<QFrame *>(widget)->setFrameRect(Scaled(designed.frameRect, percent));
    }
}
