#pragma once
// Pictures and boards for the cutting and generation tests.

#include "platform/errors.h"
#include "puzzle/board.h"
#include "puzzle/generate.h"
#include "puzzle/random.h"
#include "puzzle/rotation.h"

#include <QImage>
#include <QStringList>
#include <exception>
#include <functional>
#include <vector>

// Every pixel its own colour, and none of them black.
inline QImage NumberedPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | quint32(y * 512 + x + 1);
    }
    return picture;
}

inline TBoard BoardOf(const QImage& picture, int cols, int rows)
{
    TBoard board;
    board.FBoxBitmap = picture;
    board.FBoardLeft = board.FBoardTop = 2;
    board.SetGrid(cols, rows);
    return board;
}

// Fresh upright records in grid order, with edges drawn as generation does.
inline void LayRecords(TBoard& board, int firstId, TRandom& random)
{
    board.FPieceCount = board.FCols * board.FRows;
    board.FPieces.assign(size_t(board.FPieceCount), TPieceInfo());
    for (int k = 0; k < board.FPieceCount; ++k)
        board.FPieces[size_t(k)].HomeIndex = k;
    for (int k = 0; k < board.FPieceCount; ++k) {
        if (k % board.FCols < board.FCols - 1) {
            const int e = firstId + random.Below(8);
            board.FPieces[size_t(k)].Edges[1] = e;
            board.FPieces[size_t(k + 1)].Edges[3] = e ^ 1;
        }
        if (k / board.FCols < board.FRows - 1) {
            const int e = firstId + random.Below(8);
            board.FPieces[size_t(k)].Edges[2] = e;
            board.FPieces[size_t(k + board.FCols)].Edges[0] = e ^ 1;
        }
    }
}

// A mask pixel claims its picture pixel when it covers at least half of it,
// as a press there hits the piece.
inline bool Claims(QRgb maskPixel) { return (maskPixel & 0xFFu) >= 128; }

// For every picture pixel, which upright pieces claim it (a bit per piece,
// up to 32 pieces).
inline std::vector<quint32> Owners(const TBoard& board)
{
    const int w = board.FBoxBitmap.width();
    const int h = board.FBoxBitmap.height();
    std::vector<quint32> owners(size_t(w) * size_t(h), 0);
    for (const TPieceInfo& piece : board.FPieces) {
        const int left = (piece.HomeIndex % board.FCols) * board.FPieceWidth - piece.BodyX;
        const int top = (piece.HomeIndex / board.FCols) * board.FPieceHeight - piece.BodyY;
        for (int y = 0; y < piece.Mask.height(); ++y)
            for (int x = 0; x < piece.Mask.width(); ++x) {
                if (!Claims(piece.Mask.pixel(x, y)))
                    continue;
                const int px = left + x, py = top + y;
                if (px >= 0 && py >= 0 && px < w && py < h)
                    owners[size_t(py) * size_t(w) + size_t(px)] |= 1u << piece.HomeIndex;
            }
    }
    return owners;
}

// For every picture pixel, how many upright pieces claim it; any number of
// pieces.
inline std::vector<int> OwnerCounts(const TBoard& board)
{
    const int w = board.FBoxBitmap.width();
    const int h = board.FBoxBitmap.height();
    std::vector<int> counts(size_t(w) * size_t(h), 0);
    for (const TPieceInfo& piece : board.FPieces) {
        const int left = (piece.HomeIndex % board.FCols) * board.FPieceWidth - piece.BodyX;
        const int top = (piece.HomeIndex / board.FCols) * board.FPieceHeight - piece.BodyY;
        for (int y = 0; y < piece.Mask.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(piece.Mask.constScanLine(y));
            for (int x = 0; x < piece.Mask.width(); ++x) {
                const int px = left + x, py = top + y;
                if (Claims(line[x]) && px >= 0 && py >= 0 && px < w && py < h)
                    ++counts[size_t(py) * size_t(w) + size_t(px)];
            }
        }
    }
    return counts;
}

// For every picture pixel, the coverage of all upright pieces there added
// up (255 is one whole pixel).
inline std::vector<int> CoverageSums(const TBoard& board)
{
    const int w = board.FBoxBitmap.width();
    const int h = board.FBoxBitmap.height();
    std::vector<int> sums(size_t(w) * size_t(h), 0);
    for (const TPieceInfo& piece : board.FPieces) {
        const int left = (piece.HomeIndex % board.FCols) * board.FPieceWidth - piece.BodyX;
        const int top = (piece.HomeIndex / board.FCols) * board.FPieceHeight - piece.BodyY;
        for (int y = 0; y < piece.Mask.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(piece.Mask.constScanLine(y));
            for (int x = 0; x < piece.Mask.width(); ++x) {
                const int px = left + x, py = top + y;
                if (px >= 0 && py >= 0 && px < w && py < h)
                    sums[size_t(py) * size_t(w) + size_t(px)] += int(line[x] & 0xFFu);
            }
        }
    }
    return sums;
}

// Generates a puzzle as the game does and turns every piece back upright.
inline void GenerateUpright(TBoard& board, int maskModal, TRandom& random, uint32_t seconds,
    const std::function<void(const std::exception&)>& report)
{
    TGenerateHooks hooks;
    hooks.ShowError = report;
    hooks.Clock = [seconds] { return seconds; };
    GeneratePuzzle(&board, maskModal, random, hooks);
    for (TPieceInfo& piece : board.FPieces)
        TurnPieceBy(piece, (4 - piece.Turns) % 4, board.FPieceWidth, board.FPieceHeight, report);
}

// An error sink for the model.
struct TErrorLog {
    QStringList Messages;
    std::function<void(const std::exception&)> Report()
    {
        return [this](const std::exception& e) { Messages << ErrorMessage(e); };
    }
};
