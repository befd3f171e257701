#include "play/interaction.h"

#include "platform/bitmap.h"

namespace {

bool Covers(const TPieceInfo& piece, int px, int py, int x, int y)
{
    const int i = x - px;
    const int j = y - py;
    if (i < 0 || j < 0 || i >= piece.Image.width() || j >= piece.Image.height() || piece.Mask.isNull())
        return false;
    return (piece.Mask.pixel(i, j) & 0x00FFFFFFu) != 0;
}

} // namespace

int PieceAt(const TBoard& board, int x, int y)
{
    for (int i = int(board.FPieces.size()) - 1; i >= 0; --i) {
        const TPieceInfo& piece = board.FPieces[i];
        if (piece.State == psOnBoard && Covers(piece, piece.X, piece.Y, x, y))
            return i;
    }
    return -1;
}

int DrawerPieceAt(TBoard& board, const TDrawerLayout& layout, int x, int y)
{
    int slot = 0;
    for (int i = 0; i < int(board.FPieces.size()); ++i) {
        TPieceInfo& piece = board.FPieces[i];
        if (piece.State != psInDrawer)
            continue;
        const QPoint at = DrawerSlotPlacement(layout, slot++, piece);
        if (Covers(piece, at.x(), at.y(), x, y)) {
            piece.X = at.x();
            piece.Y = at.y();
            return i;
        }
    }
    return -1;
}

QSize BodySize(const TBoard& board, const TPieceInfo& piece)
{
    return piece.Turns % 2 == 0 ? QSize(board.FPieceWidth, board.FPieceHeight)
                                : QSize(board.FPieceHeight, board.FPieceWidth);
}

QPoint KeepBodyInside(const TBoard& board, const TPieceInfo& piece, QPoint proposed, QSize area)
{
    const QSize body = BodySize(board, piece);
    int nx = proposed.x();
    int ny = proposed.y();
    if (nx < -piece.BodyX)
        nx = -piece.BodyX;
    if (nx > area.width() - piece.BodyX - body.width())
        nx = area.width() - piece.BodyX - body.width();
    if (ny < -piece.BodyY)
        ny = -piece.BodyY;
    if (ny > area.height() - piece.BodyY - body.height())
        ny = area.height() - piece.BodyY - body.height();
    return QPoint(nx, ny);
}

bool IsClick(QPoint release, QPoint press)
{
    return release.x() >= press.x() - 3 && release.x() < press.x() + 3 && release.y() >= press.y() - 3
        && release.y() < press.y() + 3;
}

bool FitsHome(const TBoard& board, const TPieceInfo& piece)
{
    if (piece.Turns != 0 || board.FCols <= 0)
        return false;
    const int cx = piece.X + piece.BodyX + board.FPieceWidth / 2;
    const int cy = piece.Y + piece.BodyY + board.FPieceHeight / 2;
    return board.HomeCell(piece.HomeIndex).contains(cx, cy);
}

void FixPiece(const TBoard& board, TPieceInfo& piece)
{
    piece.State = psFixed;
    const QRect home = board.HomeCell(piece.HomeIndex);
    piece.X = home.left() - piece.BodyX;
    piece.Y = home.top() - piece.BodyY;
    QImage bevel = piece.Mask.copy();
    DrawBitmap(bevel, 1, 1, piece.Mask, TCopyMode::Clear);
    DrawBitmap(bevel, 0, 0, piece.Image, TCopyMode::Or);
    DrawBitmap(bevel, -1, -1, piece.Mask, TCopyMode::And);
    piece.Image = bevel;
}

int FixedCount(const TBoard& board)
{
    int count = 0;
    for (const TPieceInfo& piece : board.FPieces)
        if (piece.State == psFixed)
            ++count;
    return count;
}
