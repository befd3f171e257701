#pragma once
// The lifted piece under the pointer, shaped to the drawing and transparent
// for input. Without a host it is a frameless top-level window above all
// others: the window system keeps what lies beneath it, so nothing repaints
// while the mouse moves. Where the window system does not let a program place
// its windows (Wayland), it is a child of a host window instead, raised above
// the host's other children; what it uncovers there is painted anew.

#include <QImage>
#include <QWidget>

class TDragWindow : public QWidget {
    Q_OBJECT
public:
    explicit TDragWindow(QWidget* host = nullptr);

    bool Hosted() const { return parentWidget() != nullptr; }

    // Takes a new drawing; the shape is set here, once per drag.
    void SetDrawing(const QImage& lifted);
    const QImage& Drawing() const { return FDrawing; }
    // Shows the drawing with its top-left corner at a screen point.
    void ShowAt(const QPoint& screen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FDrawing;
    QImage FShown; // what the window paints: FDrawing made whole or empty per pixel
};
