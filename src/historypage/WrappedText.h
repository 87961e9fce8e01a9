#pragma once

#include <QEvent>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <memory>

class QContextMenuEvent;
class QPaintEvent;
class QResizeEvent;
class QScrollBar;
class QTextLayout;
class QWheelEvent;

// A text wrapped at word boundaries, always whole: the box is as tall as the
// text needs at its width, within the room its page gives it (setRoom);
// where even that is not enough, a scroll bar at its side shows that more
// follows and reaches it. Setting a text of as many lines as the last one
// only repaints the box: unlike a word-wrapped QLabel, it asks no layout to
// work out sizes again, which a text that changes with every repaint would
// otherwise cost each time. The text is laid out once for its width and font
// (as QPainter::drawText wraps it, pixel for pixel) and that layout both
// measures the box and paints it. Its context menu copies the text.
class WrappedText : public QWidget {
    Q_OBJECT

public:
    // Never less than `lines` lines of the widget's font tall.
    explicit WrappedText(int lines, QWidget *parent = nullptr);
    ~WrappedText() override;

    QString text() const { return m_text; }
    void setText(const QString &text);

    // The most height, in pixels, that the box may take; 0 for no limit.
    void setRoom(int pixels);
    int room() const { return m_room; }
    // The height that the whole text takes at `width`, padding included.
    int heightForText(int width) const;
    // Whether the text is taller than the box, which then scrolls.
    bool scrolls() const;
    QScrollBar *scrollBar() const { return m_scrollBar; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int smallestHeight() const;
    int textWidth() const;
    // The box's height and scroll bar for the text, the width and the room.
    void fit();

    // The text wrapped at one line width in the widget's font, as a
    // word-wrapped QPainter::drawText wraps it.
    struct Wrapped {
        int lineWidth = -1; // -1: nothing laid out
        // The height of its lines, as QFontMetrics::boundingRect gives it.
        int height = 0;
        // Whether drawText would clip the text to its rectangle, as it does
        // where a word is wider than the line.
        bool clipped = false;
        std::unique_ptr<QTextLayout> layout;
    };
    // The text wrapped at `lineWidth`. The box asks for two widths, its own
    // and the one beside the scroll bar, so the last two are kept.
    const Wrapped &wrapped(int lineWidth) const;
    void forgetWrapping();
    // Whether the text is one that drawText lays out otherwise than
    // wrapped() does (several length variants, or right to left), and so
    // is measured and drawn by QFontMetrics and QPainter themselves.
    bool drawnByQPainter() const;

    QString m_text;
    mutable std::array<Wrapped, 2> m_wrapped;
    // Which of m_wrapped to replace next.
    mutable std::size_t m_older = 0;
    int m_lines;
    int m_room = 0;
    QScrollBar *m_scrollBar;
};
