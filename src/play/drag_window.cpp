#include "play/drag_window.h"

#include <QBitmap>
#include <QPainter>

TDragWindow::TDragWindow(QWidget* host)
    : QWidget(host,
          host ? Qt::Widget
               : Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                  | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
{
    hide();
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void TDragWindow::SetDrawing(const QImage& lifted)
{
    FDrawing = lifted;
    resize(lifted.size());
    // Shaped, not translucent: this needs no compositing manager.
    setMask(QBitmap::fromImage(lifted.createAlphaMask()));
    update();
}

void TDragWindow::ShowAt(const QPoint& screen)
{
    // A hosted drawing lives in its host's coordinates, which the host maps
    // from the screen consistently even where it does not know its own
    // place on the screen.
    move(Hosted() ? parentWidget()->mapFromGlobal(screen) : screen);
    if (!isVisible())
        show();
    raise();
}

void TDragWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, FDrawing);
}
