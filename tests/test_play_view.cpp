// The view of the play area: the least zoom that shows everything, zooming
// about the pointer, the ladder of steps and the wheel, panning kept inside,
// the speed of scrolling at an edge while a piece is dragged.

#include "play/play_view.h"

#include <QtTest>

namespace {

TPlayView View(QSizeF viewport, QSizeF content)
{
    TPlayView v;
    v.SetViewport(viewport);
    v.SetContent(content);
    return v;
}

bool Close(QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9; }

} // namespace

class TestPlayView : public QObject {
    Q_OBJECT

private slots:
    void theLeastZoomShowsEverything_data()
    {
        QTest::addColumn<QSizeF>("viewport");
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<double>("fit");
        QTest::newRow("everything fits at its own size") << QSizeF(800, 600) << QSizeF(500, 400) << 1.0;
        QTest::newRow("too wide") << QSizeF(800, 600) << QSizeF(1600, 400) << 0.5;
        QTest::newRow("too high") << QSizeF(800, 600) << QSizeF(500, 2400) << 0.25;
        QTest::newRow("both, height decides") << QSizeF(800, 600) << QSizeF(1000, 1000) << 0.6;
    }
    void theLeastZoomShowsEverything()
    {
        QFETCH(QSizeF, viewport);
        QFETCH(QSizeF, content);
        QFETCH(double, fit);
        TPlayView v = View(viewport, content);
        QCOMPARE(v.FitZoom(), fit);
        v.ZoomTo(0.01, QPointF());
        QCOMPARE(v.Zoom(), fit);
        QVERIFY(v.ZoomedExtent().width() <= viewport.width() + 1e-9);
        QVERIFY(v.ZoomedExtent().height() <= viewport.height() + 1e-9);
        v.ZoomTo(100, QPointF());
        QCOMPARE(v.Zoom(), TPlayView::MaxZoom);
    }

    // The play point under the pointer stays under it, whatever the zoom,
    // as long as the view need not be kept inside the play area.
    void aZoomKeepsThePointUnderThePointer_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QPointF>("anchor");
        QTest::newRow("in to 2 at the middle") << 1.0 << 2.0 << QPointF(400, 300);
        QTest::newRow("in to 4 near a corner") << 1.0 << 4.0 << QPointF(700, 500);
        QTest::newRow("out from 4 to 1.5") << 4.0 << 1.5 << QPointF(123, 456);
        QTest::newRow("in from 2 to 3 off the middle") << 2.0 << 3.0 << QPointF(10, 590);
    }
    void aZoomKeepsThePointUnderThePointer()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QPointF, anchor);
        TPlayView v = View(QSizeF(800, 600), QSizeF(1000, 800));
        v.ZoomTo(from, QPointF(400, 300));
        const QPointF play = v.ToPlay(anchor);
        v.ZoomTo(to, anchor);
        QCOMPARE(v.Zoom(), to);
        QVERIFY(Close(v.ToPlay(anchor), play));
        QVERIFY(Close(v.ToViewport(v.ToPlay(anchor)), anchor));
    }

    // At the edges of the play area the view is kept inside: it never shows
    // beyond the play area when zoomed in.
    void theViewStaysInsideThePlayArea()
    {
        TPlayView v = View(QSizeF(800, 600), QSizeF(1000, 800));
        v.ZoomTo(2, QPointF(0, 0));
        QCOMPARE(v.Scroll(), QPointF(0, 0));
        v.PanBy(QPointF(-50, -50));
        QCOMPARE(v.Scroll(), QPointF(0, 0));
        v.PanBy(QPointF(5000, 5000));
        QCOMPARE(v.Scroll(), QPointF(2000 - 800, 1600 - 600));
        // Zoomed out again, the scroll shrinks with the room it has.
        v.ZoomTo(1, QPointF(800, 600));
        QCOMPARE(v.Scroll(), QPointF(200, 200));
        v.ZoomTo(v.FitZoom(), QPointF(800, 600));
        QCOMPARE(v.Scroll(), QPointF(0, 0));
        // Less on the play area: the least zoom rises and the view follows.
        v.ZoomTo(0.75, QPointF());
        v.SetContent(QSizeF(600, 500));
        QCOMPARE(v.Zoom(), 1.0);
        QCOMPARE(v.Scroll(), QPointF(0, 0));
    }

    // Steps climb a ladder of round zooms and end at both limits; a wheel
    // notch is a step, parts of notches add up and a change of direction
    // starts afresh.
    void stepsAndWheelNotchesClimbTheLadder()
    {
        TPlayView v = View(QSizeF(800, 600), QSizeF(2000, 1500));
        QCOMPARE(v.FitZoom(), 0.4);
        const QPointF at(400, 300);
        QList<double> up;
        for (int i = 0; i < 8; ++i) {
            v.StepIn(at);
            up << v.Zoom();
        }
        QCOMPARE(up, (QList<double> { 1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 4.0, 4.0 }));
        v.Actual(at);
        QList<double> down;
        for (int i = 0; i < 5; ++i) {
            v.StepOut(at);
            down << v.Zoom();
        }
        QCOMPARE(down, (QList<double> { 0.75, 2.0 / 3, 0.5, 0.4, 0.4 }));

        v.Actual(at);
        v.Wheel(60, at);
        QCOMPARE(v.Zoom(), 1.0);
        v.Wheel(60, at);
        QCOMPARE(v.Zoom(), 1.25);
        v.Wheel(90, at);
        v.Wheel(-60, at);
        v.Wheel(-60, at);
        QCOMPARE(v.Zoom(), 1.0);
        v.Wheel(240, at);
        QCOMPARE(v.Zoom(), 1.5);
    }

    void anEdgeScrollsFasterTheNearerThePointer_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("speed");
        // 800 x 600, a band of 40, at most 1000 a second.
        QTest::newRow("the middle") << QPointF(400, 300) << QPointF(0, 0);
        QTest::newRow("just inside the band") << QPointF(400, 570) << QPointF(0, 250);
        QTest::newRow("at the bottom edge") << QPointF(400, 600) << QPointF(0, 1000);
        QTest::newRow("below the viewport") << QPointF(400, 900) << QPointF(0, 1000);
        QTest::newRow("halfway into the left band") << QPointF(20, 300) << QPointF(-500, 0);
        QTest::newRow("top-right corner") << QPointF(800, 0) << QPointF(1000, -1000);
    }
    void anEdgeScrollsFasterTheNearerThePointer()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QPointF, speed);
        QVERIFY(Close(TPlayView::EdgeScrollSpeed(pointer, QSizeF(800, 600), 40, 1000), speed));
    }

    void theZoomIsSaidInTheGamesWords()
    {
        TPlayView v = View(QSizeF(800, 600), QSizeF(2000, 1500));
        QCOMPARE(v.Caption(), QStringLiteral("縮放 100%"));
        v.StepOut(QPointF());
        v.StepOut(QPointF());
        QCOMPARE(v.Caption(), QStringLiteral("縮放 67%"));
        v.ZoomTo(4, QPointF());
        QCOMPARE(v.Caption(), QStringLiteral("縮放 400%"));
    }
};

QTEST_GUILESS_MAIN(TestPlayView)
#include "test_play_view.moc"
