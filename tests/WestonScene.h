#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QtGlobal>

#include <memory>

class QProcess;

// What the Weston that tests/weston-run started knows of its clients, as it
// tells it over its debug protocol (weston-debug): the windows it shows,
// with their titles, and the requests it receives. The test learns what
// reached the compositor from the compositor, whatever the client's own
// libraries write or leave out.
namespace WestonScene {

// A top-level window as Weston's scene graph holds it.
struct Toplevel {
    qint64 pid = 0; // the client's process
    QString title;
    QString appId;
};

// The top-level windows Weston shows now; none where it cannot be asked.
QList<Toplevel> toplevels();

// The requests Weston receives from its clients while this lives, each as
// "interface.request(arguments)", without the object's number.
class ReceivedRequests {
public:
    ReceivedRequests();
    ~ReceivedRequests();
    ReceivedRequests(const ReceivedRequests &) = delete;
    ReceivedRequests &operator=(const ReceivedRequests &) = delete;

    // Whether Weston records them.
    bool isRecording() const;
    // The requests received so far.
    QStringList requests() const;

private:
    QTemporaryFile m_file;
    std::unique_ptr<QProcess> m_subscriber;
};

} // namespace WestonScene
