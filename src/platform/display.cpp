#include "platform/display.h"

#include <QDir>
#include <QFileInfo>

QByteArray PlatformPluginsToTry(const QByteArray& chosen, const QByteArray& display)
{
    if (!chosen.trimmed().isEmpty())
        return {};
    // Both are always tried: a stale DISPLAY left in the environment of a
    // Wayland session without XWayland must not stop the game, nor a
    // session whose Wayland plugin is not installed.
    return display.trimmed().isEmpty() ? QByteArrayLiteral("wayland;xcb") : QByteArrayLiteral("xcb;wayland");
}

bool DisplayNamed(const QByteArray& display, const QByteArray& waylandDisplay, const QByteArray& waylandSocket,
    const QString& runtimeFolder)
{
    if (!display.trimmed().isEmpty() || !waylandDisplay.trimmed().isEmpty() || !waylandSocket.trimmed().isEmpty())
        return true;
    // Without a name libwayland tries this socket.
    return !runtimeFolder.isEmpty() && QFileInfo::exists(QDir(runtimeFolder).filePath(QStringLiteral("wayland-0")));
}

QByteArray NoDisplayMessage()
{
    return QByteArrayLiteral("Quiltra：找不到桌面顯示（X 或 Wayland），無法開啟遊戲視窗。\n"
                             "Quiltra: no desktop display found (neither X nor Wayland); the game cannot open its window.\n");
}

bool PlatformPlacesWindows(const QString& platformName)
{
    // Known to honour a move of a top-level window; anything else gets the
    // drawing inside the window, which works everywhere.
    static const char* const placing[] = { "xcb", "offscreen", "windows", "cocoa" };
    for (const char* name : placing)
        if (platformName == QLatin1String(name))
            return true;
    return false;
}

bool PlatformUnexposedMeansHidden(const QString& platformName)
{
    return !platformName.startsWith(QLatin1String("wayland"));
}

bool PlatformHidesMinimize(const QString& platformName) { return platformName.startsWith(QLatin1String("wayland")); }

bool PlatformConfirmsMinimize(const QString& platformName)
{
    static const char* const confirming[] = { "xcb", "windows", "cocoa" };
    for (const char* name : confirming)
        if (platformName == QLatin1String(name))
            return true;
    return false;
}
