#pragma once

#include "lesson/LessonFormat.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class DataInControls;
class ExperimentSettings;
class QAction;
class QMessageBox;
class QWidget;
class SaveTarget;
class Simulation;

// "Open lesson…" (Ctrl+O), "Save lesson…" (Ctrl+S) and "Reset" over the
// Data-in page's controls, the run seed and the Experiment page's settings.
// A file is read or written only when the user asks for it.
class LessonActions : public QObject {
    Q_OBJECT

public:
    // `knownSeed` gives the seed a saved lesson may carry when no run seed
    // is set: the seed of the run shown, if it is known.
    LessonActions(DataInControls &controls, Simulation &simulation, std::function<std::optional<uint32_t>()> knownSeed,
                  ExperimentSettings &experiment, QWidget *window);

    QAction *openAction() const { return m_open; }
    QAction *saveAction() const { return m_save; }
    QAction *resetAction() const { return m_reset; }

    // Opens the lesson at `path`, all or nothing: the controls take its
    // values, the run seed becomes its seed (or none), the Experiment page
    // its experiment (a lesson without one leaves the page as it is), and
    // its note is shown. Otherwise nothing changes, a message box says why,
    // and the reason is returned; empty when opened.
    QString open(const QString &path);
    // Writes `lesson` to `path`, or says in a message box why it could not;
    // a link is not followed.
    bool save(const QString &path, const Lesson &lesson);
    // Saves `lesson` onto `path` as "Save lesson…" does once its file is
    // chosen: a file to replace, or a link (named with where its chain
    // ends), is asked about first, as every save of the program asks
    // (AskBeforeSaving), and after a yes the lesson is written there, at the
    // link's end for a link. False when nothing can be saved there (said in
    // a message box).
    bool saveAsked(const QString &path, const Lesson &lesson);
    // What the controls, the run seed, the last lesson's note and the
    // Experiment page's settings (where there are any to save) make up, with
    // or without the seed and the experiment; nothing while the pause's text
    // is no pause.
    std::optional<Lesson> current(const QString &note, bool withSeed, bool withExperiment = true) const;
    // Every control back to its designed start (the Experiment page's
    // settings to those it was first shown with, its results kept), and no
    // run seed.
    void reset();

    // The note of the last lesson opened or saved.
    QString note() const { return m_note; }
    // The last message box opened (a note or a failure), while it is open.
    QMessageBox *messageBox() const { return m_box; }
    // The question before a save, while it is open.
    QMessageBox *saveQuestion() const { return m_question; }

signals:
    // The run seed was set or cleared by a lesson or by Reset.
    void runSeedChanged();

private:
    void chooseLessonToOpen();
    void chooseLessonToSave();
    // The seed a lesson saved now carries: the run seed, or the shown run's.
    std::optional<uint32_t> seedToSave() const;
    void showBox(int icon, const QString &name, const QString &text);
    bool write(const SaveTarget &target, const QString &shownPath, const Lesson &lesson);

    DataInControls &m_controls;
    Simulation &m_simulation;
    std::function<std::optional<uint32_t>()> m_knownSeed;
    ExperimentSettings &m_experiment;
    QWidget *m_window;
    QAction *m_open;
    QAction *m_save;
    QAction *m_reset;
    QString m_note;
    QPointer<QMessageBox> m_box;
    QPointer<QMessageBox> m_question;
};
