// A second start of the game by the same player brings this window up
// instead of running a second copy.
#include "shell/main_form.h"

#include <QApplication>

bool TMainForm::BringToFront()
{
    // Closed, the copy is on its way out: the new start waits for it to end.
    if (!isVisible())
        return false;
    // Out of the minimized state into the one it had before (maximized
    // stays maximized), as the task bar would restore it.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
    // A dialog the player left open keeps the keyboard.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
    return true;
}
