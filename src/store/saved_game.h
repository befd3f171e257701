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
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

inline constexpr char SavedGameMagic[8] = { 'Q', 'L', 'T', 'R', 'S', 'A', 'V', 'E' };
inline constexpr uint32_t SavedGameVersion = 1;
inline constexpr int SavedGameHeaderSize = 24;
inline constexpr int SavedPieceSize = 41;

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

// What the next start finds.
enum class TResumeStatus {
    None,   // no saved game
    Ready,  // Game holds it
    Bad,    // it could not be read and has been moved aside
};

struct TResumeResult {
    TResumeStatus Status = TResumeStatus::None;
    TLoadedGame Game;
    QString MovedTo;          // the damaged file's new name, for Bad
};

// Keeps one game's file: writes it atomically (the old file or the new one,
// never a mix) on a worker thread of its own, so that neither the picture's
// encoding nor the disk holds the caller; removes it; reads it back. Requests
// run in order; a write waiting behind another is replaced by a newer one.
class TGameKeeper {
public:
    explicit TGameKeeper(QString fileName);
    ~TGameKeeper(); // finishes what was asked

    const QString& FileName() const { return FFileName; }

    // Copies the game off the board now, writes it later.
    void Save(const TBoard& board, const TGameProgress& progress);
    // Forgets the saved game (a finished game, a new one).
    void Discard();
    // Waits until every request so far is on the disk.
    void Flush();

    // Reads the saved game. One that cannot be read is moved aside as
    // "<file>.bad" (an older one there is replaced) and reported once.
    TResumeResult Resume();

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

    QString FFileName;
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
