#pragma once

#include <QEvent>
#include <QSize>
#include <QString>
#include <QWidget>

class QContextMenuEvent;
class QPaintEvent;
class QResizeEvent;
class QScrollBar;
class QWheelEvent;

// A text wrapped at word boundaries, always whole: the box is as tall as the
// text needs at its width, within the room its page gives it (setRoom);
// where even that is not enough, a scroll bar at its side shows that more
// follows and reaches it. Setting a text of as many lines as the last one
// only repaints the box: unlike a word-wrapped QLabel, it asks no layout to
// work out sizes again, which a text that changes with every repaint would
// otherwise cost each time. Its context menu copies the text.
class WrappedText : public QWidget {
    Q_OBJECT

public:
    // Never less than `lines` lines of the widget's font tall.
    explicit WrappedText(int lines, QWidget *parent = nullptr);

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

    QString m_text;
    // The last height worked out for the text in the widget's font, at
    // `width` (-1: none): a zoom asks for the same one again after its
    // resize, and wrapping a long text costs a layout of all its words.
    struct Measured {
        int width = -1;
        int height = 0;
    };
    mutable Measured m_measured;
    int m_lines;
    int m_room = 0;
    QScrollBar *m_scrollBar;
};
