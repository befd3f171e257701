// The main window's picture, play area and drawer operations.

#include "pictures/fitting.h"
#include "platform/accessibility.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/display.h"
#include "platform/gauge.h"
#include "play/drag_session.h"
#include "play/drag_window.h"
#include "play/drawer_fit.h"
#include "play/guide_place.h"
#include "play/interaction.h"
#include "play/key_focus.h"
#include "play/rendering.h"
#include "play/view_form.h"
#include "puzzle/rotation.h"
#include "shell/main_form.h"
#include "store/infobank.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

void TMainForm::SetBoxBitmap(const QImage& picture)
{
    // Fitting raises before anything changes for a picture without pixels.
    SetPictureSource(TPictureSource::FromImage(picture));
}

void TMainForm::SetPictureSource(const TPictureSource& source)
{
    CancelDrag();
    const TBoardGeometry g = NextGeometry();
    QImage fitted = PictureForBox(source, g.BoardBox());
    FFlow.SetSource(source);
    InstallBoxBitmap(std::move(fitted), g);
}

TBoardGeometry TMainForm::NextGeometry() const
{
    // The scroll box's border takes two pixels on each side.
    const QSize visible(std::max(PlayScrollBox->width() - 4, 0), std::max(PlayScrollBox->height() - 4, 0));
    return MakeBoardGeometry(Infobank::BoardSize, visible, devicePixelRatioF());
}

void TMainForm::InstallBoxBitmap(QImage fitted, const TBoardGeometry& g)
{
    CancelDrag();
    Board.FGeometry = g;
    Board.FBoxBitmap = std::move(fitted);
    UpdateViewImage();
    // Two screen pixels between the play area's edge and the board.
    Board.FBoardLeft = g.ScreenLength(2);
    Board.FBoardTop = g.ScreenLength(2);
    Board.SetGrid(1, 1);
    FFlow.PictureChanged();
    // A larger picture needs a larger play area at once, whether or not the
    // window changes size later.
    PlayScrollBoxResize();
}

QPoint TMainForm::BoardPointOf(TPaintBox* surface, int x, int y) const
{
    const TBoardGeometry& g = Board.FGeometry;
    if (g.ScalePercent == 100)
        return QPoint(x, y);
    // The event's own position, finer than a logical pixel, when it is the
    // one being handled; a call from elsewhere gives whole logical pixels.
    const QPointF exact = surface->MousePosition();
    if (exact.toPoint() == QPoint(x, y))
        return BoardPointAt(g, exact);
    return BoardPointAt(g, QPointF(x, y));
}

QRect TMainForm::LogicalRectOf(const QRect& board) const
{
    return LogicalRectCovering(Board.FGeometry, board);
}

void TMainForm::UpdatePlayRect(const QRect& board) { PlayPaintBox->update(LogicalRectOf(board)); }

namespace {

// Draws an off-screen bitmap of board pixels whose top-left corner is board
// point at: one board pixel to one device pixel when the board was cut at the
// screen's scale.
void DrawBoardPixels(QPainter& canvas, const TBoardGeometry& g, QPoint at, const QImage& off)
{
    if (g.ScalePercent == 100) {
        canvas.drawImage(at, off);
        return;
    }
    canvas.save();
    const qreal k = 1.0 / g.Ratio();
    canvas.scale(k, k);
    canvas.drawImage(at, off);
    canvas.restore();
}

} // namespace

void TMainForm::UpdateViewImage()
{
    if (FViewForm)
        FViewForm->SetPicture(Board.FBoxBitmap);
}

// The guide's frame round its client area as a window manager draws it: the
// title bar above, thin borders on the other sides.
static const QMargins GuideFrameGuess(4, 28, 4, 4);

void TMainForm::ReplaceViewForm() { PlaceGuide(false); }

void TMainForm::PlaceViewForm() { PlaceGuide(true); }

void TMainForm::PlaceGuide(bool asStored)
{
    TViewForm* view = FViewForm;
    if (!view)
        return;
    const bool embedded = view->Embedded() && view->parentWidget();
    const QSize smallest = view->minimumSize();
    QSize size = view->FirstSize();
    if (!asStored)
        size = view->size();
    else if (Infobank::GuideWidth > 0 && Infobank::GuideHeight > 0)
        size = QSize(Infobank::GuideWidth, Infobank::GuideHeight);
    // A panel is placed in the main window's coordinates, in which its
    // stored place is kept too; a window on the desktop's.
    QWidget* area = embedded ? view->parentWidget() : nullptr;
    const QRect room = embedded ? QRect(area->mapTo(this, QPoint(0, 0)), area->size()) : QRect();
    QList<QRect> screens;
    if (embedded)
        screens << room;
    else
        for (QScreen* s : QGuiApplication::screens())
            screens << s->availableGeometry();
    // Where the player left it, if that is still on a screen (in the play
    // area, for a panel).
    const QRect stored(Infobank::GuideLeft, Infobank::GuideTop, size.width(), size.height());
    if (asStored && Infobank::GuideWidth > 0 && GuidePlaceOnScreens(stored, screens)) {
        if (embedded) {
            view->setGeometry(QRect(area->mapFrom(this, stored.topLeft()), size.expandedTo(smallest)));
            view->KeepInside();
        } else
            view->setGeometry(QRect(stored.topLeft(), size.expandedTo(smallest)));
        return;
    }
    // Else beside the board, clear of it and of the loose pieces, on the
    // screen of the main window.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen && !embedded)
        return;
    auto mapped = [&](const QWidget* w, QPoint p) { return embedded ? w->mapTo(this, p) : w->mapToGlobal(p); };
    const QRect visible(mapped(PlayScrollBox->viewport(), QPoint(0, 0)), PlayScrollBox->viewport()->size());
    auto onScreen = [&](const QRect& board) {
        const QRect logical = LogicalRectCovering(Board.FGeometry, board);
        return QRect(mapped(PlayPaintBox, logical.topLeft()), logical.size()).intersected(visible);
    };
    QRect board;
    if (!Board.FBoxBitmap.isNull())
        board = onScreen(QRect(QPoint(Board.FBoardLeft, Board.FBoardTop), Board.FBoxBitmap.size()));
    QList<QRect> loose;
    for (const TPieceInfo& piece : Board.FPieces)
        if (piece.State == psOnBoard) {
            const QRect r = onScreen(QRect(QPoint(piece.X, piece.Y), piece.Image.size()));
            if (!r.isEmpty())
                loose << r;
        }
    if (embedded) {
        // No window frame round a panel: it is all its own.
        const QRect place = GuidePlace(room, room, board, loose, size.expandedTo(smallest), smallest);
        view->setGeometry(QRect(area->mapFrom(this, place.topLeft()), place.size()));
        return;
    }
    const QRect framed = GuidePlace(screen->availableGeometry(), visible, board, loose,
        size.expandedTo(smallest).grownBy(GuideFrameGuess), smallest.grownBy(GuideFrameGuess));
    // Placed by its client area: before a window is first on the screen no
    // window system tells its frame, and some take a frame position for the
    // client's.
    view->setGeometry(framed.marginsRemoved(GuideFrameGuess));
}

QRect TMainForm::GuideStoredPlace() const
{
    if (!FViewForm)
        return QRect();
    if (FViewForm->Embedded())
        return QRect(FViewForm->mapTo(this, QPoint(0, 0)), FViewForm->size());
    return FViewForm->geometry();
}

TViewForm* TMainForm::ViewFormOf() const { return FViewForm; }

void TMainForm::AttachViewForm(TViewForm* view)
{
    FViewForm = view;
    if (!view)
        return;
    // Where the game cannot place its windows the compositor would open the
    // guide over the board and hand it the keyboard: a panel in the play
    // area instead.
    if (TViewForm::ForceEmbedded || !PlatformPlacesWindows(QGuiApplication::platformName()))
        view->Embed(PlayScrollBox->viewport());
    // A guide to look at: the keyboard stays with the game.
    if (!view->Embedded()) {
        view->setAttribute(Qt::WA_ShowWithoutActivating);
        view->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    }
    view->setFocusPolicy(Qt::NoFocus);
    view->FormPlace = [this] { PlaceViewForm(); };
    view->FormRefit = [this] { ReplaceViewForm(); };
    view->FormHide = [this] {
        CmSourcePic->SetChecked(false);
        SourcePicBtn->SetDown(false);
    };
    UpdateViewImage();
}

void TMainForm::PlayPaintBoxPaint(QPainter& canvas, const QRect& clip)
{
    TPlayScene scene;
    scene.Board = &Board;
    scene.Completed = FFlow.Completed();
    scene.Background = { Infobank::BackgroundMode, Infobank::BackgroundColor };
    scene.Cache = &FRaisedCache;
    if (Infobank::GhostPicture && !scene.Completed && Board.HasPieces())
        scene.Ghost = &FGhost.Of(Board, scene.Background, Infobank::GhostStrength);
    const QRect board = BoardRectCovering(Board.FGeometry, clip);
    const QImage off = PaintPlayArea(board, scene);
    if (!off.isNull())
        DrawBoardPixels(canvas, Board.FGeometry, board.topLeft(), off);
    PaintKeyFocus(PlayPaintBox, canvas);
}

QSize TMainForm::PlayExtent() const { return PlayExtentOf(Board); }

void TMainForm::PlayScrollBoxResize()
{
    FitScrolledWidget(PlayScrollBox, LogicalRectOf(QRect(QPoint(0, 0), PlayExtent())).size());
    PlayPaintBox->update();
}

void TMainForm::InvalidatePiece(int index)
{
    if (index < 0 || index >= int(Board.FPieces.size()))
        return;
    const TPieceInfo& piece = Board.FPieces[index];
    // One line round the image covers the raised drawing's shadow.
    const int n = LineOf(Board);
    UpdatePlayRect(QRect(piece.X - n, piece.Y - n, piece.Image.width() + 2 * n, piece.Image.height() + 2 * n));
}

void TMainForm::DrawDragImage(int screenX, int screenY, const TPieceInfo& piece)
{
    if (FDragWindow && FDragWindow->Hosted() != FDragImageInside) {
        FDragWindow.reset();
        FSavedBitmap.reset();
    }
    if (!FDragWindow) {
        FDragWindow = std::make_unique<TDragWindow>(FDragImageInside ? this : nullptr);
        // On its own the drawing is shown laid over this window's painting,
        // the piece lifted from it, so that its outline blends.
        if (!FDragImageInside)
            FDragWindow->SetBackdrop(this);
    }
    if (!FSavedBitmap) {
        const TDropShadow shadow = DropShadowOf(Board);
        FSavedBitmap = std::make_unique<QImage>(LiftedImage(piece, LineOf(Board), shadow.Drop, shadow.Darkness));
        // Drawn at the screen's own pixels, as the board was cut.
        if (Board.FGeometry.ScalePercent != 100)
            FSavedBitmap->setDevicePixelRatio(Board.FGeometry.Ratio());
        FDragWindow->SetDrawing(*FSavedBitmap);
    }
    FSavedRect = QRect(QPoint(screenX, screenY), LogicalRectOf(FSavedBitmap->rect()).size());
    FDragWindow->ShowAt(FSavedRect.topLeft());
}

void TMainForm::RestoreBackground()
{
    if (!FSavedBitmap)
        return;
    if (FDragWindow)
        FDragWindow->hide();
    FSavedBitmap.reset();
}

void TMainForm::LayoutDrawer()
{
    // Large pieces are shown smaller so that the drawer never needs to be
    // wider than a quarter of the screen.
    int screenWidth = 0;
    if (const QScreen* s = screen())
        screenWidth = Board.FGeometry.ToBoard(s->availableGeometry().width());
    const TBoardGeometry& g = Board.FGeometry;
    int percent = Infobank::DrawerSize;
    if (percent == DrawerFitWidth) {
        // Room is left for the vertical bar, which a drawer of many pieces
        // shows; the slot then fits whether it shows or not.
        const int client = DrawerScrollBox->contentsRect().width()
            - DrawerScrollBox->verticalScrollBar()->sizeHint().width();
        percent = DrawerFitPercent(DrawerLayoutOf(Board).SlotWidth, g.ToBoard(std::max(client, 1)) - 1);
    }
    TDrawerLayout layout = DrawerLayoutOf(Board, DrawerMaxSlotWidth(Board, screenWidth), percent);
    // Which piece takes which slot is settled here, once per change of the
    // drawer, so that painting and scrolling look only at the slots in view.
    // The main colours are worked out once per cut, and only when asked for.
    if (Infobank::DrawerByColour
        && (FColourGroupsOf != Board.FBoxBitmap.cacheKey() || FColourGroupsCells != Board.FCols * Board.FRows)) {
        FColourGroups = PieceColourGroups(Board);
        FColourGroupsOf = Board.FBoxBitmap.cacheKey();
        FColourGroupsCells = Board.FCols * Board.FRows;
    }
    const TDrawerChoice choice { Infobank::DrawerEdgeFirst, Infobank::DrawerByColour, Infobank::DrawerEdgesOnly };
    auto order = std::make_shared<const std::vector<int>>(DrawerOrder(Board, choice, FColourGroups));
    layout.EdgesOnly = choice.EdgesOnly;
    const int n = int(order->size());
    // The scroll box shows or hides its bars only later, from a queued
    // notice, so their state now may be stale. The bars are decided here
    // from the sizes and set at once; the paint box then covers exactly the
    // client area that remains, and the centring and any scrolling to the
    // end that follows see the bars as they will be.
    const TDrawerFit fit = FitDrawerSlots(Board.FGeometry, layout.SlotWidth, layout.SlotHeight, n,
        DrawerScrollBox->contentsRect().size(), DrawerScrollBox->verticalScrollBar()->sizeHint().width(),
        DrawerScrollBox->horizontalScrollBar()->sizeHint().height());
    layout.Columns = fit.Columns;
    layout.Order = std::move(order);
    FDrawerLayout = layout;
    FSlotWidth = layout.SlotWidth;
    FSlotHeight = layout.SlotHeight;
    DrawerScrollBox->setHorizontalScrollBarPolicy(fit.HorizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    DrawerScrollBox->setVerticalScrollBarPolicy(fit.VerticalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    DrawerPaintBox->resize(fit.PaintSize);
    // The bar's arrows and keys step a row of slots too.
    DrawerScrollBox->verticalScrollBar()->setSingleStep(
        std::max(1, LogicalRectOf(QRect(0, 0, 1, layout.SlotHeight)).height()));
    // Centre the column of slots when the drawer is narrower than a slot.
    if (fit.HorizontalBar)
        DrawerScrollBox->horizontalScrollBar()->setValue(fit.CentreScroll);
}

void TMainForm::DrawerPaintBoxPaint(QPainter& canvas, const QRect& clip)
{
    const QRect board = BoardRectCovering(Board.FGeometry, clip);
    const QImage off = PaintDrawer(board, Board, DrawerLayout(), TBackground { Infobank::DrawerMode, Infobank::DrawerColor },
        &FRaisedCache);
    if (!off.isNull())
        DrawBoardPixels(canvas, Board.FGeometry, board.topLeft(), off);
    PaintKeyFocus(DrawerPaintBox, canvas);
}

void TMainForm::DrawerScrollBoxResize() { LayoutDrawer(); }

bool TMainForm::DrawerScrollBoxWheel(int angleX, int angleY, Qt::KeyboardModifiers shift)
{
    if ((shift & Qt::ControlModifier) && !(shift & Qt::ShiftModifier) && std::abs(angleY) >= std::abs(angleX)) {
        // Ctrl + wheel: turned away from the player the pieces grow, towards
        // the player they shrink, a size per notch.
        const int steps = FDrawerSizeWheel.Take(angleY, 1);
        if (steps != 0 && Board.HasPieces())
            SetDrawerSize(DrawerSizeStep(FDrawerLayout.Percent, steps));
        return true;
    }
    if (shift & (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    if (std::abs(angleX) > std::abs(angleY))
        return false;
    QScrollBar* bar = DrawerScrollBox->verticalScrollBar();
    const int rows = FDrawerWheel.Take(angleY, QApplication::wheelScrollLines());
    if (rows != 0)
        bar->setValue(DrawerWheelScroll(Board.FGeometry, FDrawerLayout.SlotHeight, bar->value(), rows,
            DrawerScrollBox->viewport()->height(), bar->maximum()));
    return true;
}

// ---- Play area and drawer interaction ------------------------------------

namespace {

// The visible part of a scroll box, scroll bars excluded, on the screen.
QRect ScreenClientRect(QScrollArea* box)
{
    QWidget* client = box->viewport();
    return QRect(client->mapToGlobal(QPoint(0, 0)), client->size());
}

void PlayDragEffects(TMainForm& form, const std::vector<TDragEffect>& effects)
{
    for (TDragEffect effect : effects) {
        switch (effect) {
        case TDragEffect::Press: form.PlayEffect(Infobank::SoundPress); break;
        case TDragEffect::Release: form.PlayEffect(Infobank::SoundRelease); break;
        case TDragEffect::Fixed: form.PlayEffect(Infobank::SoundFixed); break;
        case TDragEffect::Error: form.PlayEffect(Infobank::SoundError); break;
        case TDragEffect::Rotate: form.PlayEffect(Infobank::SoundRotate); break;
        }
    }
}

} // namespace

int TMainForm::PieceAt(int x, int y) const { return ::PieceAt(Board, x, y); }

int TMainForm::DrawerPieceAt(int x, int y)
{
    return ::DrawerPieceAt(Board, DrawerLayout(), x, y);
}

void TMainForm::UpdateProgress()
{
    const int fixed = FixedCount(Board);
    PercentPie->SetProgress(fixed);
    if (fixed >= Board.FPieceCount)
        CarryOut(FFlow.LastPieceFixed());
}

TDragSession& TMainForm::Drag()
{
    if (!FDrag) {
        TDragHooks hooks;
        hooks.TurnPiece = [this](TPieceInfo& piece) { TurnPiece(piece); };
        hooks.TurnPieceBy = [this](TPieceInfo& piece, int times) {
            ::TurnPieceBy(piece, times, Board.FPieceWidth, Board.FPieceHeight,
                [](const std::exception& e) { Application->ShowException(e); });
        };
        hooks.Busy = [](bool busy) {
            if (busy)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        };
        FDrag = std::make_unique<TDragSession>(Board, std::move(hooks));
        FDrag->SetClickToLift(Infobank::ClickToLift);
    }
    return *FDrag;
}

TDrawerLayout TMainForm::DrawerLayout() const
{
    // The design's slot fields win: a reader may have set them.
    TDrawerLayout layout = FDrawerLayout;
    layout.SlotWidth = FSlotWidth;
    layout.SlotHeight = FSlotHeight;
    return layout;
}

TDragGeometry TMainForm::DragGeometry() const
{
    // The session works in board pixels throughout, the screen included.
    const TBoardGeometry& g = Board.FGeometry;
    auto point = [&](QPoint p) { return QPoint(g.ToBoard(p.x()), g.ToBoard(p.y())); };
    auto rect = [&](QRect r) { return BoardRectCovering(g, r); };
    TDragGeometry geometry;
    geometry.PlayOrigin = point(PlayPaintBox->mapToGlobal(QPoint(0, 0)));
    geometry.DrawerOrigin = point(DrawerPaintBox->mapToGlobal(QPoint(0, 0)));
    geometry.PlayClient = rect(ScreenClientRect(PlayScrollBox));
    geometry.DrawerClient = rect(ScreenClientRect(DrawerScrollBox));
    geometry.PlayArea = rect(PlayPaintBox->rect()).size();
    geometry.Drawer = DrawerLayout();
    return geometry;
}

void TMainForm::CarryOut(const TDragOutcome& outcome)
{
    // The design's fields mirror the session, for readers of the window.
    const TDragSession& drag = *FDrag;
    FTracking = drag.Tracking();
    FDragIndex = drag.DragIndex();
    FPressX = drag.PressPoint().x();
    FPressY = drag.PressPoint().y();
    FGrabX = drag.Grab().x();
    FGrabY = drag.Grab().y();

    PlayDragEffects(*this, outcome.Effects);
    if (outcome.HideImage)
        RestoreBackground();
    const int n = LineOf(Board);
    for (const QRect& image : outcome.InvalidateRects)
        // One line round the image covers the raised drawing's shadow.
        UpdatePlayRect(image.adjusted(-n, -n, n, n));
    if (outcome.RepaintPlayNow)
        PlayPaintBox->repaint();
    if (outcome.RelayoutDrawer)
        LayoutDrawer();
    if (outcome.ScrollDrawerToEnd) {
        // The piece put back is the last of the board: it takes the last
        // slot, or with the edge pieces first the last of its group.
        const int back = int(Board.FPieces.size()) - 1;
        int slot = -1;
        if (FDrawerLayout.Order && back >= 0) {
            const std::vector<int>& order = *FDrawerLayout.Order;
            const auto found = std::find(order.begin(), order.end(), back);
            if (found != order.end() && found + 1 != order.end())
                slot = int(found - order.begin());
            // A piece the drawer hides (not an edge piece, with only those
            // shown) moves nothing.
            if (found == order.end())
                slot = -2;
        }
        QScrollBar* bar = DrawerScrollBox->verticalScrollBar();
        if (slot >= 0) {
            const QRect shown = LogicalRectOf(DrawerSlotRect(FDrawerLayout, slot));
            DrawerScrollBox->ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2, shown.height() / 2);
        } else if (slot == -1 && bar->isVisible()) {
            bar->setValue(bar->maximum());
        }
    }
    if (outcome.RepaintDrawerNow)
        DrawerPaintBox->repaint();
    else if (outcome.UpdateDrawer)
        DrawerPaintBox->update();
    if (outcome.RelayoutDrawer && FKeys)
        FKeys->Follow(FDrawerLayout);
    if (outcome.UpdateProgress)
        UpdateProgress();
    if (outcome.ShowImage && outcome.ImagePiece >= 0 && outcome.ImagePiece < int(Board.FPieces.size())) {
        if (outcome.NewImage)
            RestoreBackground();
        TPaintBox* surface = outcome.ImageSurface == TDragSurface::Play ? PlayPaintBox : DrawerPaintBox;
        const QPoint screen = surface->mapToGlobal(LogicalRectOf(QRect(outcome.ImageAt, QSize(1, 1))).topLeft());
        DrawDragImage(screen.x(), screen.y(), Board.FPieces[size_t(outcome.ImagePiece)]);
    }
}

TKeyPlay& TMainForm::Keys()
{
    if (!FKeys)
        FKeys = std::make_unique<TKeyPlay>(Board);
    return *FKeys;
}

void TMainForm::PaintKeyFocus(TPaintBox* surface, QPainter& canvas)
{
    if (!FKeys || !surface->hasFocus())
        return;
    const TDragSurface which = surface == PlayPaintBox ? TDragSurface::Play : TDragSurface::Drawer;
    const QRect focus = FKeys->FocusRect(which, DrawerLayout());
    if (focus.isEmpty())
        return;
    // Within what is in view, so that a slot wider than the drawer shows
    // all four sides; a dark ring with a light one inside, to be seen on
    // any picture and any background.
    QRect ring = LogicalRectOf(focus);
    const QRect seen = surface->visibleRegion().boundingRect();
    if (!seen.isEmpty())
        ring = ring.intersected(seen);
    ring.adjust(2, 2, -3, -3);
    if (ring.width() < 4 || ring.height() < 4)
        return;
    canvas.save();
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(palette().color(QPalette::Highlight), 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    canvas.drawRect(ring);
    canvas.setPen(QPen(Qt::white, 1, Qt::DashLine));
    canvas.drawRect(ring.adjusted(3, 3, -3, -3));
    canvas.restore();
}

void TMainForm::Announce(TPaintBox* surface, const QString& text)
{
    if (text.isEmpty())
        return;
    surface->setAccessibleDescription(text);
    QAccessibleEvent changed(surface, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

bool TMainForm::SurfaceKey(TPaintBox* surface, int key, Qt::KeyboardModifiers modifiers)
{
    TKeyPlay& keys = Keys();
    keys.SetSurface(surface == PlayPaintBox ? TDragSurface::Play : TDragSurface::Drawer);
    TDragSession& drag = Drag();
    // A key that lifts, carries or drops a piece is a move of the game, as
    // a press on a piece is: it starts the clock or lifts the pause's cover.
    const bool acts = drag.State() == TDragState::Lifted
        || ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !drag.Tracking()
            && keys.TakesKey(key, modifiers, drag, DrawerLayout()));
    if (acts && key != Qt::Key_Escape && !FlowPress(true))
        return true;
    // The middle of what is in view, where a drawer piece comes out.
    const QRect seen = PlayPaintBox->visibleRegion().boundingRect();
    const QPoint liftAt = BoardRectCovering(Board.FGeometry, seen.isEmpty() ? PlayPaintBox->rect() : seen).center();
    const TKeyOutcome outcome = keys.Key(key, modifiers, drag, DragGeometry(), liftAt);
    if (!outcome.Handled)
        return false;
    CarryOut(outcome);
    Announce(surface, outcome.Announce);
    return true;
}

void TMainForm::CarryOut(const TKeyOutcome& outcome)
{
    CarryOut(outcome.Drag);
    if (!outcome.ShowRect.isEmpty()) {
        QScrollArea* box = outcome.Surface == TDragSurface::Play ? PlayScrollBox : DrawerScrollBox;
        const QRect shown = LogicalRectOf(outcome.ShowRect);
        box->ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2, shown.height() / 2);
        // A lifted piece follows the scroll.
        if (FDrag && FDrag->DragIndex() >= 0 && outcome.Surface == TDragSurface::Play) {
            const TPieceInfo& piece = Board.FPieces[size_t(FDrag->DragIndex())];
            const QPoint screen = PlayPaintBox->mapToGlobal(LogicalRectOf(QRect(QPoint(piece.X, piece.Y), QSize(1, 1))).topLeft());
            DrawDragImage(screen.x(), screen.y(), piece);
        }
    }
    if (outcome.FocusMoved) {
        PlayPaintBox->update();
        DrawerPaintBox->update();
    }
}

void TMainForm::CancelDrag()
{
    if (!FDrag || !FDrag->Tracking()) {
        // Nothing open; a drag image left over would still go.
        RestoreBackground();
        return;
    }
    CarryOut(FDrag->Cancel());
}

bool TMainForm::FlowPress(bool onPiece)
{
    const TFlowOutcome outcome = FFlow.Press(onPiece);
    CarryOut(outcome);
    return outcome.PassOn;
}

namespace {

// The press that turns a piece the other way: the right button, or the left
// with Shift.
bool TurnsBack(Qt::MouseButton button, Qt::KeyboardModifiers shift)
{
    return button == Qt::RightButton || (button == Qt::LeftButton && (shift & Qt::ShiftModifier));
}

} // namespace

void TMainForm::PlayPaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    const QPoint at = BoardPointOf(PlayPaintBox, x, y);
    const bool turn = TurnsBack(button, shift);
    if ((button == Qt::LeftButton || turn) && !FlowPress(PieceAt(at.x(), at.y()) >= 0 || Drag().Lifting()))
        return;
    if (turn) {
        CarryOut(Drag().TurnPress(TDragSurface::Play, at.x(), at.y(), DragGeometry()));
        return;
    }
    CarryOut(Drag().Press(TDragSurface::Play, button == Qt::LeftButton, at.x(), at.y(), DragGeometry()));
}

void TMainForm::PlayPaintBoxMouseMove(Qt::KeyboardModifiers, int x, int y)
{
    // With click to lift the surfaces report every move of the pointer.
    if (!FDrag || !FDrag->Tracking())
        return;
    const QPoint at = BoardPointOf(PlayPaintBox, x, y);
    CarryOut(Drag().Move(TDragSurface::Play, at.x(), at.y(), DragGeometry()));
}

void TMainForm::PlayPaintBoxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    const QPoint at = BoardPointOf(PlayPaintBox, x, y);
    CarryOut(Drag().Release(TDragSurface::Play, button == Qt::LeftButton, at.x(), at.y(), DragGeometry()));
}

void TMainForm::DrawerPaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    const QPoint at = BoardPointOf(DrawerPaintBox, x, y);
    // In the drawer only a piece in the air turns; with none, Shift and the
    // left button lift as the left button alone does.
    if (Drag().Lifting() && TurnsBack(button, shift)) {
        if (FlowPress(true))
            CarryOut(Drag().TurnPress(TDragSurface::Drawer, at.x(), at.y(), DragGeometry()));
        return;
    }
    if (button == Qt::LeftButton && !FlowPress(Drag().Lifting() || DrawerPieceAt(at.x(), at.y()) >= 0))
        return;
    CarryOut(Drag().Press(TDragSurface::Drawer, button == Qt::LeftButton, at.x(), at.y(), DragGeometry()));
}

void TMainForm::DrawerPaintBoxMouseMove(Qt::KeyboardModifiers, int x, int y)
{
    if (!FDrag || !FDrag->Tracking())
        return;
    const QPoint at = BoardPointOf(DrawerPaintBox, x, y);
    CarryOut(Drag().Move(TDragSurface::Drawer, at.x(), at.y(), DragGeometry()));
}

void TMainForm::DrawerPaintBoxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    const QPoint at = BoardPointOf(DrawerPaintBox, x, y);
    CarryOut(Drag().Release(TDragSurface::Drawer, button == Qt::LeftButton, at.x(), at.y(), DragGeometry()));
}

bool TMainForm::LiftedPieceWheel(int angleX, int angleY)
{
    if (!FDrag || !FDrag->Lifting())
        return false;
    // A wheel turned sideways (or one that Alt turns sideways) turns too.
    TDragOutcome out;
    if (!FDrag->Wheel(angleY != 0 ? angleY : angleX, out))
        return false;
    CarryOut(out);
    return true;
}

void TMainForm::ApplyClickToLift()
{
    const bool on = Infobank::ClickToLift;
    CmClickToLift->SetChecked(on);
    Drag().SetClickToLift(on);
    PlayPaintBox->setMouseTracking(on);
    DrawerPaintBox->setMouseTracking(on);
    SetAccessibleText(PlayPaintBox, QStringLiteral("遊戲區"),
        (on ? QStringLiteral("按一下圖片拿起，再按一下放下；按右鍵或 Shift 加按一下可旋轉")
            : QStringLiteral("把圖片拖到原位固定；按一下圖片可旋轉"))
            + QStringLiteral("。鍵盤：方向鍵選圖片，Enter 拿起與放下，R 旋轉，Esc 放回"));
}
