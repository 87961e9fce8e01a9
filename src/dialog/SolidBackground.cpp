#include "SolidBackground.h"

#include <QBrush>
#include <QEvent>
#include <QImage>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QScreen>
#include <QSize>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include <cmath>

namespace {

constexpr QPalette::ColorRole BackgroundRole = QPalette::AlternateBase;

// Logical rows rendered at a time: a few kilobytes, whatever the widget's
// size; 16 rows are whole device rows at ratios of 1.25, 1.5 and 1.75.
constexpr int BandRows = 16;

bool whole(qreal value)
{
    return value == std::floor(value);
}

} // namespace

SolidBackground::SolidBackground(QWidget &widget)
    : QObject(&widget), m_widget(widget), m_foreignPalette(widget.testAttribute(Qt::WA_SetPalette))
{
    for (QWidget *ancestor = widget.parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        m_ancestors.append(ancestor);
        ancestor->installEventFilter(this);
        if (ancestor->isWindow())
            break;
    }
    widget.installEventFilter(this);
    invalidate();
}

std::optional<QColor> SolidBackground::colour() const
{
    if (!m_widget.autoFillBackground() || m_widget.backgroundRole() != BackgroundRole)
        return std::nullopt;
    return m_widget.palette().color(BackgroundRole);
}

bool SolidBackground::eventFilter(QObject *watched, QEvent *event)
{
    const bool own = watched == &m_widget;
    switch (event->type()) {
    case QEvent::Show:
        // Shown again, it is looked at before its first paint: what lies
        // beneath may have changed in ways a hidden widget does not hear of.
        if (own) {
            watchScreen();
            invalidate();
        }
        break;
    case QEvent::Paint:
        // Painted with the fill it kept: looked at again after this paint,
        // which reaches the screen first.
        if (own && m_examineAfterPaint) {
            m_examineAfterPaint = false;
            examineSoon();
        }
        break;
    case QEvent::ActivationChange:
        if (own)
            invalidate();
        break;
    case QEvent::PaletteChange:
        // The widget's own palette change is the one made here.
        if (!own)
            invalidate();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        geometryChanged();
        break;
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
        invalidate();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void SolidBackground::watchScreen()
{
    // Another screen may have another ratio of device pixels.
    QWindow *window = m_widget.window()->windowHandle();
    if (!window || window == m_watchedWindow)
        return;
    if (m_watchedWindow)
        disconnect(m_watchedWindow, &QWindow::screenChanged, this, nullptr);
    m_watchedWindow = window;
    connect(window, &QWindow::screenChanged, this, &SolidBackground::invalidate);
}

void SolidBackground::geometryChanged()
{
    // A zoom moves and resizes the widget and all its ancestors: the colour
    // beneath it is the pane's as before, and looking at it (rendering the
    // ancestors over the whole widget) would delay the zoomed window's first
    // paint by milliseconds.
    if (colour() && !m_examinePending && onWholePixels()) {
        m_examineAfterPaint = true;
        return;
    }
    invalidate();
}

void SolidBackground::invalidate()
{
    m_examineAfterPaint = false;
    if (m_widget.autoFillBackground())
        m_widget.setAutoFillBackground(false);
    examineSoon();
}

void SolidBackground::examineSoon()
{
    if (m_examinePending)
        return;
    m_examinePending = true;
    QTimer::singleShot(0, this, [this] {
        m_examinePending = false;
        examine();
    });
}

void SolidBackground::examine()
{
    // A widget with a palette of its own is left as it is.
    if (!m_widget.isVisible() || m_foreignPalette)
        return; // a hidden one is looked at when shown
    const std::optional<QColor> beneath = colourBeneath();
    if (!beneath) {
        // A fill kept through a change of geometry is given up.
        if (m_widget.autoFillBackground())
            m_widget.setAutoFillBackground(false);
        return;
    }
    if (m_widget.palette().color(BackgroundRole) != *beneath) {
        // That role alone is the widget's own: the others it inherits, as
        // its children do.
        QPalette palette;
        palette.setBrush(BackgroundRole, QBrush(*beneath));
        m_widget.setPalette(palette);
    }
    m_widget.setBackgroundRole(BackgroundRole);
    m_widget.setAutoFillBackground(true);
}

bool SolidBackground::onWholePixels() const
{
    if (m_ancestors.isEmpty())
        return false;
    for (const QPointer<QWidget> &ancestor : m_ancestors) {
        if (!ancestor)
            return false;
    }
    QWidget *window = m_ancestors.last();
    if (!window->isWindow())
        return false;
    const qreal ratio = m_widget.devicePixelRatioF();
    const QRect inWindow(m_widget.mapTo(window, QPoint(0, 0)), m_widget.size());
    return !m_widget.size().isEmpty() && whole(inWindow.left() * ratio) && whole(inWindow.top() * ratio)
           && whole(inWindow.width() * ratio) && whole(inWindow.height() * ratio) && whole(BandRows * ratio);
}

std::optional<QColor> SolidBackground::colourBeneath() const
{
    // Whole device pixels, so that the widget's fill covers the same pixels
    // as the painting beneath it did.
    if (!onWholePixels())
        return std::nullopt;
    QWidget *window = m_ancestors.last();
    const qreal ratio = m_widget.devicePixelRatioF();

    const int deviceWidth = static_cast<int>(m_widget.width() * ratio);
    QImage band(QSize(deviceWidth, static_cast<int>(BandRows * ratio)), QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    std::optional<QRgb> colour;
    for (int top = 0; top < m_widget.height(); top += BandRows) {
        const int rows = std::min(BandRows, m_widget.height() - top);
        band.fill(Qt::transparent);
        // The window's background, then each ancestor's own painting over it.
        for (qsizetype i = m_ancestors.size() - 1; i >= 0; --i) {
            QWidget *ancestor = m_ancestors.at(i);
            const QRect source(m_widget.mapTo(ancestor, QPoint(0, top)), QSize(m_widget.width(), rows));
            ancestor->render(&band, QPoint(0, 0), QRegion(source),
                             ancestor == window ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
        }
        const int deviceRows = static_cast<int>(rows * ratio);
        for (int y = 0; y < deviceRows; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(band.constScanLine(y));
            for (int x = 0; x < deviceWidth; ++x) {
                if (!colour) {
                    if (qAlpha(row[x]) != 255)
                        return std::nullopt;
                    colour = row[x];
                } else if (row[x] != *colour) {
                    return std::nullopt;
                }
            }
        }
    }
    if (!colour)
        return std::nullopt;
    return QColor::fromRgb(*colour);
}
