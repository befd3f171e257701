// The piece array: stacking order and its release.

#include "platform/errors.h"
#include "puzzle/board.h"

#include <QtTest>

class TestBoard : public QObject {
    Q_OBJECT

    static TBoard BoardOf(int count)
    {
        TBoard board;
        board.FPieceCount = count;
        board.FPieces.resize(count);
        for (int i = 0; i < count; ++i) {
            board.FPieces[i].HomeIndex = i;
            board.FPieces[i].Image = QImage(i + 1, 1, QImage::Format_RGB32);
        }
        return board;
    }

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
        QCOMPARE(board.PopupBlock(0), 4);
        QCOMPARE(Order(board), (QList<int> { 1, 2, 3, 4, 0 }));
        // The record takes its bitmaps along, and so do the others.
        QCOMPARE(board.FPieces[4].Image.cacheKey(), key0);
        QCOMPARE(board.FPieces[0].Image.width(), 2);

        QCOMPARE(board.PopupBlock(2), 4);
        QCOMPARE(Order(board), (QList<int> { 1, 2, 4, 0, 3 }));
    }

    void popupBlockOnTopChangesNothing()
    {
        TBoard board = BoardOf(5);
        QCOMPARE(board.PopupBlock(4), 4);
        QCOMPARE(Order(board), (QList<int> { 0, 1, 2, 3, 4 }));
    }

    void popupBlockOutOfRange_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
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
            QCOMPARE(e.Message(), QStringLiteral("PopupBlock"));
        }
        QCOMPARE(Order(board), (QList<int> { 0, 1, 2, 3, 4 }));
    }

    void popupBlockWithoutArrayIsRangeError()
    {
        TBoard board;
        QVERIFY_THROWS_EXCEPTION(ERangeError, board.PopupBlock(0));
    }

    void freePiecesKeepsCount()
    {
        TBoard board = BoardOf(12);
        board.FreePieces();
        QVERIFY(!board.HasPieces());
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
        QCOMPARE(board.HomeCell(11), QRect(2 + 3 * 124, 2 + 2 * 125, 124, 125));
        QCOMPARE(board.HomeCell(11).right() + 1, 2 + 496);
    }
};

QTEST_GUILESS_MAIN(TestBoard)
#include "test_board.moc"
