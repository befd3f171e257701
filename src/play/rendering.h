#pragma once
// Painting the play area and the drawer. Everything composes in a 32-bit
// off-screen bitmap the size of the area to repaint; the caller copies it to
// the screen in one step.

#include "puzzle/board.h"

#include <QImage>
#include <QRect>
#include <QSize>

// The background of a surface: 0 the plain colour, 1..6 texture 199 + mode.
struct TBackground {
    int Mode = 0;
    int Color = 0; // 0x00BBGGRR
};

// Texture bitmap of a mode, 32 bits per pixel; null for the plain colour
// (mode 0) and for any mode outside 1..6, which paint the plain colour.
QImage LoadTexture(int mode);

// Fills the off-screen bitmap that covers clip (surface coordinates) with the
// background: the colour, or the texture tiled from the surface's origin.
// texture may be null.
void PaintBackground(QImage& offscreen, const QRect& clip, const QImage& texture, QRgb color);

// The three ways of drawing a piece with its image's top-left corner at
// (x, y) of dst. Flat: the picture inside the shape. Raised: with a white
// rim along the upper and left borders and a one-pixel black shadow below
// and right. Lifted: raised, plus a black silhouette 10 pixels down-right.
void DrawFlat(QImage& dst, int x, int y, const TPieceInfo& piece);
void DrawRaised(QImage& dst, int x, int y, const TPieceInfo& piece);
void DrawLifted(QImage& dst, int x, int y, const TPieceInfo& piece);

// The lifted drawing on its own: (W + 10) x (H + 10), ARGB, transparent
// where the drawing leaves the background showing.
QImage LiftedImage(const TPieceInfo& piece);

// What the play area shows.
struct TPlayScene {
    const TBoard* Board = nullptr;
    bool Completed = false;
    TBackground Background;
};

// Paints the part clip of the play area into a new off-screen bitmap of
// clip's size; null when there is no picture to paint.
QImage PaintPlayArea(const QRect& clip, const TPlayScene& scene);

// The size the play area needs for the picture and every loose piece.
QSize PlayExtentOf(const TBoard& board);

// Drawer slot geometry.
struct TDrawerLayout {
    int SlotWidth = 1;
    int SlotHeight = 1;
};
TDrawerLayout DrawerLayoutOf(const TBoard& board);
// Where the image of the drawer piece in slot k lies.
QPoint DrawerSlotPlacement(const TDrawerLayout& layout, int slot, const TPieceInfo& piece);

// Paints the part clip of the drawer; null when there are no pieces.
QImage PaintDrawer(const QRect& clip, const TBoard& board, const TDrawerLayout& layout, const TBackground& background);
