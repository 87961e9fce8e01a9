#include "LessonFile.h"

#include "files/FileSaver.h"
#include "files/SaveTarget.h"

#include <QByteArray>
#include <QFile>
#include <QFileDevice>

LessonReading ReadLessonFile(const QString &path, const LessonLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("The file cannot be read: %1.").arg(file.errorString())};
    // One byte more than a lesson may have tells a larger file, whatever
    // its size says (a pipe or a special file has none).
    const QByteArray text = file.read(LessonSizeLimit + 1);
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, QStringLiteral("The file cannot be read: %1.").arg(file.errorString())};
    return ReadLesson(text, limits);
}

bool WriteLessonFile(const QString &path, const Lesson &lesson, QString *reason)
{
    return WriteLessonFile(SaveTarget::Inspect(path), lesson, reason);
}

bool WriteLessonFile(const SaveTarget &target, const Lesson &lesson, QString *reason)
{
    SaveOutcome outcome;
    if (target.isLink())
        outcome.reason = QStringLiteral("it is a link to “%1”, which is not followed").arg(target.linkText());
    else
        outcome = SaveBytes(target, WriteLesson(lesson));
    if (!outcome.saved() && reason)
        *reason = outcome.reason;
    return outcome.saved();
}
