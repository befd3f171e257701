// The flow of a game on the main window: starting one.

#include "platform/application.h"
#include "platform/gauge.h"
#include "platform/tickcount.h"
#include "shell/main_form.h"
#include "store/infobank.h"

#include <QApplication>
#include <QScrollArea>
#include <QTimer>

namespace {

// The hourglass for as long as the game is busy.
struct TBusyCursor {
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

QSize TMainForm::LevelGrid() const
{
    const bool upright = Board.FBoxBitmap.width() < Board.FBoxBitmap.height();
    auto grid = [upright](int cols, int rows) { return upright ? QSize(rows, cols) : QSize(cols, rows); };
    switch (CheckedLevel()) {
    case 1: return grid(8, 6);
    case 2: return grid(12, 9);
    case 3: return QSize(Infobank::UserDefineH, Infobank::UserDefineV); // never exchanged
    default: return grid(4, 3);
    }
}

void TMainForm::CmResetClick()
{
    TBusyCursor busy;
    FRunning = false;
    FCompleted = false;
    ClockTimer->stop();

    const QSize grid = LevelGrid();
    Board.SetGrid(grid.width(), grid.height());

    GeneratePuzzle();
    LayoutDrawer();
    DrawerPaintBox->update();

    FElapsed = 0;
    FLastTick = GetTickCount();
    FRunning = true;
    FCompleted = false;
    ClockTimer->start();

    PercentPie->SetMaxValue(Board.FPieceCount);
    PercentPie->SetMinValue(0);
    PercentPie->SetProgress(0);

    // Clicks made while the puzzle was being cut are dropped.
    DiscardPendingMouseInput(this);
}
