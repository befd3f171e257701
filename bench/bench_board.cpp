#include "puzzle/board.h"

#include <benchmark/benchmark.h>

// Picking up a piece moves it to the top of a 144-piece stack.
static void BM_PopupBlock(benchmark::State& state)
{
    TBoard board;
    board.FPieceCount = 144;
    board.FPieces.resize(144);
    for (int i = 0; i < 144; ++i)
        board.FPieces[i].HomeIndex = i;
    int index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.PopupBlock(index));
        index = (index + 37) % 144;
    }
}
BENCHMARK(BM_PopupBlock);
