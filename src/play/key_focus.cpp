#include "play/key_focus.h"

#include "play/interaction.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

QPoint Direction(TArrow arrow)
{
    switch (arrow) {
    case TArrow::Left: return { -1, 0 };
    case TArrow::Right: return { 1, 0 };
    case TArrow::Up: return { 0, -1 };
    case TArrow::Down: return { 0, 1 };
    }
    return {};
}

// Twice the body's centre, so that odd bodies keep whole numbers.
QPoint Centre2(const TBoard& board, const TPieceInfo& p)
{
    const QSize body = BodySize(board, p);
    return QPoint(2 * (p.X + p.BodyX) + body.width(), 2 * (p.Y + p.BodyY) + body.height());
}

} // namespace

int NextLoosePiece(const TBoard& board, int from, TArrow arrow)
{
    const QPoint dir = Direction(arrow);
    const TPieceInfo* origin = nullptr;
    for (const TPieceInfo& p : board.FPieces)
        if (p.HomeIndex == from && p.State == psOnBoard)
            origin = &p;
    int best = -1;
    long long bestScore = std::numeric_limits<long long>::max();
    const QPoint o = origin ? Centre2(board, *origin) : QPoint();
    for (const TPieceInfo& p : board.FPieces) {
        if (p.State != psOnBoard || &p == origin)
            continue;
        const QPoint c = Centre2(board, p);
        long long score;
        if (origin) {
            const QPoint d = c - o;
            const long long ahead = dir.x() * d.x() + dir.y() * d.y();
            const long long aside = std::abs(dir.x() ? d.y() : d.x());
            if (ahead <= 0 || aside > ahead)
                continue;
            score = ahead + 2 * aside;
        } else {
            // The first press of an arrow: the piece farthest back against
            // it, so that Right starts at the left, Down at the top.
            score = dir.x() * c.x() + dir.y() * c.y();
        }
        if (score < bestScore) {
            bestScore = score;
            best = p.HomeIndex;
        }
    }
    return best;
}

int NextDrawerSlot(int from, int count, int columns, TArrow arrow)
{
    if (count <= 0)
        return -1;
    if (from < 0 || from >= count)
        return 0;
    columns = std::max(columns, 1);
    int to = from;
    switch (arrow) {
    case TArrow::Left: to = from - 1; break;
    case TArrow::Right: to = from + 1; break;
    case TArrow::Up: to = from - columns; break;
    case TArrow::Down: to = from + columns; break;
    }
    return to < 0 || to >= count ? from : to;
}

QPoint LiftedStep(const TBoard& board, const TPieceInfo& piece, TArrow arrow, bool fine)
{
    const QPoint dir = Direction(arrow);
    if (fine)
        return dir * board.FGeometry.ScreenLength(2);
    const QSize body = BodySize(board, piece);
    return QPoint(dir.x() * body.width(), dir.y() * body.height());
}
