#include "ProgramExperiment.h"

#include "dialog/TPagesDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <thread>

namespace {

constexpr int WindowTimeoutMs = 20000;
constexpr int ExperimentTimeoutMs = 20000;

} // namespace

ProgramExperiment::~ProgramExperiment()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
}

QByteArray ProgramExperiment::LongExperimentLesson()
{
    return "Velmora_1 lesson 1\n"
           "n = 5\nM = 5\nL = 5\nR_max = 0.75\nR_min = 0.7\nP(1) = 0.5\nP(Sw) = 0.2\npause_ms = 200\n"
           "experiment_vary = P(1)\nexperiment_from = 0.05\nexperiment_to = 1\nexperiment_step = 0.05\n"
           "experiment_runs = 1000\nexperiment_measure = Ob_frames_in_F\nexperiment_cap = 10000000\n"
           "experiment_F = 10000000\nexperiment_seed = 2024\n";
}

QPoint ProgramExperiment::StartButtonInWindow()
{
    TPagesDlg dialog;
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return {};
    auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    pages->setCurrentWidget(dialog.findChild<QWidget *>(QStringLiteral("TabSheet4")));
    QCoreApplication::processEvents();
    auto *start = dialog.findChild<QPushButton *>(QStringLiteral("ExperimentStartBtn"));
    if (!start || !start->isVisible())
        return {};
    return start->mapTo(&dialog, start->rect().center());
}

int ProgramExperiment::threadCount() const
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/%1/task").arg(m_program.processId())).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

bool ProgramExperiment::start(const QString &lessonPath, bool withExperiment)
{
    const QPoint startButton = StartButtonInWindow();
    if (startButton.isNull()) {
        m_why = QStringLiteral("the Experiment page's Start button was not found");
        return false;
    }
    QFile lesson(lessonPath);
    if (!lesson.open(QIODevice::WriteOnly) || lesson.write(LongExperimentLesson()) < 0) {
        m_why = QStringLiteral("the lesson could not be written");
        return false;
    }
    lesson.close();

    // On the X server, whatever platform this process draws on.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_program.setProcessEnvironment(environment);
    m_program.start(QStringLiteral(VELMORA_BINARY), {lessonPath});
    if (!m_program.waitForStarted()) {
        m_why = QStringLiteral("the program did not start");
        return false;
    }
    if (!QTest::qWaitFor([&] { return (m_window = m_x.findWindowOfProcess(m_program.processId())) != 0; },
                         WindowTimeoutMs)) {
        m_why = QStringLiteral("the program's window did not come up");
        return false;
    }
    m_x.focus(m_window);
    QTest::qWait(300);
    // Data-in, Demonstration, History, Experiment.
    for (int page = 0; page < 3; ++page) {
        m_x.keys({"Control_L", "Tab"});
        QTest::qWait(100);
    }
    QTest::qWait(500);
    m_threadsBefore = threadCount();
    if (!withExperiment)
        return true;
    m_x.click(m_x.windowPosition(m_window) + startButton);
    // Every core runs a worker of the experiment.
    const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (!QTest::qWaitFor([&] { return (m_threadsRunning = threadCount()) >= m_threadsBefore + workers; },
                         ExperimentTimeoutMs)) {
        m_why = QStringLiteral("no experiment started: %1 threads before the click, %2 after")
                    .arg(m_threadsBefore)
                    .arg(m_threadsRunning);
        return false;
    }
    return true;
}

bool ProgramExperiment::close(int hangGuardMs)
{
    m_x.requestClose(m_window);
    return m_program.waitForFinished(hangGuardMs);
}

QByteArray ProgramExperiment::errors()
{
    m_errors += m_program.readAllStandardError();
    return m_errors;
}
