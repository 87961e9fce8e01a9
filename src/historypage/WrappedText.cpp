#include "WrappedText.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSize>
#include <QSizePolicy>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace {

constexpr int SmallestWidth = 40;
// Above and below the text.
constexpr int Padding = 1;
constexpr Qt::Alignment TextFlags = Qt::AlignLeft | Qt::AlignTop;

} // namespace

WrappedText::WrappedText(int lines, QWidget *parent)
    : QWidget(parent), m_lines(lines), m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scrollBar->hide();
    m_scrollBar->setObjectName(QStringLiteral("WhyTextScrollBar"));
    m_scrollBar->setAccessibleName(QStringLiteral("More of the text"));
    connect(m_scrollBar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    setFixedHeight(smallestHeight());
}

int WrappedText::smallestHeight() const
{
    return m_lines * fontMetrics().lineSpacing() + 2 * Padding;
}

int WrappedText::heightForText(int width) const
{
    if (m_text.isEmpty())
        return 2 * Padding;
    if (width == m_measured.width)
        return m_measured.height;
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, std::max(1, width), INT_MAX / 2),
                                                    int(TextFlags | Qt::TextWordWrap), m_text);
    m_measured = {width, bounds.height() + 2 * Padding};
    return m_measured.height;
}

int WrappedText::textWidth() const
{
    return scrolls() ? width() - m_scrollBar->sizeHint().width() : width();
}

bool WrappedText::scrolls() const
{
    return !m_scrollBar->isHidden();
}

void WrappedText::fit()
{
    const int smallest = smallestHeight();
    const int whole = std::max(smallest, heightForText(width()));
    const int most = m_room > 0 ? std::max(smallest, m_room) : INT_MAX;
    int height = std::min(whole, most);
    const bool scroll = whole > most;
    if (scroll) {
        // The scroll bar takes its width from the text, which may then need
        // another line.
        const int barWidth = m_scrollBar->sizeHint().width();
        const int scrolled = heightForText(width() - barWidth);
        m_scrollBar->setGeometry(width() - barWidth, 0, barWidth, height);
        m_scrollBar->setRange(0, std::max(0, scrolled - height));
        m_scrollBar->setPageStep(height);
        m_scrollBar->setSingleStep(fontMetrics().lineSpacing());
    } else {
        m_scrollBar->setValue(0);
    }
    m_scrollBar->setVisible(scroll);
    if (height != this->height() || minimumHeight() != maximumHeight())
        setFixedHeight(height);
}

void WrappedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_measured = {};
    fit();
    update();
}

void WrappedText::setRoom(int pixels)
{
    if (pixels == m_room)
        return;
    m_room = pixels;
    fit();
}

QSize WrappedText::sizeHint() const
{
    return {SmallestWidth, height()};
}

QSize WrappedText::minimumSizeHint() const
{
    return sizeHint();
}

void WrappedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const int offset = scrolls() ? m_scrollBar->value() : 0;
    const QRect area(0, Padding - offset, textWidth(), INT_MAX / 2);
    painter.drawText(area, int(TextFlags | Qt::TextWordWrap), m_text);
}

void WrappedText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        fit();
}

void WrappedText::wheelEvent(QWheelEvent *event)
{
    if (scrolls())
        QGuiApplication::sendEvent(m_scrollBar, event);
    else
        QWidget::wheelEvent(event);
}

void WrappedText::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy"), this, [this] { QGuiApplication::clipboard()->setText(m_text); });
    menu.exec(event->globalPos());
}

void WrappedText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_measured = {};
        fit();
    }
}
