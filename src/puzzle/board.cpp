/*
 * Keeps the piece stack's order and the grid's arithmetic. SetGrid derives the cell size from
 * FBoxBitmap, so it must run again after the picture changes, before HomeCell lays out cells row
 * by row from the board's offset.
 */
#include "puzzle/board.h"

#include "platform/errors.h"

#include <algorithm>

int TBoard::PopupBlock(int index)
{
    if (index < 0 || index >= FPieceCount || index >= int(FPieces.size()))
        throw ERangeError(QStringLiteral("PopupBlock"));
    const int top = FPieceCount - 1;
    if (index == top)
        return index;
    // Each record keeps its bitmaps; the ones above move down one place.
    std::rotate(FPieces.begin() + index, FPieces.begin() + index + 1, FPieces.begin() + top + 1);
    return top;
}

void TBoard::FreePieces()
{
    FPieces.clear();
    FPieces.shrink_to_fit();
}

QRect TBoard::HomeCell(int k) const
{
    const int col = k % FCols;
    const int row = k / FCols;
    return QRect(FBoardLeft + col * FPieceWidth, FBoardTop + row * FPieceHeight, FPieceWidth, FPieceHeight);
}

void TBoard::SetGrid(int cols, int rows)
{
    FCols = cols;
    FRows = rows;
    FPieceWidth = cols > 0 ? FBoxBitmap.width() / cols : 0;
    FPieceHeight = rows > 0 ? FBoxBitmap.height() / rows : 0;
}
