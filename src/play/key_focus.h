#pragma once
// Play without a pointer: which piece the arrow keys reach next on the play
// area and in the drawer, and how far a lifted piece moves at a key. Apart
// from any window: the window feeds the board, the drawer's columns and the
// keys, shows the focus and carries the lifted piece through the same drop
// as a drag.

#include "puzzle/board.h"

#include <QPoint>

enum class TArrow { Left, Right, Up, Down };

// The loose piece (by home index) that the arrow reaches from the loose
// piece `from`: among the pieces whose body centres lie ahead in the arrow's
// direction (within 45 degrees either side), the nearest, a step aside
// counting twice a step ahead. From -1 (nothing focused yet) the arrow
// reaches the piece nearest the play area's edge it points away from. -1
// when there is none.
int NextLoosePiece(const TBoard& board, int from, TArrow arrow);

// The drawer slot that the arrow reaches from slot `from` of count slots laid
// in rows of columns: left and right walk the drawer's order, up and down a
// row. It stays at the ends; -1 only for an empty drawer. From -1 the first
// slot.
int NextDrawerSlot(int from, int count, int columns, TArrow arrow);

// How far an arrow moves a lifted piece on the play area, in board pixels:
// a cell of the piece as it is turned, or with fine a few screen pixels.
QPoint LiftedStep(const TBoard& board, const TPieceInfo& piece, TArrow arrow, bool fine);

#include "play/drag_session.h"

#include <QRect>
#include <QString>
#include <Qt>

// What the window does after a key: carry out Drag as after a mouse event,
// repaint the focus (the old ring and the new) when FocusMoved, scroll
// ShowRect of Surface into view when it is not empty, and tell the screen
// reader Announce when it is not empty. Handled false: the key is not the
// game's and goes on (Space to the pause, Tab to the next surface).
struct TKeyOutcome {
    bool Handled = false;
    TDragOutcome Drag;
    bool FocusMoved = false;
    TDragSurface Surface = TDragSurface::Play;
    QRect ShowRect; // board pixels of Surface
    QString Announce;
};

// The keyboard's play: which piece the arrows have reached on the surface
// that has the keyboard, and the keys that lift, carry, turn and drop it.
// The piece is lifted, carried and dropped by the drag session, so a piece
// played by keys meets every rule of a drop by the mouse.
//   arrows            the focus to the next piece (a lifted piece: a cell)
//   Shift + arrows    a lifted piece a few pixels
//   Enter, Space      lift the focused piece; Enter (or Space) drops it
//   R / Shift + R     turn the lifted piece clockwise / anticlockwise
//   Backspace         put the lifted piece into the drawer
//   Escape            put the lifted piece back where it was lifted
class TKeyPlay {
public:
    explicit TKeyPlay(TBoard& board) : FBoard(board) {}

    // The surface that has the keyboard now.
    void SetSurface(TDragSurface surface);
    TDragSurface Surface() const { return FSurface; }
    // The surface reached by Tab: with nothing focused on it, its first
    // piece (the drawer's first slot, the loose piece farthest left).
    void FocusFirst(const TDrawerLayout& layout);
    // Nothing focused (a new game, a new cut).
    void Forget();

    // The focused loose piece (home index) on the play area, -1 for none.
    int FocusedPiece() const { return FPiece; }
    // The focused drawer slot, -1 for none.
    int FocusedSlot() const { return FSlot; }
    // Whether the key is the game's now: Space is the pause's unless a piece
    // is focused or lifted.
    bool TakesKey(int key, Qt::KeyboardModifiers modifiers, const TDragSession& drag, const TDrawerLayout& layout) const;
    // A key pressed while surface `Surface()` has the keyboard. liftAt: the
    // play-area point a drawer piece comes out at (the middle of what is in
    // view).
    TKeyOutcome Key(int key, Qt::KeyboardModifiers modifiers, TDragSession& drag, const TDragGeometry& geometry,
        QPoint liftAt);
    // After the board or the drawer changed under the focus (a drop by the
    // mouse, a relayout): the focus stays on a piece that is still there.
    void Follow(const TDrawerLayout& layout);

    // Where the focus ring is drawn, in board pixels of its surface; empty
    // when nothing is focused there.
    QRect FocusRect(TDragSurface surface, const TDrawerLayout& layout) const;
    // The focused piece said as a screen reader reads it.
    QString Describe(const TDrawerLayout& layout) const;
    // A piece said by its home: "第 2 列第 3 行的圖片".
    QString PieceName(int home) const;

private:
    int DrawerCount(const TDrawerLayout& layout) const;
    int SlotIndex(const TDrawerLayout& layout, int slot) const;
    QString Left() const;

    TBoard& FBoard;
    TDragSurface FSurface = TDragSurface::Play;
    int FPiece = -1;
    int FSlot = -1;
};
