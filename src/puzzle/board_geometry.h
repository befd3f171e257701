#pragma once
// How large a board is and in which pixels it is cut.
//
// A game is cut and played in board pixels: the picture is fitted into the
// board's box at the screen scale that held when the game was cut, and every
// number of the model (the picture, the cells, the pieces' bitmaps, places and
// body offsets, the board's offset on the play area) counts those pixels. Only
// the window turns them into the logical pixels of its widgets, by the ratio
// kept here: a game keeps its ratio for life, on whatever screen it is shown
// later, so that a saved game comes back exactly as it was cut.
//
// Widget-free: the window feeds it the player's choice, the play area's
// visible size and the screen's scale; it answers with plain numbers.

#include <QPointF>
#include <QRect>
#include <QSize>

// The player's choice of board, stored beside the other settings. The
// classic 500 x 400 box is the default.
enum TBoardSize : int {
    bsClassic = 0,   // 500 x 400
    bsLarge = 1,     // 750 x 600
    bsHuge = 2,      // 1000 x 800
    bsFitWindow = 3, // the play area's visible size when the game is cut
};
constexpr int BoardSizeCount = 4;

// The most board pixels a box may hold: the huge board at the largest
// scale, 4000 x 3200. A fitted-to-window box is kept within it too.
inline constexpr int MaxBoardScalePercent = 400;
inline constexpr long long MaxBoardPixels = 1000LL * 800 * MaxBoardScalePercent * MaxBoardScalePercent / 10000;

struct TBoardGeometry {
    int Size = bsClassic;    // the choice this board was made from
    int BoxWidth = 500;      // the box the picture is fitted into, logical pixels
    int BoxHeight = 400;
    int ScalePercent = 100;  // board pixels per logical pixel, times 100 (125 = 1.25)

    // The box in board pixels: what the picture is fitted into.
    QSize BoardBox() const { return { ToBoard(BoxWidth), ToBoard(BoxHeight) }; }

    // Logical length to board pixels and back, rounded to nearest.
    int ToBoard(int logical) const;
    int ToLogical(int board) const;
    double Ratio() const { return ScalePercent / 100.0; }

    // A length the classic board gives in pixels that lies on the board
    // (grows with the box and the scale), or on the screen (grows only with
    // the scale), in board pixels. Never below 1 for a positive length.
    int BoardLength(int classicPixels) const;
    int ScreenLength(int classicPixels) const;

    // Whether the numbers can describe a board at all: a choice, a box of
    // at least 2 x 2 logical pixels and at most 16384 board pixels a side
    // and MaxBoardPixels in all, a scale from 100 % to 400 %. A saved game's
    // geometry is checked by it.
    bool IsValid() const;

    bool operator==(const TBoardGeometry&) const = default;
};

// The geometry of the next cut: the player's choice, the play area's visible
// size in logical pixels (for bsFitWindow) and the screen's device pixel
// ratio, rounded to a whole percent and kept within 100 % .. 400 %.
TBoardGeometry MakeBoardGeometry(int size, QSize visiblePlayArea, double devicePixelRatio);

// The board pixels that cover a logical rectangle (for repainting a part of
// the window), the logical rectangle that covers board pixels, and the board
// pixel under a logical point, which may lie between logical pixels. At 1x
// both rectangles are the one given.
QRect BoardRectCovering(const TBoardGeometry& g, const QRect& logical);
QRect LogicalRectCovering(const TBoardGeometry& g, const QRect& board);
QPoint BoardPointAt(const TBoardGeometry& g, QPointF logical);

// The classic board at 1x: what the model uses when nobody says otherwise.
inline TBoardGeometry ClassicGeometry() { return {}; }
