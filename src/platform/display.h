#pragma once
// Which of Qt's window-system plugins the game starts on, and what that
// window system lets it do with its windows. Plain functions of names, so
// that they can be decided before any application object exists.

#include <QByteArray>
#include <QString>

// The value for QT_QPA_PLATFORM when the player set none: the plugins to try
// in order, Qt going on to the next when one cannot load or cannot reach its
// display server. An X display that is named comes first (the lifted piece
// can be a window of its own there), Wayland first otherwise. Empty when
// the player's own choice is to stand.
QByteArray PlatformPluginsToTry(const QByteArray& chosen, const QByteArray& display);

// The plugin put after that list: Qt starts on it when neither window
// system can, and the game says so instead of Qt aborting.
inline constexpr char NoDisplayPlatform[] = "offscreen";

// Whether the environment names any display to try: an X display, a
// Wayland display or socket, or the Wayland socket a client reaches
// without a name (wayland-0 in the runtime folder).
bool DisplayNamed(const QByteArray& display, const QByteArray& waylandDisplay, const QByteArray& waylandSocket,
    const QString& runtimeFolder);

// What the player reads on standard error when there is no display: in the
// game's language and in English, one line each, under the game's title.
QByteArray NoDisplayMessage();

// Whether a program may put its own top-level windows at a screen point on
// this platform (QGuiApplication::platformName()). Wayland and the embedded
// platforms do not let it, so a window that follows the pointer must be drawn
// inside the window it belongs to there.
bool PlatformPlacesWindows(const QString& platformName);

// Whether a window that this platform reports not exposed is off the screen
// (unmapped, on another workspace). Wayland also reports it for a window in
// plain sight whose compositor is late with a frame (Qt waits 100 ms), which
// a busy machine makes happen at any moment.
bool PlatformUnexposedMeansHidden(const QString& platformName);

// Whether this platform takes a window away when the program asks it to
// minimize and says so (X11, Windows, macOS). Wayland answers at once that the
// window is not minimized, and a compositor without a task bar gives it no
// way back: a pause there keeps the window.
bool PlatformConfirmsMinimize(const QString& platformName);

// Whether this platform never tells a window that it was minimized, nor that
// it came back (Wayland): a request to minimize it, the program's own or its
// decoration's, is all there is to go by.
bool PlatformHidesMinimize(const QString& platformName);
