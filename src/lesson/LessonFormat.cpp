#include "LessonFormat.h"

#include <QByteArrayList>
#include <QChar>
#include <QLatin1Char>
#include <QList>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QStringList>
#include <QStringDecoder>

#include <cstdint>
#include <limits>

namespace {

const QString FormatName = QStringLiteral("Velmora_1 lesson");
const QString SeedKey = QStringLiteral("seed");
const QString NoteKey = QStringLiteral("note");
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

QString ValueText(Lesson::Value value, int64_t number)
{
    return IsFractionValue(value) ? FractionText(number) : QString::number(number);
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
    for (int i = 0; i < Lesson::ValueCount; ++i) {
        const auto value = static_cast<Lesson::Value>(i);
        const QString key = LessonKey(value);
        if (!given[i])
            return refused(QStringLiteral("The key %1 is missing.").arg(key));
        const KeyLine &entry = *given[i];
        const LessonLimit &limit = limits[i];
        const bool fraction = IsFractionValue(value);
        const Number number = ReadNumber(entry.value, fraction);
        if (!number.wellFormed)
            return refused(LineError(entry.line, QStringLiteral("%1 is \"%2\", which is not a number written with "
                                                                "digits and \".\".")
                                                     .arg(key, entry.value)));
        const QString range = QStringLiteral("%1 to %2").arg(ValueText(value, limit.Minimum),
                                                             ValueText(value, limit.Maximum));
        const long double magnitude =
            number.onUnits ? static_cast<long double>(number.value) / (fraction ? HundredthsPerUnit : 1)
                           : Magnitude(entry.value);
        const long double scale = fraction ? HundredthsPerUnit : 1;
        if (number.tooLarge || magnitude < limit.Minimum / scale || magnitude > limit.Maximum / scale)
            return refused(LineError(entry.line, QStringLiteral("%1 is %2, outside its range of %3.")
                                                     .arg(key, entry.value, range)));
        const int64_t step = limit.Step > 0 ? limit.Step : 1;
        if (!number.onUnits || (number.value - limit.Minimum) % step != 0)
            return refused(LineError(entry.line, QStringLiteral("%1 is %2, which is not on its step of %3.")
                                                     .arg(key, entry.value, ValueText(value, step))));
        lesson.Values[i] = static_cast<int32_t>(number.value);
    }
    if (lesson.Values[Lesson::RMin] > lesson.Values[Lesson::RMax]) {
        const KeyLine &later = given[Lesson::RMin]->line > given[Lesson::RMax]->line ? *given[Lesson::RMin]
                                                                                    : *given[Lesson::RMax];
        return refused(LineError(later.line, QStringLiteral("R_min (%1) lies above R_max (%2).")
                                                 .arg(FractionText(lesson.Values[Lesson::RMin]),
                                                      FractionText(lesson.Values[Lesson::RMax]))));
    }

    if (const auto &seed = given[Lesson::ValueCount]) {
        const Number number = ReadNumber(seed->value, false);
        if (!number.wellFormed || !number.onUnits)
            return refused(LineError(seed->line, QStringLiteral("seed is \"%1\", which is not a whole number.")
                                                     .arg(seed->value)));
        if (number.tooLarge || number.value > std::numeric_limits<uint32_t>::max())
            return refused(LineError(seed->line, QStringLiteral("seed is %1, outside its range of 0 to %2.")
                                                     .arg(seed->value)
                                                     .arg(std::numeric_limits<uint32_t>::max())));
        lesson.Seed = static_cast<uint32_t>(number.value);
    }
    if (const auto &note = given[Lesson::ValueCount + 1])
        lesson.Note = UnescapedNote(note->value);
    return {lesson, QString()};
}
