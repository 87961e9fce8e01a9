/*
 * Carries lessons between files and the page's controls, the simulation's run seed and the
 * experiment settings. Opening reads the file before anything is set, then applies its values and
 * shows its note. The save action asks for the details, builds the lesson with current, lets the
 * user choose a file and hands both to saveAsked, which reaches write through its callback; save
 * goes to write directly. A lesson opened or written leaves its note in m_note, which the next
 * save dialog offers again. Messages go through showBox, which does not wait for an answer.
 */
#include "LessonActions.h"

#include "DataInControls.h"
#include "ExperimentSettings.h"

#include "experiment/ExperimentCsv.h"
#include "fileui/FileChooser.h"
#include "fileui/SaveQuestion.h"
#include "files/SaveTarget.h"
#include "lesson/LessonFile.h"
#include "simulation/Simulation.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

namespace {

const QString LessonKind = QStringLiteral("lesson");
const QStringList LessonFilters{QStringLiteral("Velmora_1 lessons (*.velmora)"), QStringLiteral("All files (*)")};
const QString LessonSuffix = QStringLiteral("velmora");

QString Shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// The window is the parent and deletes this object. The controls, the simulation and the
// experiment settings are held by reference, so they must live as long as the actions can be used.
LessonActions::LessonActions(DataInControls &controls, Simulation &simulation,
                             std::function<std::optional<uint32_t>()> knownSeed, ExperimentSettings &experiment,
                             QWidget *window)
    : QObject(window),
      m_controls(controls),
      m_simulation(simulation),
      m_knownSeed(std::move(knownSeed)),
      m_experiment(experiment),
      m_window(window),
      m_open(new QAction(QStringLiteral("Open lesson…"), this)),
      m_save(new QAction(QStringLiteral("Save lesson…"), this)),
      m_reset(new QAction(QStringLiteral("Reset"), this))
{
    m_open->setObjectName(QStringLiteral("OpenLessonAction"));
    m_save->setObjectName(QStringLiteral("SaveLessonAction"));
    m_reset->setObjectName(QStringLiteral("ResetAction"));
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The actions are added to no widget here, and Qt acts on a shortcut only once its action
    // belongs to one.
    for (QAction *action : {m_open, m_save})
        action->setShortcutContext(Qt::WindowShortcut);
    m_open->setToolTip(QStringLiteral("Opens a lesson: the values of this page, a seed, a note and an "
                                      "experiment"));
    m_save->setToolTip(QStringLiteral("Saves the values of this page as a lesson, with a note and the seed if "
                                      "you wish"));
    m_reset->setToolTip(QStringLiteral("Puts every control back to its start value"));
    connect(m_open, &QAction::triggered, this, &LessonActions::chooseLessonToOpen);
    connect(m_save, &QAction::triggered, this, &LessonActions::chooseLessonToSave);
    connect(m_reset, &QAction::triggered, this, &LessonActions::reset);
}

QString LessonActions::open(const QString &path)
{
    const LessonReading reading = ReadLessonFile(path, m_controls.limits());
    if (!reading.lesson) {
        // Both texts go into one arg() call, which fills the places in a single pass: a “%2”
        // within the path is shown as it stands, where chained calls would replace it.
        showBox(QMessageBox::Warning, QStringLiteral("LessonNotOpened"),
                QStringLiteral("“%1” was not opened. %2").arg(Shown(path), reading.error));
        return reading.error;
    }
    const Lesson &lesson = *reading.lesson;
    m_controls.apply(lesson);
    // A lesson without a seed clears the run seed, so that one set earlier does not stay in force
    // under the new lesson.
    m_simulation.SetRunSeed(lesson.Seed);
    if (lesson.Experiment)
        m_experiment.apply(*lesson.Experiment);
    m_note = lesson.Note;
    // Sent once the controls, the seed and the note are all in place, so that a listener reads the
    // new state.
    emit runSeedChanged();
    if (!lesson.Note.isEmpty())
        showBox(QMessageBox::Information, QStringLiteral("LessonNote"),
                QStringLiteral("%1\n\n%2").arg(QFileInfo(path).fileName(), lesson.Note));
    return {};
}

bool LessonActions::save(const QString &path, const Lesson &lesson)
{
    return write(SaveTarget::Inspect(path), path, lesson);
}

bool LessonActions::saveAsked(const QString &path, const Lesson &lesson)
{
    // The questions of every save of the program, and then the lesson
    // written where the answer said.
    const SaveQuestion asked = AskBeforeSaving(m_window, path, this, [this, lesson](const SaveTarget &target) {
        write(target, target.resolvedPath(), lesson);
    });
    if (!asked.refusal.isEmpty()) {
        showBox(QMessageBox::Warning, QStringLiteral("LessonNotSaved"), asked.refusal);
        return false;
    }
    m_question = asked.box;
    // True means only that nothing was refused. The result of the write is not passed on; a
    // failure there shows its own box.
    return true;
}

bool LessonActions::write(const SaveTarget &target, const QString &shownPath, const Lesson &lesson)
{
    QString reason;
    if (!WriteLessonFile(target, lesson, &reason)) {
        showBox(QMessageBox::Warning, QStringLiteral("LessonNotSaved"),
                QStringLiteral("“%1” could not be saved: %2.").arg(Shown(shownPath), reason));
        return false;
    }
    // Set only after a successful write, so a failed save leaves the earlier note as the one
    // offered next.
    m_note = lesson.Note;
    return true;
}

std::optional<Lesson> LessonActions::current(const QString &note, bool withSeed, bool withExperiment) const
{
    std::optional<Lesson> lesson = m_controls.values();
    if (!lesson)
        return std::nullopt;
    lesson->Note = note.trimmed();
    // Asking for a seed does not ensure one: where none is set or known, the lesson is made
    // without it. The same holds for the experiment when there are no settings to save.
    if (withSeed)
        lesson->Seed = seedToSave();
    if (withExperiment)
        lesson->Experiment = m_experiment.toSave().settings;
    return lesson;
}

// The last lesson's note is kept, so the next save dialog still begins with it.
void LessonActions::reset()
{
    m_controls.reset();
    m_experiment.reset();
    m_simulation.SetRunSeed(std::nullopt);
    emit runSeedChanged();
}

std::optional<uint32_t> LessonActions::seedToSave() const
{
    if (const std::optional<uint32_t> seed = m_simulation.RunSeed())
        return seed;
    // Calling an empty std::function would throw, so an unset one counts as no known seed.
    return m_knownSeed ? m_knownSeed() : std::nullopt;
}

void LessonActions::chooseLessonToOpen()
{
    const FileChoice choice =
        ChooseFileToOpen(m_window, {QStringLiteral("Open a lesson"), LessonKind,
                                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                    LessonFilters, QString(), LessonSuffix});
    // An empty path means that no file was chosen. The reason returned by open can be dropped, as
    // open has already shown it in a box.
    if (!choice.path.isEmpty())
        open(choice.path);
}

void LessonActions::chooseLessonToSave()
{
    // Checked before the dialog, so that nobody writes a note for a lesson that cannot be made.
    if (!m_controls.values()) {
        showBox(QMessageBox::Warning, QStringLiteral("LessonNotSaved"),
                QStringLiteral("The pause is not a whole number of milliseconds, 0 or more, so the lesson cannot "
                               "be saved."));
        return;
    }

    // The note and the seed first, then the file.
    QDialog details(m_window);
    details.setObjectName(QStringLiteral("SaveLessonDetails"));
    details.setWindowTitle(QStringLiteral("Save lesson"));
    // The layout hands its widgets to the dialog, which lives on the stack: they can still be read
    // after exec() and are deleted on every way out.
    auto *layout = new QVBoxLayout(&details);
    auto *noteLabel = new QLabel(QStringLiteral("A note for the students, shown when they open the lesson:"));
    auto *note = new QPlainTextEdit(m_note);
    note->setObjectName(QStringLiteral("LessonNoteEdit"));
    // Tab moves on to the next control instead of entering a tab character in the note.
    note->setTabChangesFocus(true);
    noteLabel->setBuddy(note);
    layout->addWidget(noteLabel);
    layout->addWidget(note);
    const std::optional<uint32_t> seed = seedToSave();
    auto *withSeed = new QCheckBox(
        seed ? QStringLiteral("With the seed %1: every student's Run shows the same run").arg(*seed)
             : QStringLiteral("With a seed (none is known yet: Run once, or type one on the History page)"));
    withSeed->setObjectName(QStringLiteral("LessonSeedCheck"));
    withSeed->setEnabled(seed.has_value());
    // Ticked beforehand only for a run seed that is set. With no run seed but a known seed of 7,
    // the box can be ticked but starts clear, so the user has to choose it.
    withSeed->setChecked(m_simulation.RunSeed().has_value());
    layout->addWidget(withSeed);
    const ExperimentSettings::ToSave experiment = m_experiment.toSave();
    auto *withExperiment = new QCheckBox(
        experiment.settings
            ? QStringLiteral("With the Experiment page's settings: %1 varied, %2 runs per value, experiment seed %3")
                  .arg(QString::fromUtf8(ParameterName(experiment.settings->Swept)))
                  .arg(experiment.settings->RunsPerValue)
                  .arg(experiment.settings->Seed)
            : QStringLiteral("Without the Experiment page's settings: %1").arg(experiment.whyNone));
    withExperiment->setObjectName(QStringLiteral("LessonExperimentCheck"));
    withExperiment->setEnabled(experiment.settings.has_value());
    // Settings that can be saved are included unless the user clears the box, unlike a seed that
    // is merely known.
    withExperiment->setChecked(experiment.settings.has_value());
    layout->addWidget(withExperiment);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &details, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &details, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancelling drops the note typed here, as m_note is changed only by a lesson opened or
    // written.
    if (details.exec() != QDialog::Accepted)
        return;
    // The values, seed and settings are fetched again here, not taken from the texts of the check
    // boxes, and the result can still be empty.
    const std::optional<Lesson> lesson =
        current(note->toPlainText(), withSeed->isChecked(), withExperiment->isChecked());
    if (!lesson)
        return;

    const FileChoice choice =
        ChooseFileToSave(m_window, {QStringLiteral("Save the lesson"), LessonKind,
                                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                    LessonFilters, QStringLiteral("lesson.velmora"), LessonSuffix});
    if (choice.path.isEmpty())
        return;
    // The file dialog leaves the questions about a file to replace or a
    // link to its caller.
    saveAsked(choice.path, *lesson);
}

// The icon is an int because the header only forward-declares QMessageBox, so its Icon type cannot
// be named there.
void LessonActions::showBox(int icon, const QString &name, const QString &text)
{
    // One message at a time: closing the earlier box also deletes it, and the QPointer never
    // dangles, even when the user closes the box.
    if (m_box)
        m_box->close();
    auto *box = new QMessageBox(static_cast<QMessageBox::Icon>(icon), QCoreApplication::applicationName(), text,
                                QMessageBox::Ok, m_window);
    box->setObjectName(name);
    // Notes and paths can contain markup. By default Qt would show text that looks like rich text
    // as such; here it appears letter for letter.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Returns at once, so callers go on while the box is open; its modality still blocks input to
    // the window beneath.
    box->show();
    m_box = box;
}
