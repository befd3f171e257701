// Pieces cut with coverage: outlines that blend into what lies beneath at
// every board size and screen scale, partners whose coverages add up to
// whole pixels, seams between fixed pieces that show the picture and nothing
// of the play area, presses that follow coverage, and the smaller pieces of
// the drawer filtered alike.

#include "pictures/fitting.h"
#include "platform/bitmap.h"
#include "play/interaction.h"
#include "play/rendering.h"
#include "puzzle/cutting.h"
#include "puzzle_fixture.h"

#include <QtTest>

namespace {

constexpr int Magenta = 0xFF00FF;
constexpr int Green = 0x00FF00;

// A picture with detail down to the pixel and the full range of levels.
QImage DetailedPicture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 7 + y) & 255, (y * 5) & 255, (x ^ y) & 255);
    }
    return picture;
}

QImage Paint(const TBoard& board, const QRect& clip, int colour)
{
    TPlayScene scene;
    scene.Board = &board;
    scene.Background = { 0, colour };
    return PaintPlayArea(clip, scene);
}

int Channel(QRgb p, int shift) { return int((p >> shift) & 0xFFu); }

// The largest difference of one channel between two pixels.
int Distance(QRgb a, QRgb b)
{
    int most = 0;
    for (int shift : { 0, 8, 16 })
        most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
    return most;
}

bool Partial(QRgb maskPixel) { return (maskPixel & 0xFFu) != 0 && (maskPixel & 0xFFu) != 255; }

// The 1000 x 800 board at 2x, cut upright with one mask set; what the cut
// reported goes to `errors` when given.
TBoard HugeBoardAtTwice(int maskSet, QSize grid, QStringList* errors = nullptr)
{
    const TBoardGeometry g = MakeBoardGeometry(bsHuge, QSize(), 2.0);
    TBoard board;
    board.FGeometry = g;
    board.FBoxBitmap = FitPicture(DetailedPicture(1600, 1200), g.BoardBox());
    board.FBoardLeft = board.FBoardTop = g.ScreenLength(2);
    board.SetGrid(grid.width(), grid.height());
    TRandom random;
    TErrorLog log;
    GenerateUpright(board, maskSet, random, 7, log.Report());
    if (errors)
        *errors = log.Messages;
    return board;
}

// The first pixel inside the cut part of the board where the painted play
// area (`painted`, from the play area's origin) differs from the picture by
// more than a level in a channel, with the piece whose home holds it; empty
// when there is none.
QString FirstPictureMismatch(const TBoard& board, const QImage& painted)
{
    const int bw = board.FCols * board.FPieceWidth;
    const int bh = board.FRows * board.FPieceHeight;
    for (int y = 0; y < bh; ++y) {
        const auto* got = reinterpret_cast<const QRgb*>(painted.constScanLine(board.FBoardTop + y)) + board.FBoardLeft;
        const auto* want = reinterpret_cast<const QRgb*>(board.FBoxBitmap.constScanLine(y));
        for (int x = 0; x < bw; ++x)
            if (Distance(got[x], want[x]) > 1)
                return QStringLiteral("(%1, %2) in cell %3, %4: %5 where the picture has %6")
                    .arg(x).arg(y).arg(x / board.FPieceWidth).arg(y / board.FPieceHeight)
                    .arg(got[x], 8, 16).arg(want[x], 8, 16);
    }
    return {};
}

// A 3 x 3 loose piece whose middle pixel is covered `level` of 255.
TPieceInfo GreyCentrePiece(int level)
{
    TPieceInfo piece;
    piece.Mask = NewBitmap(3, 3, clBlackPixel);
    piece.Image = NewBitmap(3, 3, clBlackPixel);
    piece.Mask.setPixel(1, 1, CoveragePixel(quint32(level)));
    piece.Image.setPixel(1, 1, CoveragePixel(quint32(level) / 2));
    piece.State = psOnBoard;
    piece.X = 10;
    piece.Y = 20;
    return piece;
}

} // namespace

class TestSmoothEdges : public QObject {
    Q_OBJECT

private slots:
    void seamsAtEverySizeAndScale_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("maskSet");
        QTest::addColumn<QSize>("grid");
        const char* sizes[] = { "500x400", "750x600", "1000x800", "fit window" };
        const QSize grids[] = { { 4, 3 }, { 8, 6 }, { 12, 9 }, { 5, 7 } };
        for (int size = 0; size < BoardSizeCount; ++size)
            for (double ratio : { 1.0, 1.25, 1.5, 2.0 })
                for (int set = 0; set < 4; ++set) {
                    const QSize grid = grids[(set + size) % 4];
                    QTest::addRow("%s %.2fx masks %d %dx%d", sizes[size], ratio, set, grid.width(), grid.height())
                        << size << ratio << set << grid;
                }
    }

    // The coverages of all pieces add up to exactly one pixel everywhere on
    // the board; the curved sets have outlines with partial coverage, the
    // straight set none. Fixed at home, the pieces show the picture itself
    // (to a level) whatever the play area's colour; bevelled as fixing does,
    // they still let nothing of the play area through.
    void seamsAtEverySizeAndScale()
    {
        QFETCH(int, size);
        QFETCH(double, ratio);
        QFETCH(int, maskSet);
        QFETCH(QSize, grid);
        const TBoardGeometry g = MakeBoardGeometry(size, QSize(1180, 730), ratio);
        QVERIFY(g.IsValid());
        TBoard board;
        board.FGeometry = g;
        board.FBoxBitmap = FitPicture(DetailedPicture(1600, 1200), g.BoardBox());
        board.FBoardLeft = board.FBoardTop = g.ScreenLength(2);
        board.SetGrid(grid.width(), grid.height());
        TErrorLog log;
        TRandom random;
        GenerateUpright(board, maskSet, random, 7, log.Report());
        QVERIFY2(log.Messages.isEmpty(), qPrintable(log.Messages.join('\n')));

        const int w = board.FBoxBitmap.width();
        const int bw = board.FCols * board.FPieceWidth;
        const int bh = board.FRows * board.FPieceHeight;
        const std::vector<int> sums = CoverageSums(board);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                if (sums[size_t(y) * size_t(w) + size_t(x)] != 255)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) covered %3 of 255")
                                         .arg(x).arg(y).arg(sums[size_t(y) * size_t(w) + size_t(x)])));
        int partial = 0;
        for (const TPieceInfo& piece : board.FPieces)
            for (int y = 0; y < piece.Mask.height(); ++y)
                for (int x = 0; x < piece.Mask.width(); ++x)
                    partial += Partial(piece.Mask.pixel(x, y));
        if (maskSet == 1)
            QCOMPARE(partial, 0);
        else if (maskSet != 3)
            QVERIFY2(partial > 0, "no outline pixel is partly covered");

        // Fixed at home, not yet bevelled: the picture.
        for (TPieceInfo& piece : board.FPieces) {
            const QRect home = board.HomeCell(piece.HomeIndex);
            piece.State = psFixed;
            piece.X = home.left() - piece.BodyX;
            piece.Y = home.top() - piece.BodyY;
        }
        const QRect clip(0, 0, board.FBoardLeft + bw + 4, board.FBoardTop + bh + 4);
        for (int colour : { Magenta, Green, 0 }) {
            const QImage off = Paint(board, clip, colour);
            for (int y = 0; y < bh; ++y) {
                const auto* got = reinterpret_cast<const QRgb*>(off.constScanLine(board.FBoardTop + y)) + board.FBoardLeft;
                const auto* want = reinterpret_cast<const QRgb*>(board.FBoxBitmap.constScanLine(y));
                for (int x = 0; x < bw; ++x)
                    if (Distance(got[x], want[x]) > 1)
                        QFAIL(qPrintable(QStringLiteral("(%1, %2) on %3: %4 where the picture has %5")
                                             .arg(x).arg(y).arg(colour, 6, 16, QLatin1Char('0'))
                                             .arg(got[x], 8, 16).arg(want[x], 8, 16)));
            }
        }

        // Bevelled as fixing does: the same on any play area.
        for (TPieceInfo& piece : board.FPieces)
            FixPiece(board, piece);
        const QImage onMagenta = Paint(board, clip, Magenta);
        const QImage onGreen = Paint(board, clip, Green);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const QPoint at(board.FBoardLeft + x, board.FBoardTop + y);
                if (onMagenta.pixel(at) != onGreen.pixel(at))
                    QFAIL(qPrintable(QStringLiteral("the play area shows through at (%1, %2)").arg(x).arg(y)));
            }
    }

    // The largest cut there is, 40 x 40 on the 1000 x 800 board at 2x: the
    // coverages of its 1,600 pieces add up to one pixel everywhere; fixed at
    // home, the whole board on the play area is the picture to a level, with
    // neither ground nor a dark line at any of its seams. Bevelled as fixing
    // does, a block of cells with all its neighbours still lets nothing of
    // the ground through (the whole board bevelled and painted twice more
    // would only slow the instrumented pass).
    void seamsOfTheLargestCut_data()
    {
        QTest::addColumn<int>("maskSet");
        for (int set = 0; set < 4; ++set)
            QTest::addRow("masks %d", set) << set;
    }

    void seamsOfTheLargestCut()
    {
        QFETCH(int, maskSet);
        QStringList errors;
        TBoard board = HugeBoardAtTwice(maskSet, QSize(40, 40), &errors);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(board.FPieces.size(), size_t(1600));
        const int w = board.FBoxBitmap.width();
        const int bw = board.FCols * board.FPieceWidth;
        const int bh = board.FRows * board.FPieceHeight;
        QVERIFY(bw <= w && bh <= board.FBoxBitmap.height());

        const std::vector<int> sums = CoverageSums(board);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                if (sums[size_t(y) * size_t(w) + size_t(x)] != 255)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) covered %3 of 255")
                                         .arg(x).arg(y).arg(sums[size_t(y) * size_t(w) + size_t(x)])));

        for (TPieceInfo& piece : board.FPieces) {
            const QRect home = board.HomeCell(piece.HomeIndex);
            piece.State = psFixed;
            piece.X = home.left() - piece.BodyX;
            piece.Y = home.top() - piece.BodyY;
        }
        const QRect whole(0, 0, board.FBoardLeft + bw + 4, board.FBoardTop + bh + 4);
        const QString mismatch = FirstPictureMismatch(board, Paint(board, whole, Magenta));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

        // Cells 14 to 25 each way, and every piece that reaches into them.
        const QRect block(board.HomeCell(14 * board.FCols + 14).topLeft(),
            board.HomeCell(25 * board.FCols + 25).bottomRight());
        int bevelled = 0;
        for (TPieceInfo& piece : board.FPieces)
            if (QRect(piece.X, piece.Y, piece.Image.width(), piece.Image.height()).intersects(block)) {
                FixPiece(board, piece);
                ++bevelled;
            }
        QVERIFY2(bevelled >= 14 * 14, qPrintable(QString::number(bevelled)));
        const QImage onMagenta = Paint(board, block, Magenta);
        const QImage onGreen = Paint(board, block, Green);
        for (int y = 0; y < block.height(); ++y)
            for (int x = 0; x < block.width(); ++x)
                if (onMagenta.pixel(x, y) != onGreen.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("the play area shows through at (%1, %2)")
                                         .arg(block.left() + x - board.FBoardLeft).arg(block.top() + y - board.FBoardTop)));
    }

    // A loose piece on the 1000 x 800 board at 2x: where its outline runs
    // over the play area, the pixels mix the rim's white or the picture
    // with the play area's colour; a nearest-sampled 1-bit outline has
    // none such. Counted along the top of a round knob (set 2) and of a
    // wavy knob (set 0), one pixel per column, and in the lifted drawing.
    void looseOutlineBlendsIntoThePlayArea_data()
    {
        QTest::addColumn<int>("maskSet");
        QTest::newRow("round knobs") << 2;
        QTest::newRow("wavy sides") << 0;
    }

    void looseOutlineBlendsIntoThePlayArea()
    {
        QFETCH(int, maskSet);
        TBoard board = HugeBoardAtTwice(maskSet, QSize(4, 3));
        // A piece of the second row whose top side carries the knob.
        int index = -1;
        for (size_t i = 0; i < board.FPieces.size(); ++i) {
            const TPieceInfo& p = board.FPieces[i];
            if (p.HomeIndex >= board.FCols && p.Edges[0] >= 0 && p.Edges[0] % 2 == 0)
                index = int(i);
        }
        QVERIFY(index >= 0);
        TPieceInfo& piece = board.FPieces[size_t(index)];
        piece.State = psOnBoard;
        piece.X = 40;
        piece.Y = 60;
        const QRect clip(0, 0, 40 + piece.Image.width() + 40, 60 + piece.Image.height() + 40);
        const QImage onMagenta = Paint(board, clip, Magenta);
        const QImage onGreen = Paint(board, clip, Green);
        // The knob rises above the body: the columns where the piece
        // reaches above its body's top. Down each, the first pixel that is
        // not the bare play area blends when it still shows some of it:
        // it differs between the two play areas.
        int columns = 0, blended = 0;
        for (int i = 0; i < piece.Image.width(); ++i) {
            int j = 0;
            while (j < piece.BodyY && (piece.Mask.pixel(i, j) & 0xFFu) == 0)
                ++j;
            if (j >= piece.BodyY - 2)
                continue; // no knob above this column
            ++columns;
            int row = 60;
            while (row < 60 + piece.BodyY && onMagenta.pixel(40 + i, row) == 0xFFFF00FFu
                && onGreen.pixel(40 + i, row) == 0xFF00FF00u)
                ++row;
            if (onMagenta.pixel(40 + i, row) != onGreen.pixel(40 + i, row))
                ++blended;
        }
        QVERIFY2(columns > 40, qPrintable(QString::number(columns)));
        QVERIFY2(blended * 10 >= columns * 9,
            qPrintable(QStringLiteral("%1 of %2 columns blend at the knob's top").arg(blended).arg(columns)));

        // Lifted: partly covered pixels all round the shape, and none of
        // them outside the drawing's reach.
        const QImage lifted = LiftedImage(piece, LineOf(board), DropOf(board));
        int soft = 0;
        for (int y = 0; y < lifted.height(); ++y)
            for (int x = 0; x < lifted.width(); ++x) {
                const int alpha = qAlpha(lifted.pixel(x, y));
                soft += alpha > 0 && alpha < 255;
            }
        QVERIFY2(soft >= columns, qPrintable(QString::number(soft)));
    }

    // A press hits a piece on a pixel at least half of which is the piece's.
    void pressesFollowCoverage_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("hit");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("a trace") << 1 << false;
        QTest::newRow("just under half") << 127 << false;
        QTest::newRow("half") << 128 << true;
        QTest::newRow("most") << 200 << true;
        QTest::newRow("whole") << 255 << true;
    }

    void pressesFollowCoverage()
    {
        QFETCH(int, level);
        QFETCH(bool, hit);
        TBoard board;
        board.FPieces = { GreyCentrePiece(255), GreyCentrePiece(level) };
        board.FPieces[0].X = 9; // beneath, its whole pixel at (10, 21)
        board.FPieces[0].Y = 20;
        board.FPieceCount = 2;
        // The top piece where it is, else the piece beneath it.
        QCOMPARE(PieceAt(board, 11, 21), hit ? 1 : -1);
        QCOMPARE(PieceAt(board, 10, 21), 0);

        board.FPieces[0].State = board.FPieces[1].State = psInDrawer;
        TDrawerLayout layout;
        layout.SlotWidth = 20;
        layout.SlotHeight = 20;
        const QPoint slot = DrawerSlotPlacement(layout, 1, board.FPieces[1]);
        QCOMPARE(DrawerPieceAt(board, layout, slot.x() + 1, slot.y() + 1), hit ? 1 : -1);
    }

    // Pieces shown smaller in the drawer keep a smooth outline, with their
    // picture inside it: never more of a colour than the coverage allows.
    void drawerPiecesAreFiltered()
    {
        TBoard board = HugeBoardAtTwice(2, QSize(4, 3));
        TDrawerLayout layout = DrawerLayoutOf(board, 400);
        QVERIFY(layout.Percent < 100);
        for (const TPieceInfo& piece : board.FPieces) {
            const TPieceInfo shown = DrawerShownPiece(layout, piece);
            QCOMPARE(shown.Mask.size(), shown.Image.size());
            int partial = 0;
            for (int y = 0; y < shown.Mask.height(); ++y)
                for (int x = 0; x < shown.Mask.width(); ++x) {
                    const QRgb m = shown.Mask.pixel(x, y);
                    const QRgb s = shown.Image.pixel(x, y);
                    partial += Partial(m);
                    QCOMPARE(Channel(m, 0), Channel(m, 8));
                    QCOMPARE(Channel(m, 0), Channel(m, 16));
                    for (int shift : { 0, 8, 16 })
                        QVERIFY(Channel(s, shift) <= Channel(m, 0));
                }
            QVERIFY(partial > 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestSmoothEdges)
#include "test_smooth_edges.moc"
