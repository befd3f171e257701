// Play without a pointer: the piece an arrow reaches on the play area and in
// the drawer, how far a key moves a lifted piece, and how the keys' play ends
// through the drag session's own drop.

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

// The screen of the key plays: the visible play area from (0, 0), the drawer
// right of it; with scrolled the play area is scrolled 700 pixels right, so
// that a play point at x 1120..1220 lies over the drawer on the screen.
TDragGeometry Screen(const TBoard& board, bool scrolled)
{
    TDragGeometry g;
    g.PlayOrigin = QPoint(scrolled ? -700 : 0, 0);
    g.PlayClient = QRect(0, 0, 400, 300);
    g.DrawerOrigin = QPoint(420, 0);
    g.DrawerClient = QRect(420, 0, 100, 300);
    g.PlayArea = QSize(scrolled ? 1400 : 400, 300);
    g.Drawer = DrawerLayoutOf(board);
    return g;
}

enum class TStart { Drawer, Loose, LooseScrolled };

} // namespace

Q_DECLARE_METATYPE(TStart)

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

    // Keys from the focus to the drop, on the model alone: every end of a
    // lift by key is the drag session's (fixed at home, kept inside, into
    // the drawer, put back exactly), and each is said.
    void aKeyPlayEndsByTheRulesOfADrop_data()
    {
        QTest::addColumn<TStart>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("state");
        QTest::addColumn<QPoint>("bodyAt"); // the body's top-left corner after, or (-1, -1) not checked
        QTest::addColumn<QString>("said");
        const int L = Qt::Key_Left, R = Qt::Key_Right, U = Qt::Key_Up, D = Qt::Key_Down, E = Qt::Key_Return;
        // Lifted from the drawer, home 0's body comes out centred at (77,
        // 52): two cells right and two down of its home (2, 2).
        QTest::newRow("home: fixed") << TStart::Drawer << QList<int> { L, L, U, U, E } << int(psFixed) << QPoint(2, 2)
                                     << "第 1 列第 1 行的圖片已固定，還剩 11 片";
        QTest::newRow("elsewhere: laid loose") << TStart::Drawer << QList<int> { L, E } << int(psOnBoard)
                                               << QPoint(32, 42) << "第 1 列第 1 行的圖片已放下，還剩 12 片";
        QTest::newRow("Backspace: into the drawer") << TStart::Drawer << QList<int> { L, Qt::Key_Backspace }
                                                    << int(psInDrawer) << QPoint(-1, -1)
                                                    << "第 1 列第 1 行的圖片已放回存放區，還剩 12 片";
        QTest::newRow("Escape: back in the drawer") << TStart::Drawer << QList<int> { D, Qt::Key_Escape }
                                                    << int(psInDrawer) << QPoint(-1, -1) << "第 1 列第 1 行的圖片已放回原處";
        QTest::newRow("loose, Escape: where it lay") << TStart::Loose << QList<int> { U, L, Qt::Key_Escape }
                                                     << int(psOnBoard) << QPoint(200, 150) << "第 2 列第 2 行的圖片已放回原處";
        QTest::newRow("loose, far right: kept inside") << TStart::Loose << QList<int> { R, R, R, R, R, R, R, R, E }
                                                       << int(psOnBoard) << QPoint(370, 150)
                                                       << "第 2 列第 2 行的圖片已放下，還剩 12 片";
        QTest::newRow("loose beside the drawer on the screen: stays loose")
            << TStart::LooseScrolled << QList<int> { D, E } << int(psOnBoard) << QPoint(1150, 170)
            << "第 2 列第 2 行的圖片已放下，還剩 12 片";
    }
    void aKeyPlayEndsByTheRulesOfADrop()
    {
        QFETCH(TStart, start);
        QFETCH(QList<int>, keys);
        const QList<int> pressed = keys;
        QFETCH(int, state);
        QFETCH(QPoint, bodyAt);
        QFETCH(QString, said);
        // Home 5 (row 2, column 2) lies loose unless the drawer is played.
        const QPoint looseAt = start == TStart::LooseScrolled ? QPoint(1150, 150) : QPoint(200, 150);
        TBoard b = start == TStart::Drawer ? Table({}) : Table({ { 5, looseAt } });
        const TDragGeometry g = Screen(b, start == TStart::LooseScrolled);
        TDragSession drag(b);
        TKeyPlay play(b);
        play.SetSurface(start == TStart::Drawer ? TDragSurface::Drawer : TDragSurface::Play);
        play.FocusFirst(g.Drawer);
        const int home = start == TStart::Drawer ? 0 : 5;
        const std::vector<TPieceInfo> before = b.FPieces;
        QVERIFY(play.TakesKey(Qt::Key_Space, {}, drag, g.Drawer));

        TKeyOutcome out = play.Key(Qt::Key_Return, {}, drag, g, QPoint(77, 52));
        QVERIFY(out.Handled);
        QCOMPARE(drag.State(), TDragState::Lifted);
        QCOMPARE(out.Announce, QStringLiteral("已拿起") + play.PieceName(home));
        for (int key : pressed) {
            out = play.Key(key, {}, drag, g, QPoint(77, 52));
            QVERIFY(out.Handled);
        }
        QCOMPARE(drag.State(), TDragState::Idle);
        const TPieceInfo* p = nullptr;
        for (const TPieceInfo& q : b.FPieces)
            if (q.HomeIndex == home)
                p = &q;
        QCOMPARE(int(p->State), state);
        if (bodyAt != QPoint(-1, -1))
            QCOMPARE(QPoint(p->X + p->BodyX, p->Y + p->BodyY), bodyAt);
        QCOMPARE(out.Announce, said);
        if (said.endsWith(QStringLiteral("原處"))) {
            // Put back exactly: the stacking order too.
            for (size_t i = 0; i < before.size(); ++i) {
                QCOMPARE(b.FPieces[i].HomeIndex, before[i].HomeIndex);
                QCOMPARE(QPoint(b.FPieces[i].X, b.FPieces[i].Y), QPoint(before[i].X, before[i].Y));
            }
        }
        // A piece left loose keeps the focus on the play area.
        if (state == psOnBoard && start != TStart::Drawer)
            QCOMPARE(play.FocusedPiece(), home);
    }

    // Space is the pause's while nothing is focused; keys with nothing to
    // act on are not taken.
    void spaceGoesOnWithNothingFocused()
    {
        TBoard b = Table({});
        const TDragGeometry g = Screen(b, false);
        TDragSession drag(b);
        TKeyPlay keys(b);
        keys.SetSurface(TDragSurface::Play);
        QVERIFY(!keys.TakesKey(Qt::Key_Space, {}, drag, g.Drawer));
        QVERIFY(!keys.Key(Qt::Key_Space, {}, drag, g, QPoint()).Handled);
        QVERIFY(!keys.Key(Qt::Key_Return, {}, drag, g, QPoint()).Handled);
        QVERIFY(!keys.Key(Qt::Key_R, {}, drag, g, QPoint()).Handled);
        keys.SetSurface(TDragSurface::Drawer);
        QVERIFY(!keys.TakesKey(Qt::Key_Space, {}, drag, g.Drawer));
        keys.FocusFirst(g.Drawer);
        QVERIFY(keys.TakesKey(Qt::Key_Space, {}, drag, g.Drawer));
        QCOMPARE(keys.Describe(g.Drawer), QStringLiteral("存放區第 1 片，共 12 片：第 1 列第 1 行的圖片"));
    }
};

QTEST_GUILESS_MAIN(TestKeyFocus)
#include "test_key_focus.moc"
