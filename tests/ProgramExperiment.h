#pragma once

#include "XDriver.h"

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QString>

// The real program on an X server with an experiment under way, started as a
// user starts one: a lesson with a long experiment named on the command
// line, the Experiment page brought up by Ctrl+Tab, and a click on its Start
// button. Its window is then closed as a window manager closes it.
class ProgramExperiment {
public:
    explicit ProgramExperiment(XDriver &x) : m_x(x) {}
    ~ProgramExperiment();

    // Starts the program with a lesson written to `lessonPath` and, unless
    // `withExperiment` is false, starts its experiment. False, with the
    // reason in why(), when the window or the experiment does not come up.
    bool start(const QString &lessonPath, bool withExperiment = true);
    // Asks the window to close (WM_DELETE_WINDOW) and waits at most
    // `hangGuardMs` for the program to end. True when it ended.
    bool close(int hangGuardMs);

    QProcess &process() { return m_program; }
    XDriver::Window window() const { return m_window; }
    QString why() const { return m_why; }
    // The program's threads before Start and once the experiment runs.
    int threadsBefore() const { return m_threadsBefore; }
    int threadsRunning() const { return m_threadsRunning; }
    // Everything the program wrote on standard error.
    QByteArray errors();

    // Where the Experiment page's Start button lies in the window, as this
    // process's own dialog lays it out (the same program, font and style).
    static QPoint StartButtonInWindow();
    // A lesson of the designed values whose experiment takes hours: 20
    // values of P(1), 1,000 runs each, every run 10,000,000 frames.
    static QByteArray LongExperimentLesson();

private:
    int threadCount() const;

    XDriver &m_x;
    QProcess m_program;
    XDriver::Window m_window = 0;
    QString m_why;
    int m_threadsBefore = 0;
    int m_threadsRunning = 0;
    QByteArray m_errors;
};
