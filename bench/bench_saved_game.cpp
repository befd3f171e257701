// The unfinished game: what saving a 144-piece game costs the window's
// thread and the writer's, what reading it back costs at start, and a drag
// while the writer is at work; the same for 1,600 pieces on the huge board
// at 2x, with the memory reading back takes.

#include "play/interaction.h"
#include "puzzle/generate.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "store/saved_game.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

namespace {

// Detail and noise, as a photograph has: the picture compresses as badly as
// a real one.
QImage Photo(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    uint32_t s = 12345;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            const int noise = int(s >> 28);
            row[x] = qRgb((x / 2 + noise) & 255, (y / 2 + noise) & 255, ((x + y) / 4 + noise) & 255);
        }
    }
    return picture;
}

// A 12 x 12 game on the classic board, a third of it fixed, a third loose.
void GameInProgress(TBoard& board)
{
    board.FBoxBitmap = Photo(500, 400);
    board.FBoardLeft = board.FBoardTop = 2;
    board.SetGrid(12, 12);
    TRandom random;
    TGenerateHooks hooks;
    hooks.Clock = [] { return uint32_t(7); };
    GeneratePuzzle(&board, 0, random, hooks);
    int k = 0;
    for (TPieceInfo& piece : board.FPieces) {
        if (k % 3 == 0 && piece.Turns == 0) {
            FixPiece(board, piece);
        } else if (k % 3 == 1) {
            piece.State = psOnBoard;
            piece.X = (k * 97) % 1000;
            piece.Y = (k * 61) % 700;
        }
        ++k;
    }
}

// A 40 x 40 game on the huge board at 2x (2000 x 1600 board pixels), a
// third fixed, a third loose.
void LargestGame(TBoard& board)
{
    board.FGeometry = MakeBoardGeometry(bsHuge, {}, 2.0);
    board.FBoxBitmap = Photo(2000, 1600);
    board.FBoardLeft = board.FBoardTop = 2;
    board.SetGrid(40, 40);
    TRandom random;
    TGenerateHooks hooks;
    hooks.Clock = [] { return uint32_t(7); };
    GeneratePuzzle(&board, 0, random, hooks);
    int k = 0;
    for (TPieceInfo& piece : board.FPieces) {
        if (k % 3 == 0 && piece.Turns == 0) {
            FixPiece(board, piece);
        } else if (k % 3 == 1) {
            piece.State = psOnBoard;
            piece.X = (k * 97) % 2000;
            piece.Y = (k * 61) % 1600;
        }
        ++k;
    }
}

// A field of /proc/self/status in MB; VmHWM is the resident high-water mark.
double ProcStatusMB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Starts the high-water mark afresh from what is resident now (Linux 4.0+).
bool ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// The window thread's share of a save: the pieces copied off the board.
static void BM_SaveSnapshot(benchmark::State& state)
{
    TBoard board;
    GameInProgress(board);
    for (auto _ : state)
        benchmark::DoNotOptimize(SnapshotGame(board, TGameProgress { 3, 1000 }));
}
BENCHMARK(BM_SaveSnapshot)->Unit(benchmark::kMicrosecond);

// The writer's share, the first save of a game: the picture encoded and the
// file put together. Later saves reuse the encoded picture (next).
static void BM_SaveSerialize(benchmark::State& state)
{
    TBoard board;
    GameInProgress(board);
    const TGameSnapshot snapshot = SnapshotGame(board, TGameProgress { 3, 1000 });
    qsizetype size = 0;
    for (auto _ : state)
        size = SerializeGame(snapshot).size();
    state.counters["file_bytes"] = double(size);
}
BENCHMARK(BM_SaveSerialize)->Unit(benchmark::kMillisecond);

static void BM_SaveSerializeEncoded(benchmark::State& state)
{
    TBoard board;
    GameInProgress(board);
    const TGameSnapshot snapshot = SnapshotGame(board, TGameProgress { 3, 1000 });
    const QByteArray picture = EncodePicture(snapshot.Picture);
    for (auto _ : state)
        benchmark::DoNotOptimize(SerializeGame(snapshot, &picture));
}
BENCHMARK(BM_SaveSerializeEncoded)->Unit(benchmark::kMicrosecond);

// A whole save as the game asks for it, waited for: snapshot, writer thread,
// the file written beside and renamed over the old one.
static void BM_SaveToDisk(benchmark::State& state)
{
    QTemporaryDir folder;
    TBoard board;
    GameInProgress(board);
    TGameKeeper keeper(folder.filePath(QStringLiteral("unfinished-game.dat")));
    keeper.Save(board, {});
    keeper.Flush(); // the picture encoded once, as after a game's first save
    for (auto _ : state) {
        keeper.Save(board, TGameProgress { 3, 1000 });
        keeper.Flush();
    }
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reading it back at start: checks, the picture decoded, 144 pieces cut.
static void BM_ResumeParse(benchmark::State& state)
{
    TBoard board;
    GameInProgress(board);
    const QByteArray bytes = SerializeGame(board, TGameProgress { 3, 1000 });
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseSavedGame(bytes).Ok);
}
BENCHMARK(BM_ResumeParse)->Unit(benchmark::kMillisecond);

// One pointer move of a lifted piece over 144 pieces while another thread
// writes the game again and again, each time encoding the picture anew (the
// worst a save can do): range 0 with the writer idle, 1 with it busy.
static void BM_DragMoveWhileSaving(benchmark::State& state)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    Infobank::LoadSettings();
    TMainForm form;
    form.CmSound->SetChecked(false);
    GameInProgress(form.Board);
    for (TPieceInfo& piece : form.Board.FPieces)
        if (piece.State != psFixed) {
            piece.State = psOnBoard;
            piece.X = (piece.HomeIndex * 97) % 1000;
            piece.Y = (piece.HomeIndex * 61) % 700;
        }
    form.PlayPaintBox->resize(1200, 900);
    const TPieceInfo& top = form.Board.FPieces.back();
    const QSize body = top.Turns % 2 == 0 ? QSize(form.Board.FPieceWidth, form.Board.FPieceHeight)
                                          : QSize(form.Board.FPieceHeight, form.Board.FPieceWidth);
    const int px = top.X + top.BodyX + body.width() / 2;
    const int py = top.Y + top.BodyY + body.height() / 2;

    // The writer works on a snapshot taken on this thread, as the game's does.
    const TGameSnapshot snapshot = SnapshotGame(form.Board, TGameProgress { 3, 1000 });
    QTemporaryDir folder;
    std::atomic<bool> stop = false;
    std::atomic<int> writes = 0;
    std::thread writer;
    if (state.range(0) == 1)
        writer = std::thread([&] {
            while (!stop) {
                const QByteArray bytes = SerializeGame(snapshot);
                QSaveFile file(folder.filePath(QStringLiteral("unfinished-game.dat")));
                if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
                    file.commit();
                ++writes;
            }
        });

    form.PlayPaintBoxMouseDown(Qt::LeftButton, {}, px, py);
    if (form.FDragIndex < 0) {
        stop = true;
        if (writer.joinable())
            writer.join();
        state.SkipWithError("the press lifted no piece");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 200;
        form.PlayPaintBoxMouseMove({}, px + step, py + step / 2);
    }
    form.CancelDrag();
    stop = true;
    if (writer.joinable())
        writer.join();
    state.counters["saves_meanwhile"] = double(writes.load());
}
BENCHMARK(BM_DragMoveWhileSaving)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The window thread's share of a save at 1,600 pieces: the target is 1 ms.
static void BM_SaveSnapshotLargest(benchmark::State& state)
{
    TBoard board;
    LargestGame(board);
    for (auto _ : state)
        benchmark::DoNotOptimize(SnapshotGame(board, TGameProgress { 3, 1000 }));
}
BENCHMARK(BM_SaveSnapshotLargest)->Unit(benchmark::kMicrosecond);

// The writer's share at 1,600 pieces, the picture encoded anew.
static void BM_SaveSerializeLargest(benchmark::State& state)
{
    TBoard board;
    LargestGame(board);
    const TGameSnapshot snapshot = SnapshotGame(board, TGameProgress { 3, 1000 });
    qsizetype size = 0;
    for (auto _ : state)
        size = SerializeGame(snapshot).size();
    state.counters["file_bytes"] = double(size);
}
BENCHMARK(BM_SaveSerializeLargest)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading a 1,600-piece game back from its file at start: the target is
// 0.5 s. peak_MB is the process's resident high-water mark while reading,
// held_MB what it held before (the benchmark's own board among it).
static void BM_ResumeLargest(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("unfinished-game.dat"));
    {
        TBoard board;
        LargestGame(board);
        TGameKeeper keeper(path);
        keeper.Save(board, TGameProgress { 3, 1000 });
    }
    const double held = ProcStatusMB("VmRSS:");
    const bool peakKnown = ResetPeak();
    for (auto _ : state) {
        TGameKeeper keeper(path);
        TResumeResult result = keeper.Resume();
        if (result.Status != TResumeStatus::Ready) {
            state.SkipWithError("the game did not come back");
            return;
        }
        keeper.Resumed();
        benchmark::DoNotOptimize(result.Game.Board.FPieces.data());
    }
    state.counters["held_MB"] = held;
    state.counters["peak_MB"] = peakKnown ? ProcStatusMB("VmHWM:") : -1;
}
BENCHMARK(BM_ResumeLargest)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
