// The main window's unfinished game: kept on the disk while it runs and
// brought back at the next start. Reading and writing live in
// store/saved_game.

#include "platform/application.h"
#include "platform/gauge.h"
#include "platform/tickcount.h"
#include "play/drag_session.h"
#include "shell/main_form.h"
#include "store/records.h"
#include "store/saved_game.h"

#include <QLabel>
#include <QTimer>

QString TMainForm::SavedGameFile() const { return DefaultSavedGameFile(); }

TGameKeeper& TMainForm::Keeper()
{
    if (!FKeeper) {
        FKeeper = std::make_unique<TGameKeeper>(SavedGameFile());
        ReportStoreFailures();
    }
    return *FKeeper;
}

bool TMainForm::GameInProgress() const { return FRunning && Board.HasPieces(); }

uint32_t TMainForm::PlayedTime() const
{
    // While the clock runs, FElapsed is behind by the time since its last
    // tick; paused or waiting for the first move, it is exact.
    if (FRunning && ClockTimer->isActive() && !FAwaitingMove)
        return FElapsed + (GetTickCount() - FLastTick);
    return FElapsed;
}

void TMainForm::SaveGame(bool wait)
{
    if (!GameInProgress())
        return;
    FLastSaveTick = GetTickCount();
    Keeper().Save(Board, TGameProgress { CheckedLevel(), PlayedTime() });
    if (wait) {
        Keeper().Flush();
        ReportStoreFailures();
    }
}

void TMainForm::ResumeSavedGame()
{
    TResumeResult saved = Keeper().Resume();
    if (saved.Status == TResumeStatus::None)
        return;
    if (saved.Status == TResumeStatus::Bad) {
        // After the window has come up, so that the box stands over it.
        QTimer::singleShot(0, this, [text = BadSavedGameText(saved)] { Application->ShowException(text); });
        return;
    }
    TLoadedGame& game = saved.Game;
    // The picture as it was cut becomes the current one (the finished-picture
    // window shows it), then the board with its pieces takes its place.
    SetFittedBoxBitmap(game.Board.FBoxBitmap);
    Board = std::move(game.Board);
    // The level the game was cut at: its table gets the time.
    switch (game.Progress.Level) {
    case 1: SetLevelChecked(CmMiddle, MiddleBtn); break;
    case 2: SetLevelChecked(CmAdvance, AdvanceBtn); break;
    case 3: SetLevelChecked(CmUser, UserBtn); break;
    default: SetLevelChecked(CmBasic, BasicBtn); break;
    }
    FCompleted = false;
    FRunning = true;
    FElapsed = game.Progress.Elapsed;
    PercentPie->SetMaxValue(Board.FPieceCount);
    PercentPie->SetMinValue(0);
    UpdateProgress();
    TimerText->setText(FormatTime(FElapsed / 1000));
    LayoutDrawer();
    DrawerPaintBox->update();
    PlayScrollBoxResize();
    FLastSaveTick = GetTickCount();
    if (FCompleted) {
        // Closed between the last piece and the clock's next tick: the
        // celebration and the high score are still to come.
        FAwaitingMove = false;
        FLastTick = GetTickCount();
        ClockTimer->start();
    } else {
        FAwaitingMove = true;
        ClockTimer->stop();
    }
    Keeper().Resumed();
}

void TMainForm::StartResumedClock()
{
    if (!FAwaitingMove)
        return;
    FAwaitingMove = false;
    FLastTick = GetTickCount();
    FLastSaveTick = FLastTick;
    if (FRunning && !FMinimized)
        ClockTimer->start();
}
