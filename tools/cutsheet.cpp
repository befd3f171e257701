// Writes a picture of a cut 8 x 6 puzzle for each of the four mask sets, the
// pieces upright in grid order with gaps between them, to check by eye that
// the knobs interlock and look like jigsaw pieces.
//
// Usage: cutsheet <output.png>

#include "platform/bitmap.h"
#include "puzzle/generate.h"
#include "puzzle/random.h"
#include "puzzle/rotation.h"

#include <QGuiApplication>
#include <QImage>
#include <QtMath>
#include <algorithm>
#include <cstdio>

namespace {

// Colour bands, rings and a diagonal grid: every piece looks different.
QImage Colourful(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x - width * 0.6, y - height * 0.4);
            const int hue = int(x * 360.0 / width + d * 0.8) % 360;
            const bool line = (x + y) % 40 < 3 || (x - y + 1000) % 40 < 3;
            const int value = line ? 120 : 235 - int(d) % 50;
            picture.setPixel(x, y, QColor::fromHsv(hue, 200, value).rgb());
        }
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: cutsheet <output.png>\n");
        return 2;
    }
    const int gap = 36; // wider than any knob reaches
    const int cols = 8, rows = 6;
    TBoard board;
    board.FBoxBitmap = Colourful(499, 376);
    board.SetGrid(cols, rows);
    const int cellW = board.FPieceWidth, cellH = board.FPieceHeight;
    const int sheetW = cols * (cellW + gap) + gap, sheetH = rows * (cellH + gap) + gap;

    QImage sheet = NewBitmap(2 * sheetW, 2 * sheetH, qRgb(40, 40, 48));
    TRandom random;
    int errors = 0;
    for (int set = 0; set < 4; ++set) {
        TGenerateHooks hooks;
        hooks.ShowError = [&](const std::exception& e) {
            ++errors;
            std::fprintf(stderr, "%s\n", e.what());
        };
        GeneratePuzzle(&board, set, random, hooks);
        const int ox = (set % 2) * sheetW, oy = (set / 2) * sheetH;
        for (TPieceInfo& piece : board.FPieces) {
            TurnPieceBy(piece, (4 - piece.Turns) % 4, cellW, cellH, {});
            const int col = piece.HomeIndex % cols, row = piece.HomeIndex / cols;
            const int x = ox + gap + col * (cellW + gap) - piece.BodyX;
            const int y = oy + gap + row * (cellH + gap) - piece.BodyY;
            // The way the game lays a piece down: hole punched, picture ORed in.
            DrawBitmap(sheet, x, y, piece.Mask, TCopyMode::Clear);
            DrawBitmap(sheet, x, y, piece.Image, TCopyMode::Or);
        }
    }
    if (!sheet.save(QString::fromLocal8Bit(argv[1])))
        return 1;
    std::printf("wrote %s (%d errors)\n", argv[1], errors);
    return errors ? 1 : 0;
}
