#include "platform/application.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "play/view_form.h"
#include "shell/main_form.h"

#include <QScreen>
#include <exception>

int main(int argc, char* argv[])
{
    // The lifted piece is a window of its own that follows the pointer;
    // Wayland lets no client place its windows, so use XWayland there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    TuneAllocator();
    TQtApplication app(argc, argv);
    try {
        QApplication::setOrganizationName(QStringLiteral("Tolvenar"));
        QApplication::setApplicationName(QStringLiteral("Quiltra"));
        InstallFontSubstitutions();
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
