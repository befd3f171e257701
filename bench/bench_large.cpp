// The largest board on a screen scaled 2x: 1000 x 800 logical pixels at
// 200 %, a 4:3 picture fitted to 2000 x 1500 board pixels. Cutting, painting
// and dragging there, each against what it costs merely to move its pixels:
// a memcpy of the pieces' bytes into memory already mapped, and a plain blit
// of the painted area.
//
// Every ratio is of CPU times of the measuring thread (see Clock).
//
// The first cut in a fresh process, as a player meets it, is measured by
// running this program again with "--first-cut cols rows" (see
// FirstCutProbe), once per sample: the benchmark reports the median of those
// runs.

#include "full_paint.h"

#include "pictures/fitting.h"
#include "platform/bitmap.h"
#include "platform/resources.h"
#include "play/rendering.h"
#include "puzzle/board_geometry.h"
#include "puzzle/generate.h"
#include "shell/main_form.h"
#include "store/infobank.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Times are this thread's CPU time, page faults included: the machine the
// figures come from is shared, and wall time would count the others' work.
struct Clock {
    using time_point = double;
    static double now() { return ThreadMicroseconds(); }
};

double MicrosecondsSince(Clock::time_point start) { return Clock::now() - start; }

QSize LargestBox() { return MakeBoardGeometry(bsHuge, {}, 2.0).BoardBox(); }

// A 4:3 picture at its fitted size in the box, with detail everywhere.
QImage LargePicture(QSize box)
{
    const QSize size = FittedSize(4000, 3000, box);
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgb((x * 3) & 255, (y * 5) & 255, (x ^ y) & 255);
    }
    return picture;
}

void PrepareBoard(TBoard& board, QSize box, int cols, int rows)
{
    board.FBoxBitmap = LargePicture(box);
    board.FBoardLeft = board.FBoardTop = 2;
    board.SetGrid(cols, rows);
}

TGenerateHooks QuietHooks()
{
    TGenerateHooks hooks;
    hooks.Clock = [] { return uint32_t(12345); };
    return hooks;
}

void GridArgs(benchmark::internal::Benchmark* b)
{
    b->Args({ 4, 3 })->Args({ 8, 6 })->Args({ 12, 9 })->Args({ 12, 12 })->Unit(benchmark::kMillisecond);
}

// Every piece's image and mask, and where their bytes are copied to: memory
// allocated and written once, so that copying into it never faults.
struct TCopyBaseline {
    std::vector<const QImage*> Sources;
    std::vector<uchar> Target;

    explicit TCopyBaseline(const TBoard& board)
    {
        size_t bytes = 0;
        for (const TPieceInfo& piece : board.FPieces)
            for (const QImage* image : { &piece.Image, &piece.Mask }) {
                Sources.push_back(image);
                bytes += size_t(image->sizeInBytes());
            }
        Target.assign(bytes, 1);
    }
    size_t Bytes() const { return Target.size(); }
    void Copy()
    {
        uchar* to = Target.data();
        for (const QImage* source : Sources) {
            std::memcpy(to, source->constBits(), size_t(source->sizeInBytes()));
            to += source->sizeInBytes();
        }
        benchmark::ClobberMemory();
    }
    // The best of several copies, in microseconds: the cost of the bytes alone.
    double BestMicroseconds(int times = 15)
    {
        double best = 1e300;
        for (int i = 0; i < times; ++i) {
            const auto start = Clock::now();
            Copy();
            best = std::min(best, MicrosecondsSince(start));
        }
        return best;
    }
};

// A field of /proc/self/status in kB (VmHWM: the resident high-water mark).
long StatusKB(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ').first().toLong();
    return 0;
}

// Cut times of a fresh process: its first cut, its copy baseline, and the
// process's peak resident memory right after the cut.
struct TFirstCut {
    double CutUs = -1;
    double CopyUs = -1;
    double PeakMB = -1;
};

TFirstCut RunFirstCutProbe(int cols, int rows, bool cold)
{
    QProcess probe;
    QStringList arguments { "--first-cut", QString::number(cols), QString::number(rows) };
    if (cold)
        arguments << "cold";
    probe.start(QCoreApplication::applicationFilePath(), arguments);
    TFirstCut result;
    if (!probe.waitForFinished(120000) || probe.exitCode() != 0)
        return result;
    const QList<QByteArray> fields = probe.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() == 3) {
        result.CutUs = fields[0].toDouble();
        result.CopyUs = fields[1].toDouble();
        result.PeakMB = fields[2].toDouble();
    }
    return result;
}

// Loose pieces spread over a w x h play area, in a stable pattern.
void SpreadLoose(TBoard& board, int w, int h)
{
    int k = 0;
    for (TPieceInfo& piece : board.FPieces) {
        piece.State = psOnBoard;
        piece.X = (k * 397) % std::max(1, w - piece.Image.width());
        piece.Y = (k * 263) % std::max(1, h - piece.Image.height());
        ++k;
    }
}

} // namespace

// A new puzzle at the largest board: records, edges, cutting, shuffle and
// turns, cut after cut in one process. x_copy: the time of one cut over the
// best memcpy of the pieces' bytes into mapped memory. For comparison, the
// classic board (a 4:3 picture at 500 x 375) as BM_ClassicCut.
static void BM_LargeCut(benchmark::State& state)
{
    TBoard board;
    PrepareBoard(board, state.range(2) ? ClassicBox : LargestBox(), int(state.range(0)), int(state.range(1)));
    TRandom random;
    const TGenerateHooks hooks = QuietHooks();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        GeneratePuzzle(&board, 0, random, hooks);
        total += MicrosecondsSince(start);
        benchmark::DoNotOptimize(board.FPieces.data());
    }
    TCopyBaseline copy(board);
    const double copyUs = copy.BestMicroseconds();
    state.counters["MB"] = double(copy.Bytes()) / (1 << 20);
    state.counters["copy_ms"] = copyUs / 1000;
    state.counters["x_copy"] = total / double(state.iterations()) / copyUs;
}
BENCHMARK(BM_LargeCut)->Args({ 4, 3, 0 })->Args({ 8, 6, 0 })->Args({ 12, 9, 0 })->Args({ 12, 12, 0 })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeCut)->Name("BM_ClassicCut")->Args({ 4, 3, 1 })->Args({ 8, 6, 1 })->Args({ 12, 9, 1 })->Args({ 12, 12, 1 })->Unit(benchmark::kMicrosecond);

// The baseline alone: the pieces' bytes copied into memory already mapped.
static void BM_LargeCopyBaseline(benchmark::State& state)
{
    TBoard board;
    PrepareBoard(board, LargestBox(), int(state.range(0)), int(state.range(1)));
    TRandom random;
    GeneratePuzzle(&board, 0, random, QuietHooks());
    TCopyBaseline copy(board);
    for (auto _ : state)
        copy.Copy();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(copy.Bytes()));
}
BENCHMARK(BM_LargeCopyBaseline)->Apply(GridArgs);

// The first cut of a fresh process, the picture already loaded as the game
// loads it at start (third argument 0), or before the process has read any
// picture at all (1); the median of 7 processes. Its time is the first cut's;
// peak_MB is the process's resident high-water mark right after it.
static void BM_LargeFirstCut(benchmark::State& state)
{
    const int cols = int(state.range(0)), rows = int(state.range(1));
    const bool cold = state.range(2) != 0;
    for (auto _ : state) {
        std::vector<TFirstCut> runs;
        for (int i = 0; i < 7; ++i)
            runs.push_back(RunFirstCutProbe(cols, rows, cold));
        std::sort(runs.begin(), runs.end(), [](const TFirstCut& a, const TFirstCut& b) { return a.CutUs / a.CopyUs < b.CutUs / b.CopyUs; });
        const TFirstCut& median = runs[runs.size() / 2];
        if (median.CutUs < 0) {
            state.SkipWithError("the probe process failed");
            return;
        }
        state.SetIterationTime(median.CutUs / 1e6);
        state.counters["copy_ms"] = median.CopyUs / 1000;
        state.counters["x_copy"] = median.CutUs / median.CopyUs;
        state.counters["worst_x_copy"] = runs.back().CutUs / runs.back().CopyUs;
        state.counters["peak_MB"] = median.PeakMB;
    }
}
BENCHMARK(BM_LargeFirstCut)
    ->Args({ 4, 3, 0 })->Args({ 8, 6, 0 })->Args({ 12, 9, 0 })->Args({ 12, 12, 0 })->Args({ 4, 3, 1 })->Args({ 12, 12, 1 })
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// A full repaint of the play area at the largest board, 2600 x 1800 device
// pixels, with every piece lying loose over it, and the one copy to the
// target. x_blit: over a plain blit of the same area (BM_LargePaintBaseline).
static void BM_LargePaintPlayArea(benchmark::State& state)
{
    TBoard board;
    PrepareBoard(board, LargestBox(), int(state.range(0)), int(state.range(1)));
    TRandom random;
    GeneratePuzzle(&board, 0, random, QuietHooks());
    const QSize area(2600, 1800);
    SpreadLoose(board, area.width(), area.height());
    MeasureFullPaint(state, board, area, LargePicture(area));
}
BENCHMARK(BM_LargePaintPlayArea)->Args({ 4, 3 })->Args({ 12, 12 })->Unit(benchmark::kMillisecond);

// One plain copy of a 2600 x 1800 picture onto an off-screen bitmap.
static void BM_LargePaintBaseline(benchmark::State& state)
{
    const QImage picture = LargePicture(QSize(2600, 1800));
    QImage off(picture.size(), QImage::Format_RGB32);
    off.fill(0);
    for (auto _ : state) {
        DrawBitmap(off, 0, 0, picture, TCopyMode::Copy);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LargePaintBaseline)->Unit(benchmark::kMillisecond);

// One pointer move of a lifted piece: the window's move handler, the drag
// session and the drag image. Arguments: pieces on the board (12 or 144) and
// the board (0 classic, 1 the largest at 2x). Flat in both is the aim.
static void BM_LargeDragMove(benchmark::State& state)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    Infobank::LoadSettings();
    TMainForm form;
    form.CmSound->SetChecked(false);
    const int n = int(state.range(0));
    const bool largest = state.range(1) != 0;
    const QSize box = largest ? LargestBox() : ClassicBox;
    PrepareBoard(form.Board, box, n == 12 ? 4 : 12, n == 12 ? 3 : 12);
    TRandom random;
    GeneratePuzzle(&form.Board, 0, random, QuietHooks());
    const QSize area = box + QSize(box.width() / 5, box.height() / 8);
    SpreadLoose(form.Board, area.width(), area.height());
    form.PlayPaintBox->resize(area);
    state.SetLabel(QStringLiteral("%1 pieces, %2 x %3").arg(n).arg(box.width()).arg(box.height()).toStdString());
    // Press the topmost piece in the middle of its body.
    const TPieceInfo& top = form.Board.FPieces.back();
    const QSize body = top.Turns % 2 == 0 ? QSize(form.Board.FPieceWidth, form.Board.FPieceHeight)
                                          : QSize(form.Board.FPieceHeight, form.Board.FPieceWidth);
    const int px = top.X + top.BodyX + body.width() / 2;
    const int py = top.Y + top.BodyY + body.height() / 2;
    form.PlayPaintBoxMouseDown(Qt::LeftButton, {}, px, py);
    if (form.FDragIndex < 0) {
        state.SkipWithError("the press lifted no piece");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 200;
        form.PlayPaintBoxMouseMove({}, px + step, py + step / 2);
    }
    form.CancelDrag();
}
BENCHMARK(BM_LargeDragMove)->Args({ 12, 0 })->Args({ 144, 0 })->Args({ 12, 1 })->Args({ 144, 1 })->Unit(benchmark::kMicrosecond);

// "--first-cut cols rows [cold]": in this fresh process, loads a picture as
// the game does at start (not when cold), cuts once at the largest board and
// prints the cut's time and the best copy of its pieces' bytes, in
// microseconds, and the peak resident memory after the cut in MB.
bool HugePeakProbe(int argc, char** argv, int& exitCode);

bool FirstCutProbe(int argc, char** argv, int& exitCode)
{
    if (HugePeakProbe(argc, argv, exitCode))
        return true;
    if ((argc != 4 && argc != 5) || std::strcmp(argv[1], "--first-cut") != 0)
        return false;
    const bool cold = argc == 5 && std::strcmp(argv[4], "cold") == 0;
    const int cols = std::atoi(argv[2]);
    const int rows = std::atoi(argv[3]);
    exitCode = 1;
    if (cols < 1 || rows < 1 || cols > 40 || rows > 40)
        return true;
    TBoard board;
    PrepareBoard(board, LargestBox(), cols, rows);
    // The game has read its start picture, a BMP, before the first cut: the
    // image readers are set up by then.
    if (!cold)
        benchmark::DoNotOptimize(LoadBitmapResource(300));
    TRandom random;
    const auto start = Clock::now();
    GeneratePuzzle(&board, 0, random, QuietHooks());
    const double cut = MicrosecondsSince(start);
    const double peak = StatusKB("VmHWM") / 1024.0;
    TCopyBaseline copy(board);
    std::printf("%.1f %.1f %.1f\n", cut, copy.BestMicroseconds(), peak);
    exitCode = 0;
    return true;
}

// "--huge-peak cols rows scale": in this fresh process, cuts once on the huge
// board at the screen scale given (a whole number, 1..4), lays every piece
// loose on a play area a fifth wider and an eighth taller than the board and
// paints all of it once, as the window would, keeping every piece's raised
// drawing. Prints the peak resident memory in MB after the cut, after the
// paint, and the memory resident once the game is freed.
bool HugePeakProbe(int argc, char** argv, int& exitCode)
{
    if (argc != 5 || std::strcmp(argv[1], "--huge-peak") != 0)
        return false;
    const int cols = std::atoi(argv[2]);
    const int rows = std::atoi(argv[3]);
    const int scale = std::atoi(argv[4]);
    exitCode = 1;
    if (cols < 1 || rows < 1 || cols > 40 || rows > 40 || scale < 1 || scale > 4)
        return true;
    const QSize box = MakeBoardGeometry(bsHuge, {}, double(scale)).BoardBox();
    double afterCut = 0, afterPaint = 0;
    {
        TBoard board;
        PrepareBoard(board, box, cols, rows);
        TRandom random;
        GeneratePuzzle(&board, 0, random, QuietHooks());
        afterCut = StatusKB("VmHWM") / 1024.0;
        const QSize area = box + QSize(box.width() / 5, box.height() / 8);
        SpreadLoose(board, area.width(), area.height());
        TPlayScene scene;
        scene.Board = &board;
        scene.Background = { 1, 0x408000 };
        TRaisedCache cache;
        scene.Cache = &cache;
        benchmark::DoNotOptimize(PaintPlayArea(QRect(QPoint(0, 0), area), scene));
        afterPaint = StatusKB("VmHWM") / 1024.0;
    }
    std::printf("%.1f %.1f %.1f\n", afterCut, afterPaint, StatusKB("VmRSS") / 1024.0);
    exitCode = 0;
    return true;
}
