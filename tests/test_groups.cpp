// Pieces joined on the play area: where a neighbour lies when joined at every
// turn, the joins a drop makes and the ones it must refuse, a group turned
// and fixed as one, and the groups a saved game may hold.

#include "play/groups.h"
#include "platform/bitmap.h"
#include "puzzle/rotation.h"
#include "puzzle_fixture.h"

#include <QtTest>

namespace {

constexpr int Cols = 6, Rows = 4, W = 20, H = 14, Margin = 5;

// A 6 x 4 board of 20 x 14 cells at (2, 2) whose pieces have a margin of 5
// pixels around their bodies, as knobs give them; all loose, upright, far
// apart, in home order.
TBoard Table()
{
    TBoard b;
    b.FBoxBitmap = NewBitmap(Cols * W, Rows * H, 0xFFC0C0C0u);
    b.FBoardLeft = b.FBoardTop = 2;
    b.SetGrid(Cols, Rows);
    b.FPieceCount = Cols * Rows;
    for (int k = 0; k < b.FPieceCount; ++k) {
        TPieceInfo p;
        p.Image = NewBitmap(W + 2 * Margin, H + 2 * Margin, 0xFF000000u | quint32(k * 9));
        p.Mask = NewBitmap(W + 2 * Margin, H + 2 * Margin, clWhitePixel);
        p.HomeIndex = k;
        p.State = psOnBoard;
        p.BodyX = p.BodyY = Margin;
        p.X = 400 + k * 60 - Margin;
        p.Y = 300 + k * 50 - Margin;
        b.FPieces.push_back(p);
    }
    return b;
}

QPoint Body(const TPieceInfo& p) { return QPoint(p.X + p.BodyX, p.Y + p.BodyY); }

void PutBody(TPieceInfo& p, QPoint at)
{
    p.X = at.x() - p.BodyX;
    p.Y = at.y() - p.BodyY;
}

void Turn(TPieceInfo& p) { TurnPiece(p, W, H, [](const std::exception&) { QFAIL("a turn failed"); }); }

void TurnBy(TPieceInfo& p, int times)
{
    for (int i = 0; i < times; ++i)
        Turn(p);
}

} // namespace

class TestGroups : public QObject {
    Q_OBJECT

private slots:
    // Where a neighbour's body lies against a piece: the grid offset turned
    // with both pieces, a whole cell each way.
    void joinedNeighbourLiesOneTurnedCellAway_data()
    {
        QTest::addColumn<int>("turns");
        QTest::addColumn<int>("neighbour");
        QTest::addColumn<QPoint>("offset");
        // Piece 7 is at column 1, row 1.
        QTest::newRow("upright, right") << 0 << 8 << QPoint(W, 0);
        QTest::newRow("upright, below") << 0 << 13 << QPoint(0, H);
        QTest::newRow("upright, left") << 0 << 6 << QPoint(-W, 0);
        QTest::newRow("upright, above") << 0 << 1 << QPoint(0, -H);
        QTest::newRow("one turn, right goes below") << 1 << 8 << QPoint(0, W);
        QTest::newRow("one turn, below goes left") << 1 << 13 << QPoint(-H, 0);
        QTest::newRow("two turns, right goes left") << 2 << 8 << QPoint(-W, 0);
        QTest::newRow("three turns, right goes above") << 3 << 8 << QPoint(0, -W);
        QTest::newRow("three turns, below goes right") << 3 << 13 << QPoint(H, 0);
        QTest::newRow("upright, a column across and two rows down") << 0 << 20 << QPoint(W, 2 * H);
    }
    void joinedNeighbourLiesOneTurnedCellAway()
    {
        QFETCH(int, turns);
        QFETCH(int, neighbour);
        QFETCH(QPoint, offset);
        TBoard b = Table();
        TPieceInfo& anchor = b.FPieces[7];
        TurnBy(anchor, turns);
        QCOMPARE(JoinedBodyTopLeft(b, anchor, neighbour), Body(anchor) + offset);
    }

    // Turning both pieces of a joined pair the same way keeps the pair
    // joined: the rule agrees with the turn of the pixels.
    void aTurnedPairStaysJoinedAtEveryTurn()
    {
        TBoard b = Table();
        TPieceGroups g;
        g.Reset(b.FPieceCount);
        PutBody(b.FPieces[8], JoinedBodyTopLeft(b, b.FPieces[7], 8));
        g.Merge(7, 8);
        const std::vector<int> at = IndexByHome(b);
        for (int t = 1; t <= 4; ++t) {
            TurnGroup(b, g, at, 7, Turn);
            QCOMPARE(b.FPieces[8].Turns, t % 4);
            QCOMPARE(Body(b.FPieces[8]), JoinedBodyTopLeft(b, b.FPieces[7], 8));
            QVERIFY(GroupsFitBoard(b, g.Joined()));
        }
        // Four turns about the same piece bring the pair back where it was.
        QCOMPARE(Body(b.FPieces[8]), Body(b.FPieces[7]) + QPoint(W, 0));
    }

    // Real pieces joined off their homes and turned together interlock to
    // the pixel: the coverage of the group is that of the same pieces at
    // home, turned with them, seam for seam.
    void realPiecesJoinedAndTurnedInterlockExactly_data()
    {
        QTest::addColumn<int>("maskSet");
        QTest::addColumn<int>("turns");
        for (int set = 0; set < 4; ++set)
            for (int t = 1; t < 4; ++t)
                QTest::addRow("mask set %d, %d turns", set, t) << set << t;
    }
    void realPiecesJoinedAndTurnedInterlockExactly()
    {
        QFETCH(int, maskSet);
        QFETCH(int, turns);
        TBoard b = BoardOf(NumberedPicture(4 * 37, 3 * 29), 4, 3);
        TRandom random;
        TErrorLog log;
        GenerateUpright(b, maskSet, random, 5, log.Report());
        QVERIFY(log.Messages.isEmpty());
        const std::vector<int> at = IndexByHome(b);
        const std::vector<int> members { 1, 2, 5, 6 };
        // The coverage added up over the members' images, on their bounding
        // rectangle.
        const auto coverage = [&] {
            QRect all;
            for (int k : members) {
                const TPieceInfo& p = b.FPieces[at[k]];
                all |= QRect(p.X, p.Y, p.Mask.width(), p.Mask.height());
            }
            QImage sum(all.size(), QImage::Format_RGB32);
            sum.fill(0u);
            for (int k : members) {
                const TPieceInfo& p = b.FPieces[at[k]];
                for (int y = 0; y < p.Mask.height(); ++y)
                    for (int x = 0; x < p.Mask.width(); ++x) {
                        const QPoint c = QPoint(p.X + x, p.Y + y) - all.topLeft();
                        sum.setPixel(c, sum.pixel(c) + CoverageOf(p.Mask.pixel(x, y)));
                    }
            }
            return sum;
        };
        for (int k : members) {
            TPieceInfo& p = b.FPieces[at[k]];
            p.State = psOnBoard;
            PutBody(p, b.HomeCell(k).topLeft());
        }
        QImage expected = coverage();
        for (int t = 0; t < turns; ++t)
            expected = TurnBitmap(expected, log.Report());

        // Laid against piece 1 far from home, then turned as one.
        TPieceGroups g;
        g.Reset(b.FPieceCount);
        PutBody(b.FPieces[at[1]], QPoint(300, 260));
        for (int k : { 2, 5, 6 }) {
            PutBody(b.FPieces[at[k]], JoinedBodyTopLeft(b, b.FPieces[at[1]], k));
            g.Merge(1, k);
        }
        const auto turn = [&](TPieceInfo& p) { TurnPiece(p, b.FPieceWidth, b.FPieceHeight, log.Report()); };
        for (int t = 0; t < turns; ++t)
            TurnGroup(b, g, at, 1, turn);
        QVERIFY(GroupsFitBoard(b, g.Joined()));
        QCOMPARE(GroupBodies(b, g, at, 1).size(),
            turns % 2 ? QSize(2 * b.FPieceHeight, 2 * b.FPieceWidth) : QSize(2 * b.FPieceWidth, 2 * b.FPieceHeight));
        QVERIFY(coverage() == expected);
        QVERIFY(log.Messages.isEmpty());
    }

    // A drop near a true neighbour moves the dropped piece the few pixels
    // that lay it exactly against it, and the two become one group.
    void aDropNearItsNeighbourJoinsExactly()
    {
        TBoard b = Table();
        TPieceGroups g;
        g.Reset(b.FPieceCount);
        const int tol = JoinTolerance(b);
        QVERIFY(tol >= 2);
        const QPoint exact = JoinedBodyTopLeft(b, b.FPieces[7], 8);
        PutBody(b.FPieces[8], exact + QPoint(tol, -tol));
        const QPoint before7 = Body(b.FPieces[7]);
        const TJoinResult r = JoinAtDrop(b, g, 8, tol);
        QVERIFY(r.Any());
        QCOMPARE(r.Shift, QPoint(-tol, tol));
        QCOMPARE(r.Joined, std::vector<int> { 7 });
        QCOMPARE(Body(b.FPieces[8]), exact);
        QCOMPARE(Body(b.FPieces[7]), before7);
        QVERIFY(g.Together(7, 8));
        QVERIFY(GroupsFitBoard(b, g.Joined()));
    }

    // Where a drop must join nothing.
    void aDropJoinsOnlyTrueNeighboursTurnedAlikeAndNear_data()
    {
        QTest::addColumn<int>("dropped");
        QTest::addColumn<int>("other");
        QTest::addColumn<int>("turnsOfOther");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("beyond");
        // other's body lies where dropped expects its neighbour 8, moved by
        // the tolerance plus beyond.
        QTest::newRow("true neighbour, within reach") << 7 << 8 << 0 << int(psOnBoard) << 0;
        QTest::newRow("not neighbours") << 7 << 9 << 0 << int(psOnBoard) << 0;
        QTest::newRow("neighbours across the grid's edge") << 5 << 6 << 0 << int(psOnBoard) << 0;
        QTest::newRow("turned differently") << 7 << 8 << 2 << int(psOnBoard) << 0;
        QTest::newRow("one pixel too far") << 7 << 8 << 0 << int(psOnBoard) << 1;
        QTest::newRow("fixed") << 7 << 8 << 0 << int(psFixed) << 0;
        QTest::newRow("in the drawer") << 7 << 8 << 0 << int(psInDrawer) << 0;
    }
    void aDropJoinsOnlyTrueNeighboursTurnedAlikeAndNear()
    {
        QFETCH(int, dropped);
        QFETCH(int, other);
        QFETCH(int, turnsOfOther);
        QFETCH(int, state);
        QFETCH(int, beyond);
        TBoard b = Table();
        TPieceGroups g;
        g.Reset(b.FPieceCount);
        const int tol = JoinTolerance(b);
        TPieceInfo& o = b.FPieces[other];
        TurnBy(o, turnsOfOther);
        o.State = TPieceState(state);
        // Where dropped expects the piece to its right, whichever piece lies
        // there.
        PutBody(o, Body(b.FPieces[dropped]) + QPoint(W + tol + beyond, 0));
        const bool shouldJoin = QByteArray(QTest::currentDataTag()) == "true neighbour, within reach";
        const QPoint before = Body(b.FPieces[dropped]);
        const TJoinResult r = JoinAtDrop(b, g, dropped, tol);
        QCOMPARE(r.Any(), shouldJoin);
        QCOMPARE(g.Together(dropped, other), shouldJoin);
        if (!shouldJoin)
            QCOMPARE(Body(b.FPieces[dropped]), before);
    }

    // A piece dropped between two groups joins both at once; a group met at
    // two of its pieces joins once; pieces already together join nothing.
    void aDropJoinsEveryGroupItMeets()
    {
        TBoard b = Table();
        TPieceGroups g;
        g.Reset(b.FPieceCount);
        const int tol = JoinTolerance(b);
        // Left: 6 with 12 below it; right: 8 with 14 below it; 7 and 13 make
        // the middle column, already joined.
        auto lay = [&](int home, int anchor) { PutBody(b.FPieces[home], JoinedBodyTopLeft(b, b.FPieces[anchor], home)); };
        lay(12, 6);
        g.Merge(6, 12);
        PutBody(b.FPieces[8], Body(b.FPieces[6]) + QPoint(2 * W + 1, -1));
        lay(14, 8);
        g.Merge(8, 14);
        lay(7, 6);
        lay(13, 7);
        g.Merge(7, 13);
        // The middle column is dropped a little off: it meets the left group
        // at 6 and 12, the right one at 8 and 14.
        for (int k : { 7, 13 })
            b.FPieces[k].X += 2;
        const TJoinResult r = JoinAtDrop(b, g, 13, tol);
        QVERIFY(r.Any());
        std::vector<int> joined = r.Joined;
        std::sort(joined.begin(), joined.end());
        QCOMPARE(joined, (std::vector<int> { 6, 8, 12, 14 }));
        QCOMPARE(g.Members(7).size(), size_t(6));
        QVERIFY(GroupsFitBoard(b, g.Joined()));
        // Dropped again where it lies, the group has nobody left to join.
        QVERIFY(!JoinAtDrop(b, g, 7, tol).Any());
    }

    // A group moves and fixes as one: upright with one piece's body over its
    // home cell, every member is as near its own home.
    void aGroupIsMovedAndJudgedAtHomeAsOne()
    {
        TBoard b = Table();
        TPieceGroups g;
        g.Reset(b.FPieceCount);
        for (int k : { 1, 2, 7 }) {
            PutBody(b.FPieces[k], JoinedBodyTopLeft(b, b.FPieces[0], k));
            g.Merge(0, k);
        }
        const std::vector<int> at = IndexByHome(b);
        QCOMPARE(GroupBodies(b, g, at, 2), QRect(Body(b.FPieces[0]), QSize(3 * W, 2 * H)));
        const QPoint off = b.HomeCell(0).topLeft() + QPoint(W / 2 - 1, -H / 2 + 1) - Body(b.FPieces[0]);
        MoveGroup(b, g, at, 7, off);
        for (int k : { 0, 1, 2, 7 }) {
            QCOMPARE(Body(b.FPieces[k]) - b.HomeCell(k).topLeft(), QPoint(W / 2 - 1, -H / 2 + 1));
            QVERIFY(GroupFitsHome(b, at, k));
        }
        MoveGroup(b, g, at, 0, QPoint(2, 0));
        QVERIFY(!GroupFitsHome(b, at, 1));
        // Turned, it is never at home.
        MoveGroup(b, g, at, 0, QPoint(-2, 0));
        TurnGroup(b, g, at, 0, Turn);
        QVERIFY(!GroupFitsHome(b, at, 0));
    }

    // Fixing takes a piece out of its group; the rest stays together, and a
    // group's number never names two groups.
    void aReleasedPieceLiesAloneAndTheRestStaysTogether()
    {
        TPieceGroups g;
        g.Reset(5);
        g.Merge(0, 1);
        g.Merge(1, 2);
        g.Merge(3, 4);
        QVERIFY(g.AnyJoined());
        for (int k : { 0, 1 }) {
            g.Release(k);
            QVERIFY(g.Alone(k));
        }
        QVERIFY(g.Alone(2));
        g.Release(3);
        QVERIFY(g.Alone(3) && g.Alone(4));
        for (int a = 0; a < 5; ++a)
            for (int b2 = a + 1; b2 < 5; ++b2)
                QVERIFY(!g.Together(a, b2));
        QVERIFY(!g.AnyJoined());
    }

    // The groups go to a saved game and come back; a list the game could not
    // have written is refused.
    void groupsAreKeptAndRefusedWhenTheyCannotBe()
    {
        TPieceGroups g;
        g.Reset(8);
        g.Merge(5, 4);
        g.Merge(0, 1);
        g.Merge(1, 2);
        const auto joined = g.Joined();
        QCOMPARE(joined, (std::vector<std::vector<int>> { { 0, 1, 2 }, { 4, 5 } }));
        TPieceGroups back;
        back.Reset(8);
        QVERIFY(back.Restore(joined));
        QCOMPARE(back.Joined(), joined);
        for (const auto& bad : std::vector<std::vector<std::vector<int>>> {
                 { { 0, 1 }, { 1, 2 } }, // a piece in two groups
                 { { 0, 0 } },           // a piece twice in one
                 { { 3 } },              // a group of one
                 { { 7, 8 } },           // beyond the pieces
                 { { -1, 2 } } }) {
            QVERIFY(!back.Restore(bad));
            QCOMPARE(back.Joined(), joined);
        }
    }

    void groupsFitTheBoardOnlyAsJoiningLeavesThem_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("as joined") << QString();
        QTest::newRow("a member one pixel off") << "off";
        QTest::newRow("a member turned otherwise") << "turned";
        QTest::newRow("a member fixed") << "fixed";
        QTest::newRow("not connected") << "apart";
    }
    void groupsFitTheBoardOnlyAsJoiningLeavesThem()
    {
        QFETCH(QString, fault);
        TBoard b = Table();
        std::vector<std::vector<int>> groups { { 0, 1, 7 } };
        for (int k : { 1, 7 })
            PutBody(b.FPieces[k], JoinedBodyTopLeft(b, b.FPieces[0], k));
        if (fault == "off")
            b.FPieces[7].Y += 1;
        if (fault == "turned") {
            Turn(b.FPieces[7]);
            Turn(b.FPieces[7]);
            PutBody(b.FPieces[7], JoinedBodyTopLeft(b, b.FPieces[0], 7));
        }
        if (fault == "fixed")
            b.FPieces[1].State = psFixed;
        if (fault == "apart") {
            // 0 and 2 lie where they would as neighbours of 1, but 1 is not
            // in the group.
            groups = { { 0, 2 } };
            PutBody(b.FPieces[2], JoinedBodyTopLeft(b, b.FPieces[0], 2));
        }
        QCOMPARE(GroupsFitBoard(b, groups), fault.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGroups)
#include "test_groups.moc"
