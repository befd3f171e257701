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
// piece's X and Y take its slot placement. Earlier pieces win overlaps.
int DrawerPieceAt(TBoard& board, const TDrawerLayout& layout, int x, int y);

// The body's size in the piece's current orientation.
QSize BodySize(const TBoard& board, const TPieceInfo& piece);

// Where a piece dropped with its image at proposed lands: its body is kept
// inside a play area of the given size (the knobs may reach beyond); the
// right and bottom bounds win when the area is smaller than the body.
QPoint KeepBodyInside(const TBoard& board, const TPieceInfo& piece, QPoint proposed, QSize area);

// A release at most three pixels left of or above the press, or at most two
// right of or below it, is a click.
bool IsClick(QPoint release, QPoint press);

// An upright piece whose body's centre lies in its home cell is fixed there.
bool FitsHome(const TBoard& board, const TPieceInfo& piece);

// Fixes the piece: snaps it into its home cell and bevels its picture for
// good (a white rim up and left, a black rim down and right).
void FixPiece(const TBoard& board, TPieceInfo& piece);

// The number of fixed pieces.
int FixedCount(const TBoard& board);
