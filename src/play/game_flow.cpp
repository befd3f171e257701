#include "play/game_flow.h"

#include "pictures/fitting.h"

#include <algorithm>
#include <utility>

namespace {

using A = TFlowAction;

TFlowOutcome Of(std::initializer_list<TFlowAction> actions) { return TFlowOutcome { actions, true }; }

} // namespace

bool TFlowOutcome::Has(TFlowAction action) const
{
    return std::find(Actions.begin(), Actions.end(), action) != Actions.end();
}

TGameFlow::TGameFlow(TClock clock, bool minimizeConfirmed)
    : FClock(std::move(clock))
    , FMinimizeConfirmed(minimizeConfirmed)
{
}

TFlowCover TGameFlow::Cover() const
{
    if (FPhase == TFlowPhase::Waiting)
        return TFlowCover::Notice;
    if (FPhase == TFlowPhase::Paused && FPause == TPauseKind::Covered)
        return TFlowCover::Full;
    return TFlowCover::None;
}

bool TGameFlow::ClockRuns() const { return FPhase == TFlowPhase::Running || FCelebrating; }

bool TGameFlow::Keeps() const
{
    switch (FPhase) {
    case TFlowPhase::Waiting:
    case TFlowPhase::Running:
    case TFlowPhase::Paused:
    case TFlowPhase::Won:
        return true;
    case TFlowPhase::Over:
        return FEntryUnsaved;
    case TFlowPhase::NoGame:
        break;
    }
    return false;
}

uint32_t TGameFlow::PlayedTime() const
{
    // While the clock counts, Elapsed is behind by the time since the last
    // tick; in every other phase it is exact.
    if (FPhase == TFlowPhase::Running)
        return FElapsed + (FClock() - FLastTick);
    return FElapsed;
}

void TGameFlow::Count()
{
    const uint32_t now = FClock();
    FElapsed += now - FLastTick;
    FLastTick = now;
}

TFlowOutcome TGameFlow::NewGame(int level)
{
    FLevel = level;
    FPhase = TFlowPhase::Running;
    FPause = TPauseKind::None;
    FCompleted = false;
    FElapsed = 0;
    FLastTick = FClock();
    FLastSave = FLastTick;
    FBlinkCount = 0;
    FCelebrating = false;
    FEntryUnsaved = false;
    FReplayWaits = false;
    FGivenUp = false;
    // A new game replaces the unfinished one for good.
    return Of({ A::Discard, A::StartTimer });
}

TFlowOutcome TGameFlow::Resumed(int level, uint32_t elapsed, bool allFixed)
{
    FLevel = level;
    FCelebrating = false;
    FEntryUnsaved = false;
    FReplayWaits = false;
    FGivenUp = false;
    FPause = TPauseKind::None;
    FElapsed = elapsed;
    FLastTick = FClock();
    FLastSave = FLastTick;
    FCompleted = allFixed;
    if (!allFixed) {
        FPhase = TFlowPhase::Waiting;
        return Of({ A::StopTimer, A::ShowTime });
    }
    // Closed after its last piece: its time is final, and the celebration
    // and the name are still to come. No tick is counted again.
    return StartCelebration(Of({ A::ShowTime }));
}

TFlowOutcome TGameFlow::GameGone()
{
    FPhase = TFlowPhase::NoGame;
    FPause = TPauseKind::None;
    FCompleted = false;
    FCelebrating = false;
    FEntryUnsaved = false;
    FReplayWaits = false;
    FGivenUp = false;
    return Of({ A::StopTimer });
}

TFlowOutcome TGameFlow::LastPieceFixed()
{
    if (FPhase != TFlowPhase::Running && FPhase != TFlowPhase::Waiting && FPhase != TFlowPhase::Paused)
        return {};
    // The time is the moment of the last piece, not of the tick after it.
    if (FPhase == TFlowPhase::Running)
        Count();
    FCompleted = true;
    // The finished game is on the disk before anything else happens: a
    // kill during the celebration brings back the win with its time, not
    // the last autosave with pieces loose.
    return StartCelebration(Of({ A::ShowTime, A::SaveAndWait }));
}

TFlowOutcome TGameFlow::GoOn()
{
    FPhase = TFlowPhase::Running;
    FPause = TPauseKind::None;
    FLastTick = FClock();
    FLastSave = FLastTick;
    return Of({ A::StartTimer });
}

TFlowOutcome TGameFlow::Press(bool onPiece)
{
    // Played on after all: the next new game asks again.
    FGivenUp = false;
    if (FPhase == TFlowPhase::Waiting) {
        // Only a move starts the clock: a press beside the pieces may just
        // give the window the keyboard.
        if (!onPiece)
            return {};
        return GoOn();
    }
    if (FPhase == TFlowPhase::Paused && FPause == TPauseKind::Covered) {
        // The pieces are hidden: the press only lifts the cover.
        TFlowOutcome out = GoOn();
        out.PassOn = false;
        return out;
    }
    return {};
}

bool TGameFlow::HasPlayToLose(const TBoard& board) const
{
    const bool underWay = FPhase == TFlowPhase::Running || FPhase == TFlowPhase::Paused || FPhase == TFlowPhase::Waiting;
    // The last piece fixed and not yet noticed is a won game too.
    if (!underWay || FCompleted)
        return false;
    return std::any_of(board.FPieces.begin(), board.FPieces.end(),
        [](const TPieceInfo& piece) { return piece.State == psOnBoard || piece.State == psFixed; });
}

bool TGameFlow::MustAskBeforeNewGame(const TBoard& board, bool askOn) const
{
    return askOn && !FGivenUp && HasPlayToLose(board);
}

TFlowOutcome TGameFlow::PauseKey()
{
    switch (FPhase) {
    case TFlowPhase::Waiting:
        return GoOn();
    case TFlowPhase::Running: {
        Count();
        FPhase = TFlowPhase::Paused;
        if (FMinimizeConfirmed) {
            FPause = TPauseKind::Minimizing;
            return Of({ A::StopTimer, A::ShowTime, A::Save, A::Minimize, A::WatchMinimize });
        }
        FPause = TPauseKind::Covered;
        return Of({ A::StopTimer, A::ShowTime, A::Save });
    }
    case TFlowPhase::Paused:
        if (FPause == TPauseKind::Minimizing)
            return {}; // on its way
        return GoOn();
    case TFlowPhase::NoGame:
    case TFlowPhase::Won:
    case TFlowPhase::Over:
        // Nothing to pause; the window goes where it comes back for sure.
        if (FMinimizeConfirmed)
            return Of({ A::Minimize });
        return {};
    }
    return {};
}

TFlowOutcome TGameFlow::Minimized()
{
    if (FPhase == TFlowPhase::Waiting)
        return Of({ A::Save });
    // A minimize that came after the watch gave up on it, or the player's
    // own of the covered board: away like any other, and back the same way.
    if (FPhase == TFlowPhase::Paused && FPause == TPauseKind::Covered && FMinimizeConfirmed) {
        FPause = TPauseKind::Minimized;
        return {};
    }
    if (FPhase != TFlowPhase::Running)
        return {}; // asked for by Space (its echo), or nothing counts: nothing changes
    Count();
    FPhase = TFlowPhase::Paused;
    // Where the window system does not say it took the window away, the
    // window may be back at once without a word: the board stays covered.
    FPause = FMinimizeConfirmed ? TPauseKind::Minimized : TPauseKind::Covered;
    return Of({ A::StopTimer, A::ShowTime, A::Save });
}

TFlowOutcome TGameFlow::Restored()
{
    if (FPhase != TFlowPhase::Paused)
        return {};
    if (FPause == TPauseKind::Minimized)
        return GoOn();
    // While a minimize is under way the window manager may report a state
    // of the window that is not yet minimized (its maximized state brought
    // up to date, say) and minimize it right after: no answer either way.
    // Whether it went is told by its going off the screen, or else by the
    // watch.
    return {};
}

TFlowOutcome TGameFlow::Hidden()
{
    // Off the screen after a minimize was asked for: it was done.
    if (FPhase == TFlowPhase::Paused && FPause == TPauseKind::Minimizing)
        FPause = TPauseKind::Minimized;
    return {};
}

TFlowOutcome TGameFlow::Exposed()
{
    // Back on the screen after it was taken away: restored, whether or not
    // the window system said so in other words.
    if (FPhase == TFlowPhase::Paused && FPause == TPauseKind::Minimized)
        return GoOn();
    return {};
}

TFlowOutcome TGameFlow::Activated() { return {}; }

TFlowOutcome TGameFlow::MinimizeOverdue()
{
    if (FPhase != TFlowPhase::Paused || FPause != TPauseKind::Minimizing)
        return {};
    // Still on the screen: the window system did not minimize it. The
    // window takes its normal state back, covered.
    FPause = TPauseKind::Covered;
    return Of({ A::Unminimize });
}

TFlowOutcome TGameFlow::StartCelebration(TFlowOutcome out)
{
    FPhase = TFlowPhase::Won;
    FPause = TPauseKind::None;
    FCelebrating = true;
    FBlinkCount = 6;
    FInterval = 500;
    // Six exchanges on the ticks to come, the end on the seventh.
    out.Actions.insert(out.Actions.end(), { A::SetInterval, A::StartTimer, A::RepaintPlay });
    return out;
}

TFlowOutcome TGameFlow::EndCelebration(TFlowOutcome out)
{
    FInterval = 1000;
    FCelebrating = false;
    FBlinkCount = 0;
    out.Actions.insert(out.Actions.end(), { A::SetInterval, A::StopTimer, A::PlayWinSound });
    if (FLevel >= 0 && FLevel <= 2) {
        out.Actions.push_back(A::AskHighScore);
        return out; // still kept until the answer
    }
    // Custom grids have no table: the game is done with.
    FPhase = TFlowPhase::Over;
    out.Actions.push_back(A::Discard);
    return out;
}

TFlowOutcome TGameFlow::WinBeforeCommand(bool replayAfter)
{
    if (FPhase != TFlowPhase::Won || FClosed)
        return {};
    if (!FCelebrating) {
        // The name is being asked for further up: the command comes after.
        if (replayAfter)
            FReplayWaits = true;
        return {};
    }
    TFlowOutcome out;
    // The colours end as they began.
    if (FBlinkCount % 2 != 0)
        out.Actions.push_back(A::BlinkClock);
    return EndCelebration(std::move(out));
}

TFlowOutcome TGameFlow::Tick(bool dragOpen)
{
    TFlowOutcome out;
    if (FPhase == TFlowPhase::Running) {
        Count();
        out.Actions.push_back(A::ShowTime);
        if (!dragOpen && FLastTick - FLastSave >= FlowSaveInterval) {
            // Between two moves, never while a piece is in the air.
            FLastSave = FLastTick;
            out.Actions.push_back(A::Save);
        }
    }
    if (!FCelebrating)
        return out;
    if (FBlinkCount >= 1) {
        --FBlinkCount;
        out.Actions.push_back(A::BlinkClock);
        return out;
    }
    return EndCelebration(std::move(out));
}

TFlowOutcome TGameFlow::HighScoreAnswered(bool entered)
{
    // A close during the name (the session ends) keeps the game to finish
    // at the next start: whatever the box held is not an answer.
    if (FPhase != TFlowPhase::Won || FCelebrating || FClosed)
        return {};
    FPhase = TFlowPhase::Over;
    TFlowOutcome out;
    if (entered) {
        // The name is on the disk before the game is forgotten; the game
        // goes only once the settings say they were written (SettingsSaved).
        FEntryUnsaved = true;
        out = Of({ A::SaveSettings, A::ShowHighScores });
    } else {
        out = Of({ A::Discard });
    }
    if (std::exchange(FReplayWaits, false))
        out.Actions.push_back(A::Replay);
    return out;
}

TFlowOutcome TGameFlow::SettingsSaved(bool written)
{
    if (!written || !FEntryUnsaved)
        return {};
    FEntryUnsaved = false;
    return Of({ A::Discard });
}

TFlowOutcome TGameFlow::Close()
{
    if (FClosed)
        return {};
    FClosed = true;
    TFlowOutcome out;
    if (Keeps())
        out.Actions.push_back(A::SaveAndWait);
    out.Actions.push_back(A::StopTimer);
    return out;
}

bool TGameFlow::FirstShowing()
{
    const bool first = !FShown;
    FShown = true;
    return first;
}

void TGameFlow::SetSource(const TPictureSource& source)
{
    FSource = source;
    FHasNextCut = false;
    FNextCut = {};
}

const QImage* TGameFlow::NextCutFor(const TBoardGeometry& g) const
{
    return FHasNextCut && FNextCut.Geometry == g ? &FNextCut.Picture : nullptr;
}

void TGameFlow::SetNextCut(const TBoardGeometry& g, QImage picture)
{
    FNextCut = { g, std::move(picture) };
    FHasNextCut = true;
}

QImage TGameFlow::NextCutPicture(const TBoardGeometry& g, const QImage& current, const TBoardGeometry& currentGeometry)
{
    if (g == currentGeometry)
        return current;
    if (const QImage* made = NextCutFor(g))
        return *made;
    QImage fitted;
    try {
        fitted = PictureForBox(FSource, g.BoardBox());
    } catch (const std::exception&) {
        fitted = FitPicture(current, g.BoardBox());
    }
    SetNextCut(g, fitted);
    return fitted;
}

TPictureSource TGameFlow::SourceOfSaved(const TBoard& saved, const TBoard& current) const
{
    // The start picture is on the board already: no second reading of a photo.
    if (current.FGeometry == saved.FGeometry && SamePicture(current.FBoxBitmap, saved.FBoxBitmap))
        return FSource;
    return PictureSourceOf(saved.FBoxBitmap, saved.FGeometry.BoardBox(), FSource);
}
