#pragma once
// Play without a pointer: which piece the arrow keys reach next on the play
// area and in the drawer, and how far a lifted piece moves at a key. Apart
// from any window: the window feeds the board, the drawer's columns and the
// keys, shows the focus and carries the lifted piece through the same drop
// as a drag.

#include "puzzle/board.h"

#include <QPoint>

enum class TArrow { Left, Right, Up, Down };

// The loose piece (by home index) that the arrow reaches from the loose
// piece `from`: among the pieces whose body centres lie ahead in the arrow's
// direction (within 45 degrees either side), the nearest, a step aside
// counting twice a step ahead. From -1 (nothing focused yet) the arrow
// reaches the piece nearest the play area's edge it points away from. -1
// when there is none.
int NextLoosePiece(const TBoard& board, int from, TArrow arrow);

// The drawer slot that the arrow reaches from slot `from` of count slots laid
// in rows of columns: left and right walk the drawer's order, up and down a
// row. It stays at the ends; -1 only for an empty drawer. From -1 the first
// slot.
int NextDrawerSlot(int from, int count, int columns, TArrow arrow);

// How far an arrow moves a lifted piece on the play area, in board pixels:
// a cell of the piece as it is turned, or with fine a few screen pixels.
QPoint LiftedStep(const TBoard& board, const TPieceInfo& piece, TArrow arrow, bool fine);
