#pragma once

#include "CountingBeeper.h"
#include "FixedClock.h"

#include "dialog/TPagesDlg.h"
#include "scheme/SchemePaintBox.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QLatin1String>
#include <QRect>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRgb>
#include <QScrollBar>
#include <QSlider>
#include <QString>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

// A dialog with a counting beeper and a clock that stands still, and quick
// access to its controls by their names.
struct DialogFixture {
    explicit DialogFixture(int32_t timeOfDay = ((12 * 60 + 34) * 60 + 56) * 1000 + 789)
        : clock(timeOfDay), dialog(std::make_unique<TPagesDlg>(&beeper, &clock))
    {
    }

    template <typename T>
    T *get(const char *name) const
    {
        T *widget = dialog->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no control named %s", name);
        return widget;
    }
    QLabel *label(const char *name) const { return get<QLabel>(name); }
    QScrollBar *scrollBar(const char *name) const { return get<QScrollBar>(name); }
    QSlider *trackBar(const char *name) const { return get<QSlider>(name); }
    QPushButton *runButton() const { return get<QPushButton>("OKBtn"); }
    QPushButton *stepButton() const { return get<QPushButton>("Button1"); }
    QLineEdit *pauseEdit() const { return get<QLineEdit>("Edit4"); }
    QTabWidget *pages() const { return get<QTabWidget>("PageControl1"); }
    SchemePaintBox *paintBox() const { return get<SchemePaintBox>("PaintBox1"); }
    QTimer *timer() const { return get<QTimer>("Timer1"); }
    Simulation &simulation() const { return dialog->simulation(); }
    // The scheme's description as a screen reader reads it.
    QString schemeDescription() const
    {
        return QAccessible::queryAccessibleInterface(paintBox())->text(QAccessible::Description);
    }

    bool showAndActivate()
    {
        dialog->show();
        return QTest::qWaitForWindowExposed(dialog.get()) && QTest::qWaitForWindowActive(dialog.get());
    }

    // A click on Run/Stop and the action that it queues.
    void clickRun()
    {
        runButton()->click();
        QCoreApplication::sendPostedEvents(dialog.get(), QEvent::MetaCall);
    }

    void closeDataMismatch()
    {
        if (QWidget *box = dialog->dataMismatchBox())
            box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CountingBeeper beeper;
    FixedClock clock;
    std::unique_ptr<TPagesDlg> dialog;
};

// Pixels of `color` in a rectangle given in logical pixels.
inline int countPixels(const QImage &image, QRect area, QRgb color)
{
    const qreal ratio = image.devicePixelRatio();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(int(x * ratio), int(y * ratio)) == color;
    return count;
}
