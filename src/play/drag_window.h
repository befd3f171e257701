#pragma once
// The lifted piece under the pointer, shaped to the drawing and transparent
// for input. Without a host it is a frameless top-level window above all
// others: the window system keeps what lies beneath it, so nothing repaints
// while the mouse moves. Where the window system does not let a program place
// its windows (Wayland), it is a child of a host window instead, raised above
// the host's other children; what it uncovers there is painted anew.
//
// A shaped top-level window has no partly covered pixels and, without a
// compositing manager, nothing shows through it. So that its outline still
// blends, it shows the drawing already laid over what the game's own window
// (the backdrop) shows beneath it, made anew at every move for the new place.
// Beyond the backdrop nothing is known, and the outline stays hard there.

#include <QImage>
#include <QPointer>
#include <QWidget>

// The drawing composed over what lies beneath it: Pixels, at the drawing's
// own pixels, and Shape, one bit per logical pixel (QImage::Format_Mono, 1 for
// shown), the window's shape.
struct TComposedDrawing {
    QImage Pixels;
    QImage Shape;
};

// Lays lifted (premultiplied ARGB, at its device pixel ratio) over beneath, a
// picture of the same size of what lies under it, opaque where that is known
// and fully transparent where not. Where it is known, every pixel the drawing
// touches at all is shown, blended; where not, a pixel at least half drawn
// is shown whole in the drawing's colour and one less is left out. A logical
// pixel is in the shape when it has a pixel to show and none to leave out.
// A null beneath knows nothing.
TComposedDrawing ComposeDrawing(const QImage& lifted, const QImage& beneath);

// How much of a screen rectangle (logical pixels) the game knows window to
// show: all of it, part, or nothing. Not what lies outside window, nor where
// another of the program's windows may lie over it.
enum class TBeneathKnown { Nothing, Part, All };
TBeneathKnown KnownBeneath(QWidget* window, const QRect& screen);

// What window shows in the screen rectangle screen, made in a picture of
// pixels at ratio: window's own painting, its children included; transparent
// where it is not known.
QImage WindowPixelsBeneath(QWidget* window, const QRect& screen, QSize pixels, qreal ratio);

class TDragWindow : public QWidget {
    Q_OBJECT
public:
    explicit TDragWindow(QWidget* host = nullptr);

    bool Hosted() const { return parentWidget() != nullptr; }

    // The window whose painting a top-level drag window shows beneath the
    // drawing; none leaves every outline hard.
    void SetBackdrop(QWidget* window) { FBackdrop = window; }

    // Takes a new drawing; a hosted window's shape is set here, once per drag.
    void SetDrawing(const QImage& lifted);
    const QImage& Drawing() const { return FDrawing; }
    // What the window paints: the drawing itself when hosted, else the drawing
    // composed for its place.
    const QImage& Shown() const { return FShown; }
    // Shows the drawing with its top-left corner at a screen point.
    void ShowAt(const QPoint& screen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FDrawing;
    QImage FLaid; // the drawing on all of the window's device pixels
    QImage FLaidFlat; // the same at one pixel a logical pixel, for blending
    QImage FShown;
    QImage FShape; // the shape last given to the window system
    QImage FTouched; // the shape wholly over the backdrop
    TComposedDrawing FAlone; // the drawing with nothing known beneath
    QPointer<QWidget> FBackdrop;

    void SetShape(const QImage& shape);
};
