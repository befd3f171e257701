#pragma once
// Loose pieces joined on the play area, as on a real table: which pieces form
// one group, and the rules that join them at a drop, move and turn them as
// one and fix them at home together. Apart from any window: the drag, the
// keyboard and the view all move pieces through these rules and draw what
// comes back.
//
// Pieces are named by their home index, which never changes; a record's
// place in the board's array is its stacking order and changes at every
// lift. A piece that lies alone is a group of one, so that every rule here
// serves a single piece unchanged.
//
// Inside a group every piece lies exactly where its grid neighbours expect
// it (JoinedBodyTopLeft), so a group is rigid: the offset of a member's body
// from its home cell is the same for all members, and a member at home means
// every member at home.

#include "puzzle/board.h"

#include <QPoint>
#include <QRect>
#include <functional>
#include <vector>

class TPieceGroups {
public:
    // Every one of count pieces alone.
    void Reset(int count);
    int Count() const { return int(FGroupOf.size()); }

    // The same number for pieces of one group; a piece alone has its own.
    int GroupOf(int home) const { return FGroupOf[home]; }
    // The home indices of the group of home, itself included.
    const std::vector<int>& Members(int home) const { return FMembers[FGroupOf[home]]; }
    bool Alone(int home) const { return Members(home).size() == 1; }
    bool Together(int a, int b) const { return FGroupOf[a] == FGroupOf[b]; }
    // Whether any piece lies joined to another.
    bool AnyJoined() const;

    // The groups of a and b become one.
    void Merge(int a, int b);
    // The piece leaves its group and lies alone (a fixed piece belongs to no
    // group); the rest stays together.
    void Release(int home);

    // The groups of two or more pieces, each in ascending home order, ordered
    // by their first piece: what a saved game records.
    std::vector<std::vector<int>> Joined() const;
    // Every piece alone, then the listed groups joined. False, with nothing
    // changed, when a list names a piece outside 0..Count()-1, names one
    // twice, or holds fewer than two pieces.
    bool Restore(const std::vector<std::vector<int>>& groups);

private:
    std::vector<int> FGroupOf;               // by home index
    std::vector<std::vector<int>> FMembers;  // by group number
};

// Record index in board.FPieces of every home index (-1 where none).
std::vector<int> IndexByHome(const TBoard& board);

// The body's top-left corner of the piece with home index `home` when it lies
// joined to `anchor`, both turned as anchor is: the grid offset between their
// homes turned with them.
QPoint JoinedBodyTopLeft(const TBoard& board, const TPieceInfo& anchor, int home);

// How near (in board pixels, each way) a true neighbour must lie to where a
// dropped piece expects it for the two to join.
int JoinTolerance(const TBoard& board);

// Moves every member of the group of home by delta.
void MoveGroup(TBoard& board, const TPieceGroups& groups, const std::vector<int>& indexByHome, int home, QPoint delta);

// The rectangle that the bodies of the group's members cover, knobs left out.
QRect GroupBodies(const TBoard& board, const TPieceGroups& groups, const std::vector<int>& indexByHome, int home);

// What a drop joined.
struct TJoinResult {
    QPoint Shift;            // how far the dropped group moved to lie exactly
    std::vector<int> Joined; // home indices of the pieces of the groups it joined
    bool Any() const { return !Joined.empty(); }
};

// At a drop of the group of home on the play area: when a member's side meets
// a true neighbour's matching side (grid neighbours, both loose, turned alike,
// the neighbour within tolerance of where the member expects it), the dropped
// group moves the few pixels that lay it exactly against the nearest such
// neighbour, and every group it then meets within tolerance is laid exactly
// against it and joins it. Pieces of the dropped group are not joined anew.
TJoinResult JoinAtDrop(TBoard& board, TPieceGroups& groups, int home, int tolerance);

// Turns the group of home a quarter turn clockwise about that piece: the
// piece turns as a piece alone does (its body's top-left corner stays), every
// other member turns with turn and is laid against it anew.
void TurnGroup(TBoard& board, const TPieceGroups& groups, const std::vector<int>& indexByHome, int home,
               const std::function<void(TPieceInfo&)>& turn);

// Whether the group of home fixes at home at a drop: upright, and home's body
// centre in its home cell (as a piece alone is judged; the group being rigid,
// every member is then as near its own home).
bool GroupFitsHome(const TBoard& board, const std::vector<int>& indexByHome, int home);

// Whether the groups may stand as listed on this board: every member loose,
// turned alike and exactly where the first one expects it, and each group
// connected through grid neighbours (as joining makes them). A saved game
// whose groups fail this was not written by the game.
bool GroupsFitBoard(const TBoard& board, const std::vector<std::vector<int>>& groups);
