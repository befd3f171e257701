#pragma once
// The board: the current picture, the grid it is cut into and the pieces.
// The array order of FPieces is the stacking order, last on top.

#include "puzzle/board_geometry.h"
#include "puzzle/piece.h"

#include <QImage>
#include <QRect>
#include <vector>

// Every length of the board counts board pixels (see board_geometry.h): the
// picture fitted into FGeometry's box at its scale, the cells, the pieces.
struct TBoard {
    TBoardGeometry FGeometry; // the box and scale this picture was fitted for
    QImage FBoxBitmap;     // the current source picture, fitted into the box
    int FBoardLeft = 0;    // where pixel (0, 0) of the picture lies on the play area
    int FBoardTop = 0;
    int FCols = 0;
    int FRows = 0;
    int FPieceWidth = 0;   // picture width div FCols
    int FPieceHeight = 0;  // picture height div FRows
    int FPieceCount = 0;   // keeps its value when the pieces are released
    std::vector<TPieceInfo> FPieces; // empty stands for "no array"

    bool HasPieces() const { return !FPieces.empty(); }

    // Moves record index to the top of the stacking order and returns its new
    // index. Raises ERangeError("PopupBlock") for an index outside the array.
    int PopupBlock(int index);

    // Releases every piece and the array; FPieceCount keeps its value.
    void FreePieces();

    // The home cell of grid index k on the play area.
    QRect HomeCell(int k) const;

    // Sets FCols and FRows and recomputes the cell size from the picture.
    void SetGrid(int cols, int rows);
};
