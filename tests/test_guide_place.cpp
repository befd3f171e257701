// Where the finished-picture window opens, without a window: beside the
// board, clear of it and of the loose pieces, within the screen.

#include "play/guide_place.h"

#include <QtTest>

Q_DECLARE_METATYPE(QList<QRect>)

class TestGuidePlace : public QObject {
    Q_OBJECT

private slots:
    void opensClearOfTheBoardAndThePieces_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("board");
        QTest::addColumn<QList<QRect>>("loose");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("expected");
        const QSize first(165, 154);
        const QRect fullHd(0, 0, 1920, 1040);
        const QRect classic(40, 100, 500, 400);

        QTest::newRow("right of the board, at its top")
            << fullHd << QRect() << classic << QList<QRect>() << first << QRect(548, 100, 165, 154);
        // A desktop whose free area does not start at 0.
        QTest::newRow("screen offset by a panel")
            << QRect(0, 32, 1920, 1008) << QRect() << QRect(40, 100, 500, 400) << QList<QRect>() << first
            << QRect(548, 100, 165, 154);
        QTest::newRow("board filling the width: screen's right edge below it")
            << QRect(0, 0, 1280, 1024) << QRect() << QRect(0, 80, 1280, 700) << QList<QRect>() << first
            << QRect(1115, 870, 165, 154);
        QTest::newRow("loose piece right of the board: further right")
            << fullHd << QRect() << classic << QList<QRect> { QRect(560, 90, 80, 80) } << first
            << QRect(1755, 0, 165, 154);
        // The play area's free part is taken before the rest of the window:
        // below the piece, clear of the board by the gap.
        QTest::newRow("loose piece right of the board: below it on the play area")
            << fullHd << QRect(0, 60, 1700, 980) << classic << QList<QRect> { QRect(560, 90, 80, 80) } << first
            << QRect(560, 172, 165, 154);
        QTest::newRow("no room on the play area: the screen's edge")
            << fullHd << QRect(0, 60, 600, 500) << classic << QList<QRect> { QRect(560, 90, 80, 80) } << first
            << QRect(1755, 0, 165, 154);
        QTest::newRow("right edge taken too: left of the board")
            << QRect(0, 0, 1000, 800) << QRect() << QRect(300, 100, 500, 400)
            << QList<QRect> { QRect(808, 0, 192, 800) } << first << QRect(127, 100, 165, 154);
        QTest::newRow("a player's large guide beside the board")
            << fullHd << QRect() << classic << QList<QRect>() << QSize(600, 450) << QRect(548, 100, 600, 450);
        QTest::newRow("a guide larger than the screen is cut to it, proportions kept")
            << QRect(0, 0, 800, 600) << QRect() << QRect() << QList<QRect>() << QSize(1600, 1600)
            << QRect(200, 0, 600, 600);
        QTest::newRow("no board: the screen's top right")
            << fullHd << QRect() << QRect() << QList<QRect>() << first << QRect(1755, 0, 165, 154);
    }

    void opensClearOfTheBoardAndThePieces()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, area);
        QFETCH(QRect, board);
        QFETCH(QList<QRect>, loose);
        QFETCH(QSize, wanted);
        QFETCH(QRect, expected);
        const QRect place = GuidePlace(screen, area, board, loose, wanted, QSize(120, 70));
        QCOMPARE(place, expected);
        QVERIFY(screen.contains(place));
        QVERIFY(!place.intersects(board.adjusted(-8, -8, 8, 8)));
        for (const QRect& piece : loose)
            QVERIFY(!place.intersects(piece));
    }

    // Pieces strewn over most of the screen: some free gap is found, even
    // one the preferred places miss, and the guide shrinks into it if need
    // be, never over the board.
    void findsAGapOrShrinksIntoIt()
    {
        const QRect screen(0, 0, 1024, 768);
        const QRect board(100, 100, 500, 400);
        QList<QRect> loose;
        // Everything but a 200 x 130 hole at (700, 560) is covered.
        loose << QRect(0, 0, 1024, 100) << QRect(0, 0, 100, 768) << QRect(600, 0, 424, 560)
              << QRect(0, 500, 700, 268) << QRect(900, 560, 124, 208) << QRect(700, 690, 200, 78);
        const QRect fits = GuidePlace(screen, QRect(), board, loose, QSize(165, 120), QSize(120, 70));
        QCOMPARE(fits.size(), QSize(165, 120));
        QVERIFY(QRect(700, 560, 200, 130).contains(fits));
        const QRect shrunk = GuidePlace(screen, QRect(), board, loose, QSize(400, 300), QSize(120, 70));
        QVERIFY(shrunk.width() < 400 && shrunk.width() >= 120);
        QVERIFY(QRect(700, 560, 200, 130).contains(shrunk));
    }

    // No room anywhere: the place that covers least of the board, and then
    // of the pieces, at the smallest size.
    void noRoomCoversLeastOfTheBoard()
    {
        const QRect screen(0, 0, 800, 600);
        const QRect board(0, 0, 700, 600); // a strip 100 wide at the right
        const QList<QRect> loose { QRect(700, 0, 100, 600) };
        const QRect place = GuidePlace(screen, QRect(), board, loose, QSize(165, 154), QSize(120, 70));
        QCOMPARE(place.size(), QSize(120, 70));
        QVERIFY(screen.contains(place));
        QCOMPARE(place.intersected(board).width(), 20); // no less will do
    }

    void storedPlaceIsUsedOnlyOnAScreen_data()
    {
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("used");
        QTest::newRow("on the first screen") << QRect(100, 100, 165, 154) << true;
        QTest::newRow("on the second screen") << QRect(2000, 300, 165, 154) << true;
        QTest::newRow("caption just on the screen") << QRect(1880, -10, 165, 154) << true;
        QTest::newRow("right of every screen") << QRect(3900, 100, 165, 154) << false;
        QTest::newRow("left of every screen") << QRect(-3000, 100, 165, 154) << false;
        QTest::newRow("only its bottom on a screen") << QRect(100, -140, 165, 154) << false;
        QTest::newRow("in the gap below the second screen") << QRect(2500, 900, 165, 154) << false;
        QTest::newRow("no size") << QRect(100, 100, 0, 0) << false;
    }

    void storedPlaceIsUsedOnlyOnAScreen()
    {
        QFETCH(QRect, place);
        QFETCH(bool, used);
        const QList<QRect> screens { QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 800) };
        QCOMPARE(GuidePlaceOnScreens(place, screens), used);
    }

    // The panel inside the main window, dragged by its strip and sized by
    // its corner.
    void panelMovesWithinTheArea_data()
    {
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("free") << QPoint(-40, 30) << QPoint(60, 80);
        QTest::newRow("past the left and top") << QPoint(-500, -500) << QPoint(0, 0);
        QTest::newRow("past the right and bottom") << QPoint(5000, 5000) << QPoint(800 - 157, 600 - 142);
    }
    void panelMovesWithinTheArea()
    {
        QFETCH(QPoint, delta);
        QFETCH(QPoint, expected);
        const QRect from(100, 50, 157, 142);
        const QRect to = GuideMoved(from, delta, QRect(0, 0, 800, 600));
        QCOMPARE(to, QRect(expected, from.size()));
        // Larger than the area: its caption stays at the top left.
        QCOMPARE(GuideMoved(QRect(10, 10, 900, 700), QPoint(3, 3), QRect(0, 0, 800, 600)).topLeft(), QPoint(0, 0));
    }

    void panelSizesKeepingThePicturesProportions_data()
    {
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QSize>("expected");
        // Frame 17 x 37: the picture 140 x 105 at first.
        QTest::newRow("wider pull") << QPoint(60, 10) << QSize(217, 187);
        QTest::newRow("taller pull") << QPoint(0, 45) << QSize(217, 187);
        QTest::newRow("smaller") << QPoint(-70, -70) << QSize(87, 90);
        QTest::newRow("never below the smallest") << QPoint(-500, -500) << QSize(80, 84);
        QTest::newRow("stops at the area's edge") << QPoint(5000, 0) << QSize(301, 250);
    }
    void panelSizesKeepingThePicturesProportions()
    {
        QFETCH(QPoint, delta);
        QFETCH(QSize, expected);
        const QRect from(100, 50, 157, 142);
        const QRect to = GuideSized(from, delta, QSize(17, 37), QSize(80, 80), QRect(0, 0, 800, 300));
        QCOMPARE(to, QRect(from.topLeft(), expected));
    }
};

QTEST_GUILESS_MAIN(TestGuidePlace)
#include "test_guide_place.moc"
