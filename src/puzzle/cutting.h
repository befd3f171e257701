#pragma once
// Edge masks and the cutting of pieces.
//
// An edge mask (ids 100..131, 100 x 100, white = belongs to the piece) shapes
// the top side of an upright piece: its side runs between rows 49 and 50,
// rows 0..49 lie in the margin above the body, rows 50..99 inside it. Ids e
// and e xor 1 are the two faces of one shared side: mask e xor 1 at (x, y) is
// the inverse of mask e at (99 - x, 99 - y).

#include "puzzle/board.h"
#include "puzzle/rotation.h"

#include <QImage>
#include <map>
#include <tuple>
#include <vector>

// The edge masks of one cut: each is loaded and fitted to a side once, and
// one that cannot be loaded is reported once, however many sides ask for it.
class TEdgeMasks {
public:
    explicit TEdgeMasks(TErrorReport report);

    // Mask id stretched to the cell and turned for side `turns` (0 top,
    // 1 right, 2 bottom, 3 left): always pieceWidth x pieceHeight, 32 bits,
    // white and black, with the side through its middle (on an odd size the
    // middle line lies inside the piece). Masks e and e xor 1 fitted to the
    // two faces of one side are exact complements at every cell size, and the
    // corners where four pieces meet are shared out too: every pixel of the
    // board belongs to exactly one piece. Raises
    // EAssertionFailed("GetMask") for a negative id. A mask that cannot be
    // loaded gives an empty bitmap.
    QImage GetMask(int id, int turns, int pieceWidth, int pieceHeight);

private:
    struct TLoaded {
        bool Ok = false;
        int Width = 0;
        int Height = 0;
        std::vector<uchar> White; // one byte per pixel, row by row
    };
    const TLoaded& Load(int id);

    TErrorReport FReport;
    std::map<int, TLoaded> FLoaded;
    // Made masks are kept for the other sides that ask for the same.
    using TKey = std::tuple<int, int, int, int>; // id, turns, width, height
    std::map<TKey, QImage> FMade;
    // Where each side of a cell decides its pixels, the same for every mask.
    struct TReach {
        std::vector<int> Inside;
        std::vector<int> Outside;
    };
    const TReach& Reach(int side, int pieceWidth, int pieceHeight);
    std::map<TKey, TReach> FReach;
};

// Cuts Image and Mask of board.FPieces[index] for the upright piece from its
// HomeIndex and Edges, and sets BodyX and BodyY; nothing else changes.
void MakePiece(TBoard& board, int index, TEdgeMasks& masks);
