#include "ShortcutSheet.h"

#include "KeyTable.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

constexpr int SheetWidth = 560;
constexpr int SheetHeight = 460;

} // namespace

ShortcutSheet::ShortcutSheet(QWidget *parent) : QDialog(parent), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("ShortcutSheet"));
    setWindowTitle(QStringLiteral("Velmora_1 keys"));
    setAccessibleName(QStringLiteral("Keys"));
    m_browser->setObjectName(QStringLiteral("ShortcutSheetText"));
    m_browser->setOpenLinks(false);
    m_browser->setHtml(QStringLiteral("<html><body><h3>Every key</h3>") + KeysHtmlTable()
                       + QStringLiteral("</body></html>"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addWidget(buttons);
    resize(SheetWidth, SheetHeight);
}
