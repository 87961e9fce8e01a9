#pragma once

#include "LessonFormat.h"

#include <QString>

class SaveTarget;

// Reads the lesson file at `path`, all or nothing: a file that cannot be
// read, is larger than LessonSizeLimit or is no lesson gives the reason in
// `error`, and no lesson.
LessonReading ReadLessonFile(const QString &path, const LessonLimits &limits);

// Writes the lesson to `path` through the program's file saver: the whole
// lesson or nothing, and never through a link. On failure the reason, in the
// system's words, is put in `reason`, and a file that was there is kept.
bool WriteLessonFile(const QString &path, const Lesson &lesson, QString *reason);
// The same onto a target inspected before (SaveTarget), such as the end of a
// link's chain that the user said yes to.
bool WriteLessonFile(const SaveTarget &target, const Lesson &lesson, QString *reason);
