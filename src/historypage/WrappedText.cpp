#include "WrappedText.h"

#include <QClipboard>
#include <QChar>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSize>
#include <QSizePolicy>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int SmallestWidth = 40;
// Above and below the text.
constexpr int Padding = 1;
constexpr Qt::Alignment TextFlags = Qt::AlignLeft | Qt::AlignTop;
// Marks where a text offers a shorter variant of itself to drawText.
constexpr QChar LengthVariants(0x9c);

// The text as drawText wraps it: a line feed breaks the line, a carriage
// return and a tab (no tab stops asked for) are spaces.
QString AsWrapped(QString text)
{
    for (QChar &c : text) {
        if (c == u'\n')
            c = QChar::LineSeparator;
        else if (c == u'\r' || c == u'\t')
            c = u' ';
    }
    return text;
}

// The rectangle that paintEvent gives the text: its lines start at its top
// left, and only its width counts.
QRect TextArea(int top, int width)
{
    return {0, top, width, INT_MAX / 2};
}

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

WrappedText::~WrappedText() = default;

int WrappedText::smallestHeight() const
{
    return m_lines * fontMetrics().lineSpacing() + 2 * Padding;
}

bool WrappedText::drawnByQPainter() const
{
    return layoutDirection() == Qt::RightToLeft || m_text.contains(LengthVariants);
}

const WrappedText::Wrapped &WrappedText::wrapped(int lineWidth) const
{
    for (const Wrapped &kept : m_wrapped)
        if (kept.lineWidth == lineWidth)
            return kept;
    Wrapped &made = m_wrapped[m_older];
    m_older = (m_older + 1) % m_wrapped.size();
    made = {};
    made.lineWidth = lineWidth;
    made.layout = std::make_unique<QTextLayout>(AsWrapped(m_text), font(), this);
    QTextLayout &layout = *made.layout;
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setAlignment(Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    // Keeps the shaped glyphs for paintEvent.
    layout.setCacheEnabled(true);
    // Each line starts on a whole pixel, one leading below the one above
    // (the font's own line height, not rounded).
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal height = -leading;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    made.height = static_cast<int>(std::ceil(height));
    made.clipped = !QRectF(TextArea(0, lineWidth)).contains(QRectF(0, 0, widest, height));
    return made;
}

void WrappedText::forgetWrapping()
{
    for (Wrapped &kept : m_wrapped)
        kept = {};
}

int WrappedText::heightForText(int width) const
{
    if (m_text.isEmpty())
        return 2 * Padding;
    if (drawnByQPainter()) {
        const QRect bounds = fontMetrics().boundingRect(TextArea(0, std::max(1, width)),
                                                        int(TextFlags | Qt::TextWordWrap), m_text);
        return bounds.height() + 2 * Padding;
    }
    return wrapped(std::max(1, width)).height + 2 * Padding;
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
    forgetWrapping();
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
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const int offset = scrolls() ? m_scrollBar->value() : 0;
    const QRect area = TextArea(Padding - offset, textWidth());
    if (drawnByQPainter()) {
        painter.drawText(area, int(TextFlags | Qt::TextWordWrap), m_text);
        return;
    }
    const Wrapped &text = wrapped(std::max(0, area.width()));
    // As drawText does, a word wider than the line is cut at its end.
    if (text.clipped)
        painter.setClipRect(QRectF(area), Qt::IntersectClip);
    const QPointF topLeft = QRectF(area).topLeft();
    for (int i = 0; i < text.layout->lineCount(); ++i)
        text.layout->lineAt(i).draw(&painter, topLeft);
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
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        forgetWrapping();
        fit();
    }
}
