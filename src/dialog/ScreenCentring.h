#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Centres a top-level widget on the screen it opens on, window frame
// included, when it is first shown. Before the window manager has framed the
// window its frame is not known, so the position is put right once more as
// the window is first exposed. A Wayland client cannot place its windows:
// there the compositor's placement stands.
class ScreenCentring : public QObject {
    Q_OBJECT

public:
    explicit ScreenCentring(QWidget &window);

    // Whether this platform lets a client place its windows.
    static bool platformPlacesWindows();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centre();

    QWidget &m_window;
    QPointer<QWindow> m_handle;
    bool m_shown = false;
};
