#pragma once

#include "experiment/ExperimentDefinition.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// A lesson a teacher hands out: the eight values of the Data-in page in the
// units their controls hold them in (the four fractions as the positions of
// their sliders, in hundredths), and optionally the seed every run of the
// lesson starts from, a note that is shown when the lesson is opened, and
// the settings of the Experiment page.
struct Lesson {
    enum Value { InputCount, M, L, RMax, RMin, ProbOne, ProbSw, PauseMs, ValueCount };

    std::array<int32_t, ValueCount> Values{};
    std::optional<uint32_t> Seed;
    QString Note;
    // What the experiment varies, over which values, its runs per value,
    // measure, cap, F and seed. Its base parameter set is not part of the
    // lesson (the Data-in values above are) and stays as default-made.
    std::optional<ExperimentDefinition> Experiment;

    bool operator==(const Lesson &) const = default;
};

// What a value may be: its control's range and step, in the control's units.
struct LessonLimit {
    int32_t Minimum = 0;
    int32_t Maximum = 0;
    int32_t Step = 1;
};
using LessonLimits = std::array<LessonLimit, Lesson::ValueCount>;

// The key a value is written under: "n", "M", "L", "R_max", "R_min", "P(1)",
// "P(Sw)", "pause_ms".
QString LessonKey(Lesson::Value value);
// The four probabilities and thresholds, written as decimal fractions.
bool IsFractionValue(Lesson::Value value);

// The format's version that this program writes, and the newest it reads.
// Keys that a reader of the same version may pass over (seed, note, the
// experiment's) leave it as it is: a reader that does not know them ignores
// them, as the format has always asked, and opens the rest.
constexpr int LessonVersion = 1;
// Larger files are not lessons.
constexpr int64_t LessonSizeLimit = 64 * 1024;

// The lesson as the text of a lesson file: a first line naming the format
// and its version, then one "key = value" line each, in UTF-8, with "." as
// the decimal point whatever the locale. The note's line breaks and
// backslashes are written as "\n" and "\\". An experiment is written as
// the keys experiment_vary (the Data-in key of the varied parameter),
// experiment_from, experiment_to and experiment_step (in that parameter's
// units), experiment_runs, experiment_measure (its name in the experiment's
// CSV), experiment_cap, experiment_F and experiment_seed.
QByteArray WriteLesson(const Lesson &lesson);

// A lesson read, or why the text is none.
struct LessonReading {
    std::optional<Lesson> lesson;
    // One sentence naming the line or the key and what is wrong with it.
    QString error;
};

// Reads a lesson file's text, all or nothing. Every value must be present
// once, be a plain decimal number (no sign, no exponent) within its limit and
// on its step, and R_min may not lie above R_max. The experiment's keys are
// given all together or not at all, each within what the Experiment page's
// control takes, with experiment_to not below experiment_from. Blank lines,
// lines starting with "#" and unknown keys are passed over; a key given twice
// is refused. A byte order mark and "\r\n" line ends are accepted.
LessonReading ReadLesson(const QByteArray &text, const LessonLimits &limits);
