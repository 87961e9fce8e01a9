/*
 * Shows an HTML document in a window of its own, above it a button back to the top and one that
 * runs the caller's function for the keys. Making the document is put off: the constructor only
 * stores its maker, and ensureDocument() runs it on the first showSection(). The Contents button,
 * links and outside callers go through showSection(), which keeps m_anchor in step with what was
 * last asked for.
 */
#include "HandbookWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int HandbookWidth = 620;
constexpr int HandbookHeight = 560;

} // namespace

HandbookWindow::HandbookWindow(std::function<QString()> html, std::function<void()> showKeys, QWidget *parent)
    : QWidget(parent, Qt::Window), m_html(std::move(html)), m_showKeys(std::move(showKeys)),
      m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("Handbook"));
    setWindowTitle(QStringLiteral("Velmora_1 handbook"));
    setAccessibleName(QStringLiteral("Handbook"));
    m_browser->setObjectName(QStringLiteral("HandbookText"));
    m_browser->setAccessibleName(QStringLiteral("Handbook text"));
    // Links are followed here: those within the document scroll to their
    // section, and no link loads anything.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HandbookWindow::followLink);

    auto *contents = new QPushButton(QStringLiteral("Contents"), this);
    contents->setObjectName(QStringLiteral("HandbookContentsBtn"));
    contents->setToolTip(QStringLiteral("Back to the handbook's contents"));
    connect(contents, &QPushButton::clicked, this, [this] { showSection(QStringLiteral("contents")); });
    auto *keys = new QPushButton(QStringLiteral("Keys…"), this);
    keys->setObjectName(QStringLiteral("HandbookKeysBtn"));
    keys->setToolTip(QStringLiteral("The sheet of every key (Ctrl+?)"));
    connect(keys, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so without a function the button does nothing.
        if (m_showKeys)
            m_showKeys();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(keys);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);
    resize(HandbookWidth, HandbookHeight);
}

void HandbookWindow::ensureDocument()
{
    if (m_built)
        return;
    // The text is made once and kept; a later showSection() only scrolls it.
    m_built = true;
    m_browser->setHtml(m_html());
}

void HandbookWindow::showSection(const QString &anchor)
{
    ensureDocument();
    // Recorded as asked, even if the document has no such anchor.
    m_anchor = anchor;
    if (!isVisible())
        show();
    // Laid out first, so that the anchor's place is known.
    m_browser->document()->adjustSize();
    // The top is reached by the scroll bar, so it needs no anchor of that name in the HTML.
    if (anchor == QLatin1String("contents"))
        m_browser->verticalScrollBar()->setValue(0);
    else
        m_browser->scrollToAnchor(anchor);
    raise();
    activateWindow();
}

void HandbookWindow::followLink(const QUrl &url)
{
    // Only a bare fragment counts: "#use" calls showSection("use"), while "page.html#use" has a
    // path and is ignored.
    if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
        showSection(url.fragment());
}

void HandbookWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        // Closing only hides the window, as delete-on-close is not set here, so the built text
        // remains for the next showing.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
