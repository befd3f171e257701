// Handling pieces: hit tests, drops kept inside the play area, the click that
// turns, fixing at home, and the whole road from the drawer to home.

#include "audio/effects.h"
#include "audio/sound.h"
#include "platform/bitmap.h"
#include "platform/gauge.h"
#include "play/drawer_fit.h"
#include "play/interaction.h"
#include "piece_fixture.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Wraps CornerCutPiece with the colour moved to the last argument, so most tests pass only size,
// state and position; the default colour is the one fixingSnapsAndBevels expects to find inside
// the bevel.
TPieceInfo Piece(int w, int h, TPieceState state, int x, int y, QRgb colour = 0xFF3060C0u)
{
    return CornerCutPiece(w, h, colour, state, x, y);
}

// The picture is exactly cols x rows cells, so Board(4, 3, 50) gives a 200 x 150 picture cut into
// a 4 x 3 grid; the tests adjust piece sizes on the result when they need cells that are not
// square.
TBoard Board(int cols, int rows, int cell) { return PlainBoard(cols * cell, rows * cell, cols, rows); }

// Returns the centre of the piece's body (the part that excludes knobs) in the same coordinates as
// piece.X and piece.Y, so that a press there always hits the shape whatever the knobs do.
QPoint BodyCentre(const TBoard& board, const TPieceInfo& piece)
{
    const QSize body = BodySize(board, piece);
    // Position plus body offset plus half the body: X = 0, BodyX = 10 and a body 50 wide give x =
    // 35.
    return QPoint(piece.X + piece.BodyX + body.width() / 2, piece.Y + piece.BodyY + body.height() / 2);
}

} // namespace

// Each test runs on a fresh settings environment, and every sound the game plays is recorded by
// name in Effects, so the tests can check both the state of the pieces and the order of the sounds
// a gesture makes.
class TestInteraction : public QObject {
    Q_OBJECT

    // A shown window with a Basic game on a 500 x 375 picture.
    static void StartBasicGame(TMainForm& form)
    {
        // The window is shown and exposed before the picture is set so that the drawer and the
        // play area have their real sizes when the game lays them out.
        form.resize(1100, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(0xFF40A0E0u);
        form.SetBoxBitmap(picture);
        // The reset comes after SetBoxBitmap, so the new game is cut from this picture; the
        // pieces, drawer slots and gauge exist only after this call.
        form.CmResetClick();
    }

    // Owned by the test: created in init and deleted in cleanup, so no test sees settings left
    // behind by another.
    TTestEnvironment* Env = nullptr;
    // Base names of the sounds played, in the order they were played; tests clear it before the
    // gesture they check.
    QStringList Effects;

private slots:
    void init()
    {
        Env = new TTestEnvironment;
        // Clearing comes before LoadSettings, so the settings loaded are the defaults rather than
        // whatever an earlier run stored.
        Env->ClearSettings();
        Infobank::LoadSettings();
        Effects.clear();
        // Each sound must be requested as asynchronous; a path such as a/b/press.wav is recorded
        // as "press", so the checks do not depend on where the sound files live.
        Audio::SetEffectListener([this](const QString& name, unsigned flags) {
            QVERIFY(flags == SND_ASYNC);
            Effects << QFileInfo(name).baseName();
        });
    }
    void cleanup()
    {
        // Removing the listener stops the lambda, which captures this, from recording or checking
        // sounds played after the test has finished.
        Audio::SetEffectListener({});
        delete Env;
        Env = nullptr;
    }

    void hitTestFindsTheTopmostShape()
    {
        TBoard board = Board(2, 2, 50);
        board.FPieces = { Piece(40, 40, psOnBoard, 10, 10), Piece(40, 40, psOnBoard, 12, 12),
            Piece(40, 40, psFixed, 100, 100), Piece(40, 40, psDragging, 200, 200) };
        board.FPieceCount = 4;
        // Pieces 0 and 1 overlap and piece 1 comes later in the list, so it lies on top; (20, 20)
        // is inside both and yields 1.
        QCOMPARE(PieceAt(board, 20, 20), 1);
        // The cut corner of the upper piece lets the one beneath be hit.
        QCOMPARE(PieceAt(board, 14, 14), 0);
        // (11, 11) lies in the cut corner of piece 0 and above and left of piece 1, so nothing is
        // hit.
        QCOMPARE(PieceAt(board, 11, 11), -1);
        QCOMPARE(PieceAt(board, 120, 120), -1); // fixed
        QCOMPARE(PieceAt(board, 220, 220), -1); // being dragged
        // A default board has no pieces, so any point misses.
        QCOMPARE(PieceAt(TBoard(), 5, 5), -1);
    }

    void drawerHitTestPlacesThePiece()
    {
        // Piece 0 lies on the board, so only pieces 1 and 2 are in the drawer and they take slots
        // 0 and 1.
        TBoard board = Board(4, 3, 50); // slots 100 x 100
        board.FPieces = { Piece(50, 50, psOnBoard, 0, 0), Piece(75, 50, psInDrawer, 0, 0),
            Piece(50, 75, psInDrawer, 0, 0) };
        board.FPieces[1].BodyX = 25;
        board.FPieces[2].BodyY = 25;
        board.FPieceCount = 3;
        const TDrawerLayout layout = DrawerLayoutOf(board);
        // A hit in the drawer also moves the piece to where its slot shows it: piece 1, wide with
        // its body 25 in from the left, ends at (0, 25).
        QCOMPARE(DrawerPieceAt(board, layout, 30, 40), 1);
        QCOMPARE(QPoint(board.FPieces[1].X, board.FPieces[1].Y), QPoint(0, 25));
        // The second drawer piece lies in the second slot, which starts at y = 100; piece 2 is
        // tall with its body 25 down and ends at (25, 100).
        QCOMPARE(DrawerPieceAt(board, layout, 40, 140), 2);
        QCOMPARE(QPoint(board.FPieces[2].X, board.FPieces[2].Y), QPoint(25, 100));
        QCOMPARE(DrawerPieceAt(board, layout, 1, 26), -1); // cut corner of slot 0
        QCOMPARE(DrawerPieceAt(board, layout, 90, 90), -1); // between pieces
    }

    void dropKeepsTheBodyInside_data()
    {
        QTest::addColumn<QPoint>("proposed");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QPoint>("landed");
        // Piece 80 x 70 with body 50 x 40 at (20, 15).
        QTest::newRow("inside") << QPoint(100, 100) << QSize(400, 300) << QPoint(100, 100);
        // The body starts 20 in from the piece's left, so the body's left edge at 0 means X = -20;
        // the knob part to its left may leave the area.
        QTest::newRow("left: knob may stick out") << QPoint(-50, 100) << QSize(400, 300) << QPoint(-20, 100);
        // The same rule from the top: BodyY = 15 gives Y = -15.
        QTest::newRow("top") << QPoint(10, -40) << QSize(400, 300) << QPoint(10, -15);
        // The body's right edge at 400 means X + 20 + 50 = 400, so X = 330.
        QTest::newRow("right") << QPoint(390, 10) << QSize(400, 300) << QPoint(330, 10);
        // The body's bottom at 300 means Y + 15 + 40 = 300, so Y = 245.
        QTest::newRow("bottom") << QPoint(10, 290) << QSize(400, 300) << QPoint(10, 245);
        // When the area is smaller than the body, the right and bottom bounds win: 30 - 70 = -40
        // and 20 - 55 = -35, although these break the left and top bounds.
        QTest::newRow("area smaller than the body") << QPoint(10, 10) << QSize(30, 20) << QPoint(-40, -35);
    }

    void dropKeepsTheBodyInside()
    {
        QFETCH(QPoint, proposed);
        QFETCH(QSize, area);
        QFETCH(QPoint, landed);
        TBoard board = Board(2, 2, 50);
        // The body size used by KeepBodyInside follows the board's piece size, 50 x 40 here, not
        // the 80 x 70 image.
        board.FPieceWidth = 50;
        board.FPieceHeight = 40;
        TPieceInfo piece = Piece(80, 70, psDragging, 0, 0);
        piece.BodyX = 20;
        piece.BodyY = 15;
        QCOMPARE(KeepBodyInside(board, piece, proposed, area), landed);
    }

    void clickIsAReleaseNearThePress_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("click");
        QTest::newRow("same spot") << QPoint(0, 0) << true;
        QTest::newRow("3 left, 3 up") << QPoint(-3, -3) << true;
        QTest::newRow("2 right, 2 down") << QPoint(2, 2) << true;
        // The window is not symmetric: a release up to 3 left or up, or up to 2 right or down,
        // counts as a click; 4 left or up and 3 right or down do not.
        QTest::newRow("4 left") << QPoint(-4, 0) << false;
        QTest::newRow("4 up") << QPoint(0, -4) << false;
        QTest::newRow("3 right") << QPoint(3, 0) << false;
        QTest::newRow("3 down") << QPoint(0, 3) << false;
    }

    void clickIsAReleaseNearThePress()
    {
        QFETCH(QPoint, offset);
        QFETCH(bool, click);
        // The release point comes first and the press point second.
        QCOMPARE(IsClick(QPoint(100, 100) + offset, QPoint(100, 100)), click);
    }

    void fixTestTakesTheBodyCentre_data()
    {
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<int>("turns");
        QTest::addColumn<bool>("fits");
        // Home cell of index 4 in a 3-column grid of 50 x 40 cells: (52, 42)..(102, 82).
        QTest::newRow("exactly home") << QPoint(77, 62) << 0 << true;
        QTest::newRow("on the left edge") << QPoint(52, 62) << 0 << true;
        QTest::newRow("on the top edge") << QPoint(77, 42) << 0 << true;
        // The home cell includes its left and top edges but not its right and bottom ones, so a
        // centre on x = 102 or y = 82 does not fit.
        QTest::newRow("on the right edge") << QPoint(102, 62) << 0 << false;
        QTest::newRow("on the bottom edge") << QPoint(77, 82) << 0 << false;
        // A piece that is not upright never fits, even with its centre exactly at home.
        QTest::newRow("home but turned") << QPoint(77, 62) << 1 << false;
    }

    void fixTestTakesTheBodyCentre()
    {
        QFETCH(QPoint, centre);
        QFETCH(int, turns);
        QFETCH(bool, fits);
        TBoard board = Board(3, 3, 50);
        // With a 50-pixel cell width, this makes each home cell 50 x 40, matching the grid in the
        // data comment.
        board.FPieceHeight = 40;
        TPieceInfo piece = Piece(70, 60, psDragging, 0, 0);
        piece.HomeIndex = 4;
        piece.BodyX = 10;
        piece.BodyY = 12;
        piece.Turns = turns;
        // The body is 50 x 40, so subtracting half of it and the body offset puts the body's
        // centre exactly on the test's centre point.
        piece.X = centre.x() - 25 - piece.BodyX;
        piece.Y = centre.y() - 20 - piece.BodyY;
        QCOMPARE(FitsHome(board, piece), fits);
    }

    void fixingSnapsAndBevels()
    {
        TBoard board = Board(3, 3, 50);
        // The shape ends inside the image: columns 0..25, rows 0..15.
        TPieceInfo piece = Piece(30, 20, psDragging, 60, 61, 0xFF3060C0u);
        // Blacks out every pixel right of column 25 or below row 15 in both mask and image,
        // leaving a 26 x 16 shape inside a 30 x 20 image, so the bevel must follow the shape's
        // edge, not the image's.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                if (x > 25 || y > 15) {
                    piece.Mask.setPixel(x, y, clBlackPixel);
                    piece.Image.setPixel(x, y, clBlackPixel);
                }
        piece.HomeIndex = 4;
        piece.BodyX = 3;
        piece.BodyY = 2;
        // Fixing both snaps the piece to its home and redraws its edges, so a single call is
        // checked for the new state, the new position and the bevelled pixels.
        FixPiece(board, piece);
        QCOMPARE(piece.State, psFixed);
        // Home index 4 in a 3-column grid is the middle cell, whose top-left is (52, 52) here; the
        // piece moves so that its body, not its image, starts there.
        QCOMPARE(QPoint(piece.X, piece.Y), QPoint(52 - 3, 52 - 2));
        const QImage& img = piece.Image;
        QCOMPARE(img.pixel(10, 0), clWhitePixel);      // upper border
        QCOMPARE(img.pixel(0, 10), clWhitePixel);      // left border
        QCOMPARE(img.pixel(10, 10), 0xFF3060C0u);      // picture
        QCOMPARE(img.pixel(10, 15), clBlackPixel);     // lower border
        QCOMPARE(img.pixel(25, 10), clBlackPixel);     // right border
        // Just inside the lower right corner of the shape, the picture colour is still there, so
        // the border is only one pixel thick.
        QCOMPARE(img.pixel(24, 14), 0xFF3060C0u);
        QCOMPARE(img.pixel(27, 17), clBlackPixel);     // outside stays black
        QCOMPARE(img.pixel(1, 1), clBlackPixel);       // outside the shape
        // The cut corner leaves (1, 1) outside the shape; (4, 1) lies just inside the cut, on its
        // slanted upper edge, and gets the light border.
        QCOMPARE(img.pixel(4, 1), clWhitePixel);       // below the cut corner's edge
    }

    void fromTheDrawerToHome()
    {
        TMainForm form;
        // Each piece starts either in the drawer or on the board; the test follows the first piece
        // it finds in the drawer.
        StartBasicGame(form); // 4 x 3 cells of 125 x 125
        TBoard& board = form.Board;
        // A Basic game on this picture has 12 pieces, and the gauge counts up to the same 12.
        QCOMPARE(board.FPieceCount, 12);
        QCOMPARE(form.PercentPie->MaxValue(), 12);

        // Take the piece in the first slot of the drawer.
        const int first = [&] {
            for (int i = 0; i < 12; ++i)
                if (board.FPieces[i].State == psInDrawer)
                    return i;
            return -1;
        }();
        // Lifting a piece moves it within FPieces, so the test keeps its home index and finds it
        // again through piece() instead of keeping the index.
        const int home = board.FPieces[first].HomeIndex;
        auto piece = [&]() -> TPieceInfo& {
            for (TPieceInfo& p : board.FPieces)
                if (p.HomeIndex == home)
                    return p;
            // Returns piece 0 only so that the lambda always returns a reference; every home index
            // used here belongs to some piece.
            return board.FPieces[0];
        };
        {
            // A copy placed in drawer slot 0 gives the press point on the body as drawn in the
            // drawer, without moving the real piece before the press.
            TPieceInfo probe = board.FPieces[first];
            const QPoint at = DrawerSlotPlacement(TDrawerLayout { form.FSlotWidth, form.FSlotHeight }, 0, probe);
            probe.X = at.x();
            probe.Y = at.y();
            const QPoint press = BodyCentre(board, probe);
            form.DrawerPaintBoxMouseDown(Qt::LeftButton, {}, press.x(), press.y());
        }
        // The lifted piece now sits at the end of the 12-piece list, index 11, where it is drawn
        // above every other piece.
        QCOMPARE(form.FDragIndex, 11);
        QCOMPARE(piece().State, psDragging);
        // While a piece is dragged the form keeps a saved bitmap; after any drop it must be
        // released again.
        QVERIFY(form.FSavedBitmap != nullptr); // lifted
        QCOMPARE(Effects, QStringList { "press" });

        // Drop it on the play area right of the board.
        const QPoint target(620, 300);
        // The drag started in the drawer, so its mouse events stay with the drawer's paint box;
        // points on the play area are mapped there through global coordinates.
        auto playToDrawer = [&](QPoint p) {
            return form.DrawerPaintBox->mapFromGlobal(form.PlayPaintBox->mapToGlobal(p));
        };
        // Adding the grab offset makes the piece's top-left corner land exactly on target.
        const QPoint release = playToDrawer(target + QPoint(form.FGrabX, form.FGrabY));
        form.DrawerPaintBoxMouseMove({}, release.x(), release.y());
        form.DrawerPaintBoxMouseUp(Qt::LeftButton, {}, release.x(), release.y());
        QCOMPARE(piece().State, psOnBoard);
        QCOMPARE(QPoint(piece().X, piece().Y), target);
        QVERIFY(form.FSavedBitmap == nullptr);
        QCOMPARE(Effects, (QStringList { "press", "release" }));

        // Clicks turn it upright; each click is release then rotate.
        int clicks = 0;
        // Each click adds one turn modulo 4, so at most 3 clicks make the piece upright; the
        // counter stops the loop if it never does.
        while (piece().Turns != 0) {
            Effects.clear();
            const int before = piece().Turns;
            const QPoint c = BodyCentre(board, piece());
            form.PlayPaintBoxMouseDown(Qt::LeftButton, {}, c.x(), c.y());
            // The release is 1 right and 2 up from the press, within the click window, so the
            // gesture turns the piece instead of moving it.
            form.PlayPaintBoxMouseUp(Qt::LeftButton, {}, c.x() + 1, c.y() - 2);
            QCOMPARE(piece().Turns, (before + 1) % 4);
            QCOMPARE(piece().State, psOnBoard);
            QCOMPARE(Effects, (QStringList { "press", "release", "rotate" }));
            QVERIFY(++clicks <= 3);
        }

        // Dragged near its home cell it snaps in and the gauge moves.
        Effects.clear();
        const QRect cell = board.HomeCell(home);
        const QPoint c = BodyCentre(board, piece());
        form.PlayPaintBoxMouseDown(Qt::LeftButton, {}, c.x(), c.y());
        // Places the body 30 right and 25 above its home cell's top-left; the drop must still snap
        // the body onto the cell's corner.
        const QPoint near = QPoint(cell.left() - piece().BodyX + 30, cell.top() - piece().BodyY - 25);
        const QPoint pointer = near + QPoint(form.FGrabX, form.FGrabY);
        form.PlayPaintBoxMouseMove({}, pointer.x(), pointer.y());
        form.PlayPaintBoxMouseUp(Qt::LeftButton, {}, pointer.x(), pointer.y());
        QCOMPARE(piece().State, psFixed);
        QCOMPARE(QPoint(piece().X + piece().BodyX, piece().Y + piece().BodyY), cell.topLeft());
        // One of 12 pieces is fixed, so the gauge reads 1 and the game is not yet complete.
        QCOMPARE(form.PercentPie->Progress(), 1);
        QVERIFY(!form.Flow().Completed());
        QCOMPARE(Effects, (QStringList { "press", "release", "fixed" }));

        // A fixed piece is never picked up again.
        Effects.clear();
        const QPoint onFixed = BodyCentre(board, piece());
        form.PlayPaintBoxMouseDown(Qt::LeftButton, {}, onFixed.x(), onFixed.y());
        // A press on a fixed piece starts no drag, and its release plays only the error sound.
        QCOMPARE(form.FDragIndex, -1);
        form.PlayPaintBoxMouseUp(Qt::LeftButton, {}, onFixed.x(), onFixed.y());
        QCOMPARE(Effects, QStringList { "error" });
        QCOMPARE(piece().State, psFixed);
    }

    void backIntoTheDrawer()
    {
        TMainForm form;
        StartBasicGame(form);
        TBoard& board = form.Board;
        const TDrawerLayout layout { form.FSlotWidth, form.FSlotHeight };

        // A drawer piece released over the tool bar goes to the drawer's end.
        const int home = [&] {
            for (const TPieceInfo& p : board.FPieces)
                if (p.State == psInDrawer)
                    return p.HomeIndex;
            return -1;
        }();
        TPieceInfo probe = *std::find_if(board.FPieces.begin(), board.FPieces.end(),
            [&](const TPieceInfo& p) { return p.HomeIndex == home; });
        const QPoint at = DrawerSlotPlacement(layout, 0, probe);
        probe.X = at.x();
        probe.Y = at.y();
        const QPoint press = BodyCentre(board, probe);
        form.DrawerPaintBoxMouseDown(Qt::LeftButton, {}, press.x(), press.y());
        // The tool bar point is mapped into the drawer's coordinates, because the drag that
        // started in the drawer reports its release there.
        const QPoint overToolBar = form.DrawerPaintBox->mapFromGlobal(form.MainPanel->mapToGlobal(QPoint(300, 10)));
        Effects.clear();
        form.DrawerPaintBoxMouseUp(Qt::LeftButton, {}, overToolBar.x(), overToolBar.y());
        QCOMPARE(Effects, QStringList { "error" });
        // A release over the tool bar plays the error sound and puts the piece back in the drawer,
        // at the end of the list and so in the drawer's last slot.
        QCOMPARE(board.FPieces.back().HomeIndex, home);
        QCOMPARE(board.FPieces.back().State, psInDrawer);
        QVERIFY(form.FSavedBitmap == nullptr);

        // Out onto the play area, then from there back over the drawer.
        const int last = int(board.FPieces.size()) - 1;
        int slot = 0;
        for (int i = 0; i < last; ++i)
            if (board.FPieces[i].State == psInDrawer)
                ++slot;
        probe = board.FPieces[last];
        const QPoint lastAt = DrawerSlotPlacement(layout, slot, probe);
        probe.X = lastAt.x();
        probe.Y = lastAt.y();
        const QPoint press2 = BodyCentre(board, probe);
        form.DrawerPaintBoxMouseDown(Qt::LeftButton, {}, press2.x(), press2.y());
        const QPoint onPlay = form.DrawerPaintBox->mapFromGlobal(form.PlayPaintBox->mapToGlobal(QPoint(700, 400)));
        form.DrawerPaintBoxMouseUp(Qt::LeftButton, {}, onPlay.x(), onPlay.y());
        // Released over the play area, the piece leaves the drawer and lies loose on the board.
        QCOMPARE(board.FPieces.back().State, psOnBoard);

        const QPoint c = BodyCentre(board, board.FPieces.back());
        form.PlayPaintBoxMouseDown(Qt::LeftButton, {}, c.x(), c.y());
        QScrollBar* bar = form.DrawerScrollBox->verticalScrollBar();
        // Starting from the top means that a scroll bar at its maximum afterwards can only come
        // from the drop scrolling the drawer to its end.
        bar->setValue(0); // so that the scroll to the drawer's end shows
        Effects.clear();
        // The drawer point is mapped into play-area coordinates, because this drag started on the
        // play area.
        const QPoint overDrawer = form.PlayPaintBox->mapFromGlobal(form.DrawerScrollBox->viewport()->mapToGlobal(QPoint(30, 30)));
        form.PlayPaintBoxMouseUp(Qt::LeftButton, {}, overDrawer.x(), overDrawer.y());
        // A drop back into the drawer is not an error: only the release sound is played, and the
        // piece goes to the end of the list.
        QCOMPARE(Effects, QStringList { "release" });
        QCOMPARE(board.FPieces.back().State, psInDrawer);
        QCOMPARE(board.FPieces.back().HomeIndex, home);
        QVERIFY2(bar->maximum() > 0, "twelve pieces overflow the drawer");
        QCOMPARE(bar->value(), bar->maximum());

        // Other buttons do nothing.
        Effects.clear();
        form.PlayPaintBoxMouseDown(Qt::RightButton, {}, 10, 10);
        form.DrawerPaintBoxMouseDown(Qt::MiddleButton, {}, 10, 10);
        QVERIFY(Effects.isEmpty());
        // Neither press starts tracking a drag.
        QVERIFY(!form.FTracking);
    }

    // Which bars the drawer needs, each bar able to bring in the other.
    void drawerFitsItsScrollBox_data()
    {
        QTest::addColumn<QSize>("column");
        QTest::addColumn<QSize>("full");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QSize>("paint");
        QTest::addColumn<int>("centre");
        QTest::newRow("fits") << QSize(100, 200) << QSize(300, 400) << false << false << QSize(300, 400) << 0;
        QTest::newRow("tall, wide drawer") << QSize(250, 900) << QSize(333, 600) << false << true << QSize(318, 900) << 0;
        QTest::newRow("tall, the bar takes the last room") << QSize(250, 900) << QSize(260, 600) << true << true
                                                           << QSize(250, 900) << 2;
        QTest::newRow("wide, the bar makes it too tall") << QSize(250, 590) << QSize(200, 600) << true << true
                                                         << QSize(250, 590) << 32;
        QTest::newRow("wide, still low enough") << QSize(250, 500) << QSize(200, 600) << true << false
                                                << QSize(250, 585) << 25;
        QTest::newRow("exactly the client width") << QSize(245, 900) << QSize(260, 600) << false << true
                                                  << QSize(245, 900) << 0;
    }

    void drawerFitsItsScrollBox()
    {
        QFETCH(QSize, column);
        QFETCH(QSize, full);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        QFETCH(QSize, paint);
        QFETCH(int, centre);
        // Both scroll bars are 15 thick; the column size and the full size of the scroll box
        // decide which bars show.
        const TDrawerFit fit = FitDrawer(column.width(), column.height(), full, 15, 15);
        QCOMPARE(fit.HorizontalBar, horizontal);
        QCOMPARE(fit.VerticalBar, vertical);
        QCOMPARE(fit.PaintSize, paint);
        // The client area is the full size minus 15 for each bar shown, so "wide, still low
        // enough" leaves 200 x 585.
        QCOMPARE(fit.Client, full - QSize(vertical ? 15 : 0, horizontal ? 15 : 0));
        QCOMPARE(fit.CentreScroll, centre);
    }

    // The wheel over the drawer goes by rows of slots: a notch is the
    // desktop's lines per notch in rows, parts of a notch add up, turning
    // back drops what was left of the other way.
    void wheelAddsUpToRows_data()
    {
        QTest::addColumn<QList<int>>("angles");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("rows");
        // 120 is one notch; turning down (negative angle) gives positive rows, as many as the
        // lines per notch.
        QTest::newRow("a notch down") << QList<int> { -120 } << 3 << QList<int> { 3 };
        QTest::newRow("a notch up") << QList<int> { 120 } << 3 << QList<int> { -3 };
        QTest::newRow("one line a notch") << QList<int> { -120, -120 } << 1 << QList<int> { 1, 1 };
        QTest::newRow("a touchpad's parts") << QList<int> { -15, -15, -15, -15 } << 1 << QList<int> { 0, 0, 0, 0 };
        // Four parts of -30 make one notch and give one row on the fourth; the fifth starts a new
        // remainder and gives none.
        QTest::newRow("parts making a row") << QList<int> { -30, -30, -30, -30, -30 } << 1 << QList<int> { 0, 0, 0, 1, 0 };
        // With 3 lines a notch, a third of a notch already makes one row.
        QTest::newRow("parts of three lines") << QList<int> { -40, -40, -40 } << 3 << QList<int> { 1, 1, 1 };
        // The +60 after -90 drops the -90 left over, so a full row up needs +120 from that point,
        // reached on the third turn.
        QTest::newRow("turned back") << QList<int> { -90, 60, 60 } << 1 << QList<int> { 0, 0, -1 };
        // Zero lines per notch still moves one row a notch.
        QTest::newRow("no lines set") << QList<int> { -120 } << 0 << QList<int> { 1 };
    }

    void wheelAddsUpToRows()
    {
        QFETCH(QList<int>, angles);
        QFETCH(int, lines);
        QFETCH(QList<int>, rows);
        TWheelRows wheel;
        QList<int> got;
        for (int angle : angles)
            got << wheel.Take(angle, lines);
        QCOMPARE(got, rows);
    }

    void wheelScrollsByWholeRows_data()
    {
        // Slots 150 board pixels high; the view 500 logical pixels high,
        // three rows at 100 %.
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("target");
        // At 100 % a row is 150 logical pixels and a 500-pixel view holds 3 whole rows, so 3 rows
        // down from 0 gives 450.
        QTest::newRow("three rows down from the top") << 100 << 0 << 3 << 90000 << 450;
        // More rows than the view shows are cut down to 3, still 450.
        QTest::newRow("no more rows than the view shows") << 100 << 0 << 5 << 90000 << 450;
        // From 170, inside the row that starts at 150, one row down reaches the next row's start,
        // 300.
        QTest::newRow("from between rows, down") << 100 << 170 << 1 << 90000 << 300;
        // One row up from 170 goes to the start of the row it is in, 150, not to 20.
        QTest::newRow("from between rows, up") << 100 << 170 << -1 << 90000 << 150;
        // Movement up is clamped at the top, 0.
        QTest::newRow("up past the top") << 100 << 150 << -2 << 90000 << 0;
        // Movement down is clamped at the maximum, 89900, even though the next row starts beyond
        // it.
        QTest::newRow("down past the end") << 100 << 89800 << 2 << 89900 << 89900;
        // At 150 %, a row is 100 logical pixels; at 125 %, 120.
        QTest::newRow("a scaled board") << 150 << 100 << 2 << 90000 << 300;
        QTest::newRow("a row's start rounded") << 125 << 120 << 1 << 90000 << 240;
        QTest::newRow("a row's start rounded, up") << 125 << 240 << -1 << 90000 << 120;
        // At 175 % a row is about 85.7 logical pixels, so one row from 0 lands on 86, a rounded
        // row start.
        QTest::newRow("rows of no whole logical pixels") << 175 << 0 << 1 << 90000 << 86;
    }

    void wheelScrollsByWholeRows()
    {
        QFETCH(int, scale);
        QFETCH(int, value);
        QFETCH(int, rows);
        QFETCH(int, maximum);
        QFETCH(int, target);
        TBoardGeometry g;
        g.ScalePercent = scale;
        // The view height fixes how many whole rows fit and so the largest step.
        const int view = 500;
        QCOMPARE(DrawerWheelScroll(g, 150, value, rows, view, maximum), target);
        // Many notches on from the top still land on the start of a row.
        int at = 0;
        // Two hundred single-row steps with a maximum far out of reach must end on the start of
        // row 200 as the geometry converts it; adding a rounded step such as 86 each time would
        // drift away from it.
        for (int notch = 0; notch < 200; ++notch)
            at = DrawerWheelScroll(g, 150, at, 1, view, 1 << 20);
        QCOMPARE(at, g.ToLogical(200 * 150));
    }

    // In the window: a 600-piece drawer moves by rows of slots a notch,
    // not by a few pixels of its long column.
    void wheelOverTheDrawerMovesBySlots()
    {
        TMainForm form;
        // Setting the user-defined grid to 30 x 20 and checking the user option before the reset
        // makes a 600-piece game, whose drawer column is far taller than its view.
        Infobank::UserDefineH = 30;
        Infobank::UserDefineV = 20;
        form.resize(1100, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QImage picture(500, 375, QImage::Format_RGB32);
        picture.fill(0xFF40A0E0u);
        form.SetBoxBitmap(picture);
        form.CmUser->SetChecked(true);
        form.CmResetClick();
        QCOMPARE(form.Board.FPieceCount, 600);
        QScrollBar* bar = form.DrawerScrollBox->verticalScrollBar();
        // The scroll box lays out its contents after events are processed, so the test waits until
        // the bar has room to move.
        QTRY_VERIFY(bar->maximum() > 0);
        const int row = form.FSlotHeight;
        const int lines = QApplication::wheelScrollLines();
        const int inView = std::max(1, form.DrawerScrollBox->viewport()->height() / row);
        // Each notch should move the desktop's lines-per-notch in slot rows, but never more rows
        // than fit in the view.
        const int step = std::min(lines, inView) * row;
        auto turn = [&](int angle) {
            const QPoint at = form.DrawerScrollBox->viewport()->rect().center();
            // A vertical angle of -120 is one notch downward.
            QWheelEvent wheel(at, form.DrawerScrollBox->viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            // Where the paint box, which takes no wheel, passes it on (a
            // wheel event sent by hand is not passed on).
            QApplication::sendEvent(form.DrawerScrollBox->viewport(), &wheel);
        };
        QCOMPARE(bar->value(), 0);
        turn(-120);
        QCOMPARE(bar->value(), step);
        turn(-120);
        QCOMPARE(bar->value(), 2 * step);
        // A notch back up returns exactly one step, so the two directions move by the same amount.
        turn(120);
        QCOMPARE(bar->value(), step);
        // The bar's own single step is one slot row, so keyboard and arrow scrolling also move by
        // slots.
        QCOMPARE(bar->singleStep(), row);
    }

    // The column of slots keeps its place on the screen: centred when the
    // drawer is narrower than a slot, at a quarter slot from the left with
    // no side bar when it is wider; at once after each relayout and once
    // the scroll box has settled, through a pick-up, a drop back into the
    // drawer and a drop into it from the play area.
    void drawerColumnKeepsItsPlace_data()
    {
        QTest::addColumn<int>("drawerWidth");
        QTest::newRow("widened past a slot") << 337;
        QTest::newRow("much wider") << 600;
        QTest::newRow("as at start") << 120;
        QTest::newRow("a little narrower than a slot") << 262;
    }

    void drawerColumnKeepsItsPlace()
    {
        QFETCH(int, drawerWidth);
        TMainForm form;
        StartBasicGame(form);
        TBoard& board = form.Board;
        const QList<int> sizes = form.ClientSplitter->sizes();
        // Keeps the splitter's total width and gives the drawer exactly drawerWidth; the rest goes
        // to the first pane.
        form.ClientSplitter->setSizes({ sizes[0] + sizes[1] - drawerWidth, drawerWidth });
        // Splitter changes reach the scroll box only after events are processed, so the test waits
        // for the new width.
        QTRY_COMPARE(form.DrawerScrollBox->width(), drawerWidth);

        QScrollArea* box = form.DrawerScrollBox;
        const int vbar = box->verticalScrollBar()->sizeHint().width();
        // The drawer is wide when its client area, the width minus 4 pixels and the vertical bar,
        // holds a whole slot.
        const bool wide = drawerWidth - 4 - vbar >= form.FSlotWidth;
        int columnAt = -1;
        auto check = [&](const char* when) {
            // Each check runs twice: once straight after the step, once after processEvents, so a
            // later relayout that moved the column would be caught.
            for (int settled = 0; settled < 2; ++settled) {
                const QString where = QStringLiteral("%1%2").arg(when, settled ? ", settled" : "");
                QScrollBar* side = box->horizontalScrollBar();
                const int client = box->viewport()->width();
                // The column is always taller than the view here, so the vertical bar is always
                // present and narrows the client.
                QCOMPARE(client, drawerWidth - 4 - vbar); // the tall column has its bar
                QVERIFY2(box->verticalScrollBar()->isVisible(), qPrintable(where));
                if (wide) {
                    QVERIFY2(!side->isVisible() && side->maximum() == 0, qPrintable(where));
                    QCOMPARE(form.DrawerPaintBox->width(), client);
                } else {
                    QVERIFY2(side->isVisible(), qPrintable(where));
                    QCOMPARE(form.DrawerPaintBox->width(), form.FSlotWidth);
                    QCOMPARE(side->maximum(), form.FSlotWidth - client);
                    // A narrow drawer scrolls sideways to the middle of the slot: slot 262 wide in
                    // a client 240 wide would give maximum 22 and value 11.
                    QCOMPARE(side->value(), (form.FSlotWidth - client) / 2);
                }
                const int x = form.DrawerPaintBox->mapTo(box->viewport(), QPoint(form.FSlotWidth / 4, 0)).x();
                // The first x seen becomes the reference; every later check, in every step, must
                // find the column at the same x in the viewport.
                if (columnAt < 0)
                    columnAt = x;
                QVERIFY2(x == columnAt, qPrintable(QStringLiteral("%1: column at %2, was at %3").arg(where).arg(x).arg(columnAt)));
                QCoreApplication::processEvents();
            }
        };
        check("at start");
        // A failed QCOMPARE or QVERIFY inside the lambda returns only from the lambda, so the test
        // checks for a failure itself and stops before the next step.
        if (QTest::currentTestFailed())
            return;

        const TDrawerLayout layout { form.FSlotWidth, form.FSlotHeight };
        auto pressFirst = [&] {
            const auto first = std::find_if(board.FPieces.begin(), board.FPieces.end(),
                [](const TPieceInfo& p) { return p.State == psInDrawer; });
            TPieceInfo probe = *first;
            const QPoint at = DrawerSlotPlacement(layout, 0, probe);
            probe.X = at.x();
            probe.Y = at.y();
            const QPoint press = BodyCentre(board, probe);
            form.DrawerPaintBoxMouseDown(Qt::LeftButton, {}, press.x(), press.y());
            // This check also returns only from the lambda; a missed press shows up in the checks
            // that follow.
            QVERIFY(form.FDragIndex >= 0);
        };
        pressFirst();
        check("after a pick-up");
        if (QTest::currentTestFailed())
            return;
        const QPoint overToolBar = form.DrawerPaintBox->mapFromGlobal(form.MainPanel->mapToGlobal(QPoint(300, 10)));
        // A release over the tool bar sends the piece back to the end of the drawer, which must
        // not shift the column.
        form.DrawerPaintBoxMouseUp(Qt::LeftButton, {}, overToolBar.x(), overToolBar.y());
        QCOMPARE(board.FPieces.back().State, psInDrawer);
        check("after a drop back");
        if (QTest::currentTestFailed())
            return;

        // Out to the play area and from there into the drawer again: the
        // drawer shows its end, where the piece went.
        pressFirst();
        QWidget* playClient = form.PlayScrollBox->viewport();
        // A point 150 pixels in from the right edge of the play area's view, low enough to be
        // clear of the tool bar.
        QPoint dropAt(playClient->width() - 150, 300);
        // The shuffle follows the clock: a piece that happens to lie upright
        // with its home cell under the drop would be fixed there. One cell
        // over it stays loose, which is what this test is about.
        const TPieceInfo& lifted = board.FPieces[size_t(form.FDragIndex)];
        const QPoint onArea = form.PlayPaintBox->mapFrom(playClient, dropAt);
        const QPoint onBoard(board.FGeometry.ToBoard(onArea.x()), board.FGeometry.ToBoard(onArea.y()));
        // The point is converted from the paint box's logical pixels to board pixels before the
        // home-cell test; if the drop would fix the piece, it is moved one piece width to the
        // left.
        if (lifted.Turns == 0 && board.HomeCell(lifted.HomeIndex).contains(onBoard))
            dropAt.rx() -= board.FPieceWidth;
        const QPoint onPlay = form.DrawerPaintBox->mapFromGlobal(playClient->mapToGlobal(dropAt));
        // A move before the release, as a real drag would send, so the drop point is the last one
        // tracked.
        form.DrawerPaintBoxMouseMove({}, onPlay.x(), onPlay.y());
        form.DrawerPaintBoxMouseUp(Qt::LeftButton, {}, onPlay.x(), onPlay.y());
        QCOMPARE(board.FPieces.back().State, psOnBoard);
        check("after a drop on the play area");
        if (QTest::currentTestFailed())
            return;
        const QPoint c = BodyCentre(board, board.FPieces.back());
        form.PlayPaintBoxMouseDown(Qt::LeftButton, {}, c.x(), c.y());
        const QPoint overDrawer = form.PlayPaintBox->mapFromGlobal(box->viewport()->mapToGlobal(QPoint(30, 30)));
        form.PlayPaintBoxMouseUp(Qt::LeftButton, {}, overDrawer.x(), overDrawer.y());
        QCOMPARE(board.FPieces.back().State, psInDrawer);
        QScrollBar* down = box->verticalScrollBar();
        QVERIFY(down->maximum() > 0);
        // A drop from the play area into the drawer scrolls the drawer to its end, where the piece
        // went.
        QCOMPARE(down->value(), down->maximum());
        check("after a drop from the play area");
    }
};

// Creates the application the window tests need and runs every private slot, each between init and
// cleanup.
QTEST_MAIN(TestInteraction)
#include "test_interaction.moc"
