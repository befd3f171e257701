#include "play/drag_window.h"

#include <QBitmap>
#include <QPainter>

#include <algorithm>
#include <cmath>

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

namespace {

// The window's shape in logical pixels for a drawing made at the screen's
// own pixels: a logical pixel belongs to it when every device pixel it
// covers is drawn, so that nothing outside the drawing ever shows.
QBitmap ShapeOf(const QImage& lifted)
{
    const qreal r = lifted.devicePixelRatio();
    if (r == 1.0)
        return QBitmap::fromImage(lifted.createAlphaMask());
    const QSize size = lifted.deviceIndependentSize().toSize().expandedTo(QSize(1, 1));
    QImage shape(size, QImage::Format_Mono);
    shape.setColor(0, qRgb(255, 255, 255));
    shape.setColor(1, qRgb(0, 0, 0));
    shape.fill(0);
    const QImage argb = lifted.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        const int j0 = int(std::floor(y * r)), j1 = std::min(int(std::ceil((y + 1) * r)), argb.height());
        for (int x = 0; x < size.width(); ++x) {
            const int i0 = int(std::floor(x * r)), i1 = std::min(int(std::ceil((x + 1) * r)), argb.width());
            bool drawn = i0 < i1 && j0 < j1;
            for (int j = j0; drawn && j < j1; ++j) {
                const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(j));
                for (int i = i0; drawn && i < i1; ++i)
                    drawn = qAlpha(row[i]) != 0;
            }
            if (drawn)
                shape.setPixel(x, y, 1);
        }
    }
    return QBitmap::fromImage(shape);
}

// A shaped window has no partly covered pixels: what lies beneath does not
// show through its own ones. So a pixel of the drawing that is at least half
// there is shown whole, in its own colour, and one less is left out; the
// drawing's outline keeps its place to half a pixel.
QImage WholeOrEmpty(const QImage& lifted)
{
    QImage shown = lifted.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            row[x] = qAlpha(row[x]) >= 128 ? (row[x] | 0xFF000000u) : 0u;
    }
    shown.setDevicePixelRatio(lifted.devicePixelRatio());
    return shown;
}

} // namespace

void TDragWindow::SetDrawing(const QImage& lifted)
{
    FDrawing = lifted;
    FShown = WholeOrEmpty(lifted);
    resize(lifted.deviceIndependentSize().toSize());
    // Shaped, not translucent: this needs no compositing manager.
    setMask(ShapeOf(FShown));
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
    p.drawImage(0, 0, FShown);
}
