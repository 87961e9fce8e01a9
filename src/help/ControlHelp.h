#pragma once

#include <QString>

class QWidget;

// What each control of the window is, for What's This and for the handbook:
// the topic of a control (its anchor in the handbook), and two or three
// sentences on it with its value now, read from the controls themselves.
struct ControlTopic {
    QString Anchor; // the handbook's section on it
    QString Title;
};

// The topic of `widget` or, for a part of a control (a tab bar, a scroll
// bar's box) or a control the table does not know, of the nearest parent it
// knows; the window's contents at the last.
ControlTopic TopicOf(const QWidget *widget);
// Whether the table has a topic of `widget`'s own.
bool HasOwnTopic(const QWidget *widget);

// The What's This text of `widget` with its value now. `window` is the
// program's window, whose controls the values are read from. A widget the
// table does not know says its accessible name and tip.
QString ControlWhatsThis(const QWidget *widget, const QWidget *window);
