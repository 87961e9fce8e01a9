#include "LessonFormat.h"

#include "experiment/ExperimentCsv.h"

#include <QByteArrayList>
#include <QChar>
#include <QLatin1Char>
#include <QList>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QStringList>
#include <QStringDecoder>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

const QString FormatName = QStringLiteral("Velmora_1 lesson");
const QString SeedKey = QStringLiteral("seed");
const QString NoteKey = QStringLiteral("note");

// The experiment's keys, in the order they are written.
enum ExperimentKey { Vary, From, To, SweepStep, Runs, Measure, Cap, CountFrames, ExperimentSeed, ExperimentKeyCount };
const QString ExperimentKeys[ExperimentKeyCount] = {
    QStringLiteral("experiment_vary"), QStringLiteral("experiment_from"),    QStringLiteral("experiment_to"),
    QStringLiteral("experiment_step"), QStringLiteral("experiment_runs"),    QStringLiteral("experiment_measure"),
    QStringLiteral("experiment_cap"),  QStringLiteral("experiment_F"),       QStringLiteral("experiment_seed"),
};
constexpr SweptParameter SweptParameters[] = {SweptParameter::InputCount, SweptParameter::M,       SweptParameter::L,
                                              SweptParameter::RMax,       SweptParameter::RMin,    SweptParameter::ProbOne,
                                              SweptParameter::ProbSw};
constexpr ExperimentMeasure Measures[] = {ExperimentMeasure::FramesUntilTrained, ExperimentMeasure::FramesUntilSwf,
                                          ExperimentMeasure::Firings, ExperimentMeasure::TrainedFirings,
                                          ExperimentMeasure::ObFrames};
const QByteArray ByteOrderMark("\xEF\xBB\xBF");
// A number longer than this, leading zeros aside, is beyond every limit.
constexpr qsizetype LongestNumber = 10;
constexpr int64_t HundredthsPerUnit = 100;

// A fraction in hundredths, written as the value labels write it: "0.75",
// "0.7", "1".
QString FractionText(int64_t hundredths)
{
    QString text = QString::number(hundredths / HundredthsPerUnit);
    const int64_t rest = hundredths % HundredthsPerUnit;
    if (rest != 0) {
        QString digits = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return text;
}

QString NumberText(bool fraction, int64_t number)
{
    return fraction ? FractionText(number) : QString::number(number);
}

QString ValueText(Lesson::Value value, int64_t number)
{
    return NumberText(IsFractionValue(value), number);
}

QString ExperimentText(const ExperimentDefinition &experiment)
{
    const bool fraction = IsHundredths(experiment.Swept);
    const QString values[ExperimentKeyCount] = {
        QString::fromUtf8(ParameterName(experiment.Swept)),
        NumberText(fraction, experiment.From),
        NumberText(fraction, experiment.To),
        NumberText(fraction, experiment.Step),
        QString::number(experiment.RunsPerValue),
        QString::fromUtf8(MeasureName(experiment.Measure)),
        QString::number(experiment.Cap),
        QString::number(experiment.CountFrames),
        QString::number(experiment.Seed),
    };
    QString text = QStringLiteral("# The Experiment page's settings.\n");
    for (int key = 0; key < ExperimentKeyCount; ++key)
        text += QStringLiteral("%1 = %2\n").arg(ExperimentKeys[key], values[key]);
    return text;
}

QString EscapedNote(const QString &note)
{
    QString text;
    text.reserve(note.size());
    for (qsizetype i = 0; i < note.size(); ++i) {
        const QChar c = note.at(i);
        if (c == u'\\')
            text += QStringLiteral("\\\\");
        else if (c == u'\n')
            text += QStringLiteral("\\n");
        else if (c == u'\r' && i + 1 < note.size() && note.at(i + 1) == u'\n')
            continue; // "\r\n" is one line break
        else if (c == u'\r')
            text += QStringLiteral("\\n");
        else
            text += c;
    }
    return text;
}

QString UnescapedNote(const QString &text)
{
    QString note;
    note.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == u'n') {
                note += u'\n';
                ++i;
                continue;
            }
            if (next == u'\\') {
                note += u'\\';
                ++i;
                continue;
            }
        }
        note += c;
    }
    return note;
}

// A number as written in a lesson: decimal digits, with a "." and further
// digits for a fraction. Its value in the control's units, or nothing when it
// does not fit them exactly (a fraction with more than two decimals that are
// not zero, or any decimals for a whole number).
struct Number {
    bool wellFormed = false;
    bool tooLarge = false;
    bool onUnits = false;
    int64_t value = 0;
};

Number ReadNumber(const QString &text, bool fraction)
{
    static const QRegularExpression Form(QStringLiteral("^([0-9]+)(?:\\.([0-9]+))?$"));
    Number number;
    const QRegularExpressionMatch match = Form.match(text);
    if (!match.hasMatch())
        return number;
    number.wellFormed = true;
    QString whole = match.captured(1);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.size() > LongestNumber) {
        number.tooLarge = true;
        return number;
    }
    QString decimals = match.captured(2);
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    const qsizetype places = fraction ? 2 : 0;
    if (decimals.size() > places)
        return number; // off the units; its size is told by the range below
    number.onUnits = true;
    number.value = whole.toLongLong();
    if (fraction)
        number.value = number.value * HundredthsPerUnit + decimals.leftJustified(2, u'0').toLongLong();
    return number;
}

// The number's value, for a range check of a number that is off the units.
long double Magnitude(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : std::numeric_limits<long double>::infinity();
}

QString LineError(qsizetype line, const QString &what)
{
    return QStringLiteral("Line %1: %2").arg(line).arg(what);
}

struct KeyLine {
    QString value;
    qsizetype line = 0;
};

// A number read from the value of `key` within `limit` and on its step, or
// nothing and the reason in `error`.
std::optional<int32_t> LimitedNumber(const QString &key, const KeyLine &entry, const LessonLimit &limit, bool fraction,
                                     QString *error)
{
    const Number number = ReadNumber(entry.value, fraction);
    if (!number.wellFormed) {
        *error = LineError(entry.line, QStringLiteral("%1 is \"%2\", which is not a number written with digits and "
                                                      "\".\".")
                                           .arg(key, entry.value));
        return std::nullopt;
    }
    const QString range =
        QStringLiteral("%1 to %2").arg(NumberText(fraction, limit.Minimum), NumberText(fraction, limit.Maximum));
    const long double scale = fraction ? HundredthsPerUnit : 1;
    const long double magnitude =
        number.onUnits ? static_cast<long double>(number.value) / scale : Magnitude(entry.value);
    if (number.tooLarge || magnitude < limit.Minimum / scale || magnitude > limit.Maximum / scale) {
        *error = LineError(entry.line,
                           QStringLiteral("%1 is %2, outside its range of %3.").arg(key, entry.value, range));
        return std::nullopt;
    }
    const int64_t step = limit.Step > 0 ? limit.Step : 1;
    if (!number.onUnits || (number.value - limit.Minimum) % step != 0) {
        *error = LineError(entry.line, QStringLiteral("%1 is %2, which is not on its step of %3.")
                                           .arg(key, entry.value, NumberText(fraction, step)));
        return std::nullopt;
    }
    return static_cast<int32_t>(number.value);
}

// A seed: a whole number of 32 bits.
std::optional<uint32_t> SeedNumber(const QString &key, const KeyLine &entry, QString *error)
{
    const Number number = ReadNumber(entry.value, false);
    // A number too long for any limit is told by its range.
    if (!number.wellFormed || (!number.onUnits && !number.tooLarge)) {
        *error = LineError(entry.line,
                           QStringLiteral("%1 is \"%2\", which is not a whole number.").arg(key, entry.value));
        return std::nullopt;
    }
    if (number.tooLarge || number.value > std::numeric_limits<uint32_t>::max()) {
        *error = LineError(entry.line, QStringLiteral("%1 is %2, outside its range of 0 to %3.")
                                           .arg(key, entry.value)
                                           .arg(std::numeric_limits<uint32_t>::max()));
        return std::nullopt;
    }
    return static_cast<uint32_t>(number.value);
}

// One of `names`, or nothing and the reason in `error`.
template <typename Choice, std::size_t Count>
std::optional<Choice> NamedChoice(const QString &key, const KeyLine &entry, const Choice (&choices)[Count],
                                  const char *(*name)(Choice), QString *error)
{
    QStringList names;
    for (const Choice choice : choices) {
        if (entry.value == QString::fromUtf8(name(choice)))
            return choice;
        names << QString::fromUtf8(name(choice));
    }
    *error = LineError(entry.line, QStringLiteral("%1 is \"%2\", which is none of %3.")
                                       .arg(key, entry.value, names.join(QStringLiteral(", "))));
    return std::nullopt;
}

// The experiment's keys read, all or nothing; `given` holds each key's line.
std::optional<ExperimentDefinition> ReadExperiment(const std::optional<KeyLine> (&given)[ExperimentKeyCount],
                                                   QString *error)
{
    for (int key = 0; key < ExperimentKeyCount; ++key) {
        if (!given[key]) {
            *error = QStringLiteral("The key %1 is missing: a lesson with an experiment gives all of its keys.")
                         .arg(ExperimentKeys[key]);
            return std::nullopt;
        }
    }
    ExperimentDefinition experiment;
    const std::optional<SweptParameter> swept =
        NamedChoice(ExperimentKeys[Vary], *given[Vary], SweptParameters, &ParameterName, error);
    if (!swept)
        return std::nullopt;
    experiment.Swept = *swept;
    const bool fraction = IsHundredths(experiment.Swept);
    const SweepRange range = RangeOf(experiment.Swept);
    const LessonLimit values{range.Lowest, range.Highest, 1};
    const LessonLimit steps{1, LargestStep(experiment.Swept), 1};
    const LessonLimit runs{1, MaxRunsPerValue, 1};
    const LessonLimit frames{1, MaxFramesPerRun, 1};
    struct Limited {
        ExperimentKey key;
        const LessonLimit &limit;
        bool fraction;
        int32_t &target;
    };
    for (const Limited &number : {Limited{From, values, fraction, experiment.From},
                                  Limited{To, values, fraction, experiment.To},
                                  Limited{SweepStep, steps, fraction, experiment.Step},
                                  Limited{Runs, runs, false, experiment.RunsPerValue}}) {
        const std::optional<int32_t> value =
            LimitedNumber(ExperimentKeys[number.key], *given[number.key], number.limit, number.fraction, error);
        if (!value)
            return std::nullopt;
        number.target = *value;
    }
    if (experiment.To < experiment.From) {
        *error = LineError(std::max(given[From]->line, given[To]->line),
                           QStringLiteral("%1 (%2) lies below %3 (%4).")
                               .arg(ExperimentKeys[To], NumberText(fraction, experiment.To), ExperimentKeys[From],
                                    NumberText(fraction, experiment.From)));
        return std::nullopt;
    }
    const std::optional<ExperimentMeasure> measure =
        NamedChoice(ExperimentKeys[Measure], *given[Measure], Measures, &MeasureName, error);
    if (!measure)
        return std::nullopt;
    experiment.Measure = *measure;
    for (const Limited &number : {Limited{Cap, frames, false, experiment.Cap},
                                  Limited{CountFrames, frames, false, experiment.CountFrames}}) {
        const std::optional<int32_t> value =
            LimitedNumber(ExperimentKeys[number.key], *given[number.key], number.limit, number.fraction, error);
        if (!value)
            return std::nullopt;
        number.target = *value;
    }
    const std::optional<uint32_t> seed = SeedNumber(ExperimentKeys[ExperimentSeed], *given[ExperimentSeed], error);
    if (!seed)
        return std::nullopt;
    experiment.Seed = *seed;
    return experiment;
}

} // namespace

QString LessonKey(Lesson::Value value)
{
    switch (value) {
    case Lesson::InputCount:
        return QStringLiteral("n");
    case Lesson::M:
        return QStringLiteral("M");
    case Lesson::L:
        return QStringLiteral("L");
    case Lesson::RMax:
        return QStringLiteral("R_max");
    case Lesson::RMin:
        return QStringLiteral("R_min");
    case Lesson::ProbOne:
        return QStringLiteral("P(1)");
    case Lesson::ProbSw:
        return QStringLiteral("P(Sw)");
    case Lesson::PauseMs:
        return QStringLiteral("pause_ms");
    case Lesson::ValueCount:
        break;
    }
    return {};
}

bool IsFractionValue(Lesson::Value value)
{
    return value == Lesson::RMax || value == Lesson::RMin || value == Lesson::ProbOne || value == Lesson::ProbSw;
}

QByteArray WriteLesson(const Lesson &lesson)
{
    QString text = QStringLiteral("%1 %2\n").arg(FormatName).arg(LessonVersion);
    text += QStringLiteral("# Open it in Velmora_1 with \"Open lesson...\" (Ctrl+O) or \"velmora FILE\".\n");
    for (int i = 0; i < Lesson::ValueCount; ++i) {
        const auto value = static_cast<Lesson::Value>(i);
        text += QStringLiteral("%1 = %2\n").arg(LessonKey(value), ValueText(value, lesson.Values[i]));
    }
    if (lesson.Seed)
        text += QStringLiteral("%1 = %2\n").arg(SeedKey).arg(*lesson.Seed);
    if (lesson.Experiment)
        text += ExperimentText(*lesson.Experiment);
    if (!lesson.Note.isEmpty())
        text += QStringLiteral("%1 = %2\n").arg(NoteKey, EscapedNote(lesson.Note));
    return text.toUtf8();
}

LessonReading ReadLesson(const QByteArray &bytes, const LessonLimits &limits)
{
    auto refused = [](const QString &error) { return LessonReading{std::nullopt, error}; };

    if (bytes.size() > LessonSizeLimit)
        return refused(QStringLiteral("The file is larger than 64 KiB, so it is not a lesson."));

    QByteArray text = bytes;
    if (text.startsWith(ByteOrderMark))
        text.remove(0, ByteOrderMark.size());

    // Every line is checked for binary data and decoded before any is read.
    QStringList lines;
    const QByteArrayList rawLines = text.split('\n');
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        QByteArray raw = rawLines.at(i);
        if (raw.contains('\0'))
            return refused(LineError(i + 1, QStringLiteral("the file holds binary data (a NUL byte), so it is not a lesson.")));
        if (raw.endsWith('\r'))
            raw.chop(1);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString line = decoder.decode(raw);
        if (decoder.hasError())
            return refused(LineError(i + 1, QStringLiteral("the file is not UTF-8 text, so it is not a lesson.")));
        lines << line;
    }

    const QString expectedHeader = QStringLiteral("%1 %2").arg(FormatName).arg(LessonVersion);
    static const QRegularExpression Header(QStringLiteral("^Velmora_1 lesson ([0-9]{1,9})$"));
    const QRegularExpressionMatch header = Header.match(lines.value(0).trimmed());
    const int version = header.hasMatch() ? header.captured(1).toInt() : 0;
    if (version < 1)
        return refused(QStringLiteral("Line 1: the file is not a Velmora_1 lesson (its first line is not \"%1\").")
                           .arg(expectedHeader));
    if (version > LessonVersion)
        return refused(LineError(1, QStringLiteral("the lesson is of version %1, and this program reads version %2.")
                                        .arg(version)
                                        .arg(LessonVersion)));

    // Each known key once; unknown keys are passed over.
    QList<QString> known;
    for (int i = 0; i < Lesson::ValueCount; ++i)
        known << LessonKey(static_cast<Lesson::Value>(i));
    known << SeedKey << NoteKey;
    const qsizetype firstExperimentKey = known.size();
    for (const QString &key : ExperimentKeys)
        known << key;
    QList<std::optional<KeyLine>> given(known.size());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            return refused(LineError(i + 1, QStringLiteral("this is not of the form \"key = value\".")));
        const QString key = line.left(equals).trimmed();
        const qsizetype index = known.indexOf(key);
        if (index < 0)
            continue;
        if (given[index])
            return refused(LineError(i + 1, QStringLiteral("%1 is given a second time (first on line %2).")
                                                .arg(key)
                                                .arg(given[index]->line)));
        // The note keeps its blanks inside; the line's own ends are trimmed.
        given[index] = KeyLine{line.mid(equals + 1).trimmed(), i + 1};
    }

    Lesson lesson;
    QString error;
    for (int i = 0; i < Lesson::ValueCount; ++i) {
        const auto value = static_cast<Lesson::Value>(i);
        const QString key = LessonKey(value);
        if (!given[i])
            return refused(QStringLiteral("The key %1 is missing.").arg(key));
        const std::optional<int32_t> number = LimitedNumber(key, *given[i], limits[i], IsFractionValue(value), &error);
        if (!number)
            return refused(error);
        lesson.Values[i] = *number;
    }
    if (lesson.Values[Lesson::RMin] > lesson.Values[Lesson::RMax]) {
        const KeyLine &later = given[Lesson::RMin]->line > given[Lesson::RMax]->line ? *given[Lesson::RMin]
                                                                                    : *given[Lesson::RMax];
        return refused(LineError(later.line, QStringLiteral("R_min (%1) lies above R_max (%2).")
                                                 .arg(FractionText(lesson.Values[Lesson::RMin]),
                                                      FractionText(lesson.Values[Lesson::RMax]))));
    }

    if (const auto &seed = given[Lesson::ValueCount]) {
        lesson.Seed = SeedNumber(SeedKey, *seed, &error);
        if (!lesson.Seed)
            return refused(error);
    }
    if (const auto &note = given[Lesson::ValueCount + 1])
        lesson.Note = UnescapedNote(note->value);

    std::optional<KeyLine> experimentKeys[ExperimentKeyCount];
    bool withExperiment = false;
    for (int key = 0; key < ExperimentKeyCount; ++key) {
        experimentKeys[key] = given[firstExperimentKey + key];
        withExperiment = withExperiment || experimentKeys[key].has_value();
    }
    if (withExperiment) {
        lesson.Experiment = ReadExperiment(experimentKeys, &error);
        if (!lesson.Experiment)
            return refused(error);
    }
    return {lesson, QString()};
}
