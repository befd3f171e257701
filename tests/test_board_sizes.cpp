// Boards of every size cut at the screen's own scale: exact interlock, the
// solve, and the screen-sized lengths (rims, shadows, frame, click) drawn as
// a sharper rendering of the classic board, not as blocks of it.

#include "pictures/board_picture.h"
#include "pictures/fitting.h"
#include "platform/bitmap.h"
#include "play/drag_session.h"
#include "play/interaction.h"
#include "play/rendering.h"
#include "puzzle_fixture.h"

#include <QtTest>

namespace {

constexpr int Magenta = 0xFF00FF; // a background no picture pixel here has
constexpr QRgb MagentaPixel = 0xFFFF00FFu;

// A picture with detail down to the pixel and no black or magenta in it.
QImage DetailedPicture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(40 + (x * 7) % 200, 40 + (y * 5) % 200, 40 + ((x ^ y) & 0x7F));
    }
    return picture;
}

TBoard BoardFor(const TBoardGeometry& g, const QImage& fitted)
{
    TBoard board;
    board.FGeometry = g;
    board.FBoxBitmap = fitted;
    board.FBoardLeft = board.FBoardTop = g.ScreenLength(2);
    return board;
}

QImage Paint(const TBoard& board, const QRect& clip, bool completed = false)
{
    TPlayScene scene;
    scene.Board = &board;
    scene.Completed = completed;
    scene.Background = { 0, Magenta };
    return PaintPlayArea(clip, scene);
}

// Every pixel of an image repeated k x k times: what a screen scaled k times
// shows of a drawing made at 1x.
QImage Blocks(const QImage& image, int k)
{
    return image.scaled(image.size() * k, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(image.format());
}

TPieceInfo BlocksPiece(const TPieceInfo& piece, int k)
{
    TPieceInfo big = piece;
    big.Image = Blocks(piece.Image, k);
    big.Mask = Blocks(piece.Mask, k);
    big.BodyX *= k;
    big.BodyY *= k;
    return big;
}

} // namespace

class TestBoardSizes : public QObject {
    Q_OBJECT

private slots:
    void cutAndSolveAtEverySizeAndScale_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("maskSet");
        QTest::addColumn<QSize>("grid");
        const char* sizes[] = { "classic", "large", "huge", "fit window" };
        const QSize grids[] = { { 4, 3 }, { 8, 6 }, { 12, 9 }, { 12, 12 } };
        for (int size = 0; size < BoardSizeCount; ++size)
            for (double ratio : { 1.0, 1.5, 2.0 })
                for (int set = 0; set < 4; ++set) {
                    // Every mask set meets every grid over the sizes.
                    const QSize grid = grids[(set + size) % 4];
                    QTest::addRow("%s %.1fx masks %d %dx%d", sizes[size], ratio, set, grid.width(), grid.height())
                        << size << ratio << set << grid;
                }
    }

    // Every piece of the upright cut claims its own pixels and no other's;
    // each one dropped near its home fixes there, and the fixed board shows
    // no background anywhere inside it.
    void cutAndSolveAtEverySizeAndScale()
    {
        QFETCH(int, size);
        QFETCH(double, ratio);
        QFETCH(int, maskSet);
        QFETCH(QSize, grid);
        const TBoardGeometry g = MakeBoardGeometry(size, QSize(1180, 730), ratio);
        QVERIFY(g.IsValid());
        const QImage fitted = FitPicture(DetailedPicture(1600, 1200), g.BoardBox());
        QVERIFY(fitted.width() <= g.BoardBox().width() && fitted.height() <= g.BoardBox().height());
        // The classic fitting may end a pixel short of its box, as it always has.
        QVERIFY(fitted.width() >= g.BoardBox().width() - 1 || fitted.height() >= g.BoardBox().height() - 1);
        TBoard board = BoardFor(g, fitted);
        board.SetGrid(grid.width(), grid.height());
        TErrorLog log;
        TRandom random;
        GenerateUpright(board, maskSet, random, 7, log.Report());
        QVERIFY2(log.Messages.isEmpty(), qPrintable(log.Messages.join('\n')));

        const std::vector<int> counts = OwnerCounts(board);
        const int bw = board.FCols * board.FPieceWidth;
        const int bh = board.FRows * board.FPieceHeight;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                if (counts[size_t(y) * size_t(fitted.width()) + size_t(x)] != 1)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) has %3 pieces").arg(x).arg(y).arg(
                        counts[size_t(y) * size_t(fitted.width()) + size_t(x)])));

        // Four quarter turns give the piece back exactly.
        TPieceInfo& first = board.FPieces.front();
        const QImage before = first.Image;
        TurnPieceBy(first, 4, board.FPieceWidth, board.FPieceHeight, log.Report());
        QCOMPARE(first.Image, before);

        // Drop each piece a quarter cell off its home, hit where its body's
        // centre is: it is the piece found there, and it fixes at home.
        for (size_t i = 0; i < board.FPieces.size(); ++i) {
            TPieceInfo& piece = board.FPieces[i];
            const QRect home = board.HomeCell(piece.HomeIndex);
            piece.State = psOnBoard;
            piece.X = home.left() - piece.BodyX + board.FPieceWidth / 4;
            piece.Y = home.top() - piece.BodyY - board.FPieceHeight / 4;
            const QPoint centre = home.center() + QPoint(board.FPieceWidth / 4, -board.FPieceHeight / 4);
            QCOMPARE(PieceAt(board, centre.x(), centre.y()), int(i));
            QVERIFY(FitsHome(board, piece));
            FixPiece(board, piece);
            QCOMPARE(piece.X + piece.BodyX, home.left());
        }
        QCOMPARE(FixedCount(board), board.FPieceCount);

        const QImage off = Paint(board, QRect(0, 0, board.FBoardLeft + bw + 8, board.FBoardTop + bh + 8));
        for (int y = 0; y < bh; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(off.constScanLine(board.FBoardTop + y)) + board.FBoardLeft;
            for (int x = 0; x < bw; ++x)
                if (row[x] == MagentaPixel)
                    QFAIL(qPrintable(QStringLiteral("background at (%1, %2) between fixed pieces").arg(x).arg(y)));
        }
        // Inside a piece, away from its bevel, the picture itself.
        const QRect cell = board.HomeCell(board.FPieceCount - 1);
        QCOMPARE(off.pixel(cell.center()), fitted.pixel(cell.center() - QPoint(board.FBoardLeft, board.FBoardTop)));
    }

    // On a board cut at 2x the frame, the board's offset, the rims and the
    // shadows come out exactly as the classic 1x drawing would at 2x: the
    // same lines, each two device pixels wide, around a sharp picture.
    void screenLengthsDrawAsTheClassicAtTwice()
    {
        const TBoardGeometry classic = ClassicGeometry();
        const TBoardGeometry twice = MakeBoardGeometry(bsClassic, {}, 2.0);
        QCOMPARE(twice.BoardBox(), QSize(1000, 800));
        const QImage small = DetailedPicture(100, 80);
        TBoard one = BoardFor(classic, small);
        TBoard two = BoardFor(twice, Blocks(small, 2));
        one.SetGrid(4, 4);
        two.SetGrid(4, 4);
        // A loose raised piece over the board.
        TErrorLog log;
        TRandom random;
        GenerateUpright(one, 1, random, 3, log.Report());
        TPieceInfo loose = one.FPieces[5];
        loose.State = psOnBoard;
        loose.X = 30;
        loose.Y = 21;
        one.FPieces = { loose };
        two.FPieces = { BlocksPiece(loose, 2) };
        two.FPieces[0].X = 60;
        two.FPieces[0].Y = 42;
        one.FPieceCount = two.FPieceCount = 1;
        const QImage a = Paint(one, QRect(0, 0, 130, 110));
        const QImage b = Paint(two, QRect(0, 0, 260, 220));
        QCOMPARE(b, Blocks(a, 2));
        // Any part repainted alone matches the whole, also where the part's
        // edge cuts through the piece, its rim or its two-pixel shadow.
        const int bx = two.FPieces[0].X, by = two.FPieces[0].Y;
        const int pw = two.FPieces[0].Image.width(), ph = two.FPieces[0].Image.height();
        for (const QRect& part : { QRect(bx + 1, by + 1, 7, 9), QRect(bx + pw - 1, by + 3, 5, ph), QRect(bx + 5, by + ph + 1, pw, 3),
                 QRect(bx + pw, by + ph, 2, 2), QRect(bx + pw + 1, by, 1, ph + 2), QRect(0, 0, 260, 220) })
            QCOMPARE(Paint(two, part), b.copy(part));

        // The fixed piece's bevel, and the lifted piece with its drop shadow.
        TPieceInfo fixedOne = loose, fixedTwo = two.FPieces[0];
        FixPiece(one, fixedOne);
        FixPiece(two, fixedTwo);
        QCOMPARE(fixedTwo.Image, Blocks(fixedOne.Image, 2));
        QCOMPARE(LiftedImage(two.FPieces[0], LineOf(two), DropOf(two)), Blocks(LiftedImage(loose), 2));

        // A click is three screen pixels either way.
        QCOMPARE(ClickToleranceOf(two), 6);
        QVERIFY(IsClick(QPoint(105, 100), QPoint(100, 100), ClickToleranceOf(two)));
        QVERIFY(!IsClick(QPoint(106, 100), QPoint(100, 100), ClickToleranceOf(two)));
    }

    // Pieces too large for a quarter of the screen are shown smaller in the
    // drawer; a press on what is shown lifts the full piece with the same
    // point of it under the pointer.
    void largePiecesAreShownSmallerInTheDrawer()
    {
        const TBoardGeometry g = MakeBoardGeometry(bsHuge, {}, 2.0);
        TBoard board = BoardFor(g, FitPicture(DetailedPicture(1600, 1200), g.BoardBox()));
        board.SetGrid(4, 3);
        TErrorLog log;
        TRandom random;
        GenerateUpright(board, 0, random, 3, log.Report());
        for (TPieceInfo& piece : board.FPieces)
            piece.State = psInDrawer;

        // A 1600-pixel screen at 2x: slots at most 800 board pixels wide.
        const int limit = DrawerMaxSlotWidth(board, 3200);
        QCOMPARE(limit, 800);
        const TDrawerLayout layout = DrawerLayoutOf(board, limit);
        QVERIFY(layout.Percent < 100);
        QVERIFY(layout.SlotWidth <= limit);
        QCOMPARE(layout.Line, 2);
        // The classic board never shrinks, whatever the screen.
        TBoard classic = BoardFor(ClassicGeometry(), FitPicture(DetailedPicture(1600, 1200), QSize(500, 400)));
        classic.SetGrid(2, 2);
        GenerateUpright(classic, 0, random, 3, log.Report());
        QCOMPARE(DrawerLayoutOf(classic, DrawerMaxSlotWidth(classic, 640)).Percent, 100);

        // The second drawer piece, pressed at its shown body's centre.
        const TPieceInfo& second = board.FPieces[1];
        const TPieceInfo shown = DrawerShownPiece(layout, second);
        const QPoint at = DrawerSlotPlacement(layout, 1, second);
        const QPoint press = at + QPoint(shown.BodyX, shown.BodyY)
            + QPoint(board.FPieceWidth * layout.Percent / 200, board.FPieceHeight * layout.Percent / 200);
        QCOMPARE(DrawerPieceAt(board, layout, press.x(), press.y()), 1);
        const TPieceInfo& lifted = board.FPieces[1];
        const QPoint grab = press - QPoint(lifted.X, lifted.Y);
        // Under the pointer: the same part of the full piece, near its body's centre.
        QVERIFY(qAbs(grab.x() - (lifted.BodyX + board.FPieceWidth / 2)) <= 2);
        QVERIFY(qAbs(grab.y() - (lifted.BodyY + board.FPieceHeight / 2)) <= 2);

        // The drawer paints the piece as shown.
        const QImage off = PaintDrawer(QRect(0, 0, layout.SlotWidth, 3 * layout.SlotHeight), board, layout, { 0, Magenta });
        QCOMPARE(off.pixel(press), shown.Image.pixel(press - at));
        QVERIFY(off.pixel(press) != MagentaPixel);
    }

    // The covering rectangles and the pointer's board pixel at 1.5x.
    void logicalAndBoardPixelsMeet()
    {
        const TBoardGeometry g = MakeBoardGeometry(bsClassic, {}, 1.5);
        QCOMPARE(BoardRectCovering(g, QRect(1, 1, 3, 1)), QRect(1, 1, 5, 2));
        QCOMPARE(LogicalRectCovering(g, QRect(1, 1, 5, 2)), QRect(0, 0, 4, 2));
        QCOMPARE(BoardPointAt(g, QPointF(1.0 / 1.5, 2.0 / 1.5)), QPoint(1, 2));
        QCOMPARE(BoardPointAt(g, QPointF(-0.1, 0)), QPoint(-1, 0));
    }
};

QTEST_MAIN(TestBoardSizes)
#include "test_board_sizes.moc"
