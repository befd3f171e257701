/*
 * Turns a game into a SHA-256 hex string built from its level, time, grid, each piece's home and
 * edges, and the picture's pixels. EnteredAlready compares that string with the one the settings
 * hold, but only for a game that was read back successfully and has all its pieces fixed.
 */
#include "store/won_game.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <vector>

namespace {

// Each number is widened to 64 bits and added little-endian, so a value gives the same bytes on
// any machine; for example, Level 2 adds 02 followed by seven zero bytes.
void AddNumber(QCryptographicHash& hash, qint64 n)
{
    const qint64 le = qToLittleEndian(n);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&le), sizeof le));
}

} // namespace

QString GameIdentity(const TBoard& board, const TGameProgress& progress)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    AddNumber(hash, progress.Level);
    AddNumber(hash, progress.Elapsed);
    AddNumber(hash, board.FCols);
    AddNumber(hash, board.FRows);
    AddNumber(hash, qint64(board.FPieces.size()));
    // By home, not by stacking order, which says nothing of the game.
    std::vector<const TPieceInfo*> byHome;
    for (const TPieceInfo& piece : board.FPieces)
        byHome.push_back(&piece);
    std::stable_sort(byHome.begin(), byHome.end(),
        [](const TPieceInfo* a, const TPieceInfo* b) { return a->HomeIndex < b->HomeIndex; });
    for (const TPieceInfo* piece : byHome) {
        AddNumber(hash, piece->HomeIndex);
        for (int32_t edge : piece->Edges)
            AddNumber(hash, edge);
    }
    // The pixels in one layout whatever format the picture came in: the
    // file gives back the same colours, not always the same format.
    const QImage picture = board.FBoxBitmap.convertToFormat(QImage::Format_ARGB32);
    AddNumber(hash, picture.width());
    AddNumber(hash, picture.height());
    for (int y = 0; y < picture.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(picture.constScanLine(y)), qsizetype(picture.width()) * 4));
    return QString::fromLatin1(hash.result().toHex());
}

bool AllFixed(const TBoard& board)
{
    // Without HasPieces, all_of would call an empty board all fixed.
    return board.HasPieces()
        && std::all_of(board.FPieces.begin(), board.FPieces.end(), [](const TPieceInfo& piece) { return piece.State == psFixed; });
}

bool EnteredAlready(const TLoadedGame& game, const QString& entered)
{
    // The cheap checks come first, so the whole picture is hashed only for a won game that has a
    // stored identity to compare against.
    if (!game.Ok || entered.isEmpty() || !AllFixed(game.Board))
        return false;
    return GameIdentity(game.Board, game.Progress) == entered;
}
