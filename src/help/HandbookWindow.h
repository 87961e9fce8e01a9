#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QTextBrowser;
class QUrl;

// The handbook in a window of its own: the HTML that HandbookHtml() makes,
// in a QTextBrowser, made when the window is first opened. Links within it
// lead to their sections; "Keys" opens the shortcut sheet. Nothing is read
// from or written to a file.
class HandbookWindow : public QWidget {
    Q_OBJECT

public:
    // `html` makes the document; `showKeys` opens the shortcut sheet.
    HandbookWindow(std::function<QString()> html, std::function<void()> showKeys, QWidget *parent = nullptr);

    // Shows the window at the section `anchor` ("contents" for the top).
    void showSection(const QString &anchor);
    // The section last shown or followed by a link.
    QString currentAnchor() const { return m_anchor; }
    QTextBrowser *browser() const { return m_browser; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followLink(const QUrl &url);
    void ensureDocument();

    std::function<QString()> m_html;
    std::function<void()> m_showKeys;
    QTextBrowser *m_browser;
    QString m_anchor;
    bool m_built = false;
};
