#include "puzzle/generate.h"

#include "platform/errors.h"
#include "puzzle/cutting.h"

#include <algorithm>
#include <ctime>
#include <numeric>
#include <vector>

uint32_t ClockSeconds() { return uint32_t(std::time(nullptr)); }

void ShufflePieces(TBoard& board, TRandom& random)
{
    // The records not yet moved stay at the front, in the order they had; the
    // i-th draw picks among those alone and moves its record to the end. A
    // draw over the whole array instead would pick some records twice and
    // leave about a third of them untouched, in home order at the front.
    // The same draws as moving each record to the end in turn, but the
    // records are moved once: moving them at every draw costs the square of
    // their number, most of a cut of 1,600 pieces.
    const int count = std::max(std::min(board.FPieceCount, int(board.FPieces.size())), 0);
    std::vector<int> waiting(static_cast<size_t>(count));
    std::iota(waiting.begin(), waiting.end(), 0);
    std::vector<TPieceInfo> shuffled;
    shuffled.reserve(board.FPieces.size());
    for (int i = 0; i < count; ++i) {
        const auto at = waiting.begin() + random.Below(count - i);
        shuffled.push_back(std::move(board.FPieces[size_t(*at)]));
        waiting.erase(at);
    }
    for (size_t k = size_t(count); k < board.FPieces.size(); ++k)
        shuffled.push_back(std::move(board.FPieces[k]));
    board.FPieces = std::move(shuffled);
}

void GeneratePuzzle(TBoard* board, int maskModal, TRandom& random, const TGenerateHooks& hooks)
{
    if (!board)
        throw EAssertionFailed(QStringLiteral("FBoxBitmap is empry"));
    TBoard& b = *board;

    if (hooks.FreePieces)
        hooks.FreePieces();
    else
        b.FreePieces();

    b.FPieceCount = b.FCols * b.FRows;
    const int count = std::max(b.FPieceCount, 0);
    b.FPieces.assign(size_t(count), TPieceInfo());

    // The needle sweeps the whole range once over the four passes below.
    int progress = 0;
    auto step = [&] {
        ++progress;
        if (hooks.SetGaugeProgress)
            hooks.SetGaugeProgress(progress);
    };
    if (hooks.SetGaugeMax)
        hooks.SetGaugeMax(4 * b.FPieceCount);
    if (hooks.SetGaugeMin)
        hooks.SetGaugeMin(0);
    if (hooks.SetGaugeProgress)
        hooks.SetGaugeProgress(0);

    for (int k = 0; k < count; ++k) {
        step();
        TPieceInfo& piece = b.FPieces[size_t(k)];
        piece.HomeIndex = k;
        piece.State = psInDrawer;
        piece.X = (k % b.FCols) * b.FPieceWidth;
        piece.Y = (k / b.FCols) * b.FPieceHeight;
    }

    // The left or upper piece of a shared side gets the drawn id, its
    // neighbour the partner of the pair.
    const int firstId = 100 + 8 * maskModal;
    for (int k = 0; k < count; ++k) {
        step();
        const int col = k % b.FCols;
        const int row = k / b.FCols;
        if (col < b.FCols - 1) {
            const int e = firstId + random.Below(8);
            b.FPieces[size_t(k)].Edges[1] = e;
            b.FPieces[size_t(k + 1)].Edges[3] = e ^ 1;
        }
        if (row < b.FRows - 1) {
            const int e = firstId + random.Below(8);
            b.FPieces[size_t(k)].Edges[2] = e;
            b.FPieces[size_t(k + b.FCols)].Edges[0] = e ^ 1;
        }
    }

    // The records are shuffled and their turns drawn before any pixel is
    // cut (neither depends on the pixels), so that every piece is cut
    // straight into its turned bitmaps, all of them out of one block.
    random.Seed(hooks.Clock ? hooks.Clock() : ClockSeconds());
    ShufflePieces(b, random);

    TEdgeMasks masks(hooks.ShowError);
    TBitmapArena arena(CutArenaBytes(b));
    for (int k = 0; k < count; ++k) {
        step();
        // r mod 4 quarter turns.
        MakeTurnedPiece(b, k, masks, random.Below(4), arena, hooks.ShowError);
        step();
    }

    if (hooks.Invalidate)
        hooks.Invalidate();
}
