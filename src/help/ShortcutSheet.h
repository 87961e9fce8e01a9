#pragma once

#include <QDialog>

class QTextBrowser;

// The sheet of every key (Ctrl+?), written from the key table; Esc or Close
// closes it.
class ShortcutSheet : public QDialog {
    Q_OBJECT

public:
    explicit ShortcutSheet(QWidget *parent = nullptr);

    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
};
