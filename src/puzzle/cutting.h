#pragma once
// Edge masks and the cutting of pieces.
//
// An edge mask (ids 100..131, 100 x 100, white = belongs to the piece) shapes
// the top side of an upright piece: its side runs between rows 49 and 50,
// rows 0..49 lie in the margin above the body, rows 50..99 inside it. Ids e
// and e xor 1 are the two faces of one shared side: mask e xor 1 at (x, y) is
// the inverse of mask e at (99 - x, 99 - y).
//
// Pieces are cut with coverage: a Mask pixel is grey, 0xFF000000 plus its
// coverage c (0..255) in each of red, green and blue, and the Image holds
// the picture times c / 255 (black outside the shape). The outlines are
// drawn at the cell's own size from the curves the mask files were made
// from (puzzle/edge_outlines.h), not stretched from the files' pixels.

#include "platform/bitmap.h"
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
    // grey by coverage, with the side through its middle (on an odd size the
    // middle line lies inside the piece). Masks e and e xor 1 fitted to the
    // two faces of one side are exact complements at every cell size (their
    // coverages add up to 255 on every pixel), and the corners where four
    // pieces meet are shared out too: the coverages of all pieces add up to
    // 255 on every pixel of the board. Raises EAssertionFailed("GetMask")
    // for a negative id. A mask id without an outline gives an empty bitmap.
    QImage GetMask(int id, int turns, int pieceWidth, int pieceHeight);

private:
    // The outline of an even id drawn with coverage over a side `length`
    // long and a cell `depth` deep: column by column, Depth + 2 rows each,
    // row r at depth r - depth / 2 - 1 from the side's line (negative above
    // it), so that the partner's face finds every mirrored pixel.
    struct TCoverage {
        bool Ok = false;
        int Rows = 0;
        std::vector<uchar> Level;
    };
    const TCoverage& Coverage(int evenId, int length, int depth);

    TErrorReport FReport;
    std::map<int, bool> FKnown; // ids with an outline; a missing one is reported once
    std::map<std::tuple<int, int, int>, TCoverage> FCoverage;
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

public:
    // A width x height bitmap over memory kept for the whole cut (slot 0 the
    // image, 1 the mask): a piece that is turned after it is cut is cut here
    // first, where the memory is already in the cache.
    QImage Scratch(int slot, int width, int height);

private:
    std::vector<quint32> FScratch[2];
};

// Cuts Image and Mask of board.FPieces[index] for the upright piece from its
// HomeIndex and Edges, and sets BodyX and BodyY; nothing else changes.
void MakePiece(TBoard& board, int index, TEdgeMasks& masks);

// The same as MakePiece then TurnPieceBy(turns), the bitmaps taken from
// `arena` and each of their pixels written once.
void MakeTurnedPiece(TBoard& board, int index, TEdgeMasks& masks, int turns, TBitmapArena& arena,
    const TErrorReport& report);

// What the pieces of the board's cut (its records' edges set) take of an
// arena, image and mask.
size_t CutArenaBytes(const TBoard& board);
