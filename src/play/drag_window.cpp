#include "play/drag_window.h"

#include <QApplication>
#include <QBitmap>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

TDragWindow::TDragWindow(QWidget* host)
    : QWidget(host,
          host ? Qt::Widget
               : Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                  | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
{
    hide();
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Inside a host the drawing is laid over the host's own painting, partly
    // covered pixels and all; on its own it covers every pixel of its shape.
    setAttribute(Qt::WA_OpaquePaintEvent, !host);
    setFocusPolicy(Qt::NoFocus);
}

namespace {

// What becomes of one pixel of the drawing.
enum TPixelUse : unsigned char {
    puLeftOut, // must not be shown: nothing known to show there
    puMayShow, // shows what lies beneath, exactly
    puDrawn,   // shows the drawing, whole or blended
};

// The shape in logical pixels of a drawing at ratio: a logical pixel is in it
// when a pixel it covers is drawn and none is to be left out, so that what a
// shaped window shows is only ever the drawing or what lies beneath.
QImage ShapeOf(const std::vector<unsigned char>& use, QSize pixels, qreal ratio)
{
    const QSize size = (ratio == 1.0 ? QSizeF(pixels) : QSizeF(pixels) / ratio).toSize().expandedTo(QSize(1, 1));
    QImage shape(size, QImage::Format_Mono);
    shape.setColor(0, qRgb(255, 255, 255));
    shape.setColor(1, qRgb(0, 0, 0));
    shape.fill(0);
    const int w = pixels.width();
    const int h = pixels.height();
    for (int y = 0; y < size.height(); ++y) {
        const int j0 = int(std::floor(y * ratio)), j1 = std::min(int(std::ceil((y + 1) * ratio)), h);
        uchar* bits = shape.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const int i0 = int(std::floor(x * ratio)), i1 = std::min(int(std::ceil((x + 1) * ratio)), w);
            bool drawn = false;
            bool whole = i0 < i1 && j0 < j1;
            for (int j = j0; whole && j < j1; ++j)
                for (int i = i0; whole && i < i1; ++i) {
                    const unsigned char u = use[size_t(j) * size_t(w) + size_t(i)];
                    whole = u != puLeftOut;
                    drawn = drawn || u == puDrawn;
                }
            if (drawn && whole)
                bits[x >> 3] |= uchar(0x80u >> (x & 7));
        }
    }
    return shape;
}

// The shape of a drawing laid over something wholly known: every logical
// pixel it touches.
QImage TouchedShape(const QImage& lifted)
{
    const int w = lifted.width();
    std::vector<unsigned char> use(size_t(w) * size_t(lifted.height()), puMayShow);
    for (int y = 0; y < lifted.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(lifted.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(s[x]) != 0)
                use[size_t(y) * size_t(w) + size_t(x)] = puDrawn;
    }
    return ShapeOf(use, lifted.size(), lifted.devicePixelRatio());
}

} // namespace

TComposedDrawing ComposeDrawing(const QImage& lifted, const QImage& beneath)
{
    const QImage src = lifted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width();
    const int h = src.height();
    const bool known = !beneath.isNull() && beneath.size() == src.size();
    const QImage under = known ? beneath.convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<unsigned char> use(size_t(w) * size_t(h), puLeftOut);
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        const auto* b = known ? reinterpret_cast<const QRgb*>(under.constScanLine(y)) : nullptr;
        auto* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        unsigned char* u = use.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const int a = qAlpha(s[x]);
            if (b && qAlpha(b[x]) == 255) {
                // Source over, at the drawing's own pixels: both are
                // premultiplied and what lies beneath is opaque.
                const int rest = 255 - a;
                auto mix = [&](int shift) {
                    const int v = int((s[x] >> shift) & 0xFFu) + (int((b[x] >> shift) & 0xFFu) * rest + 127) / 255;
                    return quint32(std::min(v, 255)) << shift;
                };
                d[x] = 0xFF000000u | mix(16) | mix(8) | mix(0);
                u[x] = a ? puDrawn : puMayShow;
            } else if (a >= 128) {
                // Nothing known beneath: a pixel at least half there is shown
                // whole, so the outline keeps its place to half a pixel.
                d[x] = qUnpremultiply(s[x]) | 0xFF000000u;
                u[x] = puDrawn;
            } else {
                d[x] = 0;
            }
        }
    }
    out.setDevicePixelRatio(lifted.devicePixelRatio());
    TComposedDrawing composed;
    composed.Shape = ShapeOf(use, src.size(), lifted.devicePixelRatio());
    composed.Pixels = std::move(out);
    return composed;
}

namespace {

// The program's other windows that may lie above window over a screen
// rectangle; which do is the window system's secret.
bool OthersOver(QWidget* window, const QRect& screen)
{
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && !other->isMinimized() && !qobject_cast<TDragWindow*>(other)
            && other->frameGeometry().intersects(screen))
            return true;
    return false;
}

} // namespace

TBeneathKnown KnownBeneath(QWidget* window, const QRect& screen)
{
    if (!window || !window->isVisible() || window->isMinimized())
        return TBeneathKnown::Nothing;
    const QRect own(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (!own.intersects(screen))
        return TBeneathKnown::Nothing;
    return own.contains(screen) && !OthersOver(window, screen) ? TBeneathKnown::All : TBeneathKnown::Part;
}

QImage WindowPixelsBeneath(QWidget* window, const QRect& screen, QSize pixels, qreal ratio)
{
    QImage beneath(pixels, QImage::Format_ARGB32_Premultiplied);
    if (beneath.isNull())
        return beneath;
    beneath.setDevicePixelRatio(ratio);
    beneath.fill(Qt::transparent);
    const TBeneathKnown known = KnownBeneath(window, screen);
    if (known == TBeneathKnown::Nothing)
        return beneath;
    const QPoint origin = window->mapFromGlobal(screen.topLeft());
    const QRect inWindow = QRect(origin, screen.size()).intersected(window->rect());
    // Only the part under the drawing is painted, so a move costs the
    // drawing's size whatever the board holds.
    window->render(&beneath, inWindow.topLeft() - origin, QRegion(inWindow),
        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    if (known == TBeneathKnown::All)
        return beneath;
    QPainter p(&beneath);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || other->isMinimized() || qobject_cast<TDragWindow*>(other))
            continue;
        const QRect over = other->frameGeometry().translated(-screen.topLeft());
        if (over.intersects(QRect(QPoint(0, 0), screen.size())))
            p.fillRect(over, Qt::transparent);
    }
    return beneath;
}

void TDragWindow::SetShape(const QImage& shape)
{
    // A new shape is a request to the window system: made only when the
    // shape changes, which inside the backdrop it does not.
    if (shape == FShape)
        return;
    FShape = shape;
    setMask(QBitmap::fromImage(shape));
}

void TDragWindow::SetDrawing(const QImage& lifted)
{
    FDrawing = lifted;
    const QSize size = lifted.deviceIndependentSize().toSize();
    resize(size);
    // The window covers whole logical pixels, which at a scale that is not
    // whole may take a device pixel more than the drawing has: it is laid
    // out on all of them, so that every pixel the window shows is known.
    const qreal ratio = lifted.devicePixelRatio();
    const QSize pixels(std::max(int(std::ceil(size.width() * ratio - 0.01)), lifted.width()),
        std::max(int(std::ceil(size.height() * ratio - 0.01)), lifted.height()));
    FLaid = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    FLaid.fill(Qt::transparent);
    {
        QPainter p(&FLaid);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        QImage whole = lifted;
        whole.setDevicePixelRatio(1.0);
        p.drawImage(0, 0, whole);
    }
    FLaid.setDevicePixelRatio(ratio);
    if (Hosted()) {
        FShown = FLaid;
        SetShape(TouchedShape(FLaid));
    } else {
        // The two shapes a move mostly needs, made once: wholly over the
        // backdrop, and off it. Until it is placed nothing is known beneath.
        FTouched = TouchedShape(FLaid);
        FLaidFlat = FLaid.copy();
        FLaidFlat.setDevicePixelRatio(1.0);
        FAlone = ComposeDrawing(FLaid, QImage());
        FShown = FAlone.Pixels;
        SetShape(FAlone.Shape);
    }
    update();
}

void TDragWindow::ShowAt(const QPoint& screen)
{
    if (Hosted()) {
        // A hosted drawing lives in its host's coordinates, which the host
        // maps from the screen consistently even where it does not know its
        // own place on the screen.
        move(parentWidget()->mapFromGlobal(screen));
        if (!isVisible())
            show();
        raise();
        return;
    }
    const QRect place(screen, size());
    switch (KnownBeneath(FBackdrop, place)) {
    case TBeneathKnown::Nothing:
        FShown = FAlone.Pixels;
        SetShape(FAlone.Shape);
        break;
    case TBeneathKnown::All: {
        // The common case, kept to one paint of the backdrop's part and one
        // blend: every pixel beneath is known and opaque.
        // The blend is made pixel for pixel, without the scale.
        const qreal ratio = FLaid.devicePixelRatio();
        FShown = WindowPixelsBeneath(FBackdrop, place, FLaid.size(), ratio);
        FShown.setDevicePixelRatio(1.0);
        QPainter p(&FShown);
        p.drawImage(0, 0, FLaidFlat);
        p.end();
        FShown.setDevicePixelRatio(ratio);
        SetShape(FTouched);
        break;
    }
    case TBeneathKnown::Part: {
        TComposedDrawing composed
            = ComposeDrawing(FLaid, WindowPixelsBeneath(FBackdrop, place, FLaid.size(), FLaid.devicePixelRatio()));
        FShown = std::move(composed.Pixels);
        SetShape(composed.Shape);
        break;
    }
    }
    move(screen);
    if (!isVisible())
        show();
    raise();
    // Painted at once, so that the window does not linger at its new place
    // with the old place's pixels.
    repaint();
}

void TDragWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!Hosted())
        p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, FShown);
}
