#pragma once
// The rules of handling pieces on the play area and in the drawer, apart
// from any window: hit tests, keeping a dropped piece inside, the click that
// turns, the test that fixes a piece at home.

#include "play/rendering.h"
#include "puzzle/board.h"

#include <QPoint>
#include <QSize>

// The topmost loose piece whose shape covers the play-area point, or -1.
int PieceAt(const TBoard& board, int x, int y);

// The drawer piece whose shape covers the drawer point, or -1; on a hit the
// piece's X and Y take its slot placement (for a drawer that shows its
// pieces smaller, the place of the full-size piece with the same point of it
// under the pointer). Earlier pieces win overlaps.
int DrawerPieceAt(TBoard& board, const TDrawerLayout& layout, int x, int y);

// The body's size in the piece's current orientation.
QSize BodySize(const TBoard& board, const TPieceInfo& piece);

// Where a piece dropped with its image at proposed lands: its body is kept
// inside a play area of the given size (the knobs may reach beyond); the
// right and bottom bounds win when the area is smaller than the body.
QPoint KeepBodyInside(const TBoard& board, const TPieceInfo& piece, QPoint proposed, QSize area);

// A release at most three pixels left of or above the press, or at most two
// right of or below it, is a click. Three screen pixels of the classic game:
// a board cut at a larger scale passes ClickToleranceOf.
bool IsClick(QPoint release, QPoint press, int tolerance = 3);
inline int ClickToleranceOf(const TBoard& board) { return board.FGeometry.ScreenLength(3); }

// An upright piece whose body's centre lies in its home cell is fixed there.
bool FitsHome(const TBoard& board, const TPieceInfo& piece);

// Fixes the piece: snaps it into its home cell and bevels its picture for
// good (a white rim up and left, a black rim down and right).
void FixPiece(const TBoard& board, TPieceInfo& piece);

// The number of fixed pieces.
int FixedCount(const TBoard& board);
