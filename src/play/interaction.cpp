#include "play/interaction.h"

#include "platform/bitmap.h"
#include "play/drawer_fit.h"

#include <algorithm>

namespace {

bool Covers(const TPieceInfo& piece, int px, int py, int x, int y)
{
    const int i = x - px;
    const int j = y - py;
    if (i < 0 || j < 0 || i >= piece.Image.width() || j >= piece.Image.height() || piece.Mask.isNull())
        return false;
    // A pixel at least half the piece's is the piece's.
    return CoverageOf(piece.Mask.pixel(i, j)) >= 128;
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
    // The layout's order holds when every piece it names lies in the drawer
    // and no other does; a board changed since (by hand) is ordered anew.
    std::vector<int> order = DrawerOrderOf(board, layout);
    const auto inDrawer = std::count_if(board.FPieces.begin(), board.FPieces.end(), [&](const TPieceInfo& p) {
        return p.State == psInDrawer && (!layout.EdgesOnly || IsEdgePiece(p));
    });
    const bool holds = size_t(inDrawer) == order.size()
        && std::all_of(order.begin(), order.end(), [&](int i) {
               return i >= 0 && i < int(board.FPieces.size()) && board.FPieces[size_t(i)].State == psInDrawer;
           });
    if (!holds)
        order = DrawerOrder(board, TDrawerChoice { false, false, layout.EdgesOnly }, {});
    const TSlotRange near = DrawerSlotsNear(layout, QRect(x, y, 1, 1), int(order.size()));
    for (int slot = near.First; slot < near.End; ++slot) {
        const int i = order[size_t(slot)];
        TPieceInfo& piece = board.FPieces[size_t(i)];
        const QPoint at = DrawerSlotPlacement(layout, slot, piece);
        if (layout.Percent == 100) {
            if (Covers(piece, at.x(), at.y(), x, y)) {
                piece.X = at.x();
                piece.Y = at.y();
                return i;
            }
            continue;
        }
        // A piece shown smaller: the hit is judged on what is shown, and the
        // piece is lifted at its full size with the same point of it under
        // the pointer.
        const QSize shown((piece.Image.width() * layout.Percent + 99) / 100,
            (piece.Image.height() * layout.Percent + 99) / 100);
        if (!QRect(at, shown).contains(x, y))
            continue;
        const int i0 = std::min((x - at.x()) * 100 / layout.Percent, piece.Image.width() - 1);
        const int j0 = std::min((y - at.y()) * 100 / layout.Percent, piece.Image.height() - 1);
        if (!Covers(piece, 0, 0, i0, j0))
            continue;
        piece.X = x - i0;
        piece.Y = y - j0;
        return i;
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

bool IsClick(QPoint release, QPoint press, int tolerance)
{
    const int t = tolerance;
    return release.x() >= press.x() - t && release.x() < press.x() + t && release.y() >= press.y() - t
        && release.y() < press.y() + t;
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
    // The bevel is a screen pixel wide at the scale the board was cut at:
    // inside the shape, white where the shape `n` pixels up and left is not
    // the piece's, black where the shape as far down and right is not, each
    // by coverage, so the bevel follows the smooth outline.
    const int n = LineOf(board);
    const QImage& mask = piece.Mask;
    const QImage& image = piece.Image;
    const int w = image.width(), h = image.height();
    if (mask.size() != image.size())
        return;
    // Beyond the image the shape counts as absent up and left and as present
    // down and right, so a side of the picture's own border is lit but not
    // darkened; as the classic steps had it, whose shifted masks left what
    // they did not reach as it was.
    auto cover = [&](int i, int j, quint32 beyond) {
        return i >= 0 && j >= 0 && i < w && j < h ? CoverageOf(reinterpret_cast<const quint32*>(mask.constScanLine(j))[i]) : beyond;
    };
    QImage bevel(w, h, QImage::Format_RGB32);
    for (int j = 0; j < h; ++j) {
        const auto* s = reinterpret_cast<const quint32*>(image.constScanLine(j));
        auto* d = reinterpret_cast<quint32*>(bevel.scanLine(j));
        for (int i = 0; i < w; ++i) {
            const quint32 c = cover(i, j, 0);
            const quint32 k = cover(i - n, j - n, 0);
            const quint32 q = cover(i + n, j + n, 255);
            auto one = [&](int shift) {
                const quint32 lit = k * ((s[i] >> shift) & 0xFFu) + (255 - k) * c; // of 255 * 255
                return ((q * lit + 32512u) / 65025u) << shift;
            };
            d[i] = clBlackPixel | one(16) | one(8) | one(0);
        }
    }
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
