// The main window's unfinished game, kept on the disk and brought back at
// the next start: how in store/saved_game, when in play/game_flow.

#include "platform/application.h"
#include "platform/gauge.h"
#include "play/game_flow.h"
#include "play/interaction.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "store/saved_game.h"
#include "store/won_game.h"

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

void TMainForm::SaveGame(bool wait)
{
    if (!FFlow.Keeps() || !Board.HasPieces())
        return;
    Keeper().Save(Board, TGameProgress { FFlow.Level(), FFlow.PlayedTime() });
    if (wait) {
        Keeper().Flush();
        ReportStoreFailures();
    }
}

void TMainForm::DiscardGame()
{
    // At once: a finished game must not come back after a kill.
    Keeper().Discard();
    Keeper().Flush();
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
    // Won, and its time stored with the tables already: killed before the
    // file was forgotten. The time is not asked for a second time.
    if (EnteredAlready(game, Infobank::EnteredGame)) {
        Keeper().Resumed();
        DiscardGame();
        return;
    }
    // The picture as it was cut becomes the current one (the finished-picture
    // window shows it), then the board with its pieces takes its place. A
    // later cut on another board makes it anew from where it came from.
    const TPictureSource source = FFlow.SourceOfSaved(game.Board, Board);
    InstallBoxBitmap(game.Board.FBoxBitmap, game.Board.FGeometry);
    FFlow.SetSource(source);
    Board = std::move(game.Board);
    // The level the game was cut at: its table gets the time.
    CheckLevel(game.Progress.Level);
    PercentPie->SetMaxValue(Board.FPieceCount);
    PercentPie->SetMinValue(0);
    const int fixed = FixedCount(Board);
    PercentPie->SetProgress(fixed);
    LayoutDrawer();
    DrawerPaintBox->update();
    PlayScrollBoxResize();
    // All fixed: won, its time not yet entered. Else it waits for a move.
    CarryOut(FFlow.Resumed(game.Progress.Level, game.Progress.Elapsed, fixed >= Board.FPieceCount));
    Keeper().Resumed();
}
