#include "WestonScreen.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>

namespace WestonScreen {

namespace {

constexpr int ShooterTimeoutMs = 10000;

} // namespace

QImage grab()
{
    // The screenshooter writes wayland-screenshot-<time>.png into its
    // working directory.
    QTemporaryDir directory;
    if (!directory.isValid())
        return {};
    QProcess shooter;
    shooter.setWorkingDirectory(directory.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(ShooterTimeoutMs) || shooter.exitStatus() != QProcess::NormalExit
        || shooter.exitCode() != 0)
        return {};
    const QStringList files = QDir(directory.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (files.size() != 1)
        return {};
    return QImage(directory.filePath(files.first())).convertToFormat(QImage::Format_RGB32);
}

QRect windowsArea(const QImage &screen, QRect ignored)
{
    const QRgb background = Background & RGB_MASK;
    int left = screen.width();
    int top = screen.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < screen.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            if ((line[x] & RGB_MASK) == background || ignored.contains(x, y))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect clientArea(const QImage &screen, const QWidget *window, QRect ignored, int scale)
{
    const QRect frame = windowsArea(screen, ignored);
    if (frame.isEmpty())
        return {};
    // Qt knows its own decoration's margins, though not where the compositor
    // put the window.
    const QPoint margin = window->geometry().topLeft() - window->frameGeometry().topLeft();
    return QRect(frame.topLeft() + margin * scale, window->size() * scale);
}

int countPixels(const QImage &screen, QRect area, QRgb color)
{
    int count = 0;
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += (screen.pixel(x, y) & RGB_MASK) == (color & RGB_MASK);
    return count;
}

} // namespace WestonScreen
