#pragma once
// Hand-made pieces for the painting and handling tests.

#include "platform/bitmap.h"
#include "puzzle/board.h"

// A w x h piece of one colour whose shape is its image less the top-left
// 4 x 4 corner, so that a transparent part is there to be seen and missed.
inline TPieceInfo CornerCutPiece(int w, int h, QRgb colour, TPieceState state, int x, int y)
{
    TPieceInfo p;
    p.Mask = NewBitmap(w, h, clWhitePixel);
    p.Image = NewBitmap(w, h, colour);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            p.Mask.setPixel(i, j, clBlackPixel);
            p.Image.setPixel(i, j, clBlackPixel);
        }
    p.State = state;
    p.X = x;
    p.Y = y;
    return p;
}

// A plain grey picture of cols x rows cells of the given size, at (2, 2).
inline TBoard PlainBoard(int width, int height, int cols, int rows)
{
    TBoard b;
    b.FBoxBitmap = NewBitmap(width, height, 0xFFC0C0C0u);
    b.FBoardLeft = b.FBoardTop = 2;
    b.SetGrid(cols, rows);
    return b;
}
