#pragma once

#include <QAccessible>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QEvent;
class QToolButton;

// The menu of a tool button, made when it is first needed: before the
// button is pressed (by the pointer, a key or its shortcut), and as soon as
// an assistive technology is active, which then hears of a button with a
// menu. Until then the button holds the menu's actions itself, so that it
// shows its menu arrow as it does with the menu; a start makes no menu
// nobody opens.
class DeferredButtonMenu final : public QObject, private QAccessible::ActivationObserver {
    Q_OBJECT

public:
    // The menu named `name` and `accessibleName`, with `actions`, for `button`
    // (which owns this).
    DeferredButtonMenu(QToolButton &button, const QString &name, const QString &accessibleName,
                       const QList<QAction *> &actions);
    ~DeferredButtonMenu() override;

    // The menu, made now if it was not.
    QMenu *menu();
    bool made() const { return m_menu != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void accessibilityActiveChanged(bool active) override;

    QToolButton &m_button;
    QString m_name;
    QString m_accessibleName;
    QList<QAction *> m_actions;
    QPointer<QMenu> m_menu;
};
