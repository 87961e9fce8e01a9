/*
 * Puts off building a tool button's menu by watching the button's events and Qt's accessibility
 * activation, both of which lead to menu(). The constructor either builds the menu at once or
 * lends the actions to the button and starts both watches. menu() then moves the actions into the
 * menu and ends the event watch.
 */
#include "DeferredButtonMenu.h"

#include <QAccessible>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QToolButton>

DeferredButtonMenu::DeferredButtonMenu(QToolButton &button, const QString &name, const QString &accessibleName,
                                       const QList<QAction *> &actions)
    : QObject(&button), m_button(button), m_name(name), m_accessibleName(accessibleName), m_actions(actions)
{
    if (QAccessible::isActive()) {
        menu();
        return;
    }
    m_button.addActions(m_actions);
    m_button.installEventFilter(this);
    QAccessible::installActivationObserver(this);
}

DeferredButtonMenu::~DeferredButtonMenu()
{
    // Not before: Qt may be telling every observer in turn.
    QAccessible::removeActivationObserver(this);
}

void DeferredButtonMenu::accessibilityActiveChanged(bool active)
{
    if (active)
        menu();
}

QMenu *DeferredButtonMenu::menu()
{
    // The pointer clears itself if the window destroys the menu, so a later call would build a new
    // one.
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(m_button.window());
    m_menu->setObjectName(m_name);
    m_menu->setAccessibleName(m_accessibleName);
    m_menu->addActions(m_actions);
    m_button.setMenu(m_menu);
    // The menu holds them now; the button draws its arrow for the menu.
    for (QAction *action : m_actions)
        m_button.removeAction(action);
    m_button.removeEventFilter(this);
    return m_menu;
}

bool DeferredButtonMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_button) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Shortcut:
            // The filter runs before the button handles the event, which is then passed on, so
            // this same press already finds the menu set.
            menu();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
