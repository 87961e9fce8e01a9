#pragma once

#include <QString>
#include <QWidget>

// A text wrapped at word boundaries into a box of fixed height. Setting a
// new text only repaints the box: unlike a word-wrapped QLabel, it asks no
// layout to work out sizes again, which a text that changes with every
// repaint would otherwise cost each time. Its context menu copies the text.
class WrappedText : public QWidget {
    Q_OBJECT

public:
    // Room for `lines` lines of the widget's font.
    explicit WrappedText(int lines, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int boxHeight() const;

    QString m_text;
    int m_lines;
};
