#pragma once

#include "Handbook.h"

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

class HandbookWindow;
class QWidget;
class RunHistory;
class Scheme;
class ShortcutSheet;
class Simulation;

// The help of the program's window: F1 opens the handbook at the part about
// the control that has the focus; Shift+F1 enters What's This (a click on
// any control, any part of the scheme or the chart explains it with its
// value now), and pressed again explains the control that has the focus;
// Ctrl+? shows the sheet of keys; hovering a part of the scheme shows its
// name and value. The texts are made when they are asked for, from the
// values of that moment.
class HelpController : public QObject {
    Q_OBJECT

public:
    struct Sources {
        QWidget *Window;
        const Simulation &Run;
        const Scheme &Drawing;
        const RunHistory &History;
        HandbookValues Handbook;
    };
    explicit HelpController(Sources sources);
    ~HelpController() override;

    // Opens the handbook (made the first time) at the section `anchor`.
    void openHandbook(const QString &anchor);
    // F1: the handbook at the section of the control that has the focus.
    void openHandbookAtFocus();
    void showShortcutSheet();
    // Shift+F1: What's This, or, when already in it, the focused control's.
    void whatsThis();

    // The What's This text of `widget` at `point` (in its own pixels).
    QString whatsThisAt(const QWidget *widget, QPoint point) const;
    // The tip of the scheme's part at `point` of the paint box, with the area
    // it holds for; empty where there is no part.
    QString schemeTipAt(QPoint point, QRect *area = nullptr) const;

    // Null until first opened.
    HandbookWindow *handbook() const;
    ShortcutSheet *shortcutSheet() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addKeys(QWidget *owner);
    QString decimalSeparator() const;

    Sources m_sources;
    QPointer<HandbookWindow> m_handbook;
    QPointer<ShortcutSheet> m_sheet;
};
