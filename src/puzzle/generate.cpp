#include "puzzle/generate.h"

#include "platform/errors.h"
#include "puzzle/cutting.h"

#include <algorithm>
#include <ctime>

uint32_t ClockSeconds() { return uint32_t(std::time(nullptr)); }

void ShufflePieces(TBoard& board, TRandom& random)
{
    // The records not yet moved stay at the front, in the order they had; the
    // i-th draw picks among those alone and moves its record to the end. A
    // draw over the whole array instead would pick some records twice and
    // leave about a third of them untouched, in home order at the front.
    const int count = std::min(board.FPieceCount, int(board.FPieces.size()));
    for (int i = 0; i < count; ++i)
        board.PopupBlock(random.Below(count - i));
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

    TEdgeMasks masks(hooks.ShowError);
    for (int k = 0; k < count; ++k) {
        step();
        MakePiece(b, k, masks);
    }

    random.Seed(hooks.Clock ? hooks.Clock() : ClockSeconds());
    ShufflePieces(b, random);

    for (int k = 0; k < count; ++k) {
        step();
        // r mod 4 quarter turns, the pixels moved in one go.
        TurnPieceBy(b.FPieces[size_t(k)], random.Below(4), b.FPieceWidth, b.FPieceHeight, hooks.ShowError);
    }

    if (hooks.Invalidate)
        hooks.Invalidate();
}
