// libFuzzer entry point on the reader of the unfinished game: any bytes are
// read, checked and, when they pass, cut into a board. Built only with
// -DQUILTRA_FUZZ=ON (clang), where the reader skips the checksum so that the
// fuzzer reaches the checks behind it.

#include "store/saved_game.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Picture decoding looks for its plugins through the application.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const TLoadedGame game = ParseSavedGame(bytes);
    if (game.Ok) {
        // What the window relies on of a board that passed.
        const TBoard& board = game.Board;
        if (int(board.FPieces.size()) != board.FPieceCount || board.FPieceCount != board.FCols * board.FRows)
            __builtin_trap();
        for (const TPieceInfo& piece : board.FPieces)
            if (piece.Image.size() != piece.Mask.size() || piece.Image.isNull())
                __builtin_trap();
        // A board read back writes the same file again.
        if (ParseSavedGame(SerializeGame(board, game.Progress)).Ok != true)
            __builtin_trap();
    }
    return 0;
}
