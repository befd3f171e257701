#include "play/groups.h"

#include "play/interaction.h"

#include <algorithm>
#include <array>
#include <cstdlib>

void TPieceGroups::Reset(int count)
{
    count = std::max(count, 0);
    FGroupOf.resize(count);
    FMembers.assign(count, {});
    for (int k = 0; k < count; ++k) {
        FGroupOf[k] = k;
        FMembers[k] = { k };
    }
}

bool TPieceGroups::AnyJoined() const
{
    return std::any_of(FMembers.begin(), FMembers.end(), [](const std::vector<int>& m) { return m.size() > 1; });
}

void TPieceGroups::Merge(int a, int b)
{
    int ga = FGroupOf[a], gb = FGroupOf[b];
    if (ga == gb)
        return;
    // The smaller group moves, so that joining piece by piece into one large
    // group stays linear over a whole game.
    if (FMembers[ga].size() < FMembers[gb].size())
        std::swap(ga, gb);
    for (int k : FMembers[gb]) {
        FGroupOf[k] = ga;
        FMembers[ga].push_back(k);
    }
    FMembers[gb].clear();
}

void TPieceGroups::Release(int home)
{
    const int g = FGroupOf[home];
    if (FMembers[g].size() == 1)
        return;
    auto& members = FMembers[g];
    members.erase(std::find(members.begin(), members.end(), home));
    // The piece's own number may be taken by the group it leaves; it gets the
    // number of the first empty slot, of which one always exists then.
    int free = home;
    if (!FMembers[free].empty())
        free = int(std::find_if(FMembers.begin(), FMembers.end(), [](const auto& m) { return m.empty(); }) - FMembers.begin());
    FGroupOf[home] = free;
    FMembers[free] = { home };
}

std::vector<std::vector<int>> TPieceGroups::Joined() const
{
    std::vector<std::vector<int>> out;
    for (const auto& members : FMembers)
        if (members.size() > 1) {
            out.push_back(members);
            std::sort(out.back().begin(), out.back().end());
        }
    std::sort(out.begin(), out.end());
    return out;
}

bool TPieceGroups::Restore(const std::vector<std::vector<int>>& groups)
{
    std::vector<bool> seen(FGroupOf.size(), false);
    for (const auto& group : groups) {
        if (group.size() < 2)
            return false;
        for (int k : group) {
            if (k < 0 || k >= Count() || seen[k])
                return false;
            seen[k] = true;
        }
    }
    Reset(Count());
    for (const auto& group : groups)
        for (size_t i = 1; i < group.size(); ++i)
            Merge(group[0], group[i]);
    return true;
}

std::vector<int> IndexByHome(const TBoard& board)
{
    std::vector<int> at(std::max(board.FPieceCount, 0), -1);
    for (int i = 0; i < int(board.FPieces.size()); ++i) {
        const int home = board.FPieces[i].HomeIndex;
        if (home >= 0 && home < int(at.size()))
            at[home] = i;
    }
    return at;
}

namespace {

QPoint BodyTopLeft(const TPieceInfo& piece) { return QPoint(piece.X + piece.BodyX, piece.Y + piece.BodyY); }

void SetBodyTopLeft(TPieceInfo& piece, QPoint at)
{
    piece.X = at.x() - piece.BodyX;
    piece.Y = at.y() - piece.BodyY;
}

// The grid neighbours of home: up, right, down, left, -1 beyond the grid.
std::array<int, 4> Neighbours(const TBoard& board, int home)
{
    const int col = home % board.FCols, row = home / board.FCols;
    return { row > 0 ? home - board.FCols : -1, col + 1 < board.FCols ? home + 1 : -1,
             row + 1 < board.FRows ? home + board.FCols : -1, col > 0 ? home - 1 : -1 };
}

// How far q lies from where p expects it, when q may join p at all: loose
// both, turned alike.
bool Offset(const TBoard& board, const TPieceInfo& p, const TPieceInfo& q, QPoint& d)
{
    if (p.State != psOnBoard || q.State != psOnBoard || p.Turns != q.Turns)
        return false;
    d = BodyTopLeft(q) - JoinedBodyTopLeft(board, p, q.HomeIndex);
    return true;
}

bool Within(QPoint d, int tolerance) { return std::abs(d.x()) <= tolerance && std::abs(d.y()) <= tolerance; }

} // namespace

QPoint JoinedBodyTopLeft(const TBoard& board, const TPieceInfo& anchor, int home)
{
    const int dc = home % board.FCols - anchor.HomeIndex % board.FCols;
    const int dr = home / board.FCols - anchor.HomeIndex / board.FCols;
    QPoint v(dc * board.FPieceWidth, dr * board.FPieceHeight);
    // A clockwise quarter turn with y downwards: (x, y) to (-y, x).
    for (int t = 0; t < (anchor.Turns & 3); ++t)
        v = QPoint(-v.y(), v.x());
    return BodyTopLeft(anchor) + v;
}

int JoinTolerance(const TBoard& board)
{
    // A fifth of the cell's shorter side: loose enough to find by hand at
    // every grid, never so loose that a piece dropped beside its neighbour's
    // knob jumps a knob's length.
    return std::max(board.FGeometry.ScreenLength(3), std::min(board.FPieceWidth, board.FPieceHeight) / 5);
}

void MoveGroup(TBoard& board, const TPieceGroups& groups, const std::vector<int>& indexByHome, int home, QPoint delta)
{
    for (int k : groups.Members(home)) {
        TPieceInfo& p = board.FPieces[indexByHome[k]];
        p.X += delta.x();
        p.Y += delta.y();
    }
}

QRect GroupBodies(const TBoard& board, const TPieceGroups& groups, const std::vector<int>& indexByHome, int home)
{
    QRect all;
    for (int k : groups.Members(home)) {
        const TPieceInfo& p = board.FPieces[indexByHome[k]];
        all |= QRect(BodyTopLeft(p), BodySize(board, p));
    }
    return all;
}

TJoinResult JoinAtDrop(TBoard& board, TPieceGroups& groups, int home, int tolerance)
{
    TJoinResult result;
    if (board.FCols <= 0 || home < 0 || home >= groups.Count())
        return result;
    const std::vector<int> at = IndexByHome(board);
    const std::vector<int> dropped = groups.Members(home);

    // How far q lies from where m expects it, when q is a true neighbour of
    // m in another group, may join it and lies within reach.
    const auto reach = [&](int m, int q, QPoint& d) {
        return q >= 0 && !groups.Together(m, q) && at[q] >= 0
            && Offset(board, board.FPieces[at[m]], board.FPieces[at[q]], d) && Within(d, tolerance);
    };

    // The nearest true neighbour within reach says where the group lies
    // exactly.
    bool found = false;
    int best = 0;
    for (int m : dropped) {
        for (int q : Neighbours(board, m)) {
            QPoint d;
            if (!reach(m, q, d))
                continue;
            if (!found || d.manhattanLength() < best) {
                found = true;
                best = d.manhattanLength();
                result.Shift = d;
            }
        }
    }
    if (!found)
        return result;
    MoveGroup(board, groups, at, home, result.Shift);

    // Then every group it meets within reach joins it, laid exactly against
    // it; a group met at two places joins once.
    for (int m : dropped) {
        for (int q : Neighbours(board, m)) {
            QPoint d;
            if (!reach(m, q, d))
                continue;
            MoveGroup(board, groups, at, q, -d);
            for (int k : groups.Members(q))
                result.Joined.push_back(k);
            groups.Merge(m, q);
        }
    }
    return result;
}

void TurnGroup(TBoard& board, const TPieceGroups& groups, const std::vector<int>& indexByHome, int home,
               const std::function<void(TPieceInfo&)>& turn)
{
    TPieceInfo& anchor = board.FPieces[indexByHome[home]];
    turn(anchor);
    for (int k : groups.Members(home)) {
        if (k == home)
            continue;
        TPieceInfo& p = board.FPieces[indexByHome[k]];
        turn(p);
        SetBodyTopLeft(p, JoinedBodyTopLeft(board, anchor, k));
    }
}

bool GroupFitsHome(const TBoard& board, const std::vector<int>& indexByHome, int home)
{
    return FitsHome(board, board.FPieces[indexByHome[home]]);
}

bool GroupsFitBoard(const TBoard& board, const std::vector<std::vector<int>>& groups)
{
    if (board.FCols <= 0)
        return groups.empty();
    const std::vector<int> at = IndexByHome(board);
    std::vector<int> groupOf(at.size(), -1);
    for (int g = 0; g < int(groups.size()); ++g) {
        const auto& group = groups[g];
        if (group.size() < 2)
            return false;
        for (int k : group) {
            if (k < 0 || k >= int(at.size()) || at[k] < 0 || groupOf[k] >= 0)
                return false;
            groupOf[k] = g;
        }
        const TPieceInfo& anchor = board.FPieces[at[group[0]]];
        for (int k : group) {
            const TPieceInfo& p = board.FPieces[at[k]];
            if (p.State != psOnBoard || p.Turns != anchor.Turns || BodyTopLeft(p) != JoinedBodyTopLeft(board, anchor, k))
                return false;
        }
        // Connected through grid neighbours, as joining makes a group.
        std::vector<int> reach { group[0] };
        std::vector<bool> reached(at.size(), false);
        reached[group[0]] = true;
        for (size_t i = 0; i < reach.size(); ++i)
            for (int q : Neighbours(board, reach[i]))
                if (q >= 0 && groupOf[q] == g && !reached[q]) {
                    reached[q] = true;
                    reach.push_back(q);
                }
        if (reach.size() != group.size())
            return false;
    }
    return true;
}
