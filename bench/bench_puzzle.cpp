#include "puzzle/generate.h"
#include "puzzle/random.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <cstring>
#include <vector>

namespace {

// A 499 x 376 picture, the largest a 4:3 picture gets once fitted.
QImage BenchPicture()
{
    QImage picture(499, 376, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return picture;
}

TBoard BenchBoard(int cols, int rows)
{
    TBoard board;
    board.FBoxBitmap = BenchPicture();
    board.FBoardLeft = board.FBoardTop = 2;
    board.SetGrid(cols, rows);
    return board;
}

TGenerateHooks QuietHooks()
{
    TGenerateHooks hooks;
    hooks.Clock = [] { return uint32_t(12345); };
    return hooks;
}

void GridArgs(benchmark::internal::Benchmark* b)
{
    b->Args({ 4, 3 })->Args({ 8, 6 })->Args({ 12, 9 })->Args({ 12, 12 })->Unit(benchmark::kMicrosecond);
}

} // namespace

// A whole new puzzle: records, edges, cutting, shuffle and turns.
static void BM_GeneratePuzzle(benchmark::State& state)
{
    TBoard board = BenchBoard(int(state.range(0)), int(state.range(1)));
    TRandom random;
    const TGenerateHooks hooks = QuietHooks();
    for (auto _ : state) {
        GeneratePuzzle(&board, 0, random, hooks);
        benchmark::DoNotOptimize(board.FPieces.data());
    }
}
BENCHMARK(BM_GeneratePuzzle)->Apply(GridArgs);

// What it costs merely to move the pixels of the pieces: every piece's image
// and mask copied once with memcpy into a new bitmap. Generation releases the
// old pieces and allocates new bitmaps, paying for fresh memory (page faults)
// each time, so the baseline releases and allocates its copies the same way;
// the ratio of the two then measures the cutting, not the allocator.
static void BM_CopyBaseline(benchmark::State& state)
{
    TBoard board = BenchBoard(int(state.range(0)), int(state.range(1)));
    TRandom random;
    GeneratePuzzle(&board, 0, random, QuietHooks());
    std::vector<const QImage*> sources;
    size_t bytes = 0;
    for (const TPieceInfo& piece : board.FPieces)
        for (const QImage* image : { &piece.Image, &piece.Mask }) {
            sources.push_back(image);
            bytes += size_t(image->sizeInBytes());
        }
    std::vector<QImage> targets;
    for (auto _ : state) {
        targets.clear();
        targets.reserve(sources.size());
        for (const QImage* source : sources) {
            QImage& target = targets.emplace_back(source->size(), source->format());
            std::memcpy(target.bits(), source->constBits(), size_t(source->sizeInBytes()));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_CopyBaseline)->Apply(GridArgs);
