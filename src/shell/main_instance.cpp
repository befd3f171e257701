// A second start of the game by the same player brings this window up
// instead of running a second copy.
#include "play/view_form.h"
#include "shell/main_form.h"

#include <QApplication>

bool TMainForm::BringToFront()
{
    // Closed, the copy is on its way out: the new start waits for it to end.
    if (!isVisible())
        return false;
    if (FMinimizedUnseen) {
        // Wayland lets no program take its window out of the minimized
        // state, nor says when it left it: the window goes on the screen
        // anew, in the state it had.
        FMinimizedUnseen = false;
        const Qt::WindowStates state = windowState() & ~(Qt::WindowMinimized | Qt::WindowActive);
        // The guide is a window of this one's: it goes and comes with it.
        const bool guide = FViewForm && FViewForm->isVisible();
        if (guide)
            FViewForm->Withdraw();
        hide();
        setWindowState(state);
        show();
        if (guide)
            FViewForm->Return(true);
    } else if (isMinimized()) {
        // Out of the minimized state into the one it last had on the screen
        // (maximized stays maximized), whatever the window manager reported
        // on the way.
        setWindowState(FStateBeforeMinimize | Qt::WindowActive);
    }
    raise();
    activateWindow();
    // A dialog the player left open keeps the keyboard.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
    return true;
}
