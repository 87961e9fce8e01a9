/*
 * Carries a set of lesson values between a `Lesson` and the sliders and pause field of a dialog.
 * The constructor records the ranges, values and texts it finds, and the limits, applying a lesson
 * and resetting all rest on that record, so the controls must hold their designed state when the
 * object is built. Reading takes the current state of the controls instead and can fail on the
 * pause text.
 */
#include "DataInControls.h"

#include "numbertext/NumberConversion.h"

#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

DataInControls::DataInControls(const Controls &controls, std::function<void()> showValues,
                               std::function<void(QLabel *, const QString &)> setLabelText)
    : m_controls(controls), m_showValues(std::move(showValues)), m_setLabelText(std::move(setLabelText))
{
    for (size_t i = 0; i < m_controls.sliders.size(); ++i) {
        const QAbstractSlider *slider = m_controls.sliders[i];
        m_sliderStarts[i] = {slider->minimum(), slider->maximum(), slider->value()};
    }
    m_pauseStart = m_controls.pause->text();
    for (const QLabel *label : m_controls.valueLabels)
        m_labelStarts << label->text();
}

// Ranges come from the record, since a slider's current range may have been narrowed. The step is
// read live and raised to at least 1, so a single step of 0 becomes 1.
LessonLimits DataInControls::limits() const
{
    LessonLimits limits;
    for (size_t i = 0; i < m_controls.sliders.size(); ++i)
        limits[i] = {m_sliderStarts[i].minimum, m_sliderStarts[i].maximum,
                     std::max(1, m_controls.sliders[i]->singleStep())};
    limits[Lesson::PauseMs] = {0, std::numeric_limits<int32_t>::max(), 1};
    return limits;
}

// Gives nullopt when the pause text is no integer or is negative: "-5" converts without an
// exception and is turned away by the check after it.
std::optional<Lesson> DataInControls::values() const
{
    Lesson lesson;
    for (size_t i = 0; i < m_controls.sliders.size(); ++i)
        lesson.Values[i] = m_controls.sliders[i]->value();
    try {
        lesson.Values[Lesson::PauseMs] = StrToInt(m_controls.pause->text());
    } catch (const ConversionError &) {
        return std::nullopt;
    }
    if (lesson.Values[Lesson::PauseMs] < 0)
        return std::nullopt;
    return lesson;
}

void DataInControls::apply(const Lesson &lesson)
{
    // With the designed ranges back first, no slider clamps a value of the
    // lesson to a range that another value of the controls' set narrowed.
    for (size_t i = 0; i < m_controls.sliders.size(); ++i) {
        QAbstractSlider *slider = m_controls.sliders[i];
        const QSignalBlocker blocker(slider);
        // The range goes first because setValue clamps to the range in force. Signals are blocked
        // meanwhile, so the display is refreshed by m_showValues once everything is set.
        slider->setRange(m_sliderStarts[i].minimum, m_sliderStarts[i].maximum);
        slider->setValue(lesson.Values[i]);
    }
    m_controls.pause->setText(QString::number(lesson.Values[Lesson::PauseMs]));
    m_showValues();
}

// Restores the recorded texts as they were, without converting the pause or calling m_showValues;
// labels and texts are paired by index.
void DataInControls::reset()
{
    for (size_t i = 0; i < m_controls.sliders.size(); ++i) {
        QAbstractSlider *slider = m_controls.sliders[i];
        const QSignalBlocker blocker(slider);
        slider->setRange(m_sliderStarts[i].minimum, m_sliderStarts[i].maximum);
        slider->setValue(m_sliderStarts[i].value);
    }
    m_controls.pause->setText(m_pauseStart);
    for (qsizetype i = 0; i < m_controls.valueLabels.size(); ++i)
        m_setLabelText(m_controls.valueLabels.at(i), m_labelStarts.at(i));
}
