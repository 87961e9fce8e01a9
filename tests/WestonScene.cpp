#include "WestonScene.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace WestonScene {

namespace {

constexpr int DebugTimeoutMs = 10000;
const QString DebugClient = QStringLiteral("weston-debug");
constexpr int SubscribeAttempts = 100;

} // namespace

QList<Toplevel> toplevels()
{
    // One dump of the scene graph; a view of a window reads
    //   View 0 (role xdg_toplevel, PID 1234, surface ID 13,
    //           top-level window 'Title' of app.id, 0x...):
    QProcess dump;
    dump.start(DebugClient, {QStringLiteral("scene-graph")});
    if (!dump.waitForFinished(DebugTimeoutMs) || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
        return {};
    static const QRegularExpression view(
        QStringLiteral(R"(role xdg_toplevel, PID (\d+)\b.* top-level window(?: '(.*)')?(?: of ([^\s,)]+))?)"));
    QList<Toplevel> windows;
    for (const QString &line : QString::fromUtf8(dump.readAllStandardOutput()).split(u'\n')) {
        const QRegularExpressionMatch match = view.match(line);
        if (match.hasMatch())
            windows.append({match.captured(1).toLongLong(), match.captured(2), match.captured(3)});
    }
    return windows;
}

ReceivedRequests::ReceivedRequests() : m_subscriber(std::make_unique<QProcess>())
{
    // Weston writes its protocol stream straight into the file, so that it
    // never waits for a reader.
    if (!m_file.open())
        return;
    m_subscriber->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_subscriber->start(DebugClient, {QStringLiteral("--output"), m_file.fileName(), QStringLiteral("proto")});
    if (!m_subscriber->waitForStarted(DebugTimeoutMs))
        return;
    // Recording once the requests of a client that comes after are there.
    for (int attempt = 0; attempt < SubscribeAttempts && m_file.size() == 0; ++attempt)
        toplevels();
}

ReceivedRequests::~ReceivedRequests()
{
    if (m_subscriber->state() != QProcess::NotRunning) {
        m_subscriber->terminate();
        m_subscriber->waitForFinished(DebugTimeoutMs);
    }
}

bool ReceivedRequests::isRecording() const
{
    return m_subscriber->state() == QProcess::Running && m_file.size() > 0;
}

QStringList ReceivedRequests::requests() const
{
    // A request reads "[time][proto] client 0x... rq interface@7.request(...)".
    QFile file(m_file.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression request(QStringLiteral(R"( rq ([\w]+)@\d+\.(\w+\(.*\)))"));
    QStringList requests;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QRegularExpressionMatch match = request.match(line);
        if (match.hasMatch())
            requests << match.captured(1) + u'.' + match.captured(2);
    }
    return requests;
}

} // namespace WestonScene
