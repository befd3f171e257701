#include "platform/bitmap.h"
#include "play/rendering.h"
#include "puzzle/generate.h"
#include "shell/main_form.h"
#include "store/infobank.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

namespace {

QImage Picture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 3) & 255, (y * 5) & 255, (x ^ y) & 255);
    }
    return picture;
}

// A cut puzzle whose pieces all lie loose, spread over a w x h play area.
void LoosePuzzle(TBoard& board, int cols, int rows, int w, int h)
{
    board.FBoxBitmap = Picture(499, 376);
    board.FBoardLeft = board.FBoardTop = 2;
    board.SetGrid(cols, rows);
    TRandom random;
    TGenerateHooks hooks;
    hooks.Clock = [] { return uint32_t(7); };
    GeneratePuzzle(&board, 0, random, hooks);
    int k = 0;
    for (TPieceInfo& piece : board.FPieces) {
        piece.State = psOnBoard;
        piece.X = (k * 97) % (w - piece.Image.width());
        piece.Y = (k * 61) % (h - piece.Image.height());
        ++k;
    }
}

} // namespace

// A full repaint of a 1200 x 900 play area: texture, frame, 108 loose pieces
// and the one copy to the target.
static void BM_PaintPlayArea(benchmark::State& state)
{
    TBoard board;
    LoosePuzzle(board, 12, 9, 1200, 900);
    TPlayScene scene;
    scene.Board = &board;
    scene.Background = { 1, 0x408000 };
    TRaisedCache cache; // kept from paint to paint, as the window keeps it
    scene.Cache = &cache;
    QImage target(1200, 900, QImage::Format_RGB32);
    const QRect clip(0, 0, 1200, 900);
    for (auto _ : state) {
        const QImage off = PaintPlayArea(clip, scene);
        QPainter canvas(&target);
        canvas.drawImage(clip.topLeft(), off);
    }
}
BENCHMARK(BM_PaintPlayArea)->Unit(benchmark::kMicrosecond);

// One plain copy of a 1200 x 900 picture onto the off-screen bitmap.
static void BM_PaintBaseline(benchmark::State& state)
{
    const QImage picture = Picture(1200, 900);
    QImage off(1200, 900, QImage::Format_RGB32);
    for (auto _ : state) {
        DrawBitmap(off, 0, 0, picture, TCopyMode::Copy);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintBaseline)->Unit(benchmark::kMicrosecond);

// One pointer move of a lifted piece while n pieces lie on the board: the
// window's move handler, the drag session and the drag image.
static void BM_DragMove(benchmark::State& state)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    Infobank::LoadSettings();
    TMainForm form;
    form.CmSound->SetChecked(false);
    const int n = int(state.range(0));
    LoosePuzzle(form.Board, n == 12 ? 4 : 12, n == 12 ? 3 : 12, 1200, 900);
    form.PlayPaintBox->resize(1200, 900);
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
BENCHMARK(BM_DragMove)->Arg(12)->Arg(144)->Unit(benchmark::kMicrosecond);

// One pointer move of a lifted piece in a shown window, with the repaint it
// brings carried out, 144 pieces lying loose: the drag image as a window of
// its own (argument 0), and drawn inside the main window (1), which paints
// anew what the piece uncovers on the play area.
static void BM_DragMoveShown(benchmark::State& state)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    Infobank::LoadSettings();
    TMainForm form;
    form.CmSound->SetChecked(false);
    form.FDragImageInside = state.range(0) != 0;
    form.resize(1100, 760);
    form.show();
    LoosePuzzle(form.Board, 12, 12, 900, 600);
    form.PlayScrollBoxResize();
    QCoreApplication::processEvents();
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
        form.PlayPaintBoxMouseMove({}, px + step % 100, py + step / 4);
        QCoreApplication::processEvents();
    }
    form.CancelDrag();
}
BENCHMARK(BM_DragMoveShown)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
