// A second start of the game by the same player brings this window up
// instead of running a second copy.
#include "shell/main_form.h"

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
    return true;
}
