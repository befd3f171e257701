#include "platform/application.h"
#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/qt_translation.h"
#include "play/view_form.h"
#include "shell/command_line.h"
#include "shell/main_form.h"

#include <QScreen>
#include <cstdio>
#include <exception>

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
    // lets it go on to the next one that works.
    const QByteArray platforms = PlatformPluginsToTry(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"));
    if (!platforms.isEmpty())
        qputenv("QT_QPA_PLATFORM", platforms);
    TuneAllocator();
    TQtApplication app(argc, argv);
    try {
        QApplication::setOrganizationName(QStringLiteral("Tolvenar"));
        QApplication::setApplicationName(QStringLiteral("Quiltra"));
        // Lets the desktop match the windows to the installed menu entry.
        QGuiApplication::setDesktopFileName(QStringLiteral("org.tolvenar.Quiltra"));
        InstallFontSubstitutions();
        // Before any window: Qt's dialogs and message-box buttons speak the
        // game's language; without the translation they stay English.
        InstallQtTranslation();
        Application->SetTitle(QStringLiteral("Quiltra"));
        MainForm = new TMainForm;
        MainForm->setAttribute(Qt::WA_DeleteOnClose);
        ViewForm = new TViewForm(MainForm);
        MainForm->AttachViewForm(ViewForm);
        // Without a window manager a maximize request is not honoured;
        // starting with the whole work area gives the same picture.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            MainForm->setGeometry(screen->availableGeometry());
        MainForm->showMaximized();
        app.exec();
    } catch (const std::exception& e) {
        Application->ShowException(e);
    }
    return 0;
}
