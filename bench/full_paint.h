// The full repaint of a play area against a plain blit of the same area,
// shared by the benchmarks of large boards and of many pieces.
#pragma once

#include "platform/bitmap.h"
#include "play/rendering.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <ctime>

// This thread's CPU time in microseconds: what other processes on a busy
// machine do is left out.
inline double ThreadMicroseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Paints the whole of `area` with the board's loose pieces and copies it to
// a target, once to make every piece's raised drawing and then once per
// iteration, as the window keeps the drawings from paint to paint. Counters:
// blit_ms, the best of 15 plain blits of `picture` (the size of the area);
// x_blit, a paint over that blit; first_x_blit, the first paint over it.
// ghost: the faint picture under the pieces (made once, before the timing,
// as the window keeps it), or null.
inline void MeasureFullPaint(benchmark::State& state, const TBoard& board, QSize area, const QImage& picture,
    const QImage* ghost = nullptr)
{
    TPlayScene scene;
    scene.Board = &board;
    scene.Background = { 1, 0x408000 };
    scene.Ghost = ghost;
    TRaisedCache cache;
    scene.Cache = &cache;
    QImage target(area, QImage::Format_RGB32);
    target.fill(0);
    const QRect clip(QPoint(0, 0), area);
    auto paint = [&] {
        const double start = ThreadMicroseconds();
        const QImage off = PaintPlayArea(clip, scene);
        QPainter canvas(&target);
        canvas.drawImage(clip.topLeft(), off);
        canvas.end();
        return ThreadMicroseconds() - start;
    };
    const double first = paint();
    double total = 0;
    for (auto _ : state)
        total += paint();
    QImage plain(area, QImage::Format_RGB32);
    plain.fill(0);
    double best = 1e300;
    for (int i = 0; i < 15; ++i) {
        const double start = ThreadMicroseconds();
        DrawBitmap(plain, 0, 0, picture, TCopyMode::Copy);
        benchmark::ClobberMemory();
        best = std::min(best, ThreadMicroseconds() - start);
    }
    state.counters["blit_ms"] = best / 1000;
    state.counters["x_blit"] = total / double(state.iterations()) / best;
    state.counters["first_x_blit"] = first / best;
}
