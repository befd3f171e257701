#pragma once
// One drag of a piece, from the left press on the play area or in the drawer
// to its left release, apart from any window. The session keeps the drag's
// state and changes the board; what the screen and the speaker must do about
// it comes back as a TDragOutcome for the window to carry out.
//
// A drag that cannot end with its release (a new game, a menu or dialog, the
// window going away) is cancelled: the piece goes back exactly where and how
// it was picked up and no index into the board survives.

#include "play/rendering.h"
#include "puzzle/board.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <vector>

// The two surfaces a drag may start on.
enum class TDragSurface { Play, Drawer };

// Idle: no left button held. Missed: a left press that hit no piece, waiting
// for its release. Dragging: a piece is lifted and follows the pointer.
enum class TDragState { Idle, Missed, Dragging };

enum class TDragEffect { Press, Release, Fixed, Error, Rotate };

// Where the two surfaces lie on the screen at the moment of an event.
struct TDragGeometry {
    QPoint PlayOrigin;    // screen point of the play area's (0, 0)
    QPoint DrawerOrigin;  // screen point of the drawer's (0, 0)
    QRect PlayClient;     // the visible play area on the screen, scroll bars excluded
    QRect DrawerClient;   // the visible drawer on the screen, scroll bars excluded
    QSize PlayArea;       // the whole play area, for keeping a dropped piece inside
    TDrawerLayout Drawer; // the drawer's slots, for its hit test

    QPoint Origin(TDragSurface surface) const { return surface == TDragSurface::Play ? PlayOrigin : DrawerOrigin; }
};

// What the window does after an event, in this order: the effects; hide the
// drag image; repaint the pieces' rectangles on the play area (at once when
// RepaintPlayNow); relayout the drawer, scroll it to its end, repaint it (at
// once or later); move the gauge; show the drag image.
struct TDragOutcome {
    std::vector<TDragEffect> Effects;
    bool HideImage = false;
    std::vector<QRect> InvalidateRects; // piece images on the play area
    bool RepaintPlayNow = false;
    bool RelayoutDrawer = false;
    bool ScrollDrawerToEnd = false;
    bool RepaintDrawerNow = false;
    bool UpdateDrawer = false;
    bool UpdateProgress = false;
    // The lifted drawing of piece ImagePiece with its top-left corner at
    // ImageAt in ImageSurface's coordinates; NewImage when it must be drawn
    // anew (a new drag), not only moved.
    bool ShowImage = false;
    bool NewImage = false;
    int ImagePiece = -1;
    TDragSurface ImageSurface = TDragSurface::Play;
    QPoint ImageAt;

    void Append(const TDragOutcome& later);
};

// What the session needs done that is not its own: the quarter turn of a
// piece, and the hourglass around turning and fixing. Either may be empty.
struct TDragHooks {
    std::function<void(TPieceInfo&)> TurnPiece;
    std::function<void(bool)> Busy;
};

class TDragSession {
public:
    explicit TDragSession(TBoard& board, TDragHooks hooks = {});

    // A press on a surface at (x, y) of that surface. Only the left button
    // acts; a left press while a drag is open cancels that drag first.
    TDragOutcome Press(TDragSurface surface, bool left, int x, int y, const TDragGeometry& geometry);
    // A pointer move reported by a surface, in that surface's coordinates.
    TDragOutcome Move(TDragSurface surface, int x, int y, const TDragGeometry& geometry);
    // A release reported by a surface, in that surface's coordinates.
    TDragOutcome Release(TDragSurface surface, bool left, int x, int y, const TDragGeometry& geometry);
    // Ends whatever is open without its release: the piece goes back to
    // where it was picked up, with its turns, and nothing is played.
    TDragOutcome Cancel();

    TDragState State() const { return FState; }
    bool Tracking() const { return FState != TDragState::Idle; }
    TDragSurface Surface() const { return FSurface; }
    int DragIndex() const { return FState == TDragState::Dragging ? FDragIndex : -1; }
    QPoint PressPoint() const { return FPress; }
    QPoint Grab() const { return FGrab; }

private:
    // (x, y) of surface `from` in the coordinates of the pressed surface.
    QPoint OnPressed(TDragSurface from, int x, int y, const TDragGeometry& geometry) const;
    // The drag's piece, or null when the board no longer holds it.
    TPieceInfo* Dragged();
    TDragOutcome ReleaseOnPlay(QPoint at, bool fromDrawer, const TDragGeometry& geometry, int index);
    TDragOutcome ReleaseFromDrawer(QPoint at, const TDragGeometry& geometry, int index);
    void Forget();

    TBoard& FBoard;
    TDragHooks FHooks;
    TDragState FState = TDragState::Idle;
    TDragSurface FSurface = TDragSurface::Play;
    QPoint FPress;
    QPoint FGrab;
    int FDragIndex = -1;
    // What the press changed, for a cancel to undo: the record's index before
    // it went to the top, its state and its place.
    int FFromIndex = -1;
    TPieceState FFromState = psOnBoard;
    QPoint FFromPlace;
    size_t FPieceTotal = 0;
};
