#include "LabelBackdrop.h"

#include "scheme/BackingStoreWriter.h"

#include <QEvent>
#include <QLabel>
#include <QList>
#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Texts whose pixels each label keeps: the few values of a small count.
constexpr qsizetype MaxShownTexts = 16;

} // namespace

LabelBackdrop *LabelBackdrop::install(QLabel *label)
{
    return new LabelBackdrop(label);
}

LabelBackdrop::LabelBackdrop(QLabel *label) : QObject(label), m_label(label)
{
    // Qt paints no parent under an opaque widget.
    label->setAttribute(Qt::WA_OpaquePaintEvent);
    label->installEventFilter(this);
}

bool LabelBackdrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_label)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        return paint(static_cast<QPaintEvent *>(event));
    case QEvent::Move:
        // Qt moves an opaque widget's pixels along with it instead of
        // repainting it: over what now lies beneath, the label paints again.
        m_label->update();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::ScreenChangeInternal:
        m_stale = true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool LabelBackdrop::paint(QPaintEvent *event)
{
    // Rendered on its own, the label is its text alone, as a transparent
    // label would be.
    if (BackingStoreWriter::paintsAlone(*m_label))
        return false;
    if (!isCurrent())
        capture();
    std::optional<BackingStoreWriter> store = BackingStoreWriter::forPaintOf(*m_label);
    if (!store) {
        // Rendered elsewhere (QWidget::grab()), or a store a painter must
        // paint into: the copy, then the label's own paint.
        QPainter painter(m_label);
        painter.drawImage(QPoint(0, 0), m_pixels);
        return false;
    }

    const QString text = m_label->text();
    const auto shown = m_shown.constFind(text);
    if (shown != m_shown.constEnd()) {
        store->write(*shown, event->region());
        return true;
    }
    store->write(m_pixels, event->region());
    // The label's own paint, here, so that its pixels can be kept after it:
    // those of a text seen before, which may come back again.
    static_cast<QObject *>(m_label.data())->event(event);
    if (m_seen.contains(text) && (QRegion(m_label->rect()) - event->region()).isEmpty()) {
        if (m_shown.size() >= MaxShownTexts)
            m_shown.clear();
        m_shown.insert(text, store->read(m_pixels.size()));
    } else {
        if (m_seen.size() >= MaxShownTexts)
            m_seen.clear();
        m_seen.insert(text);
    }
    return true;
}

bool LabelBackdrop::isCurrent() const
{
    return !m_stale && m_label->size() == m_size && m_label->devicePixelRatioF() == m_ratio
           && m_label->mapTo(m_label->window(), QPoint(0, 0)) == m_placeInWindow;
}

void LabelBackdrop::capture()
{
    QWidget *window = m_label->window();
    m_size = m_label->size();
    m_ratio = m_label->devicePixelRatioF();
    m_placeInWindow = m_label->mapTo(window, QPoint(0, 0));
    m_pixels = QImage(QSize(static_cast<int>(std::ceil(m_size.width() * m_ratio)),
                            static_cast<int>(std::ceil(m_size.height() * m_ratio))),
                      QImage::Format_ARGB32_Premultiplied);
    m_pixels.setDevicePixelRatio(m_ratio);
    m_pixels.fill(Qt::transparent);
    m_shown.clear();
    m_seen.clear();

    // As the window paints itself: each widget on the way down from the
    // window to the label by itself, after the siblings below it with all
    // their children. Widgets above the label paint over it anyway.
    QList<QWidget *> way;
    for (QWidget *widget = m_label; widget != window; widget = widget->parentWidget())
        way.prepend(widget);
    renderUnderLabel(window, false, true);
    QWidget *parent = window;
    for (QWidget *next : std::as_const(way)) {
        for (QObject *child : parent->children()) {
            if (child == next)
                break;
            auto *sibling = qobject_cast<QWidget *>(child);
            if (sibling && !sibling->isWindow() && sibling->isVisible())
                renderUnderLabel(sibling, true, false);
        }
        if (next != m_label)
            renderUnderLabel(next, false, false);
        parent = next;
    }
    m_stale = false;
}

void LabelBackdrop::renderUnderLabel(QWidget *widget, bool withChildren, bool asWindow)
{
    QWidget *window = m_label->window();
    const QRect label(m_placeInWindow, m_size);
    const QRect placed(asWindow ? QPoint(0, 0) : widget->mapTo(window, QPoint(0, 0)), widget->size());
    const QRect under = label & placed;
    if (under.isEmpty())
        return;
    QWidget::RenderFlags flags;
    if (asWindow)
        flags |= QWidget::DrawWindowBackground;
    if (withChildren)
        flags |= QWidget::DrawChildren;
    widget->render(&m_pixels, under.topLeft() - label.topLeft(), QRegion(under.translated(-placed.topLeft())), flags);
}
