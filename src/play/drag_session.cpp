#include "play/drag_session.h"

#include "play/interaction.h"

#include <algorithm>

namespace {

QRect ImageRect(const TPieceInfo& piece) { return QRect(QPoint(piece.X, piece.Y), piece.Image.size()); }

} // namespace

void TDragOutcome::Append(const TDragOutcome& later)
{
    Effects.insert(Effects.end(), later.Effects.begin(), later.Effects.end());
    HideImage = HideImage || later.HideImage;
    InvalidateRects.insert(InvalidateRects.end(), later.InvalidateRects.begin(), later.InvalidateRects.end());
    RepaintPlayNow = RepaintPlayNow || later.RepaintPlayNow;
    RelayoutDrawer = RelayoutDrawer || later.RelayoutDrawer;
    ScrollDrawerToEnd = ScrollDrawerToEnd || later.ScrollDrawerToEnd;
    RepaintDrawerNow = RepaintDrawerNow || later.RepaintDrawerNow;
    UpdateDrawer = UpdateDrawer || later.UpdateDrawer;
    UpdateProgress = UpdateProgress || later.UpdateProgress;
    if (later.ShowImage) {
        ShowImage = true;
        NewImage = NewImage || later.NewImage;
        ImagePiece = later.ImagePiece;
        ImageSurface = later.ImageSurface;
        ImageAt = later.ImageAt;
    }
}

TDragSession::TDragSession(TBoard& board, TDragHooks hooks) : FBoard(board), FHooks(std::move(hooks)) {}

QPoint TDragSession::OnPressed(TDragSurface from, int x, int y, const TDragGeometry& geometry) const
{
    if (from == FSurface)
        return QPoint(x, y);
    return QPoint(x, y) + geometry.Origin(from) - geometry.Origin(FSurface);
}

TPieceInfo* TDragSession::Dragged()
{
    // A board cut anew behind the session's back holds other pieces: the
    // index means nothing there and must not be written through.
    if (!Lifting() || FBoard.FPieces.size() != FPieceTotal || FDragIndex < 0
        || FDragIndex >= int(FBoard.FPieces.size()))
        return nullptr;
    TPieceInfo& piece = FBoard.FPieces[size_t(FDragIndex)];
    return piece.State == psDragging ? &piece : nullptr;
}

void TDragSession::Forget()
{
    FState = TDragState::Idle;
    FDragIndex = -1;
    FFromIndex = -1;
    FPieceTotal = 0;
    FTurned = 0;
    FTurnedInAir = false;
    FWheelRest = 0;
}

void TDragSession::TurnBy(TPieceInfo& piece, int times)
{
    times &= 3;
    if (times == 0)
        return;
    if (FHooks.Busy)
        FHooks.Busy(true);
    if (FHooks.TurnPieceBy)
        FHooks.TurnPieceBy(piece, times);
    else if (FHooks.TurnPiece)
        for (int i = 0; i < times; ++i)
            FHooks.TurnPiece(piece);
    if (FHooks.Busy)
        FHooks.Busy(false);
}

bool TDragSession::FixIfHome(TPieceInfo& piece, TDragOutcome& out)
{
    if (!FitsHome(FBoard, piece))
        return false;
    if (FHooks.Busy)
        FHooks.Busy(true);
    out.Effects.push_back(TDragEffect::Fixed);
    FixPiece(FBoard, piece);
    if (FHooks.Busy)
        FHooks.Busy(false);
    out.UpdateProgress = true;
    return true;
}

TDragOutcome TDragSession::Press(TDragSurface surface, bool left, int x, int y, const TDragGeometry& geometry)
{
    TDragOutcome out;
    if (!left)
        return out;
    if (FState == TDragState::Lifted) {
        // The click that drops what a click lifted, wherever it falls; its
        // release is then the click's own and does nothing more.
        out = Drop(OnPressed(surface, x, y, geometry), geometry, false);
        FState = TDragState::Missed;
        FSurface = surface;
        FPress = QPoint(x, y);
        return out;
    }
    // The release of the drag before this press never came (it went to
    // another window): that drag ends here as if it had never begun.
    if (FState != TDragState::Idle)
        out = Cancel();

    FSurface = surface;
    FPress = QPoint(x, y);
    FState = TDragState::Missed;
    FDragIndex = -1;
    FTurned = 0;
    FTurnedInAir = false;
    FWheelRest = 0;
    FPressLifts = FClickToLift;
    const int hit = surface == TDragSurface::Play ? PieceAt(FBoard, x, y)
                                                  : DrawerPieceAt(FBoard, geometry.Drawer, x, y);
    if (hit < 0) {
        out.Effects.push_back(TDragEffect::Error);
        return out;
    }
    out.Effects.push_back(TDragEffect::Press);

    FFromIndex = hit;
    FFromState = FBoard.FPieces[size_t(hit)].State;
    FFromPlace = QPoint(FBoard.FPieces[size_t(hit)].X, FBoard.FPieces[size_t(hit)].Y);
    FDragIndex = FBoard.PopupBlock(hit);
    FPieceTotal = FBoard.FPieces.size();
    TPieceInfo& piece = FBoard.FPieces[size_t(FDragIndex)];
    FGrab = QPoint(x - piece.X, y - piece.Y);
    piece.State = psDragging;
    FState = TDragState::Dragging;

    if (surface == TDragSurface::Play) {
        // The piece leaves the play area, which shows what lies under it.
        out.InvalidateRects.push_back(ImageRect(piece));
        out.RepaintPlayNow = true;
    } else {
        // The pieces below close up at once, before the drag begins.
        out.RelayoutDrawer = true;
        out.RepaintDrawerNow = true;
    }
    out.ShowImage = true;
    out.NewImage = true;
    out.ImagePiece = FDragIndex;
    out.ImageSurface = surface;
    out.ImageAt = QPoint(piece.X, piece.Y);
    return out;
}

TDragOutcome TDragSession::KeyLift(int index, QPoint playAt, const TDragGeometry& geometry)
{
    TDragOutcome out;
    if (FState != TDragState::Idle)
        out = Cancel();
    if (index < 0 || index >= int(FBoard.FPieces.size()))
        return out;
    const TPieceState from = FBoard.FPieces[size_t(index)].State;
    if (from != psOnBoard && from != psInDrawer)
        return out;
    out.Effects.push_back(TDragEffect::Press);
    FFromIndex = index;
    FFromState = from;
    FFromPlace = QPoint(FBoard.FPieces[size_t(index)].X, FBoard.FPieces[size_t(index)].Y);
    FDragIndex = FBoard.PopupBlock(index);
    FPieceTotal = FBoard.FPieces.size();
    FTurned = 0;
    FTurnedInAir = false;
    FWheelRest = 0;
    FPressLifts = true;
    // Whatever it came from, it is carried on the play area.
    FSurface = TDragSurface::Play;
    TPieceInfo& piece = FBoard.FPieces[size_t(FDragIndex)];
    if (from == psInDrawer) {
        const QPoint placed = KeepBodyInside(FBoard, piece,
            playAt - QPoint(piece.Image.width() / 2, piece.Image.height() / 2), geometry.PlayArea);
        piece.X = placed.x();
        piece.Y = placed.y();
        out.RelayoutDrawer = true;
        out.RepaintDrawerNow = true;
    } else {
        out.InvalidateRects.push_back(ImageRect(piece));
        out.RepaintPlayNow = true;
    }
    FGrab = QPoint(piece.Image.width() / 2, piece.Image.height() / 2);
    FPress = QPoint(piece.X, piece.Y) + FGrab;
    piece.State = psDragging;
    FState = TDragState::Lifted;
    out.ShowImage = true;
    out.NewImage = true;
    out.ImagePiece = FDragIndex;
    out.ImageSurface = TDragSurface::Play;
    out.ImageAt = QPoint(piece.X, piece.Y);
    return out;
}

TDragOutcome TDragSession::KeyMove(QPoint step, const TDragGeometry& geometry)
{
    TPieceInfo* piece = Dragged();
    if (!piece || FSurface != TDragSurface::Play)
        return {};
    return CarryTo(*piece, KeepBodyInside(FBoard, *piece, QPoint(piece->X, piece->Y) + step, geometry.PlayArea));
}

TDragOutcome TDragSession::KeyDrop(bool intoDrawer, const TDragGeometry& geometry)
{
    TPieceInfo* piece = Dragged();
    if (!piece || FSurface != TDragSurface::Play)
        return {};
    TDragGeometry g = geometry;
    QPoint at = QPoint(piece->X, piece->Y) + FGrab;
    if (intoDrawer) {
        at = geometry.DrawerClient.center() - geometry.PlayOrigin;
    } else {
        // Where the piece lies, even where a scrolled play area puts that
        // point beside the drawer on the screen.
        g.DrawerClient = QRect();
    }
    return Drop(at, g, false);
}

TDragOutcome TDragSession::Move(TDragSurface surface, int x, int y, const TDragGeometry& geometry)
{
    TPieceInfo* piece = Dragged();
    if (!piece)
        return {};
    return CarryTo(*piece, OnPressed(surface, x, y, geometry) - FGrab);
}

TDragOutcome TDragSession::CarryTo(TPieceInfo& piece, QPoint at)
{
    TDragOutcome out;
    if (at == QPoint(piece.X, piece.Y))
        return out;
    piece.X = at.x();
    piece.Y = at.y();
    out.ShowImage = true;
    out.ImagePiece = FDragIndex;
    out.ImageSurface = FSurface;
    out.ImageAt = at;
    return out;
}

TDragOutcome TDragSession::Release(TDragSurface surface, bool left, int x, int y, const TDragGeometry& geometry)
{
    TDragOutcome out;
    // A lifted piece waits for its click: the release of a press that turned
    // it, or of another button, leaves it in the air.
    if (!left || FState == TDragState::Idle || FState == TDragState::Lifted)
        return out;
    if (FState == TDragState::Dragging && FPressLifts && Dragged()) {
        // The click lifted the piece: it stays in the air, under the pointer.
        out = Move(surface, x, y, geometry);
        FState = TDragState::Lifted;
        return out;
    }
    // A piece turned in the air has had its turns: its release where it was
    // pressed is a drop, not a click that turns it once more.
    return Drop(OnPressed(surface, x, y, geometry), geometry, !FTurnedInAir);
}

TDragOutcome TDragSession::Drop(QPoint at, const TDragGeometry& geometry, bool mayTurn)
{
    TDragOutcome out;
    const bool dragging = Dragged() != nullptr;
    const int index = FDragIndex;
    // Idle before anything is carried out: a cancel coming from inside the
    // release (an error box) finds nothing left to undo.
    FState = TDragState::Idle;
    out.HideImage = true;
    if (!dragging) {
        Forget();
        return out;
    }
    TDragOutcome rest = FSurface == TDragSurface::Play ? ReleaseOnPlay(at, false, geometry, index, mayTurn)
                                                       : ReleaseFromDrawer(at, geometry, index);
    out.Append(rest);
    Forget();
    return out;
}

TDragOutcome TDragSession::ReleaseFromDrawer(QPoint at, const TDragGeometry& geometry, int index)
{
    TDragOutcome out;
    TPieceInfo& piece = FBoard.FPieces[size_t(index)];
    const QPoint screen = geometry.DrawerOrigin + at;
    if (geometry.PlayClient.contains(screen)) {
        // Onto the play area: its place there, and the play area's own
        // release handling, which takes it for a drop and never a click.
        piece.State = psOnBoard;
        piece.X += geometry.DrawerOrigin.x() - geometry.PlayOrigin.x();
        piece.Y += geometry.DrawerOrigin.y() - geometry.PlayOrigin.y();
        return ReleaseOnPlay(QPoint(piece.X, piece.Y) + FGrab, true, geometry, index, false);
    }
    out.Effects.push_back(TDragEffect::Error);
    piece.State = psInDrawer;
    out.RelayoutDrawer = true;
    out.UpdateDrawer = true;
    return out;
}

TDragOutcome TDragSession::ReleaseOnPlay(QPoint at, bool fromDrawer, const TDragGeometry& geometry, int index, bool mayTurn)
{
    TDragOutcome out;
    out.Effects.push_back(TDragEffect::Release);
    TPieceInfo& piece = FBoard.FPieces[size_t(index)];

    const QPoint screen = geometry.PlayOrigin + at;
    if (!fromDrawer && geometry.DrawerClient.contains(screen)) {
        // Back into the drawer, at its end: the press made it the last piece.
        piece.State = psInDrawer;
        out.InvalidateRects.push_back(ImageRect(piece));
        out.RelayoutDrawer = true;
        out.ScrollDrawerToEnd = true;
        out.UpdateDrawer = true;
        return out;
    }

    const QPoint placed = KeepBodyInside(FBoard, piece, at - FGrab, geometry.PlayArea);
    piece.X = placed.x();
    piece.Y = placed.y();

    const int turnsBefore = piece.Turns;
    const bool click = mayTurn && !fromDrawer && IsClick(placed + FGrab, FPress, ClickToleranceOf(FBoard));
    if (click) {
        out.Effects.push_back(TDragEffect::Rotate);
        TurnBy(piece, 1);
    }
    // A turn that leaves the piece upright over its home fixes it as a drop
    // there would; the player need not pick it up once more.
    if (!click || piece.Turns != turnsBefore)
        FixIfHome(piece, out);

    if (piece.State == psDragging)
        piece.State = psOnBoard;
    out.InvalidateRects.push_back(ImageRect(piece));
    return out;
}

TDragOutcome TDragSession::Cancel()
{
    TDragOutcome out;
    if (FState == TDragState::Idle)
        return out;
    out.HideImage = true;
    if (TPieceInfo* piece = Dragged()) {
        // The turns it took in the air are taken back first: a turn the
        // other way round is the exact inverse, pixels and all.
        TurnBy(*piece, 4 - FTurned);
        piece->State = FFromState;
        piece->X = FFromPlace.x();
        piece->Y = FFromPlace.y();
        // Undo the rise to the top of the stacking order, so that a drawer
        // piece takes its old slot again and a loose piece lies as it lay.
        if (FFromIndex >= 0 && FFromIndex < FDragIndex) {
            auto first = FBoard.FPieces.begin() + FFromIndex;
            auto last = FBoard.FPieces.begin() + FDragIndex;
            std::rotate(first, last, last + 1);
        }
        if (FFromState == psInDrawer) {
            out.RelayoutDrawer = true;
            out.UpdateDrawer = true;
        } else {
            out.InvalidateRects.push_back(ImageRect(FBoard.FPieces[size_t(FFromIndex)]));
        }
    }
    Forget();
    return out;
}

TDragOutcome TDragSession::TurnPress(TDragSurface surface, int x, int y, const TDragGeometry& geometry)
{
    Q_UNUSED(geometry);
    if (Lifting())
        return TurnLifted(TTurn::Anticlockwise);
    TDragOutcome out;
    // Only the loose pieces turn; a drawer piece turns once it is lifted.
    if (surface != TDragSurface::Play)
        return out;
    const int hit = PieceAt(FBoard, x, y);
    if (hit < 0)
        return out;
    // On top, as a left click's press puts it.
    const int index = FBoard.PopupBlock(hit);
    TPieceInfo& piece = FBoard.FPieces[size_t(index)];
    out.InvalidateRects.push_back(ImageRect(piece));
    out.Effects.push_back(TDragEffect::Rotate);
    // Three clockwise quarter turns about the body's top-left corner undo
    // one exactly, as the left click's turn keeps that corner too.
    TurnBy(piece, 3);
    FixIfHome(piece, out);
    out.InvalidateRects.push_back(ImageRect(piece));
    return out;
}

TDragOutcome TDragSession::TurnLifted(TTurn way)
{
    TDragOutcome out;
    TPieceInfo* piece = Dragged();
    if (!piece)
        return out;
    const QSize before = piece->Image.size();
    const QPoint pointer = QPoint(piece->X, piece->Y) + FGrab;
    const int times = way == TTurn::Clockwise ? 1 : 3;
    TurnBy(*piece, times);
    FTurned = (FTurned + times) % 4;
    FTurnedInAir = true;
    // The turn is about the point under the pointer, which keeps it: a
    // clockwise turn takes image pixel (x, y) to (H - 1 - y, x), the other
    // way to (y, W - 1 - x). An image that could not be turned keeps it too.
    if (piece->Image.size() == before.transposed())
        FGrab = way == TTurn::Clockwise ? QPoint(before.height() - 1 - FGrab.y(), FGrab.x())
                                        : QPoint(FGrab.y(), before.width() - 1 - FGrab.x());
    piece->X = pointer.x() - FGrab.x();
    piece->Y = pointer.y() - FGrab.y();
    out.Effects.push_back(TDragEffect::Rotate);
    out.ShowImage = true;
    out.NewImage = true;
    out.ImagePiece = FDragIndex;
    out.ImageSurface = FSurface;
    out.ImageAt = QPoint(piece->X, piece->Y);
    return out;
}

bool TDragSession::Wheel(int angleDelta, TDragOutcome& out)
{
    if (!Dragged()) {
        FWheelRest = 0;
        return false;
    }
    // A turn of the wheel the other way starts afresh.
    if ((FWheelRest > 0 && angleDelta < 0) || (FWheelRest < 0 && angleDelta > 0))
        FWheelRest = 0;
    FWheelRest += angleDelta;
    while (FWheelRest >= 120) {
        FWheelRest -= 120;
        out.Append(TurnLifted(TTurn::Anticlockwise));
    }
    while (FWheelRest <= -120) {
        FWheelRest += 120;
        out.Append(TurnLifted(TTurn::Clockwise));
    }
    return true;
}
