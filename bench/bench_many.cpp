// Jigsaws of hundreds of pieces on the largest board on a screen scaled 2x
// (1000 x 800 logical pixels at 200 %, a 4:3 picture fitted to 2000 x 1500
// board pixels), each figure against its own yardstick: the first cut
// against a plain copy of the pieces' bytes, the full paint of the play area
// against a plain blit, a drag move and the drawer's paint and scroll step
// against the same with 12 pieces.
//
// Times are this thread's CPU time (see ThreadMicroseconds in full_paint.h).

#include "full_paint.h"

#include "pictures/fitting.h"
#include "platform/bitmap.h"
#include "play/drawer_fit.h"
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
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

const TBoardGeometry& Largest()
{
    static const TBoardGeometry g = MakeBoardGeometry(bsHuge, {}, 2.0);
    return g;
}

QImage Detailed(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgb((x * 3) & 255, (y * 5) & 255, (x ^ y) & 255);
    }
    return picture;
}

// The grid of a piece count: 12 is the Basic 4 x 3, else a custom grid.
QSize GridOf(int pieces)
{
    switch (pieces) {
    case 12: return { 4, 3 };
    case 144: return { 12, 12 };
    case 1200: return { 40, 30 };
    default: return { 40, 40 };
    }
}

void Cut(TBoard& board, int pieces)
{
    board.FGeometry = Largest();
    board.FBoxBitmap = Detailed(FittedSize(4000, 3000, Largest().BoardBox()));
    board.FBoardLeft = board.FBoardTop = 4;
    const QSize grid = GridOf(pieces);
    board.SetGrid(grid.width(), grid.height());
    TRandom random;
    TGenerateHooks hooks;
    hooks.Clock = [] { return uint32_t(12345); };
    GeneratePuzzle(&board, 0, random, hooks);
}

void SpreadLoose(TBoard& board, QSize area)
{
    int k = 0;
    for (TPieceInfo& piece : board.FPieces) {
        piece.State = psOnBoard;
        piece.X = (k * 397) % std::max(1, area.width() - piece.Image.width());
        piece.Y = (k * 263) % std::max(1, area.height() - piece.Image.height());
        ++k;
    }
}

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

void UseOwnSettings(QTemporaryDir& settings)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    Infobank::LoadSettings();
}

} // namespace

// The first cut of a fresh process at 40 x 30 and 40 x 40 (bench_large.cpp's
// probe, "--first-cut cols rows"), the median of 5 processes: x_copy over a
// plain copy of the pieces' bytes; peak_MB the process's resident high-water
// mark right after the cut.
static void BM_ManyFirstCut(benchmark::State& state)
{
    const int cols = int(state.range(0)), rows = int(state.range(1));
    for (auto _ : state) {
        struct TRun {
            double Cut = -1, Copy = -1, Peak = -1;
        };
        std::vector<TRun> runs;
        for (int i = 0; i < 5; ++i) {
            QProcess probe;
            probe.start(QCoreApplication::applicationFilePath(),
                { "--first-cut", QString::number(cols), QString::number(rows) });
            TRun run;
            if (probe.waitForFinished(300000) && probe.exitCode() == 0) {
                const QList<QByteArray> f = probe.readAllStandardOutput().trimmed().split(' ');
                if (f.size() == 3)
                    run = { f[0].toDouble(), f[1].toDouble(), f[2].toDouble() };
            }
            runs.push_back(run);
        }
        std::sort(runs.begin(), runs.end(), [](const TRun& a, const TRun& b) { return a.Cut / a.Copy < b.Cut / b.Copy; });
        const TRun& median = runs[runs.size() / 2];
        if (median.Cut < 0) {
            state.SkipWithError("the probe process failed");
            return;
        }
        state.SetIterationTime(median.Cut / 1e6);
        state.counters["copy_ms"] = median.Copy / 1000;
        state.counters["x_copy"] = median.Cut / median.Copy;
        state.counters["worst_x_copy"] = runs.back().Cut / runs.back().Copy;
        state.counters["peak_MB"] = median.Peak;
    }
}
BENCHMARK(BM_ManyFirstCut)->Args({ 12, 12 })->Args({ 40, 30 })->Args({ 40, 40 })
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// A full repaint of the play area, 2600 x 1800 device pixels, with every one
// of 1,600 pieces lying loose over it; with the second argument 1 the faint
// picture under them. x_blit: over a plain blit of the area.
static void BM_ManyPaintPlayArea(benchmark::State& state)
{
    TBoard board;
    Cut(board, int(state.range(0)));
    const QSize area(2600, 1800);
    SpreadLoose(board, area);
    const QImage ghost = state.range(1) ? MakeGhost(board, { 1, 0x408000 }, 25) : QImage();
    MeasureFullPaint(state, board, area, Detailed(area), state.range(1) ? &ghost : nullptr);
    state.counters["peak_MB"] = StatusKB("VmHWM") / 1024.0;
}
BENCHMARK(BM_ManyPaintPlayArea)->Args({ 12, 0 })->Args({ 1600, 0 })->Args({ 12, 1 })->Args({ 1600, 1 })
    ->Unit(benchmark::kMillisecond);

// One pointer move of a lifted piece of a 40 x 40 cut while 12 or all 1,600
// of its pieces lie loose on the play area: the window's move handler, the
// drag session and the drag image, and with the second argument 1 the window
// shown with the drag image drawn inside it and the repaint of what the
// piece uncovers carried out, 2 shown with the drag image a window of its own
// that shows it laid over the play area beneath. Flat in the piece count is
// the aim (within 1.2x of 12 pieces): compare 1,600 with the 12 nearest the
// move (third argument 1), which leave the same crowd under it; 12 spread
// over the whole area leave it bare, and a bare play area costs less to
// repaint whatever the count.
static void BM_ManyDragMove(benchmark::State& state)
{
    QTemporaryDir settings;
    UseOwnSettings(settings);
    TMainForm form;
    form.CmSound->SetChecked(false);
    const bool shown = state.range(1) != 0;
    // Shown first: the first showing puts the start picture on the board.
    if (shown) {
        form.FDragImageInside = state.range(1) == 1;
        form.resize(1100, 760);
        form.show();
        QCoreApplication::processEvents();
    }
    // One cut of 1,600 pieces; the last `loose` of them lie loose, the
    // rest wait in the drawer: the same piece moves in both. With the third
    // argument 1 the loose ones are those lying nearest the moving piece, so
    // that the play area under the move is as crowded as with all 1,600
    // loose, and only the count differs.
    const int loose = int(state.range(0));
    Cut(form.Board, 1600);
    const QSize area = Largest().BoardBox() + QSize(400, 200);
    SpreadLoose(form.Board, area);
    std::vector<int> order(form.Board.FPieces.size());
    std::iota(order.begin(), order.end(), 0);
    if (state.range(2) != 0) {
        const TPieceInfo& moving = form.Board.FPieces.back();
        auto far = [&](int k) {
            const TPieceInfo& p = form.Board.FPieces[size_t(k)];
            return std::hypot(double(p.X - moving.X), double(p.Y - moving.Y));
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return far(a) > far(b); });
    }
    for (int i = 0; i + loose < int(order.size()); ++i)
        form.Board.FPieces[size_t(order[size_t(i)])].State = psInDrawer;
    form.LayoutDrawer();
    form.PlayPaintBox->resize(Largest().ToLogical(area.width()), Largest().ToLogical(area.height()));
    QCoreApplication::processEvents();
    const TPieceInfo& top = form.Board.FPieces.back();
    const QSize body = top.Turns % 2 == 0 ? QSize(form.Board.FPieceWidth, form.Board.FPieceHeight)
                                          : QSize(form.Board.FPieceHeight, form.Board.FPieceWidth);
    // Logical points: the board's are twice as fine.
    const int px = (top.X + top.BodyX + body.width() / 2) / 2;
    const int py = (top.Y + top.BodyY + body.height() / 2) / 2;
    form.PlayScrollBox->ensureVisible(px, py, 200, 200);
    form.PlayPaintBoxMouseDown(Qt::LeftButton, {}, px, py);
    if (form.FDragIndex < 0) {
        state.SkipWithError("the press lifted no piece");
        return;
    }
    int step = 0;
    double total = 0;
    for (auto _ : state) {
        step = (step + 1) % 100;
        const double start = ThreadMicroseconds();
        form.PlayPaintBoxMouseMove({}, px + step % 50, py + step / 4);
        if (shown)
            QCoreApplication::processEvents();
        total += ThreadMicroseconds() - start;
    }
    state.counters["cpu_us"] = total / double(state.iterations());
    form.CancelDrag();
}
BENCHMARK(BM_ManyDragMove)->Args({ 12, 0, 0 })->Args({ 1600, 0, 0 })->Args({ 12, 1, 0 })->Args({ 12, 1, 1 })
    ->Args({ 1600, 1, 0 })->Args({ 12, 2, 0 })->Args({ 12, 2, 1 })->Args({ 1600, 2, 0 })
    ->Unit(benchmark::kMicrosecond);

// The drawer's paint of what a drawer 320 x 700 logical pixels shows, with
// 12, 144, 400 or all 1,600 pieces of a 40 x 40 cut in it, laid out as the
// window lays them out at the size the player chose (percent of full size);
// and a scroll step, the strip of 20 logical pixels a wheel step brings into
// view. Flat in the piece count is the aim: from 144 pieces at full size
// (400 at a quarter) they fill the view as 1,600 do.
static void BM_ManyDrawerPaint(benchmark::State& state)
{
    TBoard board;
    Cut(board, 1600);
    // The first pieces of the cut lie on the play area, the last n wait in
    // the drawer.
    const int inDrawer = int(state.range(0));
    for (int i = 0; i + inDrawer < int(board.FPieces.size()); ++i)
        board.FPieces[size_t(i)].State = psOnBoard;
    const bool scrollStep = state.range(1) != 0;
    const TBoardGeometry& g = Largest();
    TDrawerLayout layout = DrawerLayoutOf(board, DrawerMaxSlotWidth(board, g.ToBoard(1920)), int(state.range(2)));
    layout.Order = std::make_shared<const std::vector<int>>(DrawerOrder(board, false));
    const TDrawerFit fit = FitDrawerSlots(g, layout.SlotWidth, layout.SlotHeight, int(layout.Order->size()),
        QSize(316, 696), 15, 15);
    layout.Columns = fit.Columns;
    // The step brings the second row of slots into view.
    const int y = scrollStep ? layout.SlotHeight : 0;
    const QRect clip = scrollStep ? QRect(0, y, g.ToBoard(fit.Client.width()), g.ToBoard(20))
                                  : QRect(0, y, g.ToBoard(fit.Client.width()), g.ToBoard(fit.Client.height()));
    const TBackground background { 2, 0xFFFF };
    TRaisedCache cache; // kept from paint to paint, as the window keeps it
    double total = 0;
    for (auto _ : state) {
        const double start = ThreadMicroseconds();
        const QImage off = PaintDrawer(clip, board, layout, background, &cache);
        benchmark::DoNotOptimize(off.constBits());
        total += ThreadMicroseconds() - start;
    }
    state.counters["cpu_us"] = total / double(state.iterations());
    state.counters["columns"] = layout.Columns;
    state.counters["percent"] = layout.Percent;
}
BENCHMARK(BM_ManyDrawerPaint)
    ->ArgsProduct({ { 12, 144, 400, 1600 }, { 0, 1 }, { 100, 50, 25 } })
    ->Unit(benchmark::kMicrosecond);

// A scroll step of the drawer in the shown window: the bar moved by 10
// pixels and the repaint it brings, with 144, 400 or all 1,600 pieces of a
// 40 x 40 cut in the drawer (12 would not fill it), at the drawer size the
// player chose (percent; 0 fitted to the drawer's width).
static void BM_ManyDrawerScroll(benchmark::State& state)
{
    QTemporaryDir settings;
    UseOwnSettings(settings);
    TMainForm form;
    form.CmSound->SetChecked(false);
    form.resize(1100, 760);
    form.show();
    const QList<int> sizes = form.ClientSplitter->sizes();
    form.ClientSplitter->setSizes({ sizes[0] + sizes[1] - 320, 320 });
    QCoreApplication::processEvents();
    Infobank::DrawerSize = int(state.range(1));
    Cut(form.Board, 1600);
    const int inDrawer = int(state.range(0));
    for (int i = 0; i + inDrawer < int(form.Board.FPieces.size()); ++i)
        form.Board.FPieces[size_t(i)].State = psOnBoard;
    form.LayoutDrawer();
    QCoreApplication::processEvents();
    QScrollBar* bar = form.DrawerScrollBox->verticalScrollBar();
    if (bar->maximum() < 100) {
        state.SkipWithError("the drawer does not scroll");
        return;
    }
    int step = 0;
    double total = 0;
    for (auto _ : state) {
        step = (step + 1) % 10;
        const double start = ThreadMicroseconds();
        bar->setValue(step * 10);
        QCoreApplication::processEvents();
        total += ThreadMicroseconds() - start;
    }
    state.counters["cpu_us"] = total / double(state.iterations());
    state.counters["columns"] = form.FDrawerLayout.Columns;
    state.counters["percent"] = form.FDrawerLayout.Percent;
}
BENCHMARK(BM_ManyDrawerScroll)
    ->ArgsProduct({ { 144, 400, 1600 }, { 100, 50, 25, 0 } })
    ->Unit(benchmark::kMicrosecond);
