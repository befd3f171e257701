// The main window's picture, play area and drawer operations.

#include "pictures/fitting.h"
#include "platform/bitmap.h"
#include "platform/gauge.h"
#include "play/drag_session.h"
#include "play/drag_window.h"
#include "play/drawer_fit.h"
#include "play/interaction.h"
#include "play/rendering.h"
#include "play/view_form.h"
#include "play/view_image.h"
#include "shell/main_form.h"
#include "store/infobank.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

void TMainForm::SetBoxBitmap(const QImage& picture)
{
    CancelDrag();
    // Fitting raises before anything changes for a picture without pixels.
    SetFittedBoxBitmap(FitPicture(picture));
}

void TMainForm::SetFittedBoxBitmap(QImage fitted)
{
    CancelDrag();
    Board.FBoxBitmap = std::move(fitted);
    UpdateViewImage();
    Board.FBoardLeft = 2;
    Board.FBoardTop = 2;
    Board.SetGrid(1, 1);
    FElapsed = 0;
    // A larger picture needs a larger play area at once, whether or not the
    // window changes size later.
    PlayScrollBoxResize();
}

void TMainForm::UpdateViewImage()
{
    if (FViewForm)
        FViewForm->SetPicture(MakeViewImage(Board.FBoxBitmap));
}

void TMainForm::AttachViewForm(TViewForm* view)
{
    FViewForm = view;
    if (!view)
        return;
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
    scene.Completed = FCompleted;
    scene.Background = { Infobank::BackgroundMode, Infobank::BackgroundColor };
    const QImage off = PaintPlayArea(clip, scene);
    if (!off.isNull())
        canvas.drawImage(clip.topLeft(), off);
}

QSize TMainForm::PlayExtent() const { return PlayExtentOf(Board); }

void TMainForm::PlayScrollBoxResize()
{
    // The scroll box's border takes two pixels on each side.
    const QSize extent = PlayExtent();
    PlayPaintBox->resize(std::max(PlayScrollBox->width() - 4, extent.width()),
        std::max(PlayScrollBox->height() - 4, extent.height()));
    PlayPaintBox->update();
}

void TMainForm::InvalidatePiece(int index)
{
    if (index < 0 || index >= int(Board.FPieces.size()))
        return;
    const TPieceInfo& piece = Board.FPieces[index];
    // One pixel round the image covers the raised drawing's shadow.
    PlayPaintBox->update(piece.X - 1, piece.Y - 1, piece.Image.width() + 2, piece.Image.height() + 2);
}

void TMainForm::DrawDragImage(int screenX, int screenY, const TPieceInfo& piece)
{
    if (!FDragWindow)
        FDragWindow = std::make_unique<TDragWindow>();
    if (!FSavedBitmap) {
        FSavedBitmap = std::make_unique<QImage>(LiftedImage(piece));
        FDragWindow->SetDrawing(*FSavedBitmap);
    }
    FSavedRect = QRect(screenX, screenY, FSavedBitmap->width(), FSavedBitmap->height());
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
    int n = 0;
    for (const TPieceInfo& piece : Board.FPieces)
        if (piece.State == psInDrawer)
            ++n;
    const TDrawerLayout layout = DrawerLayoutOf(Board);
    FSlotWidth = layout.SlotWidth;
    FSlotHeight = layout.SlotHeight;
    // The scroll box shows or hides its bars only later, from a queued
    // notice, so their state now may be stale. The bars are decided here
    // from the sizes and set at once; the paint box then covers exactly the
    // client area that remains, and the centring and any scrolling to the
    // end that follows see the bars as they will be.
    const TDrawerFit fit = FitDrawer(FSlotWidth, std::max(n, 1) * FSlotHeight + FSlotWidth / 4,
        DrawerScrollBox->contentsRect().size(), DrawerScrollBox->verticalScrollBar()->sizeHint().width(),
        DrawerScrollBox->horizontalScrollBar()->sizeHint().height());
    DrawerScrollBox->setHorizontalScrollBarPolicy(fit.HorizontalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    DrawerScrollBox->setVerticalScrollBarPolicy(fit.VerticalBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    DrawerPaintBox->resize(fit.PaintSize);
    // Centre the column of slots when the drawer is narrower than a slot.
    if (fit.HorizontalBar)
        DrawerScrollBox->horizontalScrollBar()->setValue(fit.CentreScroll);
}

void TMainForm::DrawerPaintBoxPaint(QPainter& canvas, const QRect& clip)
{
    const QImage off = PaintDrawer(clip, Board, TDrawerLayout { FSlotWidth, FSlotHeight },
        TBackground { Infobank::DrawerMode, Infobank::DrawerColor });
    if (!off.isNull())
        canvas.drawImage(clip.topLeft(), off);
}

void TMainForm::DrawerScrollBoxResize() { LayoutDrawer(); }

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
    return ::DrawerPieceAt(Board, TDrawerLayout { FSlotWidth, FSlotHeight }, x, y);
}

void TMainForm::UpdateProgress()
{
    const int fixed = FixedCount(Board);
    PercentPie->SetProgress(fixed);
    if (fixed >= Board.FPieceCount)
        FCompleted = true;
}

TDragSession& TMainForm::Drag()
{
    if (!FDrag) {
        TDragHooks hooks;
        hooks.TurnPiece = [this](TPieceInfo& piece) { TurnPiece(piece); };
        hooks.Busy = [](bool busy) {
            if (busy)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        };
        FDrag = std::make_unique<TDragSession>(Board, std::move(hooks));
    }
    return *FDrag;
}

TDragGeometry TMainForm::DragGeometry() const
{
    TDragGeometry geometry;
    geometry.PlayOrigin = PlayPaintBox->mapToGlobal(QPoint(0, 0));
    geometry.DrawerOrigin = DrawerPaintBox->mapToGlobal(QPoint(0, 0));
    geometry.PlayClient = ScreenClientRect(PlayScrollBox);
    geometry.DrawerClient = ScreenClientRect(DrawerScrollBox);
    geometry.PlayArea = PlayPaintBox->size();
    geometry.Drawer = TDrawerLayout { FSlotWidth, FSlotHeight };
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
    for (const QRect& image : outcome.InvalidateRects)
        // One pixel round the image covers the raised drawing's shadow.
        PlayPaintBox->update(image.adjusted(-1, -1, 1, 1));
    if (outcome.RepaintPlayNow)
        PlayPaintBox->repaint();
    if (outcome.RelayoutDrawer)
        LayoutDrawer();
    if (outcome.ScrollDrawerToEnd) {
        QScrollBar* bar = DrawerScrollBox->verticalScrollBar();
        if (bar->isVisible())
            bar->setValue(bar->maximum());
    }
    if (outcome.RepaintDrawerNow)
        DrawerPaintBox->repaint();
    else if (outcome.UpdateDrawer)
        DrawerPaintBox->update();
    if (outcome.UpdateProgress)
        UpdateProgress();
    if (outcome.ShowImage && outcome.ImagePiece >= 0 && outcome.ImagePiece < int(Board.FPieces.size())) {
        if (outcome.NewImage)
            RestoreBackground();
        TPaintBox* surface = outcome.ImageSurface == TDragSurface::Play ? PlayPaintBox : DrawerPaintBox;
        const QPoint screen = surface->mapToGlobal(outcome.ImageAt);
        DrawDragImage(screen.x(), screen.y(), Board.FPieces[size_t(outcome.ImagePiece)]);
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

void TMainForm::PlayPaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    StartResumedClock();
    CarryOut(Drag().Press(TDragSurface::Play, button == Qt::LeftButton, x, y, DragGeometry()));
}

void TMainForm::PlayPaintBoxMouseMove(Qt::KeyboardModifiers, int x, int y)
{
    CarryOut(Drag().Move(TDragSurface::Play, x, y, DragGeometry()));
}

void TMainForm::PlayPaintBoxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    CarryOut(Drag().Release(TDragSurface::Play, button == Qt::LeftButton, x, y, DragGeometry()));
}

void TMainForm::DrawerPaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    StartResumedClock();
    CarryOut(Drag().Press(TDragSurface::Drawer, button == Qt::LeftButton, x, y, DragGeometry()));
}

void TMainForm::DrawerPaintBoxMouseMove(Qt::KeyboardModifiers, int x, int y)
{
    CarryOut(Drag().Move(TDragSurface::Drawer, x, y, DragGeometry()));
}

void TMainForm::DrawerPaintBoxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    CarryOut(Drag().Release(TDragSurface::Drawer, button == Qt::LeftButton, x, y, DragGeometry()));
}
