#pragma once
// The end of the desktop session closes the game as the player would, so
// that it keeps what a close keeps (the unfinished game, the settings, the
// high scores): SIGTERM (a logout, a shutdown, kill), SIGHUP (the terminal
// or the session went away) and SIGINT (Ctrl+C in a terminal) are turned
// into a call on the GUI thread, where the window's own close runs.

#include <functional>

class QWidget;

// Routes the quit signals to onQuit, called from the event loop of the
// calling thread with the signal's number, once per signal received. A
// signal the game was started to ignore (nohup) stays ignored. Installed
// once for the program's life; false where it cannot be (then the signals
// keep their default).
bool RouteQuitSignals(std::function<void(int signal)> onQuit);

// Closes window as a close by the player does, from wherever the event loop
// stands: the open menus and modal dialogs go first, as Escape would take
// them away (so that their commands change nothing), then the window closes
// through its normal close path, then finish runs. Each dialog is let go
// before the next step, so that the command that opened it has returned
// before the window closes.
void CloseForQuit(QWidget* window, std::function<void()> finish);

// The game's answer to the quit signals and to the session manager's end of
// the session. The first quit closes Window() by CloseForQuit, unattended
// (see TApplication::SetUnattended), then runs Finish. A signal that comes
// while that close has not come to an end (something holds it up) runs
// KeepNow, which keeps what the close has not kept yet, and then End, which
// ends the process as the signal's own default would. The session manager's
// word (signal 0) never ends the process.
class TQuitSequence {
public:
    std::function<QWidget*()> Window;
    std::function<void()> BeforeClose;
    std::function<void()> Finish;
    std::function<void()> KeepNow;
    std::function<void(int signal)> End = EndBySignal;

    void Quit(int signal);
    bool Quitting() const { return FQuitting; }

    // The signal's default action, taken now: the process ends by it.
    static void EndBySignal(int signal);

private:
    bool FQuitting = false;
};
