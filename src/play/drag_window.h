#pragma once
// The lifted piece under the pointer: a frameless top-level window above all
// others, shaped to the drawing and transparent for input. The window system
// keeps what lies beneath it, so nothing repaints while the mouse moves.

#include <QImage>
#include <QWidget>

class TDragWindow : public QWidget {
    Q_OBJECT
public:
    TDragWindow();

    // Takes a new drawing; the shape is set here, once per drag.
    void SetDrawing(const QImage& lifted);
    const QImage& Drawing() const { return FDrawing; }
    // Shows the drawing with its top-left corner at a screen point.
    void ShowAt(const QPoint& screen);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FDrawing;
};
