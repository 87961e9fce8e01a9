// Whole-program figures of the dialog, each taken in child processes that the
// parent starts (fork + exec) and compared, where a baseline makes sense, with
// bench_bare_dialog: an empty QDialog of the same size.
//
//   bench_program [--runs N] [--frames N] [--rate-seconds S] [--slow-rate-seconds S]
//                 [--platforms xcb,offscreen] [--bare PATH] [--baseline PATH]
//
// --baseline names the bench_program of an earlier tree ("today"): its
// children run beside this program's in a), b) and d), and their figures are
// shown in the table's Today column.
//
// a) start-up: from the parent's fork() to the child's first painted frame,
//    flushed to the window system; median of N runs of each, alternating.
// b) peak resident memory (VmHWM) of the same runs, read at exit.
// c) resident memory (VmRSS) of a running dialog at a 1 ms pause, after 1,000
//    and after --frames frames, each read after malloc_trim(0).
// d) frames delivered per second and their intervals at pauses of 1, 10 and
//    200 ms, with the CPU time (user + system) per frame; at 1 ms also with
//    the History page in front, its chart following the run.
//
// Prints one markdown table. Exits with 0 when every child ran to its end,
// missed targets included, and with 2 when one crashed or hung.
//
// The children are this program again, with --child startup | memory | rate.
#include "FirstPaintProbe.h"
#include "ProcessFigures.h"

#include "dialog/TPagesDlg.h"
#include "startup/DisplayCheck.h"
#include "startup/X11ImageTransfer.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QTimer>
#include <QtGlobal>

#include <cstdint>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef VELMORA_BUILD_TYPE
#define VELMORA_BUILD_TYPE "unknown"
#endif

namespace {

// How long after its first frame a child lets the dialog settle before it
// quits (start-up runs) or starts a run (memory and rate runs).
constexpr int SettleMs = 200;

std::string StringArgument(int argc, char **argv, const char *name, const std::string &fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    }
    return fallback;
}

// --- Children ------------------------------------------------------------------

// The program's window, started as main() starts it (after the application
// and its name).
struct ProgramWindow {
    void show()
    {
        dialog.show();
        dialog.activateWindow();
    }
    // Run at `pauseMs`: the pause typed into its edit, then Run clicked.
    void run(int pauseMs)
    {
        auto *pause = dialog.findChild<QLineEdit *>(QStringLiteral("Edit4"));
        auto *runButton = dialog.findChild<QPushButton *>(QStringLiteral("OKBtn"));
        if (!pause || !runButton) {
            std::fprintf(stderr, "bench_program: the dialog has no Edit4 or OKBtn\n");
            std::exit(4);
        }
        pause->setText(QString::number(pauseMs));
        runButton->click();
    }
    int32_t frames() { return dialog.simulation().State.Frames; }
    // What the run's history holds, which grows with the frames by design.
    std::size_t historyBytes() const { return dialog.history().Frames().BytesHeld(); }

    TPagesDlg dialog;
};

// Calls `ready` once the window's first frame is on screen and SettleMs more
// have passed.
void WhenSettled(QWidget &window, std::function<void()> ready)
{
    auto *probe = new FirstPaintProbe(window, [ready](int64_t) { QTimer::singleShot(SettleMs, qApp, ready); });
    probe->setParent(&window);
}

int StartupChild()
{
    ProgramWindow window;
    return RunStartupFigures(window.dialog, [&window] { window.show(); }, SettleMs);
}

int MemoryChild(int argc, char **argv)
{
    const int pauseMs = IntArgument(argc, argv, "--pause", 1);
    const int firstFrames = IntArgument(argc, argv, "--first", 1000);
    const int lastFrames = IntArgument(argc, argv, "--last", 100000);
    const int limitS = IntArgument(argc, argv, "--limit-s", 900);

    ProgramWindow window;
    QTimer poll;
    poll.setInterval(10);
    bool haveFirst = false;
    int64_t firstNs = 0;
    const int64_t startNs = MonotonicNs();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const int32_t frames = window.frames();
        const int64_t now = MonotonicNs();
        if (!haveFirst && frames >= firstFrames) {
            ReportFigure("first_frames", static_cast<int64_t>(frames));
            ReportFigure("first_rss_untrimmed_kib", StatusKiB("VmRSS"));
            malloc_trim(0);
            ReportFigure("first_rss_kib", StatusKiB("VmRSS"));
            ReportFigure("first_history_kib", static_cast<int64_t>(window.historyBytes() / 1024));
            haveFirst = true;
            firstNs = MonotonicNs();
        } else if (haveFirst && frames >= lastFrames) {
            ReportFigure("last_frames", static_cast<int64_t>(frames));
            ReportFigure("last_rss_untrimmed_kib", StatusKiB("VmRSS"));
            malloc_trim(0);
            ReportFigure("last_rss_kib", StatusKiB("VmRSS"));
            ReportFigure("last_history_kib", static_cast<int64_t>(window.historyBytes() / 1024));
            ReportFigure("between_s", (now - firstNs) / 1e9);
            ReportFigure("vm_hwm_kib", StatusKiB("VmHWM"));
            QCoreApplication::quit();
        } else if (now - startNs > static_cast<int64_t>(limitS) * 1'000'000'000) {
            std::fprintf(stderr, "bench_program: %d frames after %d s, giving up\n", frames, limitS);
            std::exit(3);
        }
    });
    WhenSettled(window.dialog, [&] {
        window.run(pauseMs);
        poll.start();
    });
    window.show();
    return QApplication::exec();
}

// Counts the paint events of one widget.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget *widget)
    {
        if (widget)
            widget->installEventFilter(this);
    }
    int64_t count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

int RateChild(int argc, char **argv)
{
    const int pauseMs = IntArgument(argc, argv, "--pause", 10);
    const int seconds = IntArgument(argc, argv, "--seconds", 3);
    // With the History page in front instead of the scheme.
    const bool history = IntArgument(argc, argv, "--history", 0) != 0;
    // The window zoomed, in per cent.
    const int zoom = IntArgument(argc, argv, "--zoom", 100);

    ProgramWindow window;
    window.dialog.setZoom(zoom);
    auto *pages = window.dialog.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    if (!pages) {
        std::fprintf(stderr, "bench_program: the dialog has no PageControl1\n");
        return 4;
    }
    int historyPage = -1;
    for (int page = 0; page < pages->count(); ++page)
        if (pages->tabText(page) == QLatin1String("History"))
            historyPage = page;
    if (historyPage < 0) {
        std::fprintf(stderr, "bench_program: the dialog has no History page\n");
        return 4;
    }
    PaintCounter paints(window.dialog.findChild<QWidget *>(QStringLiteral("PaintBox1")));
    std::unique_ptr<PaintCounter> chartPaints;
    auto *frameTimer = window.dialog.findChild<QTimer *>(QStringLiteral("Timer1"));
    if (!frameTimer) {
        std::fprintf(stderr, "bench_program: the dialog has no Timer1\n");
        return 4;
    }

    // The measurement starts at the first frame of the run and ends `seconds`
    // later; nothing of this program wakes up in between except to note the
    // time of each tick of the frame timer.
    std::vector<int64_t> ticks;
    ticks.reserve(static_cast<std::size_t>(seconds) * 1000 / std::max(1, pauseMs) * 2 + 1000);
    bool measuring = false;
    bool started = false;
    int64_t startNs = 0;
    int32_t startFrames = 0;
    double startCpu = 0;
    int64_t startPaints = 0;

    auto finish = [&] {
        const int64_t now = MonotonicNs();
        const double cpu = CpuSeconds() - startCpu;
        const int32_t frames = window.frames();
        measuring = false;
        ReportFigure("frames", static_cast<int64_t>(frames - startFrames));
        ReportFigure("elapsed_s", (now - startNs) / 1e9);
        ReportFigure("cpu_s", cpu);
        ReportFigure("paints", paints.count - startPaints);
        if (chartPaints)
            ReportFigure("chart_paints", chartPaints->count);
        std::vector<double> intervals;
        for (std::size_t i = 1; i < ticks.size(); ++i)
            intervals.push_back((ticks[i] - ticks[i - 1]) / 1e6);
        if (!intervals.empty()) {
            ReportFigure("interval_mean_ms", (ticks.back() - ticks.front()) / 1e6 / intervals.size());
            std::sort(intervals.begin(), intervals.end());
            const auto at = [&](double q) {
                return intervals[std::min(intervals.size() - 1, static_cast<std::size_t>(q * intervals.size()))];
            };
            ReportFigure("interval_p50_ms", at(0.50));
            ReportFigure("interval_p99_ms", at(0.99));
            ReportFigure("interval_max_ms", intervals.back());
        }
        QCoreApplication::quit();
    };

    // Connected after the dialog's own handler: runs once the frame is done.
    QObject::connect(frameTimer, &QTimer::timeout, [&] {
        const int64_t now = MonotonicNs();
        if (!started && window.frames() >= 1) {
            started = true;
            measuring = true;
            startNs = now;
            startFrames = window.frames();
            startCpu = CpuSeconds();
            startPaints = paints.count;
            if (history) {
                // The Run brought the scheme to the front; the page was built before.
                pages->setCurrentIndex(historyPage);
                QWidget *chart = window.dialog.findChild<QWidget *>(QStringLiteral("HistoryChart"));
                chartPaints = std::make_unique<PaintCounter>(chart);
            }
            QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, qApp, finish);
        }
        if (measuring)
            ticks.push_back(now);
    });
    WhenSettled(window.dialog, [&] {
        if (history)
            pages->setCurrentIndex(historyPage);
        window.run(pauseMs);
    });
    window.show();
    return QApplication::exec();
}

// The start of src/startup/main.cpp, step for step; keep the two alike.
int ChildMain(int argc, char **argv, const std::string &mode)
{
    QCoreApplication::setApplicationName(QStringLiteral("Velmora_1"));
    DisplayCheck display = CheckDisplay();
    if (!display.reachable) {
        std::fprintf(stderr, "bench_program: %s\n", qPrintable(display.problem));
        return 64;
    }
    if (!display.platforms.isEmpty())
        qputenv("QT_QPA_PLATFORM", display.platforms);
    SendWindowPixelsInRequests();
    QApplication application(argc, argv);
    display.connection.reset();
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.velmora.Velmora"));
    ReportFigure("app_ready_ns", MonotonicNs());
    if (mode == "startup")
        return StartupChild();
    if (mode == "memory")
        return MemoryChild(argc, argv);
    if (mode == "rate")
        return RateChild(argc, argv);
    std::fprintf(stderr, "bench_program: unknown child mode %s\n", mode.c_str());
    return 64;
}

// --- Parent --------------------------------------------------------------------

struct ChildResult {
    bool ok = false;
    std::string failure;
    int64_t forkNs = 0;
    std::map<std::string, double> figures;

    double operator[](const std::string &key) const
    {
        const auto it = figures.find(key);
        return it == figures.end() ? NAN : it->second;
    }
};

// Starts `program` with `arguments` on `platform`, collects the key=value
// lines of its output, and waits for it at most `timeoutS` seconds.
// Between a platform's name and the scale factor it is measured at.
constexpr const char *ScaleMark = " ×";

ChildResult RunChild(const std::string &program, const std::vector<std::string> &arguments,
                     const std::string &platform, int timeoutS)
{
    ChildResult result;
    int output[2];
    if (pipe(output) != 0) {
        result.failure = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    std::vector<char *> childArgv;
    childArgv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &argument : arguments)
        childArgv.push_back(const_cast<char *>(argument.c_str()));
    childArgv.push_back(nullptr);

    std::fflush(stdout);
    std::fflush(stderr);
    result.forkNs = MonotonicNs();
    const pid_t pid = fork();
    if (pid < 0) {
        result.failure = std::string("fork: ") + std::strerror(errno);
        close(output[0]);
        close(output[1]);
        return result;
    }
    if (pid == 0) {
        // "xcb ×1.5": the platform at that scale factor.
        const std::string::size_type scaled = platform.find(ScaleMark);
        std::string qpa = platform.substr(0, scaled);
        // A zoomed window on the offscreen platform gets a screen of the
        // private Xvfb's size, as on xcb: on the default one (800 x 600) the
        // program would open at the largest zoom that fits, 175 %, beside a
        // bare dialog made at the zoom asked for.
        const auto zoom = std::find(arguments.begin(), arguments.end(), "--zoom");
        if (qpa == "offscreen" && zoom != arguments.end() && zoom + 1 != arguments.end() && zoom[1] != "100")
            qpa += ":configfile=" VELMORA_OFFSCREEN_PROJECTOR;
        setenv("QT_QPA_PLATFORM", qpa.c_str(), 1);
        if (scaled != std::string::npos)
            setenv("QT_SCALE_FACTOR", platform.substr(scaled + std::strlen(ScaleMark)).c_str(), 1);
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        execv(program.c_str(), childArgv.data());
        std::fprintf(stderr, "bench_program: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
        _exit(127);
    }
    close(output[1]);

    std::string text;
    const int64_t deadline = result.forkNs + static_cast<int64_t>(timeoutS) * 1'000'000'000;
    bool timedOut = false;
    while (true) {
        const int64_t left = (deadline - MonotonicNs()) / 1'000'000;
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd readable{output[0], POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(std::min<int64_t>(left, 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(output[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);

    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            result.figures[line.substr(0, equals)] = std::strtod(line.c_str() + equals + 1, nullptr);
    }
    if (timedOut)
        result.failure = "no result within " + std::to_string(timeoutS) + " s";
    else if (WIFSIGNALED(status))
        result.failure = std::string("killed by signal ") + strsignal(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0)
        result.failure = "exit status " + std::to_string(WEXITSTATUS(status));
    else
        result.ok = true;
    return result;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string Format(const char *format, double value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string MiB(double kib)
{
    return Format("%.1f MiB", kib / 1024.0);
}

struct Row {
    std::string figure;
    std::string platform;
    std::string today; // the same figure of the baseline program, or —
    std::string value;
    std::string target;
    std::string result; // PASS, FAIL, info, ERROR
};

class Report {
public:
    void add(Row row) { m_rows.push_back(std::move(row)); }
    void check(const std::string &figure, const std::string &platform, const std::string &value,
               const std::string &target, bool pass, const std::string &today = "—")
    {
        add({figure, platform, today, value, target, pass ? "PASS" : "FAIL"});
    }
    void info(const std::string &figure, const std::string &platform, const std::string &value,
              const std::string &today = "—")
    {
        add({figure, platform, today, value, "—", "info"});
    }
    void error(const std::string &figure, const std::string &platform, const std::string &why)
    {
        add({figure, platform, "—", why, "—", "ERROR"});
        failed = true;
    }
    void print() const
    {
        std::printf("| Figure | Platform | Today | Now | Target | Result |\n");
        std::printf("| --- | --- | --- | --- | --- | --- |\n");
        for (const Row &row : m_rows)
            std::printf("| %s | %s | %s | %s | %s | %s |\n", row.figure.c_str(), row.platform.c_str(),
                        row.today.c_str(), row.value.c_str(), row.target.c_str(), row.result.c_str());
    }
    bool failed = false;

private:
    std::vector<Row> m_rows;
};

std::string CpuModel()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown CPU";
}

std::string SelfPath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "bench_program";
    path[length] = '\0';
    return path;
}

std::vector<std::string> Split(const std::string &list)
{
    std::vector<std::string> items;
    std::stringstream stream(list);
    std::string item;
    while (std::getline(stream, item, ','))
        if (!item.empty())
            items.push_back(item);
    return items;
}

// Against the bare dialog with one label: what the program's own widgets and
// code may add to start-up and to peak memory when there is no figure of
// today's program to hold them to.
constexpr double StartupTarget = 1.10;
constexpr double MemoryTarget = 1.05;
// Frames delivered, as a share of 1000 / pause.
constexpr double RateTarget = 0.96;
// Whole-program CPU time per frame at the slowest pause measured.
constexpr double SlowFrameCpuTargetMs = 0.2;
constexpr int SlowPauseMs = 200;

// The start-up figures of one program over its runs.
struct StartupSeries {
    std::string name;
    std::string program;
    std::vector<std::string> arguments;
    std::vector<double> totalMs, appMs, buildMs, showMs, hwmKib;

    bool add(const ChildResult &r, std::string &failure)
    {
        if (!r.ok || std::isnan(r["first_paint_ns"])) {
            failure = name + ": " + (r.ok ? std::string("no first paint") : r.failure);
            return false;
        }
        const double fork = static_cast<double>(r.forkNs);
        totalMs.push_back((r["first_paint_ns"] - fork) / 1e6);
        appMs.push_back((r["app_ready_ns"] - fork) / 1e6);
        buildMs.push_back((r["window_built_ns"] - r["app_ready_ns"]) / 1e6);
        showMs.push_back((r["first_paint_ns"] - r["window_built_ns"]) / 1e6);
        hwmKib.push_back(r["vm_hwm_kib"]);
        return true;
    }
    std::string timeText() const
    {
        return Format("%.1f ms", Median(totalMs))
               + Format(" (%.1f", *std::min_element(totalMs.begin(), totalMs.end()))
               + Format("–%.1f; ", *std::max_element(totalMs.begin(), totalMs.end()))
               + Format("application %.1f + ", Median(appMs)) + Format("window built %.1f + ", Median(buildMs))
               + Format("shown and painted %.1f)", Median(showMs));
    }
};

// a) and b): N runs of each program, taking turns at going first; the
// baseline program (today's), when there is one, among them.
void StartupAndPeakMemory(Report &report, const std::string &self, const std::string &baseline,
                          const std::string &bare, const std::string &platform, int runs)
{
    const std::string settle = std::to_string(SettleMs);
    std::vector<StartupSeries> series{
        {"bare dialog", bare, {"--settle-ms", settle, "--label", "0"}, {}, {}, {}, {}, {}},
        {"bare dialog with one label", bare, {"--settle-ms", settle, "--label", "1"}, {}, {}, {}, {}, {}},
        {"program", self, {"--child", "startup"}, {}, {}, {}, {}, {}},
    };
    if (!baseline.empty())
        series.push_back({"program today", baseline, {"--child", "startup"}, {}, {}, {}, {}, {}});
    std::string failure;
    std::fprintf(stderr, "bench_program: start-up on %s, %d runs of each", platform.c_str(), runs);
    // Warm-up: libraries and fonts into the page cache, the font cache built.
    for (StartupSeries &s : series) {
        const ChildResult r = RunChild(s.program, s.arguments, platform, 60);
        if (!r.ok && failure.empty())
            failure = s.name + ": " + r.failure;
    }
    for (int i = 0; i < runs && failure.empty(); ++i) {
        for (std::size_t k = 0; k < series.size() && failure.empty(); ++k) {
            StartupSeries &s = series[(i + k) % series.size()];
            s.add(RunChild(s.program, s.arguments, platform, 60), failure);
        }
        std::fprintf(stderr, ".");
    }
    std::fprintf(stderr, "\n");

    const std::string a = "a) Start-up to first painted frame";
    const std::string b = "b) Peak resident memory (VmHWM)";
    if (!failure.empty()) {
        report.error(a, platform, failure);
        report.error(b, platform, failure);
        return;
    }
    const StartupSeries &empty = series[0], &label = series[1], &program = series[2];
    const StartupSeries *today = baseline.empty() ? nullptr : &series[3];
    auto todays = [today](const std::function<std::string(const StartupSeries &)> &figure) {
        return today ? figure(*today) : std::string("—");
    };
    const std::string of = "median of " + std::to_string(runs);
    // One figure's rows: each program's median, and the program's against
    // the two bare dialogs.
    using Measure = std::function<double(const StartupSeries &)>;
    using Text = std::function<std::string(const StartupSeries &)>;
    const auto figureRows = [&](const std::string &title, const Measure &median, const Text &text, double target) {
        for (const StartupSeries *s : {&empty, &label})
            report.info(title + ", " + s->name + " (" + of + ")", platform, text(*s));
        report.info(title + ", program (" + of + ")", platform, text(program), todays(text));
        const auto ratio = [&median](const StartupSeries &s, const StartupSeries &bare) {
            return median(s) / median(bare);
        };
        // With today's program measured in the same runs, the program may
        // be no worse than it; without, the fixed target holds.
        const double limit = today ? std::floor(ratio(*today, label) * 100 + 0.5) / 100 : target;
        report.check(title + ", program / bare dialog with one label", platform,
                     Format("%.2f", ratio(program, label)),
                     Format("≤ %.2f", limit) + (today ? " (today's)" : ""),
                     std::floor(ratio(program, label) * 100 + 0.5) / 100 <= limit,
                     todays([&](const StartupSeries &s) { return Format("%.2f", ratio(s, label)); }));
        report.info(title + ", program / bare dialog", platform, Format("%.2f", ratio(program, empty)),
                    todays([&](const StartupSeries &s) { return Format("%.2f", ratio(s, empty)); }));
    };
    figureRows(
        a, [](const StartupSeries &s) { return Median(s.totalMs); },
        [](const StartupSeries &s) { return s.timeText(); }, StartupTarget);
    figureRows(
        b, [](const StartupSeries &s) { return Median(s.hwmKib); },
        [](const StartupSeries &s) { return MiB(Median(s.hwmKib)) + Format(" (%.0f KiB)", Median(s.hwmKib)); },
        MemoryTarget);
}

// c) The resident set of a long run.
void MemoryGrowth(Report &report, const std::string &self, const std::string &platform, int frames)
{
    constexpr int FirstFrames = 1000;
    constexpr int PauseMs = 1;
    std::fprintf(stderr, "bench_program: %d frames at %d ms on %s (takes at least %d s)\n", frames, PauseMs,
                 platform.c_str(), frames * PauseMs / 1000);
    const int limitS = std::max(120, frames * PauseMs / 1000 * 5);
    const ChildResult r = RunChild(self,
                                   {"--child", "memory", "--pause", std::to_string(PauseMs), "--first",
                                    std::to_string(FirstFrames), "--last", std::to_string(frames), "--limit-s",
                                    std::to_string(limitS)},
                                   platform, limitS + 30);
    const std::string c = "c) Resident memory (VmRSS after malloc_trim(0)), 1 ms pause";
    if (!r.ok || std::isnan(r["last_rss_kib"])) {
        report.error(c, platform, r.ok ? "no figures" : r.failure);
        return;
    }
    report.info(c + ", after " + Format("%.0f", r["first_frames"]) + " frames", platform,
                MiB(r["first_rss_kib"]) + Format(" (%.0f KiB", r["first_rss_kib"])
                    + Format("; untrimmed %.0f KiB)", r["first_rss_untrimmed_kib"]));
    report.info(c + ", after " + Format("%.0f", r["last_frames"]) + " frames", platform,
                MiB(r["last_rss_kib"]) + Format(" (%.0f KiB", r["last_rss_kib"])
                    + Format("; untrimmed %.0f KiB", r["last_rss_untrimmed_kib"])
                    + Format("; %.1f s between the readings)", r["between_s"]));
    const double growth = r["last_rss_kib"] - r["first_rss_kib"];
    // The run's history keeps every frame (up to its capacity), in chunks of
    // about 1 MiB: that growth is wanted; what else grows is not.
    const double history = r["last_history_kib"] - r["first_history_kib"];
    const double framesBetween = r["last_frames"] - r["first_frames"];
    report.info(c + ", growth", platform, Format("%+.0f KiB", growth));
    report.info(c + ", of it the run's history", platform,
                Format("%+.0f KiB", history)
                    + Format(" (%.1f bytes a frame, in chunks of 1 MiB)", history * 1024 / framesBetween));
    report.check(c + ", growth apart from the run's history", platform, Format("%+.0f KiB", growth - history),
                 "≤ 1024 KiB", growth - history <= 1024);
}

// d) Frame rate and CPU per frame at one pause, of the program and of the
// baseline (today's) when there is one (not with the History page, which
// today's program has not).
struct RateFigures {
    bool ok = false;
    std::string failure;
    double fps = 0;
    double cpuMs = 0;
    std::string rateText, cpuText;
};

RateFigures MeasureRate(const std::string &program, const std::string &platform, int pauseMs, int seconds,
                        bool history, int zoom = 100)
{
    std::vector<std::string> arguments{"--child", "rate", "--pause", std::to_string(pauseMs), "--seconds",
                                       std::to_string(seconds), "--history", history ? "1" : "0"};
    // Today's program knows no zoom: it is asked for one only where needed.
    if (zoom != 100) {
        arguments.push_back("--zoom");
        arguments.push_back(std::to_string(zoom));
    }
    const ChildResult r = RunChild(program, arguments, platform, seconds + 60);
    RateFigures f;
    if (!r.ok || std::isnan(r["frames"]) || r["frames"] <= 0) {
        f.failure = r.ok ? "no frames" : r.failure;
        return f;
    }
    const double frames = r["frames"];
    f.ok = true;
    f.fps = frames / r["elapsed_s"];
    f.cpuMs = r["cpu_s"] * 1000.0 / frames;
    f.rateText = Format("%.1f /s", f.fps) + Format(" (mean interval %.3f ms", r["interval_mean_ms"])
                 + Format(", median %.3f", r["interval_p50_ms"]) + Format(", p99 %.3f", r["interval_p99_ms"])
                 + Format(", max %.1f ms)", r["interval_max_ms"]);
    f.cpuText = Format("%.3f ms", f.cpuMs) + Format(" (%.1f %% of one core", r["cpu_s"] / r["elapsed_s"] * 100)
                + (history ? Format("; %.0f chart repaints/s)", r["chart_paints"] / r["elapsed_s"])
                           : Format("; %.0f paint box repaints/s)", r["paints"] / r["elapsed_s"]));
    return f;
}

void FrameRate(Report &report, const std::string &self, const std::string &baseline, const std::string &platform,
               int pauseMs, int seconds, bool history = false, int zoom = 100)
{
    std::fprintf(stderr, "bench_program: frame rate at %d ms on %s, %d s%s, zoom %d %%\n", pauseMs, platform.c_str(),
                 seconds, history ? ", History page in front" : "", zoom);
    const RateFigures now = MeasureRate(self, platform, pauseMs, seconds, history, zoom);
    const bool withToday = !baseline.empty() && !history && zoom == 100;
    RateFigures today;
    if (withToday)
        today = MeasureRate(baseline, platform, pauseMs, seconds, false);
    const std::string at = Format(" at %.0f ms pause", pauseMs) + (history ? ", History page in front" : "")
                           + (zoom != 100 ? Format(", zoom %.0f %%", zoom) : std::string());
    const std::string d = "d) Frames delivered per second" + at;
    if (!now.ok) {
        report.error(d, platform, now.failure);
        return;
    }
    const auto todays = [&](const std::string &text) {
        return !withToday ? std::string("—") : today.ok ? text : today.failure;
    };
    const double nominal = 1000.0 / pauseMs;
    report.check(d, platform, now.rateText,
                 Format("≥ %.1f /s", RateTarget * nominal) + Format(" (%.0f %% of 1000/pause)", RateTarget * 100),
                 now.fps >= RateTarget * nominal, todays(today.rateText));
    const std::string e = "d) Whole-program CPU time (user + sys) per frame" + at;
    if (pauseMs == SlowPauseMs && !history && zoom == 100)
        report.check(e, platform, now.cpuText, Format("≤ %.3f ms", SlowFrameCpuTargetMs),
                     now.cpuMs <= SlowFrameCpuTargetMs, todays(today.cpuText));
    else
        report.info(e, platform, now.cpuText, todays(today.cpuText));
}

// d) The floor of the CPU figure: the bare dialog whose one label counts the
// frames, at the same pause. Below it no window that shows a changing number
// can go, whatever it draws; the program's figure is read against it.
void CountingLabelCpu(Report &report, const std::string &self, const std::string &bare,
                      const std::string &platform, int seconds, int zoom = 100, bool history = false)
{
    std::fprintf(stderr, "bench_program: bare dialog counting in its label at %d ms on %s, %d s, zoom %d %%\n",
                 SlowPauseMs, platform.c_str(), seconds, zoom);
    // At a zoom the bare dialog has the zoomed window's size and font.
    const ChildResult r = RunChild(bare,
                                   {"--label", "1", "--pause", std::to_string(SlowPauseMs), "--seconds",
                                    std::to_string(seconds), "--zoom", std::to_string(zoom)},
                                   platform, seconds + 60);
    const std::string e = Format("d) Whole-program CPU time per frame at %.0f ms pause", SlowPauseMs)
                          + (history ? ", History page in front" : "")
                          + (zoom != 100 ? Format(", zoom %.0f %%", zoom) : std::string());
    if (!r.ok || std::isnan(r["frames"]) || r["frames"] <= 0) {
        report.error(e + ", bare dialog with one label counting the frames", platform,
                     r.ok ? "no frames" : r.failure);
        return;
    }
    const double bareMs = r["cpu_s"] * 1000.0 / r["frames"];
    report.info(e + ", bare dialog with one label counting the frames", platform,
                Format("%.3f ms", bareMs) + Format(" (%.1f %% of one core)", r["cpu_s"] / r["elapsed_s"] * 100),
                "—");
    const RateFigures now = MeasureRate(self, platform, SlowPauseMs, seconds, history, zoom);
    if (!now.ok)
        return;
    // What the program's frame may add to a label's repaint, at every zoom.
    constexpr double MaxOverCountingLabel = 1.10;
    report.check(e + ", program / bare dialog counting (measured again, after it)", platform,
                 Format("%.2f", now.cpuMs / bareMs), Format("≤ %.2f", MaxOverCountingLabel),
                 now.cpuMs / bareMs <= MaxOverCountingLabel);
}

int ParentMain(int argc, char **argv)
{
    const int runs = IntArgument(argc, argv, "--runs", 10);
    const int frames = IntArgument(argc, argv, "--frames", 100000);
    const int rateSeconds = IntArgument(argc, argv, "--rate-seconds", 3);
    const int slowRateSeconds = IntArgument(argc, argv, "--slow-rate-seconds", 10);
    const std::string self = SelfPath();
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    const std::string bare = StringArgument(argc, argv, "--bare", folder + "bench_bare_dialog");
    // Today's program: bench_program built from the baseline's sources.
    const std::string baseline = StringArgument(argc, argv, "--baseline", "");

    const bool haveDisplay = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    std::vector<std::string> platforms = Split(StringArgument(argc, argv, "--platforms", "xcb,offscreen"));
    if (!haveDisplay) {
        const auto xcb = std::find(platforms.begin(), platforms.end(), "xcb");
        if (xcb != platforms.end()) {
            std::fprintf(stderr, "bench_program: DISPLAY is not set, leaving out xcb\n");
            platforms.erase(xcb);
        }
    }
    if (platforms.empty()) {
        std::fprintf(stderr, "bench_program: no platform to measure on\n");
        return 64;
    }

    Report report;
    for (const std::string &platform : platforms)
        StartupAndPeakMemory(report, self, baseline, bare, platform, runs);
    MemoryGrowth(report, self, platforms.front(), frames);
    for (const std::string &platform : platforms) {
        FrameRate(report, self, baseline, platform, 1, rateSeconds);
        FrameRate(report, self, baseline, platform, 1, rateSeconds, true);
        FrameRate(report, self, baseline, platform, 10, rateSeconds);
        FrameRate(report, self, baseline, platform, SlowPauseMs, slowRateSeconds);
        CountingLabelCpu(report, self, bare, platform, slowRateSeconds);
        CountingLabelCpu(report, self, bare, platform, slowRateSeconds, 100, true);
    }
    // At the scale factors of a high-density screen.
    for (const std::string &platform : platforms) {
        for (const char *scale : {"1.5", "2"}) {
            const std::string scaled = platform + ScaleMark + scale;
            FrameRate(report, self, baseline, scaled, 1, rateSeconds);
            FrameRate(report, self, baseline, scaled, 1, rateSeconds, true);
        }
    }
    // In front of a class: the window at 400 % (on the 1920 x 1080 screen of
    // run-benchmarks, the largest zoom that fits in full screen too).
    for (const std::string &platform : platforms) {
        FrameRate(report, self, baseline, platform, 1, rateSeconds, false, 400);
        FrameRate(report, self, baseline, platform, 1, rateSeconds, true, 400);
        CountingLabelCpu(report, self, bare, platform, slowRateSeconds, 400);
        CountingLabelCpu(report, self, bare, platform, slowRateSeconds, 400, true);
    }

    std::printf("\nWhole-program figures: Qt %s, build type %s, %s, %ld CPUs online%s\n\n", qVersion(),
                VELMORA_BUILD_TYPE, CpuModel().c_str(), sysconf(_SC_NPROCESSORS_ONLN),
                haveDisplay ? (std::string(", DISPLAY ") + std::getenv("DISPLAY")).c_str() : "");
    report.print();
    return report.failed ? 2 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string mode = StringArgument(argc, argv, "--child", "");
    if (!mode.empty())
        return ChildMain(argc, argv, mode);
    return ParentMain(argc, argv);
}
