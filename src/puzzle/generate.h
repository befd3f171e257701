#pragma once
// Puzzle generation: one record per grid cell, interlocking edge shapes,
// every piece cut, the stacking order shuffled, every piece turned at random.

#include "puzzle/board.h"
#include "puzzle/random.h"
#include "puzzle/rotation.h"

#include <cstdint>
#include <functional>

// What generation needs of its surroundings. Every member may be left empty.
struct TGenerateHooks {
    // Releases the old pieces (the game stops with them). Empty: the board's
    // own FreePieces.
    std::function<void()> FreePieces;
    // The progress gauge, set in the order maximum, minimum, progress.
    std::function<void(int)> SetGaugeMax;
    std::function<void(int)> SetGaugeMin;
    std::function<void(int)> SetGaugeProgress;
    // Masks that cannot be loaded and bitmaps that cannot be turned.
    TErrorReport ShowError;
    // The current time in whole seconds.
    std::function<uint32_t()> Clock;
    // Asks the play area to repaint.
    std::function<void()> Invalidate;
};

// Generates a new puzzle on board from its picture, grid and cell size with
// mask set maskModal (0..3). Without a board it raises
// EAssertionFailed("FBoxBitmap is empry") and does nothing else.
void GeneratePuzzle(TBoard* board, int maskModal, TRandom& random, const TGenerateHooks& hooks);

// Mixes the stacking order: as many draws as there are records, the i-th
// moving one of the records not yet moved (r mod (count - i)) to the top, so
// that every order is as likely as any other.
void ShufflePieces(TBoard& board, TRandom& random);

// The current time in whole seconds.
uint32_t ClockSeconds();
