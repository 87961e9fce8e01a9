/*
 * Adds the focus mark on top of what the application's style draws. Both overrides let the base
 * style draw first and then call DrawFocusMark(), since a mark drawn earlier could be painted
 * over. ShowFocusMark() puts the one shared style object on a control.
 */
#include "FocusMarkStyle.h"

#include "FocusMark.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

namespace {

// How far inside a push button's edge its mark lies: inside the bevel that
// every style draws there.
constexpr int ButtonMarkInset = 3;

bool HasFocus(const QStyleOption *option)
{
    return option && (option->state & QStyle::State_HasFocus);
}

} // namespace

// No base style: the proxy follows the application's, whichever it is.
FocusMarkStyle::FocusMarkStyle() = default;

void FocusMarkStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                        QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if ((control == CC_ScrollBar || control == CC_Slider) && HasFocus(option) && painter)
        DrawFocusMark(*painter, option->rect, option->palette);
}

void FocusMarkStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_PushButton || !HasFocus(option) || !painter)
        return;
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    // The inset keeps the mark off the outline: a button of 80 by 24 gets one of 74 by 18,
    // starting at (3, 3).
    if (button && (button->features & QStyleOptionButton::DefaultButton))
        DrawFocusMark(*painter,
                      option->rect.adjusted(ButtonMarkInset, ButtonMarkInset, -ButtonMarkInset, -ButtonMarkInset),
                      option->palette);
}

void ShowFocusMark(QWidget &control)
{
    // QWidget::setStyle() takes no ownership, so the application object is made the parent. The
    // QPointer turns null when that object deletes the style, and a later call then makes a new
    // one.
    static QPointer<FocusMarkStyle> style;
    if (!style) {
        style = new FocusMarkStyle;
        style->setParent(QCoreApplication::instance());
    }
    control.setStyle(style);
}
