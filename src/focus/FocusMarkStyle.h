#pragma once

#include <QProxyStyle>

// The application's style, with a focus mark (DrawFocusMark) added where
// styles show no keyboard focus or one that does not change with it: on
// scroll bars and sliders (which Fusion draws alike with and without the
// focus), and inside a default push button (which Fusion outlines as it
// outlines a focused one). Set on those controls alone; everything else
// is drawn by the application's style as it is (see ShowFocusMark).
class FocusMarkStyle final : public QProxyStyle {
    Q_OBJECT

public:
    FocusMarkStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};

class QPainter;
class QStyleOption;
class QStyleOptionComplex;
class QWidget;

// Draws `control` in FocusMarkStyle: one style for the whole application,
// made at the first call and gone with the application.
void ShowFocusMark(QWidget &control);
