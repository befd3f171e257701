// Play without a pointer: the piece an arrow reaches on the play area and in
// the drawer, and how far a key moves a lifted piece.

#include "play/key_focus.h"
#include "piece_fixture.h"
#include "puzzle/rotation.h"

#include <QtTest>

namespace {

// A 4 x 3 board of 30 x 20 cells whose loose pieces lie, by home index, with
// their bodies' top-left corners at the given points.
TBoard Table(const std::vector<std::pair<int, QPoint>>& loose)
{
    TBoard b = PlainBoard(120, 60, 4, 3);
    b.FPieceCount = 12;
    for (int k = 0; k < 12; ++k) {
        TPieceInfo p = CornerCutPiece(40, 30, 0xFF808080u, psInDrawer, 0, 0);
        p.HomeIndex = k;
        p.BodyX = p.BodyY = 5;
        b.FPieces.push_back(p);
    }
    for (const auto& [home, at] : loose) {
        TPieceInfo& p = b.FPieces[home];
        p.State = psOnBoard;
        p.X = at.x() - p.BodyX;
        p.Y = at.y() - p.BodyY;
    }
    return b;
}

} // namespace

class TestKeyFocus : public QObject {
    Q_OBJECT

private slots:
    void anArrowReachesTheNearestLoosePieceAhead_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("arrow");
        QTest::addColumn<int>("reached");
        // 0 in the middle; 1 far right in line; 2 nearer right but a little
        // below; 3 below and aside more than ahead (not right of 0); 4 above;
        // 5 left; 6 in the drawer, right beside 0 (never reached).
        QTest::newRow("right: nearer, a little aside") << 0 << int(TArrow::Right) << 2;
        QTest::newRow("left") << 0 << int(TArrow::Left) << 5;
        QTest::newRow("up") << 0 << int(TArrow::Up) << 4;
        QTest::newRow("down reaches the piece more below than aside") << 0 << int(TArrow::Down) << 3;
        QTest::newRow("nothing further right") << 1 << int(TArrow::Right) << -1;
        QTest::newRow("from nothing, right starts at the left") << -1 << int(TArrow::Right) << 5;
        QTest::newRow("from nothing, up starts at the bottom") << -1 << int(TArrow::Up) << 3;
        QTest::newRow("from a piece in the drawer, as from nothing") << 6 << int(TArrow::Down) << 4;
    }
    void anArrowReachesTheNearestLoosePieceAhead()
    {
        QFETCH(int, from);
        QFETCH(int, arrow);
        QFETCH(int, reached);
        const TBoard b = Table({ { 0, { 300, 300 } }, { 1, { 500, 300 } }, { 2, { 380, 330 } }, { 3, { 350, 400 } },
                                 { 4, { 300, 200 } }, { 5, { 100, 310 } } });
        QCOMPARE(NextLoosePiece(b, from, TArrow(arrow)), reached);
    }

    // A turned piece's centre counts as it lies now.
    void aTurnedPieceIsReachedByWhereItLies()
    {
        TBoard b = Table({ { 0, { 300, 300 } }, { 1, { 345, 290 } } });
        // Upright, 1's body (30 x 20) centre is 45 right and 10 up of 0's:
        // ahead to the right.
        QCOMPARE(NextLoosePiece(b, 0, TArrow::Right), 1);
        QCOMPARE(NextLoosePiece(b, 0, TArrow::Up), -1);
        TurnPiece(b.FPieces[1], 30, 20, [](const std::exception&) {});
        // Turned, its body is 20 x 30 with the same top-left corner: its
        // centre moves 5 left and 5 down, still ahead to the right.
        QCOMPARE(NextLoosePiece(b, 0, TArrow::Right), 1);
    }

    void theDrawerIsWalkedInItsOrder_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("arrow");
        QTest::addColumn<int>("reached");
        // 7 slots in rows of 3.
        QTest::newRow("right") << 1 << int(TArrow::Right) << 2;
        QTest::newRow("right wraps to the next row") << 2 << int(TArrow::Right) << 3;
        QTest::newRow("down a row") << 1 << int(TArrow::Down) << 4;
        QTest::newRow("down from the last full row stays") << 5 << int(TArrow::Down) << 5;
        QTest::newRow("down into the short row") << 3 << int(TArrow::Down) << 6;
        QTest::newRow("up from the first row stays") << 2 << int(TArrow::Up) << 2;
        QTest::newRow("left at the first stays") << 0 << int(TArrow::Left) << 0;
        QTest::newRow("from nothing, the first") << -1 << int(TArrow::Down) << 0;
        QTest::newRow("from beyond the drawer, the first") << 9 << int(TArrow::Left) << 0;
    }
    void theDrawerIsWalkedInItsOrder()
    {
        QFETCH(int, from);
        QFETCH(int, arrow);
        QFETCH(int, reached);
        QCOMPARE(NextDrawerSlot(from, 7, 3, TArrow(arrow)), reached);
        QCOMPARE(NextDrawerSlot(0, 0, 3, TArrow(arrow)), -1);
    }

    void aKeyMovesTheLiftedPieceByItsCellOrAFewPixels()
    {
        TBoard b = Table({ { 0, { 300, 300 } } });
        TPieceInfo& p = b.FPieces[0];
        QCOMPARE(LiftedStep(b, p, TArrow::Right, false), QPoint(30, 0));
        QCOMPARE(LiftedStep(b, p, TArrow::Up, false), QPoint(0, -20));
        QCOMPARE(LiftedStep(b, p, TArrow::Left, true), QPoint(-2, 0));
        TurnPiece(p, 30, 20, [](const std::exception&) {});
        QCOMPARE(LiftedStep(b, p, TArrow::Down, false), QPoint(0, 30));
        b.FGeometry.ScalePercent = 200;
        QCOMPARE(LiftedStep(b, p, TArrow::Down, true), QPoint(0, 4));
    }
};

QTEST_GUILESS_MAIN(TestKeyFocus)
#include "test_key_focus.moc"
