#include "platform/quit_signals.h"

#include "platform/application.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The handler may only do what is safe in a signal handler: one write to a
// pipe whose other end the event loop watches.
int QuitPipe[2] = { -1, -1 };

extern "C" void OnQuitSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(QuitPipe[1], &number, 1);
    errno = saved;
}
#endif

// A command whose dialog was taken away may open another; after this many
// the window closes anyway.
constexpr int MaxDialogRounds = 20;

void CloseStep(QPointer<QWidget> window, std::function<void()> finish, int round)
{
    QWidget* open = QApplication::activePopupWidget();
    if (!open)
        open = QApplication::activeModalWidget();
    if (open && round < MaxDialogRounds) {
        // Through reject(), as Escape goes: a dialog that changed the
        // settings while open takes its changes back there.
        if (auto* dialog = qobject_cast<QDialog*>(open))
            dialog->reject();
        else
            open->close();
        // On once the dialog's own event loop has given back to its command.
        QTimer::singleShot(0, qApp, [window, finish, round] { CloseStep(window, finish, round + 1); });
        return;
    }
    if (window)
        window->close();
    if (finish)
        finish();
}

} // namespace

bool RouteQuitSignals(std::function<void(int signal)> onQuit)
{
#ifdef Q_OS_UNIX
    if (QuitPipe[0] >= 0)
        return false;
    if (::pipe(QuitPipe) != 0)
        return false;
    for (const int end : QuitPipe) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    auto* notifier = new QSocketNotifier(QuitPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onQuit = std::move(onQuit)] {
        unsigned char number = 0;
        while (::read(QuitPipe[0], &number, 1) == 1)
            onQuit(number);
    });
    for (const int signal : { SIGTERM, SIGHUP, SIGINT }) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = OnQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
    return true;
#else
    Q_UNUSED(onQuit);
    return false;
#endif
}

void CloseForQuit(QWidget* window, std::function<void()> finish)
{
    CloseStep(window, std::move(finish), 0);
}

void TQuitSequence::Quit(int signal)
{
    if (FQuitting) {
        if (signal == 0)
            return;
        std::fprintf(stderr, "Quiltra: a second quit signal; the game ends with what it has kept\n");
        std::fflush(stderr);
        if (KeepNow)
            KeepNow();
        if (End)
            End(signal);
        return;
    }
    FQuitting = true;
    Application->SetUnattended(true);
    if (BeforeClose)
        BeforeClose();
    CloseForQuit(Window ? Window() : nullptr, Finish);
}

void TQuitSequence::EndBySignal(int signal)
{
#ifdef Q_OS_UNIX
    std::fflush(nullptr);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
#endif
    // Where the signal does not end the process (it was not one that does).
    std::_Exit(128 + signal);
}
