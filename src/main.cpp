#include "platform/application.h"
#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/qt_translation.h"
#include "platform/quit_signals.h"
#include "platform/single_instance.h"
#include "play/view_form.h"
#include "shell/command_line.h"
#include "shell/main_form.h"

#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <cstdio>
#include <exception>

namespace {

int SayNoDisplay()
{
    std::fputs(NoDisplayMessage().constData(), stderr);
    return 1;
}

// How long a new start waits for a copy that is closing to let go.
constexpr int ClaimWaitMs = 10000;

} // namespace

int main(int argc, char* argv[])
{
    // Answered before any window or display is touched, so that they work on
    // a console without a screen.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const auto reply = CommandLineReply(arguments)) {
        std::fputs(reply->toLocal8Bit().constData(), stdout);
        return 0;
    }

    // Qt gives up at the first window system it cannot start on; a list
    // lets it go on to the next one that works, and ends on one that always
    // starts, so that no display at all is said plainly instead of by Qt's
    // abort.
    const QByteArray platforms = PlatformPluginsToTry(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"));
    if (!platforms.isEmpty()) {
        if (!DisplayNamed(qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("WAYLAND_SOCKET"),
                qEnvironmentVariable("XDG_RUNTIME_DIR")))
            return SayNoDisplay();
        qputenv("QT_QPA_PLATFORM", platforms + ';' + NoDisplayPlatform);
    }
    TuneAllocator();
    TQtApplication app(argc, argv);
    if (!platforms.isEmpty() && QGuiApplication::platformName() == QLatin1String(NoDisplayPlatform))
        return SayNoDisplay();
    QApplication::setOrganizationName(QStringLiteral("Tolvenar"));
    QApplication::setApplicationName(QStringLiteral("Quiltra"));

    // One copy per player: a second start brings the running copy's window
    // up and ends.
    TSingleInstance instance(InstanceFolders());
    switch (instance.Claim(ClaimWaitMs, qgetenv("XDG_ACTIVATION_TOKEN"))) {
    case TClaim::Answered:
        return 0;
    case TClaim::Busy:
        std::fputs(BusyClaimMessage().constData(), stderr);
        return 1;
    case TClaim::Unavailable: {
        // Another copy may be writing there: a second one would write its
        // settings, scores and unfinished game over that copy's.
        const QString message = UnavailableClaimMessage(instance.FailedFolder(), instance.FailReason());
        std::fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        Application->SetTitle(QStringLiteral("Quiltra"));
        Application->ShowException(message);
        return 1;
    }
    case TClaim::Claimed:
        break;
    }

    // The end of the session, kill and Ctrl+C close the window as the player
    // would, so that they keep what a close keeps. The window is deleted here
    // once every event loop has returned, not while a dialog's is unwinding.
    QPointer<TMainForm> form;
    TQuitSequence quit;
    quit.Window = [&form]() -> QWidget* { return form; };
    quit.BeforeClose = [&form, &instance] {
        instance.StopAnswering();
        if (form)
            form->setAttribute(Qt::WA_DeleteOnClose, false);
    };
    quit.Finish = [] { QCoreApplication::exit(0); };
    quit.KeepNow = [&form] {
        if (form)
            form->KeepForQuit();
    };
    RouteQuitSignals([&quit](int signal) { quit.Quit(signal); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [&quit](QSessionManager&) { quit.Quit(0); });
    try {
        // Lets the desktop match the windows to the installed menu entry.
        QGuiApplication::setDesktopFileName(QStringLiteral("org.tolvenar.Quiltra"));
        InstallFontSubstitutions();
        // Before any window: Qt's dialogs and message-box buttons speak the
        // game's language; without the translation they stay English.
        InstallQtTranslation();
        Application->SetTitle(QStringLiteral("Quiltra"));
        MainForm = new TMainForm;
        form = MainForm;
        MainForm->setAttribute(Qt::WA_DeleteOnClose);
        ViewForm = new TViewForm(MainForm);
        MainForm->AttachViewForm(ViewForm);
        // Without a window manager a maximize request is not honoured;
        // starting with the whole work area gives the same picture.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            MainForm->setGeometry(screen->availableGeometry());
        MainForm->showMaximized();
        instance.OnRaise = [&form](const QByteArray& token) {
            if (!form)
                return false;
            // A Wayland compositor lets a window take the focus with the
            // token the desktop gave the new start.
            if (!token.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
                qputenv("XDG_ACTIVATION_TOKEN", token);
            return form->BringToFront();
        };
        // Closed, the copy answers no more: a new start waits for it to end
        // and then takes its place.
        QObject::connect(&app, &QGuiApplication::lastWindowClosed, &instance, &TSingleInstance::StopAnswering);
        app.exec();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    delete form;
    return 0;
}
