#pragma once
// One drag of a piece, from the left press on the play area or in the drawer
// to its left release, apart from any window. With click to lift on, a click
// lifts the piece, it follows the pointer with no button held, and the next
// click drops it by the same rules as a release. The session keeps the drag's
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

// Idle: no left button held. Missed: a left press that hit no piece (or
// dropped a lifted one), waiting for its release. Dragging: a piece is lifted
// and follows the pointer with the button held. Lifted: a piece lifted by a
// click follows the pointer with no button held, until the next click.
enum class TDragState { Idle, Missed, Dragging, Lifted };

// A quarter turn's way round, as the player looks at the board.
enum class TTurn { Clockwise, Anticlockwise };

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

// What the session needs done that is not its own: the quarter turns of a
// piece, clockwise, and the hourglass around turning and fixing. Any may be
// empty; without TurnPieceBy, TurnPiece is called that many times.
struct TDragHooks {
    std::function<void(TPieceInfo&)> TurnPiece;
    std::function<void(TPieceInfo&, int)> TurnPieceBy; // 1..3 quarter turns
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

    // The press that turns anticlockwise (the right button, or the left with
    // Shift): the lifted piece if there is one, else the loose piece under
    // (x, y) of the play area. Never lifts nor drops; a piece it leaves
    // upright over its home is fixed as a drop there would.
    TDragOutcome TurnPress(TDragSurface surface, int x, int y, const TDragGeometry& geometry);
    // A quarter turn of the lifted piece about the point under the pointer.
    TDragOutcome TurnLifted(TTurn way);
    // A wheel turn (120 to a notch; a touchpad sends less) while a piece is
    // lifted: a notch towards the player turns it clockwise, one away from
    // the player anticlockwise. False when nothing is lifted and the wheel
    // is the surface's to scroll.
    bool Wheel(int angleDelta, TDragOutcome& out);

    // Lifted by a key (the keyboard, a tap): the piece at board index lies
    // in the air on the play area as one lifted by a click does, held at its
    // image's centre, so that the turns keep that centre. A drawer piece
    // comes out with its image's top-left corner at playAt of the play area.
    // Its drop is KeyDrop or a click; Cancel puts it back.
    TDragOutcome KeyLift(int index, QPoint playAt, const TDragGeometry& geometry);
    // Moves a piece lifted by KeyLift by step board pixels, its body kept
    // inside the play area.
    TDragOutcome KeyMove(QPoint step, const TDragGeometry& geometry);
    // The drop of the lifted piece where it lies, by the rules of a release
    // there, or with intoDrawer as if released over the drawer.
    TDragOutcome KeyDrop(bool intoDrawer, const TDragGeometry& geometry);

    // Click to lift: a left click lifts a piece and the next one drops it;
    // a click no longer turns. Applies from the next press; a lifted piece
    // stays lifted until its drop.
    void SetClickToLift(bool on) { FClickToLift = on; }
    bool ClickToLift() const { return FClickToLift; }

    TDragState State() const { return FState; }
    bool Tracking() const { return FState != TDragState::Idle; }
    // A piece is in the air, by a drag or by a click.
    bool Lifting() const { return FState == TDragState::Dragging || FState == TDragState::Lifted; }
    TDragSurface Surface() const { return FSurface; }
    int DragIndex() const { return Lifting() ? FDragIndex : -1; }
    QPoint PressPoint() const { return FPress; }
    QPoint Grab() const { return FGrab; }

private:
    // (x, y) of surface `from` in the coordinates of the pressed surface.
    QPoint OnPressed(TDragSurface from, int x, int y, const TDragGeometry& geometry) const;
    // The drag's piece, or null when the board no longer holds it.
    TPieceInfo* Dragged();
    // The dragged piece laid at `at`, and its image shown there; nothing
    // when it lies there already.
    TDragOutcome CarryTo(TPieceInfo& piece, QPoint at);
    // The drop at (x, y) of the pressed surface: the rules of a release. A
    // click turns the piece only when mayTurn.
    TDragOutcome Drop(QPoint at, const TDragGeometry& geometry, bool mayTurn);
    TDragOutcome ReleaseOnPlay(QPoint at, bool fromDrawer, const TDragGeometry& geometry, int index, bool mayTurn);
    TDragOutcome ReleaseFromDrawer(QPoint at, const TDragGeometry& geometry, int index);
    // Quarter turns clockwise (1..3) through the hooks.
    void TurnBy(TPieceInfo& piece, int times);
    // A piece that lies upright over its home is fixed there.
    bool FixIfHome(TPieceInfo& piece, TDragOutcome& out);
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
    // Clockwise quarter turns given to the lifted piece, for a cancel to undo.
    int FTurned = 0;
    bool FTurnedInAir = false; // a release where it was pressed is then no click
    int FWheelRest = 0; // notch parts not yet a turn
    bool FClickToLift = false;
    bool FPressLifts = false; // the press was made with click to lift on
};
