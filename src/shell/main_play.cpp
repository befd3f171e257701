// The main window's picture, play area and drawer operations.

#include "pictures/fitting.h"
#include "platform/bitmap.h"
#include "platform/gauge.h"
#include "play/drag_window.h"
#include "play/interaction.h"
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

// ---- Play area and drawer interaction ------------------------------------

namespace {

// The visible part of a scroll box, scroll bars excluded, on the screen.
QRect ScreenClientRect(QScrollArea* box)
{
    QWidget* client = box->viewport();
    return QRect(client->mapToGlobal(QPoint(0, 0)), client->size());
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

void TMainForm::DragTo(TPaintBox* surface, int x, int y, bool lift)
{
    if (!FTracking || FDragIndex < 0)
        return;
    TPieceInfo& piece = Board.FPieces[FDragIndex];
    const int nx = x - FGrabX;
    const int ny = y - FGrabY;
    if (!lift && nx == piece.X && ny == piece.Y)
        return;
    piece.X = nx;
    piece.Y = ny;
    const QPoint screen = surface->mapToGlobal(QPoint(nx, ny));
    DrawDragImage(screen.x(), screen.y(), piece);
}

bool TMainForm::PickUp(int hit, int x, int y)
{
    FTracking = true;
    FPressX = x;
    FPressY = y;
    if (hit < 0) {
        PlayEffect(Infobank::SoundError);
        FDragIndex = -1;
        return false;
    }
    PlayEffect(Infobank::SoundPress);
    FDragIndex = PopupBlock(hit);
    TPieceInfo& piece = Board.FPieces[FDragIndex];
    FGrabX = x - piece.X;
    FGrabY = y - piece.Y;
    piece.State = psDragging;
    return true;
}

void TMainForm::PlayPaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    if (button != Qt::LeftButton || !PickUp(PieceAt(x, y), x, y))
        return;
    // The piece leaves the play area, which shows what lies under it, and
    // comes back lifted at the same place.
    InvalidatePiece(FDragIndex);
    PlayPaintBox->repaint();
    DragTo(PlayPaintBox, x, y, true);
}

void TMainForm::PlayPaintBoxMouseMove(Qt::KeyboardModifiers, int x, int y) { DragTo(PlayPaintBox, x, y); }

void TMainForm::PlayPaintBoxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    PlayRelease(button, x, y, false);
}

void TMainForm::PlayRelease(Qt::MouseButton button, int x, int y, bool fromDrawer)
{
    if (button != Qt::LeftButton || !FTracking)
        return;
    FTracking = false;
    if (FDragIndex < 0) {
        RestoreBackground();
        return;
    }
    PlayEffect(Infobank::SoundRelease);

    // Over the visible drawer the piece goes back to the drawer's end.
    if (ScreenClientRect(DrawerScrollBox).contains(PlayPaintBox->mapToGlobal(QPoint(x, y)))) {
        RestoreBackground();
        Board.FPieces[FDragIndex].State = psInDrawer;
        InvalidatePiece(FDragIndex);
        LayoutDrawer();
        QScrollBar* bar = DrawerScrollBox->verticalScrollBar();
        if (bar->isVisible())
            bar->setValue(bar->maximum());
        DrawerPaintBox->update();
        return;
    }

    TPieceInfo& piece = Board.FPieces[FDragIndex];
    const QPoint placed = KeepBodyInside(Board, piece, QPoint(x - FGrabX, y - FGrabY), PlayPaintBox->size());
    piece.X = placed.x();
    piece.Y = placed.y();

    if (!fromDrawer && IsClick(QPoint(placed.x() + FGrabX, placed.y() + FGrabY), QPoint(FPressX, FPressY))) {
        PlayEffect(Infobank::SoundRotate);
        TBusyCursor busy;
        TurnPiece(piece);
    } else if (FitsHome(Board, piece)) {
        TBusyCursor busy;
        PlayEffect(Infobank::SoundFixed);
        FixPiece(Board, piece);
        UpdateProgress();
    }

    if (piece.State == psDragging)
        piece.State = psOnBoard;
    RestoreBackground();
    InvalidatePiece(FDragIndex);
    FDragIndex = -1;
}

void TMainForm::DrawerPaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    if (button != Qt::LeftButton || !PickUp(DrawerPieceAt(x, y), x, y))
        return;
    // The pieces below close up at once, before the drag begins.
    LayoutDrawer();
    DrawerPaintBox->repaint();
    DragTo(DrawerPaintBox, x, y, true);
}

void TMainForm::DrawerPaintBoxMouseMove(Qt::KeyboardModifiers, int x, int y) { DragTo(DrawerPaintBox, x, y); }

void TMainForm::DrawerPaintBoxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    if (button != Qt::LeftButton || !FTracking)
        return;
    FTracking = false;
    RestoreBackground();
    if (FDragIndex < 0)
        return;
    TPieceInfo& piece = Board.FPieces[FDragIndex];
    if (ScreenClientRect(PlayScrollBox).contains(DrawerPaintBox->mapToGlobal(QPoint(x, y)))) {
        piece.State = psOnBoard;
        const QPoint onPlayArea = PlayPaintBox->mapFromGlobal(DrawerPaintBox->mapToGlobal(QPoint(piece.X, piece.Y)));
        piece.X = onPlayArea.x();
        piece.Y = onPlayArea.y();
        FTracking = true;
        PlayRelease(Qt::LeftButton, piece.X + FGrabX, piece.Y + FGrabY, true);
        return;
    }
    PlayEffect(Infobank::SoundError);
    piece.State = psInDrawer;
    LayoutDrawer();
    DrawerPaintBox->update();
}
