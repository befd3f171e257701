#pragma once
// The flow of one game apart from any window: whether a game is under way,
// waits for its first move, is paused, celebrated or over; its clock; when
// it is written to its file and when that file is forgotten; and which
// picture the next cut is made from. The window feeds every event that
// matters to the flow and carries out the actions that come back, in their
// order; it keeps no flags of its own about the game.
//
// The clock is a function of milliseconds in wrapping unsigned 32-bit
// arithmetic (the platform's tick count in the game, a plain number in
// tests); only differences of two readings are ever used.

#include "pictures/board_picture.h"
#include "puzzle/board.h"
#include "puzzle/board_geometry.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <vector>

enum class TFlowPhase {
    NoGame,   // nothing cut yet, or the pieces were freed
    Waiting,  // a game brought back from its file waits for its first move
    Running,  // the clock counts
    Paused,   // the clock stands; see TPauseKind
    Won,      // every piece fixed: the blink, the win sound, the name
    Over,     // celebrated and entered (or not fast enough)
};

enum class TPauseKind {
    None,
    Minimizing, // asked the window system to minimize; not yet confirmed
    Minimized,  // the window system has taken the window away
    Covered,    // the window stays, the board hidden under a notice
};

// What the play area and the drawer show over the game.
enum class TFlowCover {
    None,
    Notice, // a small 暫停 notice, the pieces visible and playable
    Full,   // the pieces hidden under 暫停; a click or Space goes on
};

enum class TFlowAction {
    StopTimer,
    StartTimer,     // with Interval()
    SetInterval,    // Interval() changed
    ShowTime,       // the clock shows Elapsed()
    BlinkClock,     // the clock's colours exchanged once
    RepaintPlay,    // the play area anew (the whole picture once won)
    Save,           // the game to its file, in the background
    SaveAndWait,    // the same, and wait until it is on the disk
    Discard,        // the file forgotten, at once
    Minimize,       // ask the window system to minimize the window
    WatchMinimize,  // call MinimizeOverdue() after a short while
    Unminimize,     // the window back to its normal state
    PlayWinSound,   // synchronously
    AskHighScore,   // ask for a name if fast enough, then HighScoreAnswered()
    SaveSettings,   // settings and high scores to the disk now, then SettingsSaved()
    ShowHighScores, // the high-score tables
    Replay,         // a new game, from the queue
};

struct TFlowOutcome {
    std::vector<TFlowAction> Actions;
    // Whether a press goes on to the pieces (false when it only woke the game).
    bool PassOn = true;

    bool Has(TFlowAction action) const;
};

// The picture of the next cut: the current picture fitted anew into the
// board the next cut will be made on.
struct TNextCut {
    TBoardGeometry Geometry;
    QImage Picture;
};

class TGameFlow {
public:
    using TClock = std::function<uint32_t()>;

    // minimizeConfirmed: whether this window system takes a window away when
    // asked and says so (X11, Windows, macOS). Elsewhere a pause covers the
    // board instead and never depends on the window system.
    TGameFlow(TClock clock, bool minimizeConfirmed);

    // ---- Events ------------------------------------------------------------
    // A new game has been cut at level (0..2 preset, 3 custom).
    TFlowOutcome NewGame(int level);
    // A game read back from its file: its level and time; allFixed when it
    // had been finished (closed during the celebration or before it).
    TFlowOutcome Resumed(int level, uint32_t elapsed, bool allFixed);
    // The pieces were freed: no game any more.
    TFlowOutcome GameGone();
    // The last piece has been fixed: the clock stops there, the finished
    // game goes to the disk and the celebration begins.
    TFlowOutcome LastPieceFixed();
    // A left press on a piece or elsewhere on the play area or the drawer.
    TFlowOutcome Press(bool onPiece);
    // The pause command (Space).
    TFlowOutcome PauseKey();
    // The window's own state as the window system reports it.
    TFlowOutcome Minimized();
    TFlowOutcome Restored();
    TFlowOutcome Hidden();   // unmapped or hidden: nothing of it on the screen
    TFlowOutcome Exposed();  // on the screen again
    TFlowOutcome Activated();
    // The short while after a minimize request has passed.
    TFlowOutcome MinimizeOverdue();
    // The clock's timer; dragOpen when a piece is in the air.
    TFlowOutcome Tick(bool dragOpen = false);
    // The name was asked for (entered true) or the time was not fast enough.
    TFlowOutcome HighScoreAnswered(bool entered);
    // The settings asked for by SaveSettings were written (or not).
    TFlowOutcome SettingsSaved(bool written);
    // A command that replaces the game (Replay, a level, a new picture)
    // comes: a won game's celebration ends at once and its time is entered
    // first. While the name is being asked for already (further up), the
    // game stays Won and the command cannot go on; a replay (replayAfter)
    // then comes after the answer.
    TFlowOutcome WinBeforeCommand(bool replayAfter);
    // The window closes, or the desktop session ends: kept as at a close.
    TFlowOutcome Close();
    TFlowOutcome SessionEnd() { return Close(); }
    // A new picture became the current one: the design counts its time from
    // nothing.
    void PictureChanged() { FElapsed = 0; }
    // The window is shown for the first time (true once).
    bool FirstShowing();
    // The player agreed to give the game under way up: the new game that
    // the command goes on to asks no more. A press in the game (playing on)
    // and the next game forget it.
    void GiveUp() { FGivenUp = true; }

    // ---- State -------------------------------------------------------------
    TFlowPhase Phase() const { return FPhase; }
    TPauseKind Pause() const { return FPhase == TFlowPhase::Paused ? FPause : TPauseKind::None; }
    TFlowCover Cover() const;
    // A game is under way and its clock counts (or counted before a pause):
    // the design's "running" flag.
    bool Running() const { return FPhase == TFlowPhase::Running || FPhase == TFlowPhase::Paused; }
    // Every piece is fixed.
    bool Completed() const { return FCompleted; }
    bool Waiting() const { return FPhase == TFlowPhase::Waiting; }
    // The clock's timer should be running now.
    bool ClockRuns() const;
    // A game worth keeping in its file: under way, waiting, or won and its
    // time not yet entered, or entered but not yet on the disk.
    bool Keeps() const;
    // The name was entered and the settings that hold it could not be
    // written yet: the finished game stays on the disk meanwhile.
    bool EntryUnsaved() const { return FEntryUnsaved; }
    bool Closed() const { return FClosed; }
    int Level() const { return FLevel; }
    // Milliseconds counted up to the last tick (exact while not counting).
    uint32_t Elapsed() const { return FElapsed; }
    uint32_t LastTick() const { return FLastTick; }
    // The time played up to now: what a save writes.
    uint32_t PlayedTime() const;
    int BlinkCount() const { return FBlinkCount; }
    int Interval() const { return FInterval; }
    bool MinimizeConfirmed() const { return FMinimizeConfirmed; }
    void SetMinimizeConfirmed(bool confirmed) { FMinimizeConfirmed = confirmed; }

    // A new game now would throw away one the player has played: under way
    // (counting, paused, or waiting after a resume), not won, and with a
    // piece on the play area, loose or fixed. Pieces only in the drawer are
    // no play to lose; a won game is kept whatever comes.
    bool HasPlayToLose(const TBoard& board) const;
    // Whether a new game must first be agreed to: there is play to lose,
    // the player wants the question (askOn), and has not answered it yet.
    bool MustAskBeforeNewGame(const TBoard& board, bool askOn) const;

    // ---- The picture -------------------------------------------------------
    const TPictureSource& Source() const { return FSource; }
    // Where the picture of a saved board came from: the current source when
    // it gives those pixels (current is its board now), a built-in sample
    // that does, or the saved picture itself.
    TPictureSource SourceOfSaved(const TBoard& saved, const TBoard& current) const;
    void SetSource(const TPictureSource& source);
    // The picture fitted for the next cut, when it was made for geometry g.
    const QImage* NextCutFor(const TBoardGeometry& g) const;
    void SetNextCut(const TBoardGeometry& g, QImage picture);
    // The picture the next cut on a board of geometry g is made from and
    // judged by: current (fitted for currentGeometry) when the board is the
    // same, else made anew from the source and kept for that cut; should the
    // source fail (a file gone since), current stretched.
    QImage NextCutPicture(const TBoardGeometry& g, const QImage& current, const TBoardGeometry& currentGeometry);

private:
    void Count();          // brings Elapsed up to now
    TFlowOutcome GoOn();   // from a pause or the wait: the clock counts again
    TFlowOutcome StartCelebration(TFlowOutcome out);
    TFlowOutcome EndCelebration(TFlowOutcome out);

    TClock FClock;
    bool FMinimizeConfirmed;
    TFlowPhase FPhase = TFlowPhase::NoGame;
    TPauseKind FPause = TPauseKind::None;
    bool FCompleted = false;
    bool FClosed = false;
    bool FShown = false;
    bool FCelebrating = false; // Won, and the blink still goes on
    bool FEntryUnsaved = false;
    bool FReplayWaits = false;  // a replay came while the name was asked for
    bool FGivenUp = false;     // the player agreed to a new game
    int FLevel = 0;
    uint32_t FElapsed = 0;
    uint32_t FLastTick = 0;
    uint32_t FLastSave = 0;
    int FBlinkCount = 0;
    int FInterval = 1500;
    TPictureSource FSource;
    TNextCut FNextCut;
    bool FHasNextCut = false;
};

// Every half minute of play the game is written; a crash loses no more.
inline constexpr uint32_t FlowSaveInterval = 28000;
// How long a minimize may take before the pause covers the board instead.
inline constexpr int FlowMinimizeWait = 1000;
