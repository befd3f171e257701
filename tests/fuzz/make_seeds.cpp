// Writes a seed corpus of real saved games for the fuzzer: small boards
// (a fitted-to-window box of a few dozen pixels, so that every run is quick)
// and one classic board, at several levels and mask sets, with pieces in
// every state, some turned.
// Usage: make_seeds FOLDER

#include "play/interaction.h"
#include "puzzle/generate.h"
#include "puzzle/random.h"
#include "puzzle/rotation.h"
#include "store/saved_game.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

QImage Picture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 16) & 0xFF, (y * 16) & 0xFF, ((x / 8 + y / 8) % 2) * 200));
    return picture;
}

QByteArray Game(TBoardGeometry geometry, int cols, int rows, int level, int maskModal)
{
    TBoard board;
    board.FGeometry = geometry;
    board.FBoxBitmap = Picture(geometry.BoardBox().width(), geometry.BoardBox().height());
    board.FBoardLeft = board.FBoardTop = 2;
    board.SetGrid(cols, rows);
    TRandom random;
    TGenerateHooks hooks;
    hooks.Clock = [] { return 12345u; };
    GeneratePuzzle(&board, maskModal, random, hooks);
    for (int i = 0; i < board.FPieceCount; ++i) {
        TPieceInfo& piece = board.FPieces[size_t(i)];
        if (i % 3 == 0) {
            TurnPieceBy(piece, (4 - piece.Turns) % 4, board.FPieceWidth, board.FPieceHeight, {});
            FixPiece(board, piece);
        } else if (i % 3 == 1) {
            piece.State = psOnBoard;
            piece.X = 5 * i;
            piece.Y = 3 * i;
        }
    }
    board.PopupBlock(0);
    return SerializeGame(board, TGameProgress { level, 61000u * uint32_t(level + 1) });
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // Boxes just large enough for cells of the least side a game cuts.
    const TBoardGeometry small { 3, 80, 60, 100 };  // fitted to a tiny window
    const TBoardGeometry scaled { 3, 70, 50, 200 }; // a tiny one at 200 %
    const TBoardGeometry classic {};
    struct TSeed {
        const char* Name;
        QByteArray Bytes;
    } seeds[] = {
        { "basic", Game(small, 4, 3, 0, 0) },
        { "middle", Game(small, 8, 6, 1, 1) },
        { "custom-2x2", Game(small, 2, 2, 3, 2) },
        { "custom-7x5", Game(scaled, 7, 5, 3, 3) },
        { "advance-classic", Game(classic, 12, 9, 2, 0) },
        // Version 2: a grid wider than 12, on a box just large enough for it.
        { "custom-13x2-v2", Game(TBoardGeometry { 3, 130, 40, 100 }, 13, 2, 3, 1) },
    };
    for (const TSeed& seed : seeds) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(seed.Name) + QStringLiteral(".dat"));
        if (!file.open(QIODevice::WriteOnly) || file.write(seed.Bytes) != seed.Bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", seed.Name);
            return 1;
        }
        // Every seed must be a game the reader takes.
        if (!ParseSavedGame(seed.Bytes).Ok) {
            std::fprintf(stderr, "seed %s does not read back: %s\n", seed.Name,
                qPrintable(ParseSavedGame(seed.Bytes).Error));
            return 1;
        }
    }
    return 0;
}
