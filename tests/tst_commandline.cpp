#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

using Environment = QList<QPair<QString, QString>>; // name, value; an empty value removes it

constexpr int ProcessTimeoutMs = 20000;
// Long enough for the window to be up if the program starts at all.
constexpr int StillRunningMs = 1500;

const QStringList DisplayVariables{QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                   QStringLiteral("WAYLAND_SOCKET"), QStringLiteral("QT_QPA_PLATFORM"),
                                   QStringLiteral("XDG_SESSION_TYPE")};

const QString DisplayAdvice = QStringLiteral("; set DISPLAY for X11 or WAYLAND_DISPLAY for Wayland\n");

struct Finished {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString out;
    QString err;
};

// The user's environment without any display, changed by `changes`.
QProcessEnvironment WithoutDisplay(const Environment &changes = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : DisplayVariables)
        environment.remove(name);
    for (const auto &[name, value] : changes) {
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    return environment;
}

Finished Run(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELMORA_BINARY), arguments);
    Finished result;
    if (!program.waitForStarted(ProcessTimeoutMs))
        return result;
    result.finished = program.waitForFinished(ProcessTimeoutMs);
    if (!result.finished) {
        program.kill();
        program.waitForFinished();
    }
    result.status = program.exitStatus();
    result.exitCode = program.exitCode();
    result.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(program.readAllStandardError());
    return result;
}

// An X display number that no server uses: neither its socket nor its lock.
QString UnusedX11Display()
{
    for (int number = 170; number < 400; ++number) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
            && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
    return {};
}

// A socket file that nobody listens on, as a compositor that died leaves it.
bool LeaveDeadSocket(const QString &path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::strncpy(address.sun_path, name.constData(), sizeof(address.sun_path) - 1);
    const bool bound = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    close(fd);
    return bound;
}

QString MetainfoSummary()
{
    QFile file(QStringLiteral(VELMORA_METAINFO));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression summary(QStringLiteral("<summary>([^<]*)</summary>"));
    return summary.match(QString::fromUtf8(file.readAll())).captured(1);
}

} // namespace

// The real program's command line and its start without a display: exit
// status and what it writes, with no display in the environment at all.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void helpDescribesTheProgramAsItsPackageDoes();
    void noDisplay_data();
    void noDisplay();
    void noArgumentsStartsTheProgram();
    void lessonFromTheCommandLine_data();
    void lessonFromTheCommandLine();

private:
    QTemporaryDir m_runtimeDir;
    QTemporaryDir m_lessonDir;
    QString m_deadX11;
};

void TestCommandLine::initTestCase()
{
    QVERIFY(m_runtimeDir.isValid());
    QVERIFY(QFile::setPermissions(m_runtimeDir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(LeaveDeadSocket(m_runtimeDir.filePath(QStringLiteral("wayland-dead"))));
    m_deadX11 = UnusedX11Display();
    QVERIFY(!m_deadX11.isEmpty());

    // Lessons as a teacher hands them out, one of them refused.
    QVERIFY(m_lessonDir.isValid());
    const QByteArray lesson = "Velmora_1 lesson 1\nn = 7\nM = 3\nL = 4\nR_max = 0.9\nR_min = 0.5\nP(1) = 0.6\n"
                              "P(Sw) = 0.1\npause_ms = 100\nseed = 99\n";
    const QList<QPair<QString, QByteArray>> files{
        {QStringLiteral("class.velmora"), lesson},
        {QStringLiteral("-dash.velmora"), lesson},
        {QStringLiteral("wrong.velmora"), QByteArray(lesson).replace("n = 7", "n = 12")},
    };
    for (const auto &[name, text] : files) {
        QFile file(m_lessonDir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), text.size());
    }
}

void TestCommandLine::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // all of standard output
    QTest::addColumn<QString>("err"); // all of standard error

    const QString help = QStringLiteral("Usage: velmora [options] [file]\n"
                                        "Interactive demonstration of a single model neuron\n"
                                        "\n"
                                        "Options:\n"
                                        "  -h, --help        Displays help on commandline options.\n"
                                        "  -v, --version     Displays version information.\n"
                                        "  --zoom <PERCENT>  Opens the window at PERCENT of its size: 100, 125, 150,\n"
                                        "                    175, 200, 250, 300, 400.\n"
                                        "  --full-screen     Opens the window filling the screen, at the largest zoom\n"
                                        "                    that fits (F11 or Esc gives the window back).\n"
                                        "\n"
                                        "Arguments:\n"
                                        "  file              A lesson to open (a .velmora file): the values of the\n"
                                        "                    Data-in page, a seed, a note and an experiment.\n");
    const QString version = QStringLiteral("Velmora_1 " VELMORA_VERSION "\n");
    auto refusal = [](const char *reason) {
        return QStringLiteral("velmora: %1\nTry 'velmora --help' for more information.\n").arg(QLatin1String(reason));
    };

    QTest::newRow("--help") << QStringList{"--help"} << 0 << help << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << help << QString();
    QTest::newRow("-help") << QStringList{"-help"} << 0 << help << QString();
    QTest::newRow("--help twice") << QStringList{"--help", "-h"} << 0 << help << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
    QTest::newRow("-version") << QStringList{"-version"} << 0 << version << QString();
    QTest::newRow("--version --help") << QStringList{"--version", "--help"} << 0 << version << QString();

    QTest::newRow("unknown long option") << QStringList{"--run"} << 1 << QString() << refusal("Unknown option 'run'.");
    QTest::newRow("unknown short option") << QStringList{"-x"} << 1 << QString() << refusal("Unknown option 'x'.");
    QTest::newRow("Qt's -platform") << QStringList{"-platform", "offscreen"} << 1 << QString()
                                    << refusal("Unknown option 'platform'.");
    QTest::newRow("Qt's -style") << QStringList{"-style=fusion"} << 1 << QString()
                                 << refusal("Unknown option 'style'.");
    QTest::newRow("two unknown options") << QStringList{"--a", "--b"} << 1 << QString()
                                         << refusal("Unknown options: a, b.");
    QTest::newRow("value for --help") << QStringList{"--help=all"} << 1 << QString()
                                      << refusal("Unexpected value after '--help'.");
    QTest::newRow("two files") << QStringList{"a.velmora", "b.velmora"} << 1 << QString()
                               << refusal("Unexpected argument 'b.velmora'.");
    QTest::newRow("two files after end of options") << QStringList{"--", "a.velmora", "-h"} << 1 << QString()
                                                    << refusal("Unexpected argument '-h'.");
    QTest::newRow("empty argument") << QStringList{""} << 1 << QString() << refusal("Unexpected argument ''.");
    QTest::newRow("zoom not a step") << QStringList{"--zoom", "110"} << 1 << QString()
                                     << refusal("Invalid zoom '110': choose one of 100, 125, 150, 175, 200, 250, 300, 400.");
    QTest::newRow("zoom not a number") << QStringList{"--zoom=big"} << 1 << QString()
                                       << refusal("Invalid zoom 'big': choose one of 100, 125, 150, 175, 200, 250, 300, 400.");
    QTest::newRow("zoom without a value") << QStringList{"--zoom"} << 1 << QString()
                                          << refusal("Missing value after '--zoom'.");
    QTest::newRow("help before a zoom") << QStringList{"--help", "--zoom", "200"} << 0 << help << QString();
    QTest::newRow("help with a file") << QStringList{"--help", "x.velmora"} << 0 << help << QString();
    QTest::newRow("version with a file") << QStringList{"x.velmora", "-v"} << 0 << version << QString();
}

void TestCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const Finished result = Run(arguments, WithoutDisplay());
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.err, err);
    QCOMPARE(result.out, out);
    QCOMPARE(result.exitCode, exitCode);
}

void TestCommandLine::helpDescribesTheProgramAsItsPackageDoes()
{
    const Finished result = Run({QStringLiteral("--help")}, WithoutDisplay());
    QVERIFY(result.finished);
    const QString summary = MetainfoSummary();
    QVERIFY(!summary.isEmpty());
    QCOMPARE(result.out.split(u'\n').value(1), summary);
}

void TestCommandLine::noDisplay_data()
{
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<QString>("why"); // the reason given in the message's brackets

    const QString runtime = m_runtimeDir.path();
    const QString deadX = QStringLiteral("the X11 display \"%1\" cannot be opened").arg(m_deadX11);

    QTest::newRow("nothing set") << Environment{} << QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    QTest::newRow("X server gone") << Environment{{"DISPLAY", m_deadX11}} << deadX;
    QTest::newRow("X server gone, on a host") << Environment{{"DISPLAY", "localhost" + m_deadX11}}
                                              << QStringLiteral("the X11 display \"localhost%1\" cannot be opened")
                                                     .arg(m_deadX11);
    QTest::newRow("malformed DISPLAY") << Environment{{"DISPLAY", "nonsense"}}
                                       << QStringLiteral("the X11 display \"nonsense\" cannot be opened");
    QTest::newRow("no compositor socket")
        << Environment{{"WAYLAND_DISPLAY", "wayland-none"}, {"XDG_RUNTIME_DIR", runtime}}
        << QStringLiteral("the Wayland display \"wayland-none\" cannot be opened; DISPLAY is not set");
    QTest::newRow("compositor gone, socket left")
        << Environment{{"WAYLAND_DISPLAY", "wayland-dead"}, {"XDG_RUNTIME_DIR", runtime}}
        << QStringLiteral("the Wayland display \"wayland-dead\" cannot be opened; DISPLAY is not set");
    QTest::newRow("compositor gone, by path")
        << Environment{{"WAYLAND_DISPLAY", runtime + "/wayland-dead"}, {"XDG_RUNTIME_DIR", ""}}
        << QStringLiteral("the Wayland display \"%1/wayland-dead\" cannot be opened; DISPLAY is not set").arg(runtime);
    QTest::newRow("no XDG_RUNTIME_DIR")
        << Environment{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", ""}}
        << QStringLiteral("the Wayland display \"wayland-0\" cannot be found: XDG_RUNTIME_DIR is not set to a "
                          "directory; DISPLAY is not set");
    QTest::newRow("both gone")
        << Environment{{"WAYLAND_DISPLAY", "wayland-dead"}, {"XDG_RUNTIME_DIR", runtime}, {"DISPLAY", m_deadX11}}
        << QStringLiteral("the Wayland display \"wayland-dead\" cannot be opened; %1").arg(deadX);
    QTest::newRow("Wayland session without compositor")
        << Environment{{"XDG_SESSION_TYPE", "wayland"}, {"XDG_RUNTIME_DIR", runtime}}
        << QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    QTest::newRow("QT_QPA_PLATFORM=wayland, nothing set")
        << Environment{{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", runtime}}
        << QStringLiteral("QT_QPA_PLATFORM is \"wayland\": the Wayland display \"wayland-0\" cannot be opened");
    QTest::newRow("QT_QPA_PLATFORM=xcb, X server gone")
        << Environment{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", m_deadX11}}
        << QStringLiteral("QT_QPA_PLATFORM is \"xcb\": %1").arg(deadX);
    QTest::newRow("QT_QPA_PLATFORM list, both gone")
        << Environment{{"QT_QPA_PLATFORM", "xcb;wayland-egl"}, {"DISPLAY", m_deadX11}, {"XDG_RUNTIME_DIR", runtime}}
        << QStringLiteral("QT_QPA_PLATFORM is \"xcb;wayland-egl\": %1; the Wayland display \"wayland-0\" cannot be "
                          "opened")
               .arg(deadX);
    QTest::newRow("QT_QPA_PLATFORM names none") << Environment{{"QT_QPA_PLATFORM", ";"}}
                                                << QStringLiteral("QT_QPA_PLATFORM names no platform");
}

void TestCommandLine::noDisplay()
{
    QFETCH(Environment, environment);
    QFETCH(QString, why);

    const Finished result = Run({}, WithoutDisplay(environment));
    QVERIFY(result.finished);
    QCOMPARE(result.status, QProcess::NormalExit); // not Qt's abort
    QCOMPARE(result.err, QStringLiteral("velmora: no display could be opened (%1)").arg(why) + DisplayAdvice);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.exitCode, 1);
}

void TestCommandLine::noArgumentsStartsTheProgram()
{
    // On the offscreen platform, which needs no display: the window comes up
    // and the program keeps running, silent, until it is ended.
    QProcess program;
    program.setProcessEnvironment(WithoutDisplay(
        {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", m_deadX11}, {"XDG_RUNTIME_DIR", m_runtimeDir.path()}}));
    program.start(QStringLiteral(VELMORA_BINARY), {});
    QVERIFY(program.waitForStarted(ProcessTimeoutMs));
    QVERIFY(!program.waitForFinished(StillRunningMs));
    QCOMPARE(program.state(), QProcess::Running);
    program.terminate();
    QVERIFY(program.waitForFinished(ProcessTimeoutMs));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

void TestCommandLine::lessonFromTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err"); // all of standard error

    QTest::newRow("a lesson") << QStringList{"class.velmora"} << QString();
    QTest::newRow("a lesson by its full path") << QStringList{m_lessonDir.filePath("class.velmora")} << QString();
    QTest::newRow("a name like an option, after --") << QStringList{"--", "-dash.velmora"} << QString();
    QTest::newRow("-- alone") << QStringList{"--"} << QString();
    // The window comes up with the designed values and says why; so does
    // standard error, for a start from a terminal.
    QTest::newRow("a refused lesson")
        << QStringList{"wrong.velmora"}
        << QStringLiteral("velmora: wrong.velmora: Line 2: n is 12, outside its range of 2 to 11.\n");
    QTest::newRow("no such file")
        << QStringList{"missing.velmora"}
        << QStringLiteral("velmora: missing.velmora: The file cannot be read: No such file or directory.\n");
}

void TestCommandLine::lessonFromTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);

    // On the offscreen platform: the program starts and keeps running with
    // the lesson or without it.
    QProcess program;
    program.setProcessEnvironment(WithoutDisplay(
        {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", m_deadX11}, {"XDG_RUNTIME_DIR", m_runtimeDir.path()}}));
    program.setWorkingDirectory(m_lessonDir.path());
    program.start(QStringLiteral(VELMORA_BINARY), arguments);
    QVERIFY(program.waitForStarted(ProcessTimeoutMs));
    QVERIFY(!program.waitForFinished(StillRunningMs));
    QCOMPARE(program.state(), QProcess::Running);
    program.terminate();
    QVERIFY(program.waitForFinished(ProcessTimeoutMs));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    // The offscreen platform's own remark on the message box, which a real
    // display does not make, is not the program's.
    QString written = QString::fromLocal8Bit(program.readAllStandardError());
    written.remove(QStringLiteral("This plugin does not support propagateSizeHints()\n"));
    QCOMPARE(written, err);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
