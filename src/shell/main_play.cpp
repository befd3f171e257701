// The main window's picture, play area and drawer operations.

#include "pictures/fitting.h"
#include "platform/bitmap.h"
#include "play/drag_window.h"
#include "play/rendering.h"
#include "play/view_form.h"
#include "play/view_image.h"
#include "shell/main_form.h"
#include "store/infobank.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

void TMainForm::SetBoxBitmap(const QImage& picture)
{
    // Fitting raises before anything changes for a picture without pixels.
    QImage fitted = FitPicture(picture);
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
    const QSize client = DrawerScrollBox->viewport()->size();
    const int width = std::max(FSlotWidth, client.width());
    const int height = std::max(std::max(n, 1) * FSlotHeight + FSlotWidth / 4, client.height());
    DrawerPaintBox->resize(width, height);
    // Centre the column of slots when the drawer is narrower than a slot.
    QScrollBar* bar = DrawerScrollBox->horizontalScrollBar();
    if (bar->isVisible())
        bar->setValue((DrawerPaintBox->width() - DrawerScrollBox->viewport()->width()) / 2);
}

void TMainForm::DrawerPaintBoxPaint(QPainter& canvas, const QRect& clip)
{
    const QImage off = PaintDrawer(clip, Board, TDrawerLayout { FSlotWidth, FSlotHeight },
        TBackground { Infobank::DrawerMode, Infobank::DrawerColor });
    if (!off.isNull())
        canvas.drawImage(clip.topLeft(), off);
}

void TMainForm::DrawerScrollBoxResize() { LayoutDrawer(); }
