#pragma once

#include "lesson/LessonFormat.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QAbstractSlider;
class QLabel;
class QLineEdit;

// The Data-in page's controls seen as one set of values: what a lesson
// holds, what opening one sets, and their designed start, which Reset puts
// back. The designed start is taken from the controls as the form made them.
class DataInControls {
public:
    // The sliders in the order of Lesson::Value (n, M, L, R_max, R_min,
    // P(1), P(Sw)), the pause's text field, and the value labels that show
    // the sliders' values.
    struct Controls {
        std::array<QAbstractSlider *, Lesson::PauseMs> sliders{};
        QLineEdit *pause = nullptr;
        QList<QLabel *> valueLabels;
    };

    // `showValues` writes every slider's value label, and keeps R_min and
    // R_max in order, as the sliders' own handlers do; `setLabelText` sets a
    // label's text as the dialog fits it.
    DataInControls(const Controls &controls, std::function<void()> showValues,
                   std::function<void(QLabel *, const QString &)> setLabelText);

    // The controls' ranges and steps as designed (R_min's and R_max's before
    // either narrows the other); the pause takes any whole number of
    // milliseconds, 0 or more.
    LessonLimits limits() const;

    // The values the controls show, or nothing when the pause's text is not
    // a pause.
    std::optional<Lesson> values() const;
    // Sets every control to the lesson's value (seed and note aside).
    void apply(const Lesson &lesson);
    // Every control, its range and its label back to the designed start.
    void reset();

private:
    struct SliderStart {
        int minimum = 0;
        int maximum = 0;
        int value = 0;
    };

    Controls m_controls;
    std::function<void()> m_showValues;
    std::function<void(QLabel *, const QString &)> m_setLabelText;
    std::array<SliderStart, Lesson::PauseMs> m_sliderStarts{};
    QString m_pauseStart;
    QList<QString> m_labelStarts;
};
