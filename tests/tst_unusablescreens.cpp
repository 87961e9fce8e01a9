#include <QByteArray>
#include <QLatin1String>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

namespace {

constexpr int ProcessTimeoutMs = 20000;
// Long enough for the window to be up if the program starts at all.
constexpr int StillRunningMs = 1500;

const QString DisplayAdvice = QStringLiteral("; set DISPLAY for X11 or WAYLAND_DISPLAY for Wayland\n");

// An X server of the test's own (Xvfb) with the given screens ("640x480x8"
// each), on a display number that the server picks itself.
class XServer {
public:
    explicit XServer(const QStringList &screens)
    {
        QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")};
        for (qsizetype i = 0; i < screens.size(); ++i)
            arguments << QStringLiteral("-screen") << QString::number(i) << screens[i];
        m_server.start(QStringLiteral(VELMORA_XVFB), arguments);
        if (!m_server.waitForStarted(ProcessTimeoutMs))
            return;
        // The server writes its display number once it accepts connections.
        while (!m_server.canReadLine() && m_server.state() == QProcess::Running)
            m_server.waitForReadyRead(ProcessTimeoutMs);
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~XServer()
    {
        m_server.terminate();
        m_server.waitForFinished(ProcessTimeoutMs);
    }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // ":N", or empty when the server did not come up.
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

struct Finished {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString out;
    QString err;
};

QProcessEnvironment OnDisplay(const QString &display, const QString &platforms)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("DISPLAY"), display);
    if (!platforms.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platforms);
    return environment;
}

} // namespace

// The real program on an X server that answers, where the screen that
// DISPLAY names cannot show its window: a screen the server does not have,
// or one with too few colours to draw in. Each ends with the program's one
// line and status 1, not with Qt's abort or a crash; a screen it can use,
// of the same servers, starts the program.
class TestUnusableScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void usableScreensStart_data();
    void usableScreensStart();

private:
    // Screen 0 in true colour, screen 1 with 8 bits of colour.
    std::unique_ptr<XServer> m_mixed;
    // One screen of 8 bits.
    std::unique_ptr<XServer> m_eightBit;
    // One screen of 15 bits, the fewest that are enough.
    std::unique_ptr<XServer> m_fifteenBit;
};

void TestUnusableScreens::initTestCase()
{
    m_mixed = std::make_unique<XServer>(QStringList{"640x480x24", "640x480x8"});
    m_eightBit = std::make_unique<XServer>(QStringList{"640x480x8"});
    m_fifteenBit = std::make_unique<XServer>(QStringList{"640x480x15"});
    QVERIFY(!m_mixed->display().isEmpty());
    QVERIFY(!m_eightBit->display().isEmpty());
    QVERIFY(!m_fifteenBit->display().isEmpty());
}

void TestUnusableScreens::refused_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("platforms"); // QT_QPA_PLATFORM, or empty for none
    QTest::addColumn<QString>("why");       // the reason given in the message's brackets

    const QString eight = m_eightBit->display();
    const QString mixed = m_mixed->display();
    auto tooFew = [](const QString &display) {
        return QStringLiteral("the X11 display \"%1\" has a colour depth of 8 bits, fewer than the 15 the program "
                              "needs")
            .arg(display);
    };

    QTest::newRow("no screen 7") << eight + ".7" << QString()
                                 << QStringLiteral("the X11 display \"%1.7\" has no screen 7: its server has only "
                                                   "screen 0")
                                        .arg(eight);
    QTest::newRow("no screen 2 of two") << mixed + ".2" << QString()
                                        << QStringLiteral("the X11 display \"%1.2\" has no screen 2: its server has "
                                                          "only screens 0 to 1")
                                               .arg(mixed);
    QTest::newRow("no screen 7, QT_QPA_PLATFORM=xcb")
        << eight + ".7" << QStringLiteral("xcb")
        << QStringLiteral("QT_QPA_PLATFORM is \"xcb\": the X11 display \"%1.7\" has no screen 7: its server has "
                          "only screen 0")
               .arg(eight);
    QTest::newRow("8 bits") << eight << QString() << tooFew(eight);
    QTest::newRow("8 bits, screen 0 named") << eight + ".0" << QString() << tooFew(eight + ".0");
    QTest::newRow("8 bits on screen 1") << mixed + ".1" << QString() << tooFew(mixed + ".1");
}

void TestUnusableScreens::refused()
{
    QFETCH(QString, display);
    QFETCH(QString, platforms);
    QFETCH(QString, why);

    QProcess program;
    program.setProcessEnvironment(OnDisplay(display, platforms));
    program.start(QStringLiteral(VELMORA_BINARY), {});
    QVERIFY(program.waitForStarted(ProcessTimeoutMs));
    const bool finished = program.waitForFinished(ProcessTimeoutMs);
    if (!finished) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY(finished);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit); // not Qt's abort, nor a crash
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()),
             QStringLiteral("velmora: no display could be opened (%1)").arg(why) + DisplayAdvice);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QCOMPARE(program.exitCode(), 1);
}

void TestUnusableScreens::usableScreensStart_data()
{
    QTest::addColumn<QString>("display");
    QTest::newRow("true colour beside an 8-bit screen") << m_mixed->display();
    QTest::newRow("true colour, screen 0 named") << m_mixed->display() + ".0";
    QTest::newRow("15 bits") << m_fifteenBit->display();
}

void TestUnusableScreens::usableScreensStart()
{
    QFETCH(QString, display);
    QProcess program;
    program.setProcessEnvironment(OnDisplay(display, {}));
    program.start(QStringLiteral(VELMORA_BINARY), {});
    QVERIFY(program.waitForStarted(ProcessTimeoutMs));
    QVERIFY(!program.waitForFinished(StillRunningMs));
    QCOMPARE(program.state(), QProcess::Running);
    program.terminate();
    QVERIFY(program.waitForFinished(ProcessTimeoutMs));
    QVERIFY2(!program.readAllStandardError().contains("no display could be opened"), qPrintable(display));
}

QTEST_GUILESS_MAIN(TestUnusableScreens)
#include "tst_unusablescreens.moc"
