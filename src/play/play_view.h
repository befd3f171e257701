#pragma once
// The player's view of the play area: how large it shows the board and which
// part of it is in view. Apart from any window: the window feeds it the size
// of its viewport, the extent of what lies on the play area and the player's
// wheel notches, keys, pinches and drags, and applies the zoom and scroll
// that come back.
//
// Play points are the play area's logical pixels at zoom 1, where the board
// shows at its own size as it always has; the viewport counts logical pixels
// of the window. Every rule of the game keeps working in board pixels: the
// window maps a viewport point to a play point here, and a play point to
// board pixels with the board's geometry.

#include <QPointF>
#include <QSizeF>
#include <QString>

class TPlayView {
public:
    static constexpr double MaxZoom = 4.0;

    // The visible part of the play area, logical pixels.
    void SetViewport(QSizeF viewport);
    // The play area's extent at zoom 1: the board and every loose piece.
    // The zoom is kept at or above the new least one and the scroll inside.
    void SetContent(QSizeF extent);
    QSizeF Viewport() const { return FViewport; }
    QSizeF Content() const { return FContent; }

    // The zoom at which everything on the play area is in view, never above
    // 1; the least zoom.
    double FitZoom() const;
    double Zoom() const { return FZoom; }
    // The top-left corner of the viewport on the zoomed play area.
    QPointF Scroll() const { return FScroll; }
    // The zoomed play area's size: what the scroll bars cover.
    QSizeF ZoomedExtent() const { return FContent * FZoom; }

    // A zoom between FitZoom and MaxZoom with the play point under anchor (a
    // viewport point) kept under it.
    void ZoomTo(double zoom, QPointF anchor);
    // One step up or down the ladder of zooms (a wheel notch, Ctrl + plus or
    // minus); steps of the ladder between FitZoom and MaxZoom, ending at both.
    void StepIn(QPointF anchor);
    void StepOut(QPointF anchor);
    // Wheel notches (120 to a notch, as Qt counts them; touchpads send less):
    // a whole notch is a step.
    void Wheel(int angleDelta, QPointF anchor);
    // Back to the board's own size (Ctrl + 0).
    void Actual(QPointF anchor) { ZoomTo(1.0, anchor); }

    // Moves the view by delta logical pixels (scroll bars, the wheel, a drag
    // on empty play area, the arrow keys), kept within the zoomed extent.
    void PanBy(QPointF delta);
    void ScrollTo(QPointF scroll);

    QPointF ToPlay(QPointF viewportPoint) const { return (viewportPoint + FScroll) / FZoom; }
    QPointF ToViewport(QPointF playPoint) const { return playPoint * FZoom - FScroll; }

    // How fast the view scrolls while a piece is dragged with the pointer at
    // viewportPoint, in logical pixels a second: nothing farther than band
    // from every edge, up to maxSpeed at the edge and beyond it.
    static QPointF EdgeScrollSpeed(QPointF viewportPoint, QSizeF viewport, double band, double maxSpeed);

    // The zoom as the tool bar and the screen reader say it.
    QString Caption() const;

private:
    void Clamp();

    QSizeF FViewport { 1, 1 };
    QSizeF FContent { 1, 1 };
    double FZoom = 1.0;
    QPointF FScroll;
    int FWheelRest = 0; // notch parts not yet a step
};
