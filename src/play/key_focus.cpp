/*
 * Moves a keyboard focus and carries out piece handling from keys. Arrows pick loose pieces by
 * geometry on the play area or step through drawer slots on a grid. Enter or Space lifts the
 * focused piece through TDragSession. While a piece is lifted, arrows step it, R turns it, Enter,
 * Space or Backspace drop it, and Escape cancels. TKeyPlay keeps its focus as a home index
 * (FPiece) and a drawer slot (FSlot), each -1 for none, and reads FBoard. Each Key call returns a
 * TKeyOutcome with the handled flag, the drag result, a rectangle to show and the announcement
 * text.
 */
#include "play/key_focus.h"

#include "play/interaction.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// An arrow outside the four cases gives (0,0).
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
    // For example, X + BodyX = 10 with a body 5 wide gives 25, twice 12.5.
    const QSize body = BodySize(board, p);
    return QPoint(2 * (p.X + p.BodyX) + body.width(), 2 * (p.Y + p.BodyY) + body.height());
}

} // namespace

// from and the result are home indices, not positions in FPieces. With several loose pieces
// sharing the home, the last one is the origin.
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
            // Only pieces ahead and within 45 degrees of the arrow qualify.
            if (ahead <= 0 || aside > ahead)
                continue;
            // Sideways distance costs double. Going Right, d = (40,10) scores 60 and beats d =
            // (30,25), which scores 80.
            score = ahead + 2 * aside;
        } else {
            // The first press of an arrow: the piece farthest back against
            // it, so that Right starts at the left, Down at the top.
            score = dir.x() * c.x() + dir.y() * c.y();
        }
        // Strict, so on a tie the earlier piece in FPieces keeps the focus.
        if (score < bestScore) {
            bestScore = score;
            best = p.HomeIndex;
        }
    }
    return best;
}

// Slots run on in one line across rows, so with 4 columns Left from 4 reaches 3. A step past
// either end stays put: Down from 9 of 10 slots would reach 13, so it stays at 9. A from outside
// the range restarts at 0.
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

// A fine step is two screen-scaled pixels. Otherwise the step is one body in its current
// orientation, so a turned piece steps its height sideways.
QPoint LiftedStep(const TBoard& board, const TPieceInfo& piece, TArrow arrow, bool fine)
{
    const QPoint dir = Direction(arrow);
    if (fine)
        return dir * board.FGeometry.ScreenLength(2);
    const QSize body = BodySize(board, piece);
    return QPoint(dir.x() * body.width(), dir.y() * body.height());
}

// ---- The keyboard's play ---------------------------------------------------

#include "play/drawer_fit.h"

namespace {

// Returns the first loose piece with that home, pointing into FPieces.
const TPieceInfo* LooseByHome(const TBoard& board, int home)
{
    for (const TPieceInfo& p : board.FPieces)
        if (p.HomeIndex == home && p.State == psOnBoard)
            return &p;
    return nullptr;
}

// On false, *arrow is left untouched.
bool ArrowOf(int key, TArrow* arrow)
{
    switch (key) {
    case Qt::Key_Left: *arrow = TArrow::Left; return true;
    case Qt::Key_Right: *arrow = TArrow::Right; return true;
    case Qt::Key_Up: *arrow = TArrow::Up; return true;
    case Qt::Key_Down: *arrow = TArrow::Down; return true;
    default: return false;
    }
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

void TKeyPlay::SetSurface(TDragSurface surface) { FSurface = surface; }

// Drawer focus starts at slot 0 only when none is set. Play focus starts at the leftmost loose
// piece only when the current one is no longer loose.
void TKeyPlay::FocusFirst(const TDrawerLayout& layout)
{
    if (FSurface == TDragSurface::Drawer) {
        if (FSlot < 0)
            FSlot = DrawerCount(layout) > 0 ? 0 : -1;
    } else if (!LooseByHome(FBoard, FPiece)) {
        FPiece = NextLoosePiece(FBoard, -1, TArrow::Right);
    }
}

void TKeyPlay::Forget()
{
    FPiece = -1;
    FSlot = -1;
}

// Uses the same rule as SlotIndex (the layout's order when given, otherwise drawer pieces in
// FPieces order) so that counts and slots agree.
int TKeyPlay::DrawerCount(const TDrawerLayout& layout) const
{
    if (layout.Order)
        return int(layout.Order->size());
    return int(std::count_if(FBoard.FPieces.begin(), FBoard.FPieces.end(),
        [](const TPieceInfo& p) { return p.State == psInDrawer; }));
}

int TKeyPlay::SlotIndex(const TDrawerLayout& layout, int slot) const
{
    if (slot < 0)
        return -1;
    if (layout.Order)
        return slot < int(layout.Order->size()) ? (*layout.Order)[size_t(slot)] : -1;
    // k counts drawer pieces only, so slot 2 is the third piece in the drawer.
    for (int i = 0, k = 0; i < int(FBoard.FPieces.size()); ++i)
        if (FBoard.FPieces[size_t(i)].State == psInDrawer && k++ == slot)
            return i;
    return -1;
}

QString TKeyPlay::Left() const
{
    return QStringLiteral("還剩 %1 片").arg(FBoard.FPieceCount - FixedCount(FBoard));
}

QString TKeyPlay::PieceName(int home) const
{
    // Clamped so a board without columns cannot divide by zero. With 5 columns, home 7 is row 2,
    // column 3.
    const int cols = std::max(FBoard.FCols, 1);
    return QStringLiteral("第 %1 列第 %2 行的圖片").arg(home / cols + 1).arg(home % cols + 1);
}

QString TKeyPlay::Describe(const TDrawerLayout& layout) const
{
    auto turned = [](const TPieceInfo& p) {
        // Empty for an upright piece; otherwise degrees are Turns times 90.
        return p.Turns == 0 ? QString() : QStringLiteral("，轉了 %1 度").arg(p.Turns * 90);
    };
    if (FSurface == TDragSurface::Drawer) {
        const int index = SlotIndex(layout, FSlot);
        if (index < 0)
            return QStringLiteral("存放區是空的");
        const TPieceInfo& p = FBoard.FPieces[size_t(index)];
        return QStringLiteral("存放區第 %1 片，共 %2 片：%3%4")
            .arg(FSlot + 1)
            .arg(DrawerCount(layout))
            .arg(PieceName(p.HomeIndex), turned(p));
    }
    const TPieceInfo* p = LooseByHome(FBoard, FPiece);
    if (!p)
        return QStringLiteral("遊戲區沒有散放的圖片");
    return QStringLiteral("遊戲區：%1%2").arg(PieceName(p->HomeIndex), turned(*p));
}

// Drops a focus that no longer names a loose piece, and pulls FSlot back into the drawer. An empty
// drawer gives -1.
void TKeyPlay::Follow(const TDrawerLayout& layout)
{
    if (FPiece >= 0 && !LooseByHome(FBoard, FPiece))
        FPiece = -1;
    const int count = DrawerCount(layout);
    if (FSlot >= count)
        FSlot = count - 1;
}

QRect TKeyPlay::FocusRect(TDragSurface surface, const TDrawerLayout& layout) const
{
    if (surface == TDragSurface::Drawer) {
        if (FSlot < 0 || FSlot >= DrawerCount(layout))
            return {};
        return DrawerSlotRect(layout, FSlot);
    }
    const TPieceInfo* p = LooseByHome(FBoard, FPiece);
    // The whole image, knobs included, not just the body.
    return p ? QRect(QPoint(p->X, p->Y), p->Image.size()) : QRect();
}

bool TKeyPlay::TakesKey(int key, Qt::KeyboardModifiers, const TDragSession& drag, const TDrawerLayout& layout) const
{
    // Every key other than Space is claimed. Space is claimed only while a piece is lifted, or,
    // when no pointer drag is tracking, if the focus names a piece. Otherwise it is left for other
    // handling.
    if (key != Qt::Key_Space)
        return true;
    if (drag.State() == TDragState::Lifted)
        return true;
    if (drag.Tracking())
        return false;
    return FSurface == TDragSurface::Drawer ? SlotIndex(layout, FSlot) >= 0 : LooseByHome(FBoard, FPiece) != nullptr;
}

TKeyOutcome TKeyPlay::Key(int key, Qt::KeyboardModifiers modifiers, TDragSession& drag, const TDragGeometry& geometry,
    QPoint liftAt)
{
    TKeyOutcome out;
    out.Surface = FSurface;
    const bool shift = modifiers & Qt::ShiftModifier;
    TArrow arrow;

    // This branch applies only to a piece lifted onto the play area with a valid index.
    if (drag.State() == TDragState::Lifted && drag.Surface() == TDragSurface::Play && drag.DragIndex() >= 0) {
        const TPieceInfo& lifted = FBoard.FPieces[size_t(drag.DragIndex())];
        const int home = lifted.HomeIndex;
        if (ArrowOf(key, &arrow)) {
            out.Handled = true;
            out.Drag = drag.KeyMove(LiftedStep(FBoard, lifted, arrow, shift), geometry);
            // Re-read after KeyMove rather than reusing lifted.
            const TPieceInfo& p = FBoard.FPieces[size_t(drag.DragIndex())];
            out.Surface = TDragSurface::Play;
            out.ShowRect = QRect(QPoint(p.X, p.Y), p.Image.size());
            // Where the body's centre lies, as a cell of the board.
            const QSize body = BodySize(FBoard, p);
            const QPoint c(p.X + p.BodyX + body.width() / 2, p.Y + p.BodyY + body.height() / 2);
            const QRect boardRect(FBoard.FBoardLeft, FBoard.FBoardTop, FBoard.FCols * FBoard.FPieceWidth,
                FBoard.FRows * FBoard.FPieceHeight);
            // The announcement gives the row first, then the column, both counted from 1.
            if (boardRect.contains(c) && FBoard.FPieceWidth > 0 && FBoard.FPieceHeight > 0)
                out.Announce = QStringLiteral("在第 %1 列第 %2 行")
                                   .arg((c.y() - FBoard.FBoardTop) / FBoard.FPieceHeight + 1)
                                   .arg((c.x() - FBoard.FBoardLeft) / FBoard.FPieceWidth + 1);
            else if (FBoard.FPieceWidth > 0 && FBoard.FPieceHeight > 0 && FBoard.FCols > 0) {
                // Off the board a cell says nothing: the way home does.
                auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
                // floorDiv rounds toward minus infinity, so one pixel left of a board 50 wide is
                // cell -1, not 0. A positive dx means home lies to the right: home 7 of 5 columns
                // is column 2, and from cell -1 that is 3 cells right.
                const int dx = home % FBoard.FCols - floorDiv(c.x() - FBoard.FBoardLeft, FBoard.FPieceWidth);
                const int dy = home / FBoard.FCols - floorDiv(c.y() - FBoard.FBoardTop, FBoard.FPieceHeight);
                QStringList way;
                if (dx != 0)
                    way << (dx < 0 ? QStringLiteral("左 %1 格") : QStringLiteral("右 %1 格")).arg(std::abs(dx));
                if (dy != 0)
                    way << (dy < 0 ? QStringLiteral("上 %1 格") : QStringLiteral("下 %1 格")).arg(std::abs(dy));
                out.Announce = QStringLiteral("在拼圖板外，原位在") + way.join(QStringLiteral("、"));
            } else {
                // Without cell sizes or columns, no way home can be told.
                out.Announce = QStringLiteral("在拼圖板外");
            }
            return out;
        }
        if (key == Qt::Key_R) {
            out.Handled = true;
            // Shift turns anticlockwise. The turns are read after the turn, and 0 is announced as
            // upright.
            out.Drag = drag.TurnLifted(shift ? TTurn::Anticlockwise : TTurn::Clockwise);
            const int turns = drag.DragIndex() >= 0 ? FBoard.FPieces[size_t(drag.DragIndex())].Turns : 0;
            out.Announce = (shift ? QStringLiteral("已逆時針旋轉") : QStringLiteral("已順時針旋轉"))
                + (turns == 0 ? QStringLiteral("，已轉正") : QStringLiteral("，轉了 %1 度").arg(turns * 90));
            return out;
        }
        if (IsEnter(key) || key == Qt::Key_Space || key == Qt::Key_Backspace) {
            out.Handled = true;
            // Backspace passes true to KeyDrop.
            out.Drag = drag.KeyDrop(key == Qt::Key_Backspace, geometry);
            out.FocusMoved = true;
            const TPieceInfo* after = nullptr;
            // The piece is found again by its home, because the drop may change its state or
            // index.
            for (const TPieceInfo& p : FBoard.FPieces)
                if (p.HomeIndex == home)
                    after = &p;
            QString what = QStringLiteral("已放下");
            if (after && after->State == psFixed)
                what = QStringLiteral("已固定");
            else if (after && after->State == psInDrawer)
                what = QStringLiteral("已放回存放區");
            // Focus follows the dropped piece only while it stays loose and the focus is on the
            // play area.
            if (after && after->State == psOnBoard && FSurface == TDragSurface::Play)
                FPiece = home;
            out.Announce = QStringLiteral("%1%2，%3").arg(PieceName(home), what, Left());
            return out;
        }
        if (key == Qt::Key_Escape) {
            out.Handled = true;
            out.Drag = drag.Cancel();
            out.FocusMoved = true;
            out.Announce = QStringLiteral("%1已放回原處").arg(PieceName(home));
            return out;
        }
        // Any other key while lifted is left unhandled.
        return out;
    }
    // During a pointer drag, keys do nothing.
    if (drag.Tracking())
        return out;

    TDrawerLayout layout = geometry.Drawer;
    if (ArrowOf(key, &arrow)) {
        out.Handled = true;
        out.FocusMoved = true;
        if (FSurface == TDragSurface::Drawer) {
            FSlot = NextDrawerSlot(FSlot, DrawerCount(layout), layout.Columns, arrow);
            out.ShowRect = FocusRect(TDragSurface::Drawer, layout);
        } else {
            // When the focus was lost, the search starts as a first press.
            const int next = NextLoosePiece(FBoard, LooseByHome(FBoard, FPiece) ? FPiece : -1, arrow);
            if (next >= 0)
                FPiece = next;
            out.ShowRect = FocusRect(TDragSurface::Play, layout);
        }
        out.Announce = Describe(layout);
        return out;
    }
    if (IsEnter(key) || key == Qt::Key_Space) {
        int index = -1;
        if (FSurface == TDragSurface::Drawer) {
            index = SlotIndex(layout, FSlot);
        } else if (const TPieceInfo* p = LooseByHome(FBoard, FPiece)) {
            // The index comes from the pointer's offset into FPieces.
            index = int(p - FBoard.FPieces.data());
        }
        if (index < 0)
            return out; // Space goes on to the pause
        out.Handled = true;
        const int home = FBoard.FPieces[size_t(index)].HomeIndex;
        out.Drag = drag.KeyLift(index, liftAt, geometry);
        out.FocusMoved = true;
        // Only a successful lift moves the view, to the play area where the piece now lies.
        if (drag.DragIndex() >= 0) {
            const TPieceInfo& p = FBoard.FPieces[size_t(drag.DragIndex())];
            out.Surface = TDragSurface::Play;
            out.ShowRect = QRect(QPoint(p.X, p.Y), p.Image.size());
        }
        out.Announce = QStringLiteral("已拿起%1").arg(PieceName(home));
        if (drag.DragIndex() >= 0 && FBoard.FPieces[size_t(drag.DragIndex())].Turns != 0)
            out.Announce += QStringLiteral("，轉了 %1 度").arg(FBoard.FPieces[size_t(drag.DragIndex())].Turns * 90);
        return out;
    }
    return out;
}
