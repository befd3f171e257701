// A drag from its press to its release, and every way it can end without
// the release: on the session alone, and in a shown window. Also the play
// area's rules at the edges of the two surfaces.

#include "audio/effects.h"
#include "audio/sound.h"
#include "dialogs/user_def.h"
#include "pictures/sel_samp.h"
#include "platform/application.h"
#include "platform/gauge.h"
#include "platform/messages.h"
#include "platform/spinedit.h"
#include "play/drag_session.h"
#include "play/drag_window.h"
#include "play/drawer_fit.h"
#include "play/interaction.h"
#include "play/rendering.h"
#include "puzzle/generate.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QtTest>

namespace {

// Builds an opaque test picture whose red and green channels vary with x and y while blue stays at
// 90. The modulo keeps each channel between 40 and 239; for example, pixel (10, 20) gets red 40 +
// 30 = 70 and green 40 + 100 = 140.
QImage Picture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(40 + (x * 3) % 200, 40 + (y * 5) % 200, 90));
    return picture;
}

// What a piece looks like at rest, for comparing a board before and after.
struct TRest {
    // The piece's HomeIndex, which tells the pieces apart when their order in FPieces changes.
    int Home;
    TPieceState State;
    // X and Y are zero for drawer pieces (see Rest), so only their order and turns take part in a
    // comparison.
    int X, Y, Turns;
    // The defaulted comparison checks all five members in declaration order, so comparing two
    // vectors of TRest compares boards piece by piece and position by position.
    bool operator==(const TRest&) const = default;
};

// Keeps FPieces' order, so a piece raised to the end by a press and not put back makes the two
// vectors differ even when every position matches.
std::vector<TRest> Rest(const TBoard& board)
{
    // One entry per piece, in board order; an empty board gives an empty vector.
    std::vector<TRest> rest;
    for (const TPieceInfo& p : board.FPieces) {
        // A drawer piece's place is its slot, which follows from the order.
        const bool placed = p.State != psInDrawer;
        rest.push_back({ p.HomeIndex, p.State, placed ? p.X : 0, placed ? p.Y : 0, p.Turns });
    }
    return rest;
}

// False as soon as any piece is in a state other than drawer, board or fixed, for instance
// psDragging after a press that nothing ended.
bool AllResting(const TBoard& board)
{
    for (const TPieceInfo& p : board.FPieces)
        if (p.State != psInDrawer && p.State != psOnBoard && p.State != psFixed)
            return false;
    return true;
}

// X and Y are the image's top-left, and BodyX and BodyY the body's offset inside the image. A
// piece at (100, 50) with body offset (10, 8) and a 120 x 120 body gives (100 + 10 + 60, 50 + 8 +
// 60) = (170, 118).
QPoint BodyCentre(const TBoard& board, const TPieceInfo& piece)
{
    const QSize body = BodySize(board, piece);
    return QPoint(piece.X + piece.BodyX + body.width() / 2, piece.Y + piece.BodyY + body.height() / 2);
}

// A drawer piece's body centre in drawer coordinates, from its slot.
QPoint DrawerCentre(const TBoard& board, const TDrawerLayout& layout, int index)
{
    // Counts the drawer pieces that come before index in board order, since only those take slots.
    // With pieces 0 and 2 in the drawer, index 3 lands in slot 2.
    int slot = 0;
    for (int i = 0; i < index; ++i)
        if (board.FPieces[size_t(i)].State == psInDrawer)
            ++slot;
    // A local copy, so moving it to the slot's placement leaves the board's piece untouched.
    TPieceInfo probe = board.FPieces[size_t(index)];
    const QPoint at = DrawerSlotPlacement(layout, slot, probe);
    probe.X = at.x();
    probe.Y = at.y();
    return BodyCentre(board, probe);
}

// The lifted picture on the screen, if one is shown: a window of its own, or
// drawn inside the main window.
TDragWindow* ShownDragImage()
{
    // Returns the first visible TDragWindow among all the application's widgets, or null when none
    // is visible. A hidden drag window counts as not shown.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* drag = qobject_cast<TDragWindow*>(w); drag && drag->isVisible())
            return drag;
    return nullptr;
}

// A new game with a piece on the play area asks first; the player of these
// tests wants the new game every time.
void AnswerNewGameQuestion()
{
    // Does nothing unless the active modal widget is a message box. Then it clicks the button
    // whose text matches exactly and returns, so at most one button is clicked.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("開始新遊戲(&N)"))
                return button->click();
}

// Answers the next modal dialog from a timer, as a player would; the
// question before a new game is left to AnswerNewGameQuestion.
void AnswerModal(std::function<void(QWidget*)> answer)
{
    // The timer has no parent and polls every 20 ms. It keeps running until a modal widget that is
    // not a message box becomes active, so it can be armed before the call that opens the dialog
    // and blocks.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        // Message boxes are skipped here because the Questions timer answers them, and this timer
        // must wait for the dialog itself.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && !qobject_cast<QMessageBox*>(modal)) {
            // Stopped and queued for deletion before answer runs, so a nested event loop started
            // by the answer cannot fire this timer a second time.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

// A session over a cut 4 x 3 puzzle: every other piece lies loose on the play
// area, apart from its neighbours, the rest wait in the drawer. The screen:
// the visible play area from (10, 60), 600 x 420, its vertical scroll bar
// from x 610 to 625, the splitter at 626 and 627, the drawer from 628, 120
// wide, and its own scroll bar from 748.
struct TSessionBench {
    TBoard Board;
    TDragGeometry Geometry;
    // Declared after Board, so Board is already constructed when the session is given it. Cut can
    // later replace the pieces under the session's feet.
    TDragSession Session { Board };
    // Mirrors the last show or hide that any outcome asked for; it starts hidden.
    bool ImageShown = false;
    // Every effect from every outcome taken, in order; tests clear it to look at one stretch of a
    // drag.
    std::vector<TDragEffect> Effects;

    // Defaults to 4 x 3. On the 480 x 360 picture that gives 120 x 120 cells.
    explicit TSessionBench(int cols = 4, int rows = 3) { Cut(cols, rows); }

    // Can be called again on a live bench. That is how the board is cut anew while the session is
    // in the middle of a drag.
    void Cut(int cols, int rows)
    {
        Board.FBoxBitmap = Picture(480, 360);
        Board.FBoardLeft = Board.FBoardTop = 2;
        Board.SetGrid(cols, rows);
        TRandom random;
        TGenerateHooks hooks;
        // The generator's clock hook returns a constant here instead of reading the time.
        hooks.Clock = [] { return uint32_t(11); };
        GeneratePuzzle(&Board, 0, random, hooks);
        // Puts pieces 0, 2, 4, and so on onto the play area. k counts them into three columns
        // spaced two cells apart, so no two loose bodies touch. For example, k = 4 lands in column
        // 1 and row 1, with its body's top-left at (20 + 2W, 20 + 2H), where W and H are the cell
        // width and height.
        for (int i = 0, k = 0; i < int(Board.FPieces.size()); i += 2, ++k) {
            TPieceInfo& p = Board.FPieces[size_t(i)];
            p.State = psOnBoard;
            // Subtracting BodyX places the body, not the image, at the grid point; the Y line does
            // the same with BodyY.
            p.X = 20 + (k % 3) * 2 * Board.FPieceWidth - p.BodyX;
            p.Y = 20 + (k / 3) * 2 * Board.FPieceHeight - p.BodyY;
        }
        // Matches the screen described above the struct: the play area's client begins at (10, 60)
        // and the drawer's at (628, 60).
        Geometry.PlayOrigin = QPoint(10, 60);
        Geometry.PlayClient = QRect(10, 60, 600, 420);
        Geometry.DrawerOrigin = QPoint(628, 60);
        Geometry.DrawerClient = QRect(628, 60, 120, 420);
        // The whole play area, 900 x 700, is larger than the 600 x 420 client, so play-area
        // coordinates can lie beyond what is visible.
        Geometry.PlayArea = QSize(900, 700);
        Geometry.Drawer = DrawerLayoutOf(Board);
    }

    // Merges one outcome into the bench. If an outcome both hides and shows, the show is applied
    // second and wins.
    void Take(const TDragOutcome& out)
    {
        Effects.insert(Effects.end(), out.Effects.begin(), out.Effects.end());
        if (out.HideImage)
            ImageShown = false;
        if (out.ShowImage)
            ImageShown = true;
    }

    // Searches from the piece after `after`, so passing an earlier result finds the next piece in
    // that state. Returns -1 when there is none.
    int FirstIn(TPieceState state, int after = -1) const
    {
        for (int i = after + 1; i < int(Board.FPieces.size()); ++i)
            if (Board.FPieces[size_t(i)].State == state)
                return i;
        return -1;
    }

    // Presses on piece index where it lies (play area or drawer).
    void PressOn(int index)
    {
        // Drawer pieces are pressed at their slot's body centre in drawer coordinates, and loose
        // pieces at their body centre in play-area coordinates. Either way the press lands on the
        // body and not on a tab or an empty corner of the image.
        const TPieceInfo& p = Board.FPieces[size_t(index)];
        if (p.State == psInDrawer) {
            const QPoint c = DrawerCentre(Board, Geometry.Drawer, index);
            Take(Session.Press(TDragSurface::Drawer, true, c.x(), c.y(), Geometry));
        } else {
            const QPoint c = BodyCentre(Board, p);
            Take(Session.Press(TDragSurface::Play, true, c.x(), c.y(), Geometry));
        }
    }

    // A screen point as the pressed surface reports it.
    QPoint Local(QPoint screen) const { return screen - Geometry.Origin(Session.Surface()); }
    // Reports the move to the surface that was pressed, in that surface's coordinates, even when
    // the point lies over the other surface or outside the window. A screen point (660, 100)
    // becomes (32, 40) for a drawer press and (650, 40) for a play-area press.
    void MoveTo(QPoint screen)
    {
        const QPoint p = Local(screen);
        Take(Session.Move(Session.Surface(), p.x(), p.y(), Geometry));
    }
    // Like MoveTo, the release goes to the pressed surface with coordinates relative to its
    // origin.
    void ReleaseAt(QPoint screen)
    {
        const QPoint p = Local(screen);
        Take(Session.Release(Session.Surface(), true, p.x(), p.y(), Geometry));
    }
};

// The ways a drag can end without its release, run against the session alone.
enum class TInterruption {
    CancelAtOnce,
    CancelAfterRoaming,
    SecondPressOnNothing,
    SecondPressOnAnotherPiece,
    LateReleaseAfterCancel,
    NewBoardBehindItsBack,
};

} // namespace

// Registers both enums so QTest data columns and QFETCH can carry them.
Q_DECLARE_METATYPE(TInterruption)
Q_DECLARE_METATYPE(TDragSurface)

class TestDrag : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;
    // Started in init at 20 ms and stopped in cleanup. It is connected once, in initTestCase.
    QTimer Questions; // answers the question before a new game
    // The base names of the sound files the audio layer reports, such as "press" or "error", in
    // the order they were played.
    QStringList Effects;

    // A shown window with a game of the given level on a 400 x 300 picture.
    static void StartGame(TMainForm& form, void (TMainForm::*level)())
    {
        // The window must be shown and exposed before the picture and level are set, because the
        // drag code works with mapped widget coordinates and a visible drag window.
        form.resize(1100, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SetBoxBitmap(Picture(400, 300));
        (form.*level)();
        // Waits, within QTRY's timeout, until the level has cut pieces and the game flow reports
        // running, since a level may post its work rather than finish at once.
        QTRY_VERIFY(form.Board.HasPieces() && form.Flow().Running());
    }

    // Lifts a piece: the first of the drawer, or for the play area the first
    // drawer piece dropped there beforehand. Returns its home index.
    static int LiftPiece(TMainForm& form, TDragSurface from)
    {
        TBoard& board = form.Board;
        const TDrawerLayout layout { form.FSlotWidth, form.FSlotHeight };
        auto firstInDrawer = [&] {
            for (int i = 0; i < int(board.FPieces.size()); ++i)
                if (board.FPieces[size_t(i)].State == psInDrawer)
                    return i;
            return -1;
        };
        // Both ways start from the first drawer piece.
        int index = firstInDrawer();
        QPoint c = DrawerCentre(board, layout, index);
        // A press in the drawer lifts the piece, which then moves to the end of FPieces. That is
        // why its home is read from back() just below.
        form.DrawerPaintBoxMouseDown(Qt::LeftButton, {}, c.x(), c.y());
        const int home = board.FPieces.back().HomeIndex;
        if (from == TDragSurface::Drawer) {
            // A move of 30 left and 7 down keeps the drag going inside the drawer.
            form.DrawerPaintBoxMouseMove({}, c.x() - 30, c.y() + 7);
            return home;
        }
        // The point (720, 420) of the play area, expressed in drawer coordinates, because the
        // drawer still holds the mouse for this release.
        const QPoint onPlay = form.DrawerPaintBox->mapFromGlobal(form.PlayPaintBox->mapToGlobal(QPoint(720, 420)));
        form.DrawerPaintBoxMouseUp(Qt::LeftButton, {}, onPlay.x(), onPlay.y());
        const TPieceInfo& loose = board.FPieces.back();
        // -1 tells the caller that the drop did not leave the piece loose on the play area.
        if (loose.State != psOnBoard)
            return -1;
        c = BodyCentre(board, loose);
        // A second press and move on the piece now lying loose, so the drag in progress starts
        // from the play area.
        form.PlayPaintBoxMouseDown(Qt::LeftButton, {}, c.x(), c.y());
        form.PlayPaintBoxMouseMove({}, c.x() + 40, c.y() - 25);
        return home;
    }

private slots:
    void initTestCase() { connect(&Questions, &QTimer::timeout, this, &AnswerNewGameQuestion); }
    void init()
    {
        // Each test gets a fresh environment, with settings cleared before they are loaded, so
        // earlier tests leave no options behind.
        Env = new TTestEnvironment;
        Env->ClearSettings();
        Infobank::LoadSettings();
        Effects.clear();
        // Records every sound by its file's base name, so tests compare against names like "press"
        // rather than paths.
        Audio::SetEffectListener([this](const QString& name, unsigned) { Effects << QFileInfo(name).baseName(); });
        Questions.start(20);
    }
    void cleanup()
    {
        // Undone in the reverse order of init, so no answer or sound callback outlives the
        // environment it writes to.
        Questions.stop();
        Audio::SetEffectListener({});
        delete Env;
        Env = nullptr;
    }

    // ---- The session alone ----------------------------------------------

    void interruptionsLeaveEveryPieceAtRest_data()
    {
        // Each of the six interruptions is crossed with both surfaces, giving twelve rows.
        QTest::addColumn<TInterruption>("interruption");
        QTest::addColumn<TDragSurface>("from");
        const std::pair<const char*, TInterruption> cases[] = {
            { "cancel at once", TInterruption::CancelAtOnce },
            { "cancel after roaming over both surfaces", TInterruption::CancelAfterRoaming },
            { "second press on nothing", TInterruption::SecondPressOnNothing },
            { "second press on another piece, cancelled", TInterruption::SecondPressOnAnotherPiece },
            { "release after the cancel", TInterruption::LateReleaseAfterCancel },
            { "board cut anew behind its back", TInterruption::NewBoardBehindItsBack },
        };
        for (const auto& [name, interruption] : cases) {
            QTest::addRow("%s, from the play area", name) << interruption << TDragSurface::Play;
            QTest::addRow("%s, from the drawer", name) << interruption << TDragSurface::Drawer;
        }
    }

    void interruptionsLeaveEveryPieceAtRest()
    {
        QFETCH(TInterruption, interruption);
        QFETCH(TDragSurface, from);
        TSessionBench bench;
        TBoard& board = bench.Board;
        const size_t count = board.FPieces.size();
        // Not the first of its kind: a cancel must also undo the rise to the top.
        const int first = bench.FirstIn(from == TDragSurface::Play ? psOnBoard : psInDrawer);
        // Pressing raises the piece to the end of FPieces, so for a piece that was not last, only
        // a true undo brings Rest back to equal before.
        const int index = bench.FirstIn(board.FPieces[size_t(first)].State, first);
        const std::vector<TRest> before = Rest(board);

        // The press alone starts the drag: the state becomes Dragging, the lifted piece is last,
        // and the image is shown.
        bench.PressOn(index);
        QCOMPARE(bench.Session.State(), TDragState::Dragging);
        QCOMPARE(board.FPieces.back().State, psDragging);
        QVERIFY(bench.ImageShown);
        bench.MoveTo(QPoint(300, 200));
        // Cleared after the press and the first move, so only what the interruption itself plays
        // is compared at the end.
        bench.Effects.clear();

        // By default every piece must end exactly where it lay; the recut case replaces this with
        // the new board's layout.
        std::vector<TRest> expected = before;
        std::vector<TDragEffect> effects;
        switch (interruption) {
        case TInterruption::CancelAtOnce:
            // A second cancel on an idle session must change nothing and play nothing.
            bench.Take(bench.Session.Cancel());
            bench.Take(bench.Session.Cancel());
            break;
        case TInterruption::CancelAfterRoaming:
            bench.MoveTo(QPoint(660, 100)); // over the drawer
            // Far outside both clients and the window. The session must keep the drag without
            // clamping it into a drop.
            bench.MoveTo(QPoint(2000, -50)); // off the window
            bench.MoveTo(QPoint(50, 400));
            bench.Take(bench.Session.Cancel());
            break;
        case TInterruption::SecondPressOnNothing:
            // (890, 690) lies inside the 900 x 700 play area but below and right of every loose
            // piece, which stop near x 620 and y 380. The press therefore hits nothing, ends the
            // first drag, and leaves the session Missed with no piece.
            bench.Take(bench.Session.Press(TDragSurface::Play, true, 890, 690, bench.Geometry));
            QCOMPARE(bench.Session.State(), TDragState::Missed);
            QCOMPARE(bench.Session.DragIndex(), -1);
            // The release after a missed press plays the error sound, which is the only effect
            // expected here.
            bench.Take(bench.Session.Release(TDragSurface::Play, true, 890, 690, bench.Geometry));
            effects = { TDragEffect::Error };
            break;
        case TInterruption::SecondPressOnAnotherPiece: {
            // The loose piece that comes first, never the one being dragged.
            const QPoint c = BodyCentre(board, board.FPieces[size_t(bench.FirstIn(psOnBoard))]);
            // A press on a different piece while dragging puts the first piece back and starts
            // dragging the new one. Only the press sound is heard, and the final cancel restores
            // the board.
            bench.Take(bench.Session.Press(TDragSurface::Play, true, c.x(), c.y(), bench.Geometry));
            QCOMPARE(bench.Session.State(), TDragState::Dragging);
            QCOMPARE(board.FPieces.back().State, psDragging);
            QVERIFY(board.FPieces.back().HomeIndex != before[size_t(index)].Home);
            bench.Take(bench.Session.Cancel());
            effects = { TDragEffect::Press };
            break;
        }
        case TInterruption::LateReleaseAfterCancel:
            bench.Take(bench.Session.Cancel());
            // A release and a move arriving after the cancel must be ignored, without drops or
            // sounds.
            bench.ReleaseAt(QPoint(300, 200));
            bench.Take(bench.Session.Move(TDragSurface::Play, 100, 100, bench.Geometry));
            break;
        case TInterruption::NewBoardBehindItsBack:
            // The board is recut to 2 x 2 behind the session's back, and its fresh layout becomes
            // what must survive the later calls.
            bench.Cut(2, 2);
            expected = Rest(board);
            // The calls that reach the session after the recut must not touch the new board.
            bench.Take(bench.Session.Move(TDragSurface::Play, 100, 100, bench.Geometry));
            bench.Take(bench.Session.Release(TDragSurface::Play, true, 100, 100, bench.Geometry));
            bench.Take(bench.Session.Cancel());
            // The 2 x 2 cut gives four pieces, with nothing left from the old drag added to it.
            QCOMPARE(board.FPieces.size(), size_t(4));
            break;
        }

        QVERIFY(AllResting(board));
        // The piece count only stays the same when the board was not recut.
        if (interruption != TInterruption::NewBoardBehindItsBack)
            QCOMPARE(board.FPieces.size(), count);
        QVERIFY2(Rest(board) == expected, "the pieces do not lie as they did before the press");
        QVERIFY(!bench.ImageShown);
        QCOMPARE(bench.Session.State(), TDragState::Idle);
        QCOMPARE(bench.Session.DragIndex(), -1);
        QVERIFY(bench.Effects == effects);
    }

    // Checks what Cancel hands the window: for a loose piece, the one rectangle where it lay
    // before the press; for a drawer piece, a drawer relayout and repaint.
    void cancelGivesTheWindowWhatToRepaint()
    {
        TSessionBench bench;
        const int loose = bench.FirstIn(psOnBoard);
        // Copied before the press, because the press moves the piece to the end and the move
        // changes X and Y.
        const TPieceInfo piece = bench.Board.FPieces[size_t(loose)];
        bench.PressOn(loose);
        bench.MoveTo(QPoint(400, 300));
        TDragOutcome out = bench.Session.Cancel();
        QVERIFY(out.HideImage && !out.ShowImage && out.Effects.empty());
        QCOMPARE(out.InvalidateRects.size(), size_t(1));
        // The rectangle covers the whole image, not just the body, at the piece's place before the
        // press.
        QCOMPARE(out.InvalidateRects[0], QRect(QPoint(piece.X, piece.Y), piece.Image.size()));

        bench.PressOn(bench.FirstIn(psInDrawer));
        out = bench.Session.Cancel();
        // A drawer piece returns to its slot, so the drawer needs laying out and repainting rather
        // than one rectangle.
        QVERIFY(out.HideImage && out.RelayoutDrawer && out.UpdateDrawer && out.Effects.empty());
    }

    // ---- Rules at the edges -------------------------------------------------

    void clickOnAPieceLyingHomeTurnsIt()
    {
        TSessionBench bench;
        TBoard& board = bench.Board;
        // On top of the loose pieces, whichever of them lie over its home.
        const int index = board.PopupBlock(bench.FirstIn(psOnBoard));
        TPieceInfo& piece = board.FPieces[size_t(index)];
        // Brings the piece upright before it is placed exactly on its home.
        while (piece.Turns != 0)
            TurnPiece(piece, board.FPieceWidth, board.FPieceHeight, {});
        const QRect home = board.HomeCell(piece.HomeIndex);
        piece.X = home.left() - piece.BodyX;
        // Puts the body's top-left on the home cell's top-left while the piece is still loose.
        piece.Y = home.top() - piece.BodyY;
        const int homeIndex = piece.HomeIndex;
        // The hook is required for a click to turn a piece, so this test uses its own session with
        // hooks rather than the bench's.
        TDragHooks hooks;
        hooks.TurnPiece = [&](TPieceInfo& p) { TurnPiece(p, board.FPieceWidth, board.FPieceHeight, {}); };
        TDragSession session(board, hooks);

        const QPoint c = BodyCentre(board, piece);
        bench.Take(session.Press(TDragSurface::Play, true, c.x(), c.y(), bench.Geometry));
        // A release one pixel from the press counts as a click and not a drag. It turns the
        // upright piece once, so it lies at home with one turn and is not fixed.
        bench.Take(session.Release(TDragSurface::Play, true, c.x() + 1, c.y() + 1, bench.Geometry));
        const TPieceInfo& after = board.FPieces.back();
        QCOMPARE(after.HomeIndex, homeIndex);
        QCOMPARE(after.State, psOnBoard);
        QCOMPARE(after.Turns, 1);
        QVERIFY(bench.Effects == (std::vector { TDragEffect::Press, TDragEffect::Release, TDragEffect::Rotate }));
        QCOMPARE(FixedCount(board), 0);
    }

    // Cells here are 120 x 120, 480 x 360 cut 4 x 3, so half a cell is 60. An offset of (-20, 15)
    // is within that on both axes, and 90 is beyond it.
    void turnUprightOverItsHomeFixes_data()
    {
        // The piece lies loose with the given turns, its body's top-left
        // corner offset from its home cell's by (dx, dy); a click turns it.
        QTest::addColumn<int>("turns");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("fixed");
        // Only three turns become upright after the click's turn: (3 + 1) % 4 = 0. Two turns
        // become three and one becomes two, so those rows never fix even when exactly home.
        QTest::newRow("three turns, exactly home") << 3 << QPoint(0, 0) << true;
        QTest::newRow("three turns, off by less than half a cell") << 3 << QPoint(-20, 15) << true;
        QTest::newRow("three turns, beside its home") << 3 << QPoint(90, 0) << false;
        QTest::newRow("two turns, exactly home") << 2 << QPoint(0, 0) << false;
        QTest::newRow("one turn, exactly home") << 1 << QPoint(0, 0) << false;
    }

    void turnUprightOverItsHomeFixes()
    {
        QFETCH(int, turns);
        QFETCH(QPoint, offset);
        QFETCH(bool, fixed);
        TSessionBench bench;
        TBoard& board = bench.Board;
        const int index = board.PopupBlock(bench.FirstIn(psOnBoard));
        TPieceInfo& piece = board.FPieces[size_t(index)];
        while (piece.Turns != turns)
            TurnPiece(piece, board.FPieceWidth, board.FPieceHeight, {});
        const QRect home = board.HomeCell(piece.HomeIndex);
        // The offset moves the body's top-left away from the home cell's top-left.
        piece.X = home.left() + offset.x() - piece.BodyX;
        piece.Y = home.top() + offset.y() - piece.BodyY;
        const int homeIndex = piece.HomeIndex;
        TDragHooks hooks;
        hooks.TurnPiece = [&](TPieceInfo& p) { TurnPiece(p, board.FPieceWidth, board.FPieceHeight, {}); };
        TDragSession session(board, hooks);

        // Pressed near the body's top-left corner, which the turn keeps.
        const QPoint press(piece.X + piece.BodyX + 5, piece.Y + piece.BodyY + 5);
        TDragOutcome out = session.Press(TDragSurface::Play, true, press.x(), press.y(), bench.Geometry);
        bench.Take(out);
        // One pixel to the right of the press, so the release is a click that turns the piece.
        out = session.Release(TDragSurface::Play, true, press.x() + 1, press.y(), bench.Geometry);
        bench.Take(out);
        const TPieceInfo& after = board.FPieces.back();
        QCOMPARE(after.HomeIndex, homeIndex);
        // Turns wrap around at four, which the modulo mirrors.
        QCOMPARE(after.Turns, (turns + 1) % 4);
        // The outcome asks for a progress update only when the click fixed the piece.
        QCOMPARE(out.UpdateProgress, fixed);
        if (fixed) {
            QCOMPARE(after.State, psFixed);
            // A fixed piece snaps so that its body's top-left sits exactly on the home cell, even
            // from the (-20, 15) offset.
            QCOMPARE(QPoint(after.X + after.BodyX, after.Y + after.BodyY), home.topLeft());
            QVERIFY(bench.Effects
                == (std::vector { TDragEffect::Press, TDragEffect::Release, TDragEffect::Rotate, TDragEffect::Fixed }));
            QCOMPARE(FixedCount(board), 1);
        } else {
            QCOMPARE(after.State, psOnBoard);
            QVERIFY(bench.Effects == (std::vector { TDragEffect::Press, TDragEffect::Release, TDragEffect::Rotate }));
            QCOMPARE(FixedCount(board), 0);
        }
    }

    void releaseOverScrollBarOrSplitterIsNoDropIntoTheDrawer_data()
    {
        // The screen points are taken from the bench's layout. The play area's scroll bar spans x
        // 610 to 625, the splitter takes 626 and 627, and the drawer's scroll bar begins at 748.
        QTest::addColumn<QPoint>("screen");
        QTest::newRow("play area's scroll bar") << QPoint(617, 200);
        QTest::newRow("splitter") << QPoint(626, 200);
        QTest::newRow("drawer's scroll bar") << QPoint(755, 200);
    }

    void releaseOverScrollBarOrSplitterIsNoDropIntoTheDrawer()
    {
        QFETCH(QPoint, screen);
        {
            // From the play area: the piece stays on it, pulled inside.
            TSessionBench bench;
            const int index = bench.FirstIn(psOnBoard);
            const int home = bench.Board.FPieces[size_t(index)].HomeIndex;
            bench.PressOn(index);
            bench.MoveTo(screen);
            bench.ReleaseAt(screen);
            const TPieceInfo& p = bench.Board.FPieces.back();
            QCOMPARE(p.HomeIndex, home);
            QVERIFY(p.State == psOnBoard || p.State == psFixed);
            const QSize body = BodySize(bench.Board, p);
            // However far right the pointer went, the piece's body ends up within the play area's
            // 900-pixel width.
            QVERIFY(p.X + p.BodyX >= 0 && p.X + p.BodyX + body.width() <= bench.Geometry.PlayArea.width());
            // Only the first two sounds are checked, since a fix may follow when the pulled-in
            // piece lands on its home.
            QCOMPARE(bench.Effects.front(), TDragEffect::Press);
            QCOMPARE(bench.Effects[1], TDragEffect::Release);
        }
        {
            // From the drawer: not over the play area either, so back to
            // the drawer's end with the error sound.
            TSessionBench bench;
            const int index = bench.FirstIn(psInDrawer);
            const int home = bench.Board.FPieces[size_t(index)].HomeIndex;
            bench.PressOn(index);
            bench.MoveTo(screen);
            bench.ReleaseAt(screen);
            QCOMPARE(bench.Board.FPieces.back().HomeIndex, home);
            // Being the last piece in the drawer state means it now occupies the drawer's final
            // slot.
            QCOMPARE(bench.Board.FPieces.back().State, psInDrawer);
            QVERIFY(bench.Effects == (std::vector { TDragEffect::Press, TDragEffect::Error }));
        }
    }

    void everyTurnKeepsToItsSlot_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");  // slots side by side
        // maxSlot is passed to DrawerLayoutOf as a limit on slot size.
        QTest::addColumn<int>("maxSlot");  // 0: full size, else the drawer shows them smaller
        // 480 x 360 pictures: a panorama's wide cells, tall ones, square ones.
        QTest::newRow("wide cells 120 x 60") << 4 << 6 << 1 << 0;
        QTest::newRow("wide cells, three columns") << 4 << 6 << 3 << 0;
        QTest::newRow("panorama cells 240 x 30") << 2 << 12 << 1 << 0;
        QTest::newRow("panorama cells shown smaller") << 2 << 12 << 2 << 170;
        QTest::newRow("tall cells 40 x 180") << 12 << 2 << 2 << 0;
        QTest::newRow("tall cells shown smaller") << 12 << 2 << 1 << 133;
    }

    void everyTurnKeepsToItsSlot()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, maxSlot);
        TSessionBench bench(cols, rows);
        TBoard& board = bench.Board;
        // Every piece goes to the drawer, so slot i holds piece i.
        for (TPieceInfo& p : board.FPieces)
            p.State = psInDrawer;
        TDrawerLayout layout = DrawerLayoutOf(board, maxSlot);
        // The number of columns is forced here so each case tries a different arrangement of the
        // same slots.
        layout.Columns = columns;
        // Slots are square, so a piece turned a quarter still has room for its longer side.
        QCOMPARE(layout.SlotHeight, layout.SlotWidth);
        QCOMPARE(layout.Percent < 100, maxSlot > 0);
        bench.Geometry.Drawer = layout;
        // A drawer shown smaller may round a pixel or two beyond the slot.
        const int slack = layout.Percent == 100 ? 0 : 2;
        const int n = int(board.FPieces.size());
        // Four passes turn every piece through each of its four turns and back to where it
        // started. Each pass checks that every slot's placed image stays inside that slot.
        for (int turn = 0; turn < 4; ++turn) {
            for (int slot = 0; slot < n; ++slot) {
                const TPieceInfo shown = DrawerShownPiece(layout, board.FPieces[size_t(slot)]);
                const QRect image(DrawerSlotPlacement(layout, slot, board.FPieces[size_t(slot)]), shown.Image.size());
                const QRect room = DrawerSlotRect(layout, slot).adjusted(-slack, -slack, slack, slack);
                QVERIFY2(room.contains(image),
                    qPrintable(QStringLiteral("slot %1, turns %2").arg(slot).arg(board.FPieces[size_t(slot)].Turns)));
            }
            for (TPieceInfo& p : board.FPieces)
                TurnPiece(p, board.FPieceWidth, board.FPieceHeight, {});
        }
        // A press on the body of the piece in the second slot takes that
        // piece, whatever the first one's turn.
        const TPieceInfo& piece = board.FPieces[1];
        const int second = piece.HomeIndex;
        const TPieceInfo shown = DrawerShownPiece(layout, piece);
        // The body is scaled by the drawer's percent. At 50 percent, a 120 x 60 body counts as 60
        // x 30, whose centre is (30, 15) past the shown body's top-left.
        const QSize body = BodySize(board, piece) * layout.Percent / 100;
        const QPoint c = DrawerSlotPlacement(layout, 1, piece) + QPoint(shown.BodyX, shown.BodyY)
            + QPoint(body.width() / 2, body.height() / 2);
        // The press is given in drawer coordinates; the drawer's origin is not subtracted.
        bench.Take(bench.Session.Press(TDragSurface::Drawer, true, c.x(), c.y(), bench.Geometry));
        QCOMPARE(board.FPieces.back().HomeIndex, second);
        QCOMPARE(board.FPieces.back().State, psDragging);
    }

    // ---- In a shown window ------------------------------------------------

    void smallerNewGameMidDragThenTheRelease_data()
    {
        QTest::addColumn<TDragSurface>("from");
        QTest::newRow("from the drawer") << TDragSurface::Drawer;
        QTest::newRow("from the play area") << TDragSurface::Play;
    }

    void smallerNewGameMidDragThenTheRelease()
    {
        QFETCH(TDragSurface, from);
        TMainForm form;
        StartGame(form, &TMainForm::CmAdvanceClick);
        // The advanced level cuts 108 pieces from this picture.
        QCOMPARE(form.Board.FPieceCount, 108);
        QVERIFY(LiftPiece(form, from) >= 0);
        // The lifted piece is last, index 107 of 108, because lifting raises it to the end.
        QVERIFY(form.FTracking && form.FDragIndex == 107);
        QVERIFY(ShownDragImage());

        // Basic from the keyboard: the level posts Replay.
        form.CmBasicClick();
        // The level's work is posted, so the 12 pieces of the basic level are waited for.
        QTRY_COMPARE(form.Board.FPieceCount, 12);
        const std::vector<TRest> fresh = Rest(form.Board);
        // The new game ended the drag on its way; no lifted piece or index survives it.
        QVERIFY(!form.FTracking);
        QCOMPARE(form.FDragIndex, -1);
        QVERIFY(!ShownDragImage());

        Effects.clear();
        const QPoint onPlay(300, 200);
        // The old drag's move and release reach whichever surface held the mouse, in that
        // surface's coordinates.
        if (from == TDragSurface::Drawer) {
            const QPoint p = form.DrawerPaintBox->mapFromGlobal(form.PlayPaintBox->mapToGlobal(onPlay));
            form.DrawerPaintBoxMouseMove({}, p.x(), p.y());
            form.DrawerPaintBoxMouseUp(Qt::LeftButton, {}, p.x(), p.y());
        } else {
            form.PlayPaintBoxMouseMove({}, onPlay.x(), onPlay.y());
            form.PlayPaintBoxMouseUp(Qt::LeftButton, {}, onPlay.x(), onPlay.y());
        }
        // The late move and release must leave the new board as it was cut: same order and places,
        // twelve pieces, no sounds.
        QVERIFY(Rest(form.Board) == fresh);
        QCOMPARE(form.Board.FPieces.size(), size_t(12));
        QVERIFY(Effects.isEmpty());
        QVERIFY(!ShownDragImage());
    }

    void lastPieceTurnedUprightAtHomeWins()
    {
        TMainForm form;
        StartGame(form, &TMainForm::CmBasicClick);
        TBoard& board = form.Board;
        const int count = int(board.FPieces.size());
        // Fixes every piece but the last one, each made upright first.
        for (int i = 0; i < count - 1; ++i) {
            TPieceInfo& p = board.FPieces[size_t(i)];
            while (p.Turns != 0)
                TurnPiece(p, board.FPieceWidth, board.FPieceHeight, {});
            FixPiece(board, p);
        }
        // Progress is brought up to date so that the game is checked to be unfinished before the
        // last click.
        form.UpdateProgress();
        QVERIFY(!form.Flow().Completed());
        TPieceInfo& last = board.FPieces.back();
        // Three turns, so the click's single turn makes it upright while it lies exactly on its
        // home.
        while (last.Turns != 3)
            TurnPiece(last, board.FPieceWidth, board.FPieceHeight, {});
        last.State = psOnBoard;
        const QRect home = board.HomeCell(last.HomeIndex);
        last.X = home.left() - last.BodyX;
        last.Y = home.top() - last.BodyY;
        // The piece left the drawer by direct assignment, so the drawer is laid out again and the
        // play area repainted.
        form.LayoutDrawer();
        form.PlayPaintBox->update();

        // A point just inside the body's top-left, which stays under the body through the turn.
        const QPoint at = home.topLeft() + QPoint(6, 6);
        Effects.clear();
        form.PlayPaintBoxMouseDown(Qt::LeftButton, {}, at.x(), at.y());
        form.PlayPaintBoxMouseUp(Qt::LeftButton, {}, at.x(), at.y());
        QCOMPARE(board.FPieces.back().State, psFixed);
        // The pie's progress reaches the full piece count only when this last piece is fixed.
        QCOMPARE(form.PercentPie->Progress(), count);
        QVERIFY(form.Flow().Completed());
        // The four sounds in the order a winning click plays them.
        QCOMPARE(Effects, (QStringList { "press", "release", "rotate", "fixed" }));
    }

    void hiddenMidDragThenANewDragShowsTheNewPiece()
    {
        TMainForm form;
        StartGame(form, &TMainForm::CmResetClick);
        const std::vector<TRest> before = Rest(form.Board);
        // Lifts the first drawer piece and keeps the picture shown for it, to compare against the
        // next drag.
        LiftPiece(form, TDragSurface::Drawer);
        const QImage oldDrawing = ShownDragImage()->Drawing();

        // Hiding the window cancels the drag: the image goes away, tracking stops, and the piece
        // returns to its old slot.
        form.hide();
        QVERIFY(!ShownDragImage());
        QVERIFY(!form.FTracking);
        QVERIFY(Rest(form.Board) == before); // back in its old slot
        QVERIFY(AllResting(form.Board));

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The second piece of the drawer this time.
        const TDrawerLayout layout { form.FSlotWidth, form.FSlotHeight };
        int second = -1;
        // seen counts the drawer pieces met so far, and the post-increment matches on the second
        // one.
        for (int i = 0, seen = 0; i < int(form.Board.FPieces.size()); ++i)
            if (form.Board.FPieces[size_t(i)].State == psInDrawer && seen++ == 1) {
                second = i;
                break;
            }
        const QPoint c = DrawerCentre(form.Board, layout, second);
        form.DrawerPaintBoxMouseDown(Qt::LeftButton, {}, c.x(), c.y());
        // The new piece is raised to the end of FPieces, just like the first.
        QCOMPARE(form.FDragIndex, int(form.Board.FPieces.size()) - 1);
        TDragWindow* shown = ShownDragImage();
        QVERIFY(shown);
        // The drag window's picture must be freshly drawn for this piece, not the one left from
        // the hidden drag.
        QCOMPARE(shown->Drawing(), LiftedImage(form.Board.FPieces.back()));
        QVERIFY(shown->Drawing() != oldDrawing);
        // A release at the press point ends this drag and hides the image.
        form.DrawerPaintBoxMouseUp(Qt::LeftButton, {}, c.x(), c.y());
        QVERIFY(!ShownDragImage());
    }

    void everyInterruptionInTheWindowCancels_data()
    {
        QTest::addColumn<QString>("interruption");
        QTest::addColumn<TDragSurface>("from");
        const char* cases[] = { "replay", "level", "custom grid", "new picture", "new picture dialog", "menu",
            "about box", "pause", "minimized", "hidden", "deactivated", "second press", "error box", "closing" };
        // Fourteen interruptions crossed with two surfaces give twenty-eight rows.
        for (const char* name : cases) {
            QTest::addRow("%s, from the drawer", name) << QString::fromLatin1(name) << TDragSurface::Drawer;
            QTest::addRow("%s, from the play area", name) << QString::fromLatin1(name) << TDragSurface::Play;
        }
    }

    void everyInterruptionInTheWindowCancels()
    {
        QFETCH(QString, interruption);
        QFETCH(TDragSurface, from);
        TMainForm form;
        StartGame(form, &TMainForm::CmMiddleClick);
        const int count = form.Board.FPieceCount;
        QVERIFY(LiftPiece(form, from) >= 0);
        QVERIFY(form.FTracking && ShownDragImage());
        Effects.clear();

        // Created outside the branches so that it outlives the "deactivated" case, which moves
        // activation onto it.
        QWidget other;
        if (interruption == "replay") {
            form.CmResetClick();
        } else if (interruption == "level") {
            form.CmBasicClick();
            QTRY_COMPARE(form.Board.FPieceCount, 12);
        } else if (interruption == "custom grid") {
            // Armed before CmUserClick, which blocks in the dialog's loop; the timer then sets a 3
            // x 2 grid and confirms.
            AnswerModal([](QWidget* modal) {
                auto* dialog = qobject_cast<TUserDefDlg*>(modal);
                QVERIFY(dialog);
                dialog->HSpinEdit->SetValue(3);
                dialog->VSpinEdit->SetValue(2);
                dialog->OKBtn->click();
            });
            form.CmUserClick();
            // 3 x 2 gives six pieces, cut after the dialog closes.
            QTRY_COMPARE(form.Board.FPieceCount, 6);
        } else if (interruption == "new picture") {
            form.SetBoxBitmap(Picture(300, 300));
        } else if (interruption == "new picture dialog") {
            AnswerModal([](QWidget* modal) {
                auto* dialog = qobject_cast<TSelSampDlg*>(modal);
                QVERIFY(dialog);
                // The dialog is answered by clicking BitBtn2.
                dialog->BitBtn2->click();
            });
            form.CmNewClick();
        } else if (interruption == "menu") {
            form.GameMenu->popup(form.mapToGlobal(QPoint(10, 10)));
            QTRY_VERIFY(form.GameMenu->isVisible());
            form.GameMenu->close();
        } else if (interruption == "about box") {
            // The about box is accepted as soon as the timer finds it open.
            AnswerModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
            form.CmAboutClick();
        } else if (interruption == "pause") {
            form.CmPauseClick();
        } else if (interruption == "minimized") {
            form.showMinimized();
            QTRY_VERIFY(form.isMinimized());
        } else if (interruption == "hidden") {
            form.hide();
        } else if (interruption == "deactivated") {
            form.activateWindow();
            // The form must be active first, so the later loss of activation is a real change.
            QTRY_VERIFY(form.isActiveWindow());
            other.show();
            other.activateWindow();
            QTRY_VERIFY(!form.isActiveWindow());
        } else if (interruption == "second press") {
            // Its release went elsewhere; a press on an empty spot of the
            // play area comes next.
            const QPoint empty(form.PlayPaintBox->width() - 3, form.PlayPaintBox->height() - 3);
            // The release of the first press went elsewhere. This press at the play area's
            // bottom-right corner hits nothing and plays the error sound, which is then cleared.
            form.PlayPaintBoxMouseDown(Qt::LeftButton, {}, empty.x(), empty.y());
            QCOMPARE(Effects, QStringList { "error" });
            Effects.clear();
        } else if (interruption == "error box") {
            Application->ShowException(QStringLiteral("Out of paper"));
            // The environment's error sink records the message, so no real box blocks the test.
            QCOMPARE(Env->Errors, QStringList { "Out of paper" });
        } else if (interruption == "closing") {
            form.close();
        }
        // Whatever the interruption was, the drag is already over before any release arrives.
        QVERIFY(!ShownDragImage());
        QCOMPARE(form.FDragIndex, -1);

        // The release comes at last, over the middle of the play area.
        const QPoint onPlay(300, 200);
        if (from == TDragSurface::Drawer) {
            const QPoint p = form.DrawerPaintBox->mapFromGlobal(form.PlayPaintBox->mapToGlobal(onPlay));
            form.DrawerPaintBoxMouseUp(Qt::LeftButton, {}, p.x(), p.y());
        } else {
            form.PlayPaintBoxMouseUp(Qt::LeftButton, {}, onPlay.x(), onPlay.y());
        }
        QVERIFY(AllResting(form.Board));
        // When the interruption kept the same game, the piece count is unchanged. In every case
        // the pieces match the board's current count.
        if (form.Board.FPieceCount == count)
            QCOMPARE(int(form.Board.FPieces.size()), count);
        QCOMPARE(int(form.Board.FPieces.size()), form.Board.FPieceCount);
        QVERIFY(!form.FTracking);
        QVERIFY(!ShownDragImage());
        // The stale release must not drop, fix or start anything. The failure message lists the
        // sounds that were heard.
        QVERIFY2(!Effects.contains("release") && !Effects.contains("fixed") && !Effects.contains("press"),
            qPrintable(Effects.join(',')));
    }

    void cancelledPiecesGoBackInTheWindow_data()
    {
        QTest::addColumn<TDragSurface>("from");
        QTest::newRow("from the drawer") << TDragSurface::Drawer;
        QTest::newRow("from the play area") << TDragSurface::Play;
    }

    void cancelledPiecesGoBackInTheWindow()
    {
        QFETCH(TDragSurface, from);
        TMainForm form;
        StartGame(form, &TMainForm::CmResetClick);
        if (from == TDragSurface::Play) {
            // One piece out on the play area first, where it is let go.
            QVERIFY(LiftPiece(form, TDragSurface::Play) >= 0);
            const TPieceInfo& lifted = form.Board.FPieces.back();
            // Adds the form's grab offset to the lifted piece's position to get the release point.
            const QPoint at = QPoint(lifted.X, lifted.Y) + QPoint(form.FGrabX, form.FGrabY);
            form.PlayPaintBoxMouseUp(Qt::LeftButton, {}, at.x(), at.y());
            QCOMPARE(form.Board.FPieces.back().State, psOnBoard);
        }
        // Taken after any setup drop, so the snapshot is what a cancel must restore.
        const std::vector<TRest> before = Rest(form.Board);
        if (from == TDragSurface::Play) {
            const QPoint c = BodyCentre(form.Board, form.Board.FPieces.back());
            form.PlayPaintBoxMouseDown(Qt::LeftButton, {}, c.x(), c.y());
            form.PlayPaintBoxMouseMove({}, c.x() - 50, c.y() + 30);
        } else {
            QVERIFY(LiftPiece(form, TDragSurface::Drawer) >= 0);
        }
        QVERIFY(form.FTracking && form.FDragIndex >= 0 && ShownDragImage());
        // While dragging, the order or the places differ from the snapshot, so the equality after
        // the cancel shows that it undid them.
        QVERIFY(Rest(form.Board) != before);

        form.CancelDrag();
        QVERIFY(Rest(form.Board) == before);
        // The cancel also leaves no saved bitmap behind.
        QVERIFY(!form.FTracking && form.FDragIndex == -1 && !form.FSavedBitmap);
        QVERIFY(!ShownDragImage());
    }

    // ---- Replay's discard of clicks ---------------------------------------

    void replayDropsOnlyMouseInput()
    {
        TMainForm form;
        StartGame(form, &TMainForm::CmResetClick);
        // Sound is on so that a press let through would be heard as an effect.
        form.CmSound->SetChecked(true);

        // A probe that notes what reaches it, and when.
        struct TProbe : QObject {
            // Notes key presses and posted commands in the order they are delivered.
            QStringList Seen;
            bool event(QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress)
                    Seen << "key";
                else if (e->type() == TMessageEvent::EventType())
                    Seen << "command";
                return QObject::event(e);
            }
        } probe;
        QTimer tick;
        // The tick shows whether timers fire while Replay runs.
        tick.setSingleShot(true);
        QObject::connect(&tick, &QTimer::timeout, [&probe] { probe.Seen << "tick"; });

        Effects.clear();
        const QPoint empty(form.PlayPaintBox->width() - 3, form.PlayPaintBox->height() - 3);
        // A mouse press, a key, a command and a zero-length timer are all queued before Replay
        // starts. Each would be handled during Replay if its discard let it through.
        QCoreApplication::postEvent(form.PlayPaintBox,
            new QMouseEvent(QEvent::MouseButtonPress, QPointF(empty), form.PlayPaintBox->mapToGlobal(QPointF(empty)),
                Qt::LeftButton, Qt::LeftButton, {}));
        QCoreApplication::postEvent(&probe, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, {}, QStringLiteral("a")));
        PostMessageA(&probe, WM_COMMAND, 1, 0);
        tick.start(0);
        form.CmResetClick();
        // Nothing has reached the probe when CmResetClick returns, and the press has started no
        // drag.
        QVERIFY2(probe.Seen.isEmpty(), qPrintable(probe.Seen.join(',')));
        QVERIFY(!form.FTracking);

        // Afterwards the tick, the key and the command all arrive. The key still comes before the
        // command, as they were posted, while the mouse press is gone for good.
        QTRY_COMPARE(probe.Seen.size(), 3);
        QVERIFY(probe.Seen.contains("tick"));
        QVERIFY(probe.Seen.indexOf("key") >= 0 && probe.Seen.indexOf("key") < probe.Seen.indexOf("command"));
        QVERIFY(Effects.isEmpty()); // the press never came
        QVERIFY(!form.FTracking);
    }

    // Space pressed while 108 pieces are cut reaches the window during the
    // discard; it must act after Replay as a Space pressed then would: as
    // the pause command's shortcut, not as a bare key. (The key posted again
    // meets the shortcuts on its way to the focus widget; this keeps it so.)
    void spaceDuringReplayPausesAfterIt()
    {
        TMainForm form;
        // The minimize is already confirmed, so the pause shortcut can minimize the window without
        // asking.
        form.Flow().SetMinimizeConfirmed(true); // as on X11 and Windows
        StartGame(form, &TMainForm::CmAdvanceClick);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.Board.FPieceCount, 108);
        int minimized = 0;
        // The pause is counted by the minimize it leads to.
        Application->OnMinimize = [&] { ++minimized; };
        QWindow* window = form.windowHandle();
        // Queued on the form, so the key press and release are delivered from inside the event
        // processing of the following CmResetClick.
        QMetaObject::invokeMethod(
            &form,
            [window] {
                QTest::keyPress(window, Qt::Key_Space);
                QTest::keyRelease(window, Qt::Key_Space);
            },
            Qt::QueuedConnection);
        form.CmResetClick();
        // Nothing is minimized while Replay runs, and the game is running when it returns. The
        // space then acts afterwards, once, as the shortcut.
        QCOMPARE(minimized, 0); // not while Replay runs
        QVERIFY(form.Flow().Running());
        QTRY_VERIFY(form.isMinimized());
        QCOMPARE(minimized, 1);
    }

    // A file dropped just before Replay is refused by an error box that
    // opens inside the discard; the box takes its keys.
    void errorBoxInsideTheDiscardGetsItsKeys()
    {
        TMainForm form;
        StartGame(form, &TMainForm::CmResetClick);
        // An empty sink makes errors open the real modal box instead of being recorded.
        Application->SetErrorSink({}); // the real box
        bool answered = false;
        QStringList failures;
        // The outer queued call runs inside Replay's discard. It queues the inner call, then opens
        // a file that does not exist, which raises the error box.
        QMetaObject::invokeMethod(
            &form,
            [&] {
                // Runs in the box's own loop.
                QMetaObject::invokeMethod(
                    &form,
                    [&] {
                        // Runs inside the error box's loop, so the active modal widget is expected
                        // to be that box.
                        QWidget* box = QApplication::activeModalWidget();
                        if (!box || !box->windowHandle()) {
                            failures << "no error box";
                            return;
                        }
                        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
                        // Return must close the box; if it stays visible, the failure is noted and
                        // the box is hidden so the test does not hang.
                        answered = !box->isVisible();
                        if (!answered) {
                            failures << "the box did not take Enter";
                            box->hide();
                        }
                    },
                    Qt::QueuedConnection);
                form.OpenPictureFile(QStringLiteral("/nonexistent/dropped.png"));
            },
            Qt::QueuedConnection);
        form.CmResetClick();
        // The recording sink is put back before any checks, so a failed check leaves later tests
        // unaffected.
        Application->SetErrorSink([this](const QString& message) { Env->Errors.append(message); });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(", ")));
        QVERIFY(answered);
        // After the box is answered, Replay still completes into a running game.
        QVERIFY(form.Flow().Running());
    }
};

// Generates main for the test class; the included moc file carries the Q_OBJECT code for this
// source.
QTEST_MAIN(TestDrag)
#include "test_drag.moc"
