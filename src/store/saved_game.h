#pragma once
// The unfinished game: written to a file of its own in the player's data
// folder while a game is under way, read back at the next start.
//
// The file holds the picture exactly as it was cut (PNG), the grid, the
// board's geometry and place, every piece's home, state, place, body offsets,
// turns and edges in stacking order, the level and the time played. The
// pieces' bitmaps are not stored: they are cut again from the picture and the
// edges and turned as recorded, which gives the same pixels; whatever the
// file says about a piece's body and a fixed piece's place must agree with
// that cut, or the file counts as damaged. The layout is documented in the
// README ("The unfinished game").
//
// Widget-free: the window feeds a board and a few numbers and gets a board
// back.

#include "puzzle/board.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

inline constexpr char SavedGameMagic[8] = { 'Q', 'L', 'T', 'R', 'S', 'A', 'V', 'E' };
// The newest format this game reads. Version 1 holds grids up to 12 x 12 and
// is still written for them, so that older copies of the game read them;
// version 2, the same layout, holds grids up to 40 x 40.
inline constexpr uint32_t SavedGameVersion = 2;
inline constexpr int SavedGameHeaderSize = 24;
inline constexpr int SavedPieceSize = 41;
inline constexpr int SavedGridLimitV1 = 12;
inline constexpr int SavedGridLimit = 40;
// A saved game larger than this is not one of ours: the largest board's
// picture compresses to a fraction of it. Only this much is ever read.
inline constexpr qint64 SavedGameMaxFileSize = 256LL * 1024 * 1024;

// What a saved game is besides the board.
struct TGameProgress {
    int Level = 0;            // 0 Basic, 1 Middle, 2 Advance, 3 User
    uint32_t Elapsed = 0;     // milliseconds played
};

// Everything of a game but the picture's pixels, copied off the board on the
// thread that owns it: cheap, so that it can be taken between two moves.
struct TGameSnapshot {
    TGameProgress Progress;
    TBoardGeometry Geometry;
    int BoardLeft = 0;
    int BoardTop = 0;
    int Cols = 0;
    int Rows = 0;
    QImage Picture;           // shares the board's pixels; never written to
    QByteArray Pieces;        // the piece records as the file holds them
};

TGameSnapshot SnapshotGame(const TBoard& board, const TGameProgress& progress);

// The picture as the file holds it, lossless.
QByteArray EncodePicture(const QImage& picture);

// The whole file. encodedPicture, when given, is EncodePicture(snapshot's
// picture) made earlier.
QByteArray SerializeGame(const TGameSnapshot& snapshot, const QByteArray* encodedPicture = nullptr);
QByteArray SerializeGame(const TBoard& board, const TGameProgress& progress);

// A saved game read back, or why it could not be.
struct TLoadedGame {
    bool Ok = false;
    QString Error;            // for the developer; the player gets one sentence
    TGameProgress Progress;
    TBoard Board;             // cut again, every bitmap in place
};

// Reads a whole file's bytes. Every count, size and number is checked before
// anything is allocated by it or cut from it.
TLoadedGame ParseSavedGame(const QByteArray& bytes);

// Where the unfinished game lives: "unfinished-game.dat" in the per-user
// data folder (on Linux ~/.local/share/Tolvenar/Quiltra).
QString DefaultSavedGameFile();

// Reads the file at path if it is a regular file (through a link too), never
// more than limit bytes: a FIFO, a device, a folder or a longer file is
// refused without waiting or reading on. Missing is a file that is not there.
enum class TReadOutcome { Read, Missing, NotAFile, TooLarge, Failed };
TReadOutcome ReadRegularFile(const QString& path, qint64 limit, QByteArray& bytes, QString& why);

// The few things the keeper does to the disk and to its note in the
// settings, each replaceable so that tests can play a full disk or a
// read-only folder whoever runs them.
struct TKeeperDisk {
    // The file replaced by bytes at once: the old file or the new one is
    // there, never a mix. False, with why, when it could not be.
    std::function<bool(const QString& file, const QByteArray& bytes, QString& why)> Replace;
    // True when no file is left at that name.
    std::function<bool(const QString& file)> Remove;
    // The file cut to nothing where it stands.
    std::function<bool(const QString& file)> Empty;
    // Renamed, never over a name already taken.
    std::function<bool(const QString& from, const QString& to)> Rename;
    std::function<QString()> ReadNote;
    std::function<bool(const QString& note)> WriteNote;
};
TKeeperDisk RealKeeperDisk();

// What the next start finds.
enum class TResumeStatus {
    None,   // no saved game
    Ready,  // Game holds it
    Bad,    // it could not be read and has been moved aside
};

struct TResumeResult {
    TResumeStatus Status = TResumeStatus::None;
    TLoadedGame Game;
    QString MovedTo;          // the damaged file's new name, for Bad; empty
                              // when it had to stay where it was (noted, so
                              // that no later start brings it up again)
};

// The one sentence the player is told of a saved game that could not be read.
QString BadSavedGameText(const TResumeResult& result);

// Keeps one game's file: writes it atomically (the old file or the new one,
// never a mix) on a worker thread of its own, so that neither the picture's
// encoding nor the disk holds the caller; removes it; reads it back. Requests
// run in order; a write waiting behind another is replaced by a newer one.
//
// A request that fails is never taken for done: a save that could not be
// written leaves no older state of the game to come back in its place, and a
// game forgotten (finished, replaced) never comes back although its file
// could not be removed. Such a file is emptied where it stands or, when even
// that is refused, noted in the settings as one to pass over. Failures are
// kept for the window to take and tell.
class TGameKeeper {
public:
    explicit TGameKeeper(QString fileName, TKeeperDisk disk = RealKeeperDisk());
    ~TGameKeeper(); // finishes what was asked

    const QString& FileName() const { return FFileName; }

    // Copies the game off the board now, writes it later.
    void Save(const TBoard& board, const TGameProgress& progress);
    // Forgets the saved game (a finished game, a new one).
    void Discard();
    // Waits until every request so far is on the disk.
    void Flush();

    // Reads the saved game. One that cannot be read is moved aside under a
    // free name ("<file>.bad", "<file>.bad-2", ...) with its bytes as they
    // were, and reported once. A resume is marked as under way until
    // Resumed() or the next save or discard: a start that finds the mark
    // (the last resume was killed or crashed) tries once more, and one that
    // finds the mark of that second try moves the file aside instead.
    TResumeResult Resume();
    // The resumed game has been taken over by the window.
    void Resumed();

    // Called on the keeper's own thread right after a request failed; it
    // must only pass the word on (the window takes the failures itself).
    std::function<void()> OnFailure;
    // The failures since the last call, for the developer; empty if none.
    QStringList TakeFailures();

    // Writes done, for the benchmarks and tests.
    int WritesDone() const;

private:
    struct TJob {
        bool Remove = false;
        TGameSnapshot Snapshot;
    };
    void Post(TJob job);
    void Run();
    void Carry(TJob& job);
    bool Write(const TGameSnapshot& snapshot, QString& why);
    bool Forget(QString& why);
    void Failed(const QString& why);
    QString MoveAside();
    QString ResumeMark() const { return FFileName + QStringLiteral(".resuming"); }
    void ClearResumeMark();

    QString FFileName;
    TKeeperDisk FDisk;
    QStringList FFailures;     // under FLock
    bool FResumeMarked = false; // under FLock
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::optional<TJob> FPending;
    bool FBusy = false;
    bool FStop = false;
    int FWrites = 0;
    // The encoding of the last picture written, owned by the worker.
    qint64 FPictureKey = 0;
    QImage FPictureHeld; // keeps the key from being reused by another image
    QByteArray FPictureBytes;
    std::thread FWorker;
};
