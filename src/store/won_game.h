#pragma once
// Which won game the high-score tables last took a time from. The settings
// hold its identity beside the tables, written with them in one go; a
// finished game read back from its file whose identity is that one has
// been entered already (the game was killed after the name was stored and
// before its file was forgotten) and is passed over instead of asked again.

#include "puzzle/board.h"
#include "store/saved_game.h"

#include <QString>

// A few characters that tell one game from another: the picture's pixels,
// the grid, every piece's edges and the level and time. Only what a saved
// game's file brings back exactly goes in, so the board before its save and
// after its resume give the same.
QString GameIdentity(const TBoard& board, const TGameProgress& progress);

// Whether every piece of the board is fixed.
bool AllFixed(const TBoard& board);

// Whether a game read back is a won one whose time the settings hold
// (entered, the identity stored there; empty when none).
bool EnteredAlready(const TLoadedGame& game, const QString& entered);
