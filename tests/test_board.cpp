// The piece array: stacking order and its release.

#include "platform/errors.h"
#include "puzzle/board.h"

#include <QtTest>

class TestBoard : public QObject {
    Q_OBJECT

    static TBoard BoardOf(int count)
    {
        // Each piece's HomeIndex equals its starting slot, so reading HomeIndex in array order
        // shows where every record has moved.
        TBoard board;
        board.FPieceCount = count;
        board.FPieces.resize(count);
        for (int i = 0; i < count; ++i) {
            board.FPieces[i].HomeIndex = i;
            // A width of i + 1 makes each bitmap identifiable by its width, for example 2 for
            // piece 1, so a test can check that images stay with their records after reordering.
            board.FPieces[i].Image = QImage(i + 1, 1, QImage::Format_RGB32);
        }
        return board;
    }

    // Collects HomeIndex in array order: the stacking order, bottom first.
    static QList<int> Order(const TBoard& board)
    {
        QList<int> order;
        for (const TPieceInfo& piece : board.FPieces)
            order.append(piece.HomeIndex);
        return order;
    }

private slots:
    void popupBlockMovesRecordToTop()
    {
        TBoard board = BoardOf(5);
        const qint64 key0 = board.FPieces[0].Image.cacheKey();
        // PopupBlock moves the record to the last slot and returns that slot, count - 1; the
        // records above it each shift down by one.
        QCOMPARE(board.PopupBlock(0), 4);
        QCOMPARE(Order(board), (QList<int> { 1, 2, 3, 4, 0 }));
        // The record takes its bitmaps along, and so do the others.
        QCOMPARE(board.FPieces[4].Image.cacheKey(), key0);
        // Slot 0 now holds piece 1, whose bitmap is 2 pixels wide, so the shifted records carried
        // their images too.
        QCOMPARE(board.FPieces[0].Image.width(), 2);

        // Slot 2 now holds piece 3, so popping it gives 1, 2, 4, 0, 3.
        QCOMPARE(board.PopupBlock(2), 4);
        QCOMPARE(Order(board), (QList<int> { 1, 2, 4, 0, 3 }));
    }

    void popupBlockOnTopChangesNothing()
    {
        TBoard board = BoardOf(5);
        // Popping the top record returns its own index and leaves the order unchanged.
        QCOMPARE(board.PopupBlock(4), 4);
        QCOMPARE(Order(board), (QList<int> { 0, 1, 2, 3, 4 }));
    }

    void popupBlockOutOfRange_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        // An index equal to the count is one past the last record and is refused like a negative
        // one.
        QTest::newRow("count") << 5;
        QTest::newRow("far") << 1000;
    }

    void popupBlockOutOfRange()
    {
        QFETCH(int, index);
        TBoard board = BoardOf(5);
        try {
            board.PopupBlock(index);
            QFAIL("no error raised");
        } catch (const ERangeError& e) {
            // The error carries the method's name as its message.
            QCOMPARE(e.Message(), QStringLiteral("PopupBlock"));
        }
        // A refused call leaves the array in its original order.
        QCOMPARE(Order(board), (QList<int> { 0, 1, 2, 3, 4 }));
    }

    void popupBlockWithoutArrayIsRangeError()
    {
        // A default board has no piece array, so even index 0 is out of range.
        TBoard board;
        QVERIFY_THROWS_EXCEPTION(ERangeError, board.PopupBlock(0));
    }

    void freePiecesKeepsCount()
    {
        TBoard board = BoardOf(12);
        board.FreePieces();
        QVERIFY(!board.HasPieces());
        // FreePieces drops the array but keeps FPieceCount, so HasPieces and the count disagree
        // afterwards.
        QCOMPARE(board.FPieceCount, 12);
        board.FreePieces(); // no array: nothing to do
        QVERIFY(!board.HasPieces());
    }

    void gridAndHomeCells()
    {
        // A 499 x 376 picture in 4 x 3 cells: 124 x 125, the remainder
        // columns and row belong to no cell.
        TBoard board;
        board.FBoxBitmap = QImage(499, 376, QImage::Format_RGB32);
        board.FBoardLeft = board.FBoardTop = 2;
        board.SetGrid(4, 3);
        QCOMPARE(board.FPieceWidth, 124);
        QCOMPARE(board.FPieceHeight, 125);
        QCOMPARE(board.HomeCell(0), QRect(2, 2, 124, 125));
        // Index 11 with 4 columns is column 11 % 4 = 3, row 11 / 4 = 2.
        QCOMPARE(board.HomeCell(11), QRect(2 + 3 * 124, 2 + 2 * 125, 124, 125));
        // The last cell ends at 2 + 496, leaving the picture's 3 remaining columns outside every
        // cell.
        QCOMPARE(board.HomeCell(11).right() + 1, 2 + 496);
    }
    // The next cut's geometry from the player's choice, the visible play
    // area and the screen's scale.
    void geometryOfEachChoice_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("visible");
        QTest::addColumn<double>("dpr");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QSize>("boardBox");
        // BoardBox is the box scaled by ScalePercent, for example 500 x 400 at 125 percent gives
        // 625 x 500.
        QTest::newRow("classic 1x") << int(bsClassic) << QSize(900, 700) << 1.0 << QSize(500, 400) << 100 << QSize(500, 400);
        QTest::newRow("classic 1.25x") << int(bsClassic) << QSize(900, 700) << 1.25 << QSize(500, 400) << 125 << QSize(625, 500);
        QTest::newRow("large 1.5x") << int(bsLarge) << QSize(900, 700) << 1.5 << QSize(750, 600) << 150 << QSize(1125, 900);
        QTest::newRow("huge 2x") << int(bsHuge) << QSize(900, 700) << 2.0 << QSize(1000, 800) << 200 << QSize(2000, 1600);
        // Fitting the window takes the visible area less 4 on each axis: 1604 x 904 gives a 1600 x
        // 900 box.
        QTest::newRow("fit window") << int(bsFitWindow) << QSize(1604, 904) << 1.0 << QSize(1600, 900) << 100 << QSize(1600, 900);
        // A visible area smaller than the classic box still gets 500 x 400.
        QTest::newRow("fit small window") << int(bsFitWindow) << QSize(300, 200) << 2.0 << QSize(500, 400) << 200 << QSize(1000, 800);
        QTest::newRow("unknown choice") << 9 << QSize(900, 700) << 1.0 << QSize(500, 400) << 100 << QSize(500, 400);
        // A scale below 1 or not a number is treated as 100 percent.
        QTest::newRow("scale below 1") << int(bsClassic) << QSize(900, 700) << 0.5 << QSize(500, 400) << 100 << QSize(500, 400);
        QTest::newRow("scale not a number") << int(bsClassic) << QSize(900, 700) << qQNaN() << QSize(500, 400) << 100 << QSize(500, 400);
        QTest::newRow("huge screen clamps") << int(bsFitWindow) << QSize(20000, 9000) << 4.0 << QSize(894, 894) << 400 << QSize(3576, 3576);
        QTest::newRow("huge board at the largest scale") << int(bsHuge) << QSize(900, 700) << 4.0 << QSize(1000, 800) << 400 << QSize(4000, 3200);
        // 4772 x 2680 is about 12.79 million pixels, just under the 12.8 million of 4000 x 3200.
        QTest::newRow("5K screen at 2x keeps its shape within the huge board's pixels")
            << int(bsFitWindow) << QSize(2560, 1440) << 2.0 << QSize(2386, 1340) << 200 << QSize(4772, 2680);
    }
    void geometryOfEachChoice()
    {
        QFETCH(int, size);
        QFETCH(QSize, visible);
        QFETCH(double, dpr);
        QFETCH(QSize, box);
        QFETCH(int, percent);
        QFETCH(QSize, boardBox);
        const TBoardGeometry g = MakeBoardGeometry(size, visible, dpr);
        QCOMPARE(QSize(g.BoxWidth, g.BoxHeight), box);
        QCOMPARE(g.ScalePercent, percent);
        QCOMPARE(g.BoardBox(), boardBox);
        // Every geometry that MakeBoardGeometry returns must pass IsValid.
        QVERIFY(g.IsValid());
    }

    void geometryLengthsAndConversions()
    {
        const TBoardGeometry classic = ClassicGeometry();
        // The classic geometry maps every length and coordinate to itself.
        QCOMPARE(classic.BoardLength(3), 3);
        QCOMPARE(classic.ScreenLength(10), 10);
        QCOMPARE(classic.ToBoard(-7), -7);
        const TBoardGeometry g = MakeBoardGeometry(bsHuge, {}, 1.5);
        QCOMPARE(g.BoardLength(3), 9);   // twice the box, 1.5x the pixels
        QCOMPARE(g.ScreenLength(10), 15);
        QCOMPARE(g.ScreenLength(1), 2);  // 1.5 rounds up
        QCOMPARE(g.ToBoard(-3), -5);     // symmetric about zero
        // ToLogical undoes ToBoard for this value.
        QCOMPARE(g.ToLogical(g.ToBoard(333)), 333);
        // A wide fitted box grows lengths by its narrower factor.
        const TBoardGeometry wide = MakeBoardGeometry(bsFitWindow, QSize(2004, 404), 1.0);
        // The 2000 x 400 box is 4 times as wide as the classic box but equally high, so the factor
        // is 1 and 10 stays 10.
        QCOMPARE(wide.BoardLength(10), 10);
        TBoardGeometry bad;
        bad.ScalePercent = 99;
        QVERIFY(!bad.IsValid());
        bad = {};
        bad.BoxWidth = 1;
        QVERIFY(!bad.IsValid());
        bad = {};
        // BoardSizeCount is one past the last size choice.
        bad.Size = BoardSizeCount;
        QVERIFY(!bad.IsValid());
        // More pixels than the huge board at 4x, each side well within bounds.
        bad = { bsFitWindow, 1001, 800, 400 };
        // 1001 x 800 x 16 is 12,812,800 pixels, more than the 12,800,000 of the huge board at 4x.
        QVERIFY(!bad.IsValid());
        bad = { bsFitWindow, 1000, 800, 400 };
        // Exactly the huge board's pixel count at 4x is still accepted.
        QVERIFY(bad.IsValid());
    }
};

// Runs the slots under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestBoard)
#include "test_board.moc"
