// Play without dragging: turning a piece both ways (the left click clockwise,
// the right button and Shift with a click anticlockwise), and click to lift,
// where a click lifts a piece, it follows the pointer with no button held and
// the next click drops it. On the session alone, then through the window's
// own mouse events, up to a whole game won by clicks alone.

#include "audio/effects.h"
#include "audio/sound.h"
#include "platform/gauge.h"
#include "platform/tickcount.h"
#include "play/drag_session.h"
#include "play/drag_window.h"
#include "play/drawer_fit.h"
#include "play/interaction.h"
#include "puzzle/board_geometry.h"
#include "puzzle/generate.h"
#include "puzzle/rotation.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "store/input_name.h"
#include "store/record_dlg.h"
#include "testsupport.h"

#include <QMenu>
#include <QScrollArea>
#include <QWheelEvent>
#include <QtTest>

namespace {

uint32_t Now = 1000;

QImage Picture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(40 + (x * 3) % 200, 40 + (y * 5) % 200, 90));
    return picture;
}

QPoint BodyCentre(const TBoard& board, const TPieceInfo& piece)
{
    const QSize body = BodySize(board, piece);
    return QPoint(piece.X + piece.BodyX + body.width() / 2, piece.Y + piece.BodyY + body.height() / 2);
}

QPoint BodyCorner(const TPieceInfo& piece) { return QPoint(piece.X + piece.BodyX, piece.Y + piece.BodyY); }

// Everything of a piece a turn may change.
struct TLook {
    QImage Image, Mask;
    TPieceState State;
    int X, Y, BodyX, BodyY, Turns;
    explicit TLook(const TPieceInfo& p)
        : Image(p.Image), Mask(p.Mask), State(p.State), X(p.X), Y(p.Y), BodyX(p.BodyX), BodyY(p.BodyY), Turns(p.Turns)
    {
    }
    bool operator==(const TLook&) const = default;
};

const TPieceInfo* ByHome(const TBoard& board, int home)
{
    for (const TPieceInfo& p : board.FPieces)
        if (p.HomeIndex == home)
            return &p;
    return nullptr;
}

// A cut 4 x 3 puzzle with every piece in the drawer but one, which lies loose
// on the play area far right of the board, away from its home. The screen
// as the drag tests have it: the visible play area from (10, 60), 600 x 420,
// the drawer from (628, 60), 120 wide.
struct TBench {
    TBoard Board;
    TDragGeometry Geometry;
    std::vector<TDragEffect> Effects;
    bool ImageShown = false;
    int Loose = -1; // home index of the loose piece

    TBench()
    {
        Board.FBoxBitmap = Picture(480, 360);
        Board.FBoardLeft = Board.FBoardTop = 2;
        Board.SetGrid(4, 3);
        TRandom random;
        TGenerateHooks hooks;
        hooks.Clock = [] { return uint32_t(11); };
        GeneratePuzzle(&Board, 0, random, hooks);
        TPieceInfo& p = Board.FPieces[2];
        p.State = psOnBoard;
        p.X = 520 - p.BodyX;
        p.Y = 200 - p.BodyY;
        Loose = p.HomeIndex;
        Geometry.PlayOrigin = QPoint(10, 60);
        Geometry.PlayClient = QRect(10, 60, 600, 420);
        Geometry.DrawerOrigin = QPoint(628, 60);
        Geometry.DrawerClient = QRect(628, 60, 120, 420);
        Geometry.PlayArea = QSize(900, 700);
        Geometry.Drawer = DrawerLayoutOf(Board);
    }

    TDragHooks Hooks(bool withTurnBy = true)
    {
        TDragHooks hooks;
        hooks.TurnPiece = [this](TPieceInfo& p) { TurnPiece(p, Board.FPieceWidth, Board.FPieceHeight, {}); };
        if (withTurnBy)
            hooks.TurnPieceBy = [this](TPieceInfo& p, int times) {
                TurnPieceBy(p, times, Board.FPieceWidth, Board.FPieceHeight, {});
            };
        return hooks;
    }

    void Take(const TDragOutcome& out)
    {
        Effects.insert(Effects.end(), out.Effects.begin(), out.Effects.end());
        if (out.HideImage)
            ImageShown = false;
        if (out.ShowImage)
            ImageShown = true;
    }

    TPieceInfo& Piece(int home) { return const_cast<TPieceInfo&>(*ByHome(Board, home)); }

    void Upright(TPieceInfo& p)
    {
        while (p.Turns != 0)
            TurnPiece(p, Board.FPieceWidth, Board.FPieceHeight, {});
    }

    // The body centre of the first drawer piece in its slot; its home index.
    QPoint FirstInDrawer(int* home)
    {
        for (int i = 0, slot = 0; i < int(Board.FPieces.size()); ++i) {
            if (Board.FPieces[size_t(i)].State != psInDrawer)
                continue;
            TPieceInfo probe = Board.FPieces[size_t(i)];
            const QPoint at = DrawerSlotPlacement(Geometry.Drawer, slot, probe);
            probe.X = at.x();
            probe.Y = at.y();
            *home = probe.HomeIndex;
            return BodyCentre(Board, probe);
        }
        return {};
    }

    QPoint Local(TDragSurface surface, QPoint screen) const { return screen - Geometry.Origin(surface); }
};

// The surface under a screen point, as the window would report it.
TDragSurface SurfaceAt(const TDragGeometry& g, QPoint screen)
{
    return g.DrawerClient.contains(screen) ? TDragSurface::Drawer : TDragSurface::Play;
}

enum class TTarget { Home, Elsewhere, OverTheDrawer, PastTheTopLeft, WhereLifted };

} // namespace

Q_DECLARE_METATYPE(TDragSurface)
Q_DECLARE_METATYPE(TTarget)
Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestTurnAndLift : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;
    QStringList Effects;

    static void StartBasicGame(TMainForm& form)
    {
        form.resize(1100, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SetBoxBitmap(Picture(400, 300));
        form.CmResetClick();
        QTRY_VERIFY(form.Board.HasPieces() && form.Flow().Running());
    }

    // The first drawer piece put loose on the play area far right of the
    // board by a drag; its home index.
    static int PutOneOut(TMainForm& form)
    {
        const int index = (*form.FDrawerLayout.Order)[0];
        TPieceInfo probe = form.Board.FPieces[size_t(index)];
        const QPoint at = DrawerSlotPlacement(form.FDrawerLayout, 0, probe);
        probe.X = at.x();
        probe.Y = at.y();
        const QPoint c = Logical(form, BodyCentre(form.Board, probe));
        form.DrawerPaintBoxMouseDown(Qt::LeftButton, {}, c.x(), c.y());
        const QPoint onPlay = form.DrawerPaintBox->mapFromGlobal(form.PlayPaintBox->mapToGlobal(QPoint(560, 330)));
        form.DrawerPaintBoxMouseUp(Qt::LeftButton, {}, onPlay.x(), onPlay.y());
        return probe.HomeIndex;
    }

    // A board point of a surface as the surface's own logical point.
    static QPoint Logical(const TMainForm& form, QPoint board)
    {
        return LogicalRectCovering(form.Board.FGeometry, QRect(board, QSize(1, 1))).topLeft();
    }

    // The pointer moved with no button held, as the window system reports
    // it to the window: only a surface that tracks the mouse hears of it.
    static void Hover(TMainForm& form, QWidget* surface, QPoint at)
    {
        QTest::mouseMove(form.windowHandle(), surface->mapTo(&form, at));
    }

    static TDragWindow* ShownDragImage()
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* drag = qobject_cast<TDragWindow*>(w); drag && drag->isVisible())
                return drag;
        return nullptr;
    }

    static void Wheel(TMainForm& form, int angle)
    {
        QWidget* viewport = form.PlayScrollBox->viewport();
        const QPoint at = viewport->rect().center();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        // Where the paint box, which takes no wheel, passes it on.
        QApplication::sendEvent(viewport, &wheel);
    }

    // The last piece fixed: the clock's next ticks end the game, and its
    // time, 9 s a piece, is entered once under the name typed.
    void EnterTheWin(TMainForm& form)
    {
        QVERIFY(form.Flow().Completed());
        TModalDriver driver([](QWidget* modal) {
            if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                // Typed keys into a line edit crash Qt's Wayland plugin in a
                // headless compositor; the name is set as typing would.
                name->NameEdit->setText(QStringLiteral("Lia"));
                QTest::mouseClick(name->OkBtn, Qt::LeftButton);
            } else if (auto* table = qobject_cast<TRecordDlg*>(modal)) {
                QTest::mouseClick(table->CloseBtn, Qt::LeftButton);
            }
        });
        Effects.clear();
        for (int i = 0; i < 9 && form.ClockTimer->isActive(); ++i)
            form.ClockTimerTimer();
        QVERIFY(!form.ClockTimer->isActive());
        QCOMPARE(Effects.count("win"), 1);
        QCOMPARE(driver.Seen, (QStringList { "新的排行", "分數排行榜" }));
        QCOMPARE(Infobank::BasicRecorder[0], QStringLiteral("Lia"));
        QCOMPARE(Infobank::BasicRecorderTimer[0], 12 * 9);
        QCOMPARE(Infobank::BasicRecorder[1], QStringLiteral("???"));
        QVERIFY2(Env->Errors.isEmpty(), qPrintable(Env->Errors.join("; ")));
    }

    // The window active, as a player's click or the window manager makes
    // it. A compositor with no seat (weston's headless backend) gives no
    // window the keyboard, and no key reaches a widget there.
    static bool TakeTheKeyboard(TMainForm& form)
    {
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form) && form.isActiveWindow();
    }

    // A key as the window system delivers it: to the widget with the
    // keyboard, a shortcut first.
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, key, modifiers);
    }

private slots:
    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
        Infobank::LoadSettings();
        Now = 1000;
        SetTickSource([] { return Now; });
        Effects.clear();
        Audio::SetEffectListener([this](const QString& name, unsigned) { Effects << QFileInfo(name).baseName(); });
    }
    void cleanup()
    {
        Audio::SetEffectListener({});
        SetTickSource({});
        delete Env;
        Env = nullptr;
    }

    // ---- Turning both ways, on the session alone -------------------------

    void turnsBothWays_data()
    {
        // L: a left click, a clockwise turn. R: the press that turns the
        // other way (the right button or Shift with the left).
        QTest::addColumn<QString>("presses");
        QTest::addColumn<int>("net"); // clockwise quarter turns in all
        QTest::addColumn<bool>("turnByHook");
        QTest::newRow("R") << "R" << 3 << true;
        QTest::newRow("L") << "L" << 1 << true;
        QTest::newRow("L then R") << "LR" << 0 << true;
        QTest::newRow("R then L") << "RL" << 0 << true;
        QTest::newRow("R then L, turned by single turns") << "RL" << 0 << false;
        QTest::newRow("RR") << "RR" << 2 << true;
        QTest::newRow("RRRR") << "RRRR" << 0 << true;
        QTest::newRow("LLLR") << "LLLR" << 2 << true;
        QTest::newRow("RLRRLL") << "RLRRLL" << 0 << true;
    }

    void turnsBothWays()
    {
        QFETCH(QString, presses);
        QFETCH(int, net);
        QFETCH(bool, turnByHook);
        TBench bench;
        TBoard& board = bench.Board;
        TDragSession session(board, bench.Hooks(turnByHook));
        const TLook before(bench.Piece(bench.Loose));
        std::vector<TDragEffect> effects;
        for (const QChar press : presses) {
            TPieceInfo& piece = bench.Piece(bench.Loose);
            const int turns = piece.Turns;
            const QPoint corner = BodyCorner(piece);
            const QPoint c = BodyCentre(board, piece);
            if (press == u'L') {
                bench.Take(session.Press(TDragSurface::Play, true, c.x(), c.y(), bench.Geometry));
                bench.Take(session.Release(TDragSurface::Play, true, c.x(), c.y(), bench.Geometry));
                effects.insert(effects.end(), { TDragEffect::Press, TDragEffect::Release, TDragEffect::Rotate });
            } else {
                const TDragOutcome out = session.TurnPress(TDragSurface::Play, c.x(), c.y(), bench.Geometry);
                bench.Take(out);
                // The window repaints where it lay and where it lies now.
                QCOMPARE(out.InvalidateRects.size(), size_t(2));
                effects.push_back(TDragEffect::Rotate);
            }
            const TPieceInfo& after = bench.Piece(bench.Loose);
            QCOMPARE(after.Turns, (turns + (press == u'L' ? 1 : 3)) % 4);
            QCOMPARE(after.State, psOnBoard);
            // Both turns keep the body's top-left corner where it was.
            QCOMPARE(BodyCorner(after), corner);
            QCOMPARE(session.State(), TDragState::Idle);
            QCOMPARE(&after, &board.FPieces.back()); // on top, as a click leaves it
        }
        const TPieceInfo& after = bench.Piece(bench.Loose);
        QCOMPARE(after.Turns, (before.Turns + net) % 4);
        QVERIFY(after.Image == TurnBitmapBy(before.Image, net, {}));
        QVERIFY(after.Mask == TurnBitmapBy(before.Mask, net, {}));
        if (net == 0)
            QVERIFY2(TLook(after) == before, "turns that add up to none leave the piece as it was, pixels and place");
        QVERIFY(bench.Effects == effects);
        QCOMPARE(FixedCount(board), 0);
    }

    void turnThatMissesOrFindsNoLoosePieceDoesNothing()
    {
        TBench bench;
        TDragSession session(bench.Board, bench.Hooks());
        const std::vector<TLook> before = [&] {
            std::vector<TLook> looks;
            for (const TPieceInfo& p : bench.Board.FPieces)
                looks.emplace_back(p);
            return looks;
        }();
        int home = -1;
        const QPoint inDrawer = bench.FirstInDrawer(&home);
        TDragOutcome out = session.TurnPress(TDragSurface::Drawer, inDrawer.x(), inDrawer.y(), bench.Geometry);
        QVERIFY(out.Effects.empty() && out.InvalidateRects.empty());
        out = session.TurnPress(TDragSurface::Play, 880, 690, bench.Geometry);
        QVERIFY(out.Effects.empty() && out.InvalidateRects.empty());
        for (size_t i = 0; i < before.size(); ++i)
            QVERIFY(TLook(bench.Board.FPieces[i]) == before[i]);
        QCOMPARE(session.State(), TDragState::Idle);
    }

    void anticlockwiseTurnUprightOverItsHomeFixes_data()
    {
        QTest::addColumn<int>("turns");
        QTest::addColumn<QPoint>("offset"); // of its body from its home cell
        QTest::addColumn<bool>("fixed");
        QTest::newRow("one turn, exactly home") << 1 << QPoint(0, 0) << true;
        QTest::newRow("one turn, off by less than half a cell") << 1 << QPoint(-20, 15) << true;
        QTest::newRow("one turn, beside its home") << 1 << QPoint(90, 0) << false;
        QTest::newRow("two turns, exactly home") << 2 << QPoint(0, 0) << false;
        QTest::newRow("upright, exactly home") << 0 << QPoint(0, 0) << false;
    }

    void anticlockwiseTurnUprightOverItsHomeFixes()
    {
        QFETCH(int, turns);
        QFETCH(QPoint, offset);
        QFETCH(bool, fixed);
        TBench bench;
        TBoard& board = bench.Board;
        TPieceInfo& piece = bench.Piece(bench.Loose);
        while (piece.Turns != turns)
            TurnPiece(piece, board.FPieceWidth, board.FPieceHeight, {});
        const QRect home = board.HomeCell(piece.HomeIndex);
        piece.X = home.left() + offset.x() - piece.BodyX;
        piece.Y = home.top() + offset.y() - piece.BodyY;
        TDragSession session(board, bench.Hooks());
        const QPoint press = BodyCorner(piece) + QPoint(5, 5);
        const TDragOutcome out = session.TurnPress(TDragSurface::Play, press.x(), press.y(), bench.Geometry);
        bench.Take(out);
        const TPieceInfo& after = bench.Piece(bench.Loose);
        QCOMPARE(after.Turns, (turns + 3) % 4);
        QCOMPARE(out.UpdateProgress, fixed);
        QCOMPARE(after.State, fixed ? psFixed : psOnBoard);
        QCOMPARE(FixedCount(board), fixed ? 1 : 0);
        if (fixed) {
            QCOMPARE(BodyCorner(after), home.topLeft());
            QVERIFY(bench.Effects == (std::vector { TDragEffect::Rotate, TDragEffect::Fixed }));
        } else {
            QVERIFY(bench.Effects == std::vector { TDragEffect::Rotate });
        }
    }

    // ---- Click to lift, on the session alone ------------------------------

    void clickLiftsAndTheNextClickDrops_data()
    {
        QTest::addColumn<TDragSurface>("from");
        QTest::addColumn<TTarget>("target");
        const std::pair<const char*, TTarget> targets[] = {
            { "home", TTarget::Home },
            { "elsewhere on the play area", TTarget::Elsewhere },
            { "over the drawer", TTarget::OverTheDrawer },
            { "past the play area's top-left corner", TTarget::PastTheTopLeft },
        };
        for (const auto& [name, target] : targets) {
            QTest::addRow("from the play area to %s", name) << TDragSurface::Play << target;
            QTest::addRow("from the drawer to %s", name) << TDragSurface::Drawer << target;
        }
        QTest::addRow("from the play area to where it was lifted") << TDragSurface::Play << TTarget::WhereLifted;
    }

    void clickLiftsAndTheNextClickDrops()
    {
        QFETCH(TDragSurface, from);
        QFETCH(TTarget, target);
        TBench bench;
        TBoard& board = bench.Board;
        TDragSession session(board, bench.Hooks());
        session.SetClickToLift(true);
        int home = bench.Loose;
        QPoint press;
        if (from == TDragSurface::Play) {
            bench.Upright(bench.Piece(home));
            press = BodyCentre(board, bench.Piece(home));
        } else {
            press = bench.FirstInDrawer(&home);
            bench.Upright(bench.Piece(home));
        }
        const TLook before(bench.Piece(home));

        // The click: the press lifts, the release leaves it in the air.
        bench.Take(session.Press(from, true, press.x(), press.y(), bench.Geometry));
        bench.Take(session.Release(from, true, press.x(), press.y(), bench.Geometry));
        QCOMPARE(session.State(), TDragState::Lifted);
        QVERIFY(session.Tracking() && session.Lifting());
        QCOMPARE(bench.Piece(home).State, psDragging);
        QCOMPARE(session.DragIndex(), int(board.FPieces.size()) - 1);
        QVERIFY(bench.ImageShown);
        const QPoint grab = session.Grab();

        // Where the pointer goes, on the screen, and the piece's top-left
        // corner it should come to rest at (play-area points).
        const QRect cell = board.HomeCell(home);
        const TPieceInfo& lifted = bench.Piece(home);
        QPoint screen;
        QPoint restsAt;
        switch (target) {
        case TTarget::Home:
        case TTarget::Elsewhere: {
            const QPoint body = target == TTarget::Home ? cell.topLeft() + QPoint(20, -15) : QPoint(400, 300);
            restsAt = body - QPoint(lifted.BodyX, lifted.BodyY);
            screen = bench.Geometry.PlayOrigin + restsAt + grab;
            if (target == TTarget::Home)
                restsAt = cell.topLeft() - QPoint(lifted.BodyX, lifted.BodyY);
            break;
        }
        case TTarget::OverTheDrawer: screen = QPoint(690, 300); break;
        case TTarget::PastTheTopLeft:
            screen = bench.Geometry.PlayOrigin + QPoint(3, 3);
            restsAt = QPoint(-lifted.BodyX, -lifted.BodyY);
            break;
        case TTarget::WhereLifted:
            screen = bench.Geometry.Origin(from) + press;
            restsAt = QPoint(before.X, before.Y);
            break;
        }
        // With no button held, each surface reports the pointer over it.
        for (const QPoint step : { QPoint(300, 200), QPoint(680, 100), screen }) {
            const TDragSurface over = SurfaceAt(bench.Geometry, step);
            const QPoint local = bench.Local(over, step);
            bench.Take(session.Move(over, local.x(), local.y(), bench.Geometry));
            const QPoint image = step - bench.Geometry.Origin(from) - grab;
            QCOMPARE(QPoint(lifted.X, lifted.Y), image);
        }
        QCOMPARE(session.State(), TDragState::Lifted);
        bench.Effects.clear();

        // The second click drops it there; its release does nothing more.
        const TDragSurface over = SurfaceAt(bench.Geometry, screen);
        const QPoint local = bench.Local(over, screen);
        const TDragOutcome drop = session.Press(over, true, local.x(), local.y(), bench.Geometry);
        bench.Take(drop);
        QCOMPARE(session.DragIndex(), -1);
        QVERIFY(!bench.ImageShown);
        const std::vector<TDragEffect> dropped = bench.Effects;
        bench.Take(session.Release(over, true, local.x(), local.y(), bench.Geometry));
        QCOMPARE(session.State(), TDragState::Idle);
        QVERIFY(bench.Effects == dropped);

        const TPieceInfo& after = bench.Piece(home);
        QCOMPARE(after.Turns, 0); // a click to drop never turns
        switch (target) {
        case TTarget::Home:
            QCOMPARE(after.State, psFixed);
            QCOMPARE(QPoint(after.X, after.Y), restsAt);
            QVERIFY(drop.UpdateProgress);
            QVERIFY(dropped == (std::vector { TDragEffect::Release, TDragEffect::Fixed }));
            break;
        case TTarget::Elsewhere:
        case TTarget::PastTheTopLeft:
        case TTarget::WhereLifted:
            QCOMPARE(after.State, psOnBoard);
            QCOMPARE(QPoint(after.X, after.Y), restsAt);
            QVERIFY(dropped == std::vector { TDragEffect::Release });
            break;
        case TTarget::OverTheDrawer:
            QCOMPARE(after.State, psInDrawer);
            // Back from the play area it is a drop; from the drawer into the
            // drawer, as with a drag, it is no drop at all.
            QVERIFY(dropped
                == std::vector { from == TDragSurface::Play ? TDragEffect::Release : TDragEffect::Error });
            break;
        }
        QCOMPARE(FixedCount(board), target == TTarget::Home ? 1 : 0);
    }

    void liftedPieceTurnsUnderThePointerAndACancelPutsItBack_data()
    {
        // w/W: a wheel notch towards / away from the player, h: half a notch
        // away, r: the press that turns the other way (with a lift by click,
        // then the release that Shift and the left button bring).
        QTest::addColumn<TDragSurface>("from");
        QTest::addColumn<bool>("clickToLift");
        QTest::addColumn<QString>("turns");
        QTest::addColumn<int>("net");
        QTest::addColumn<int>("rotations");
        QTest::newRow("lifted from the play area, a notch each way") << TDragSurface::Play << true << "wW" << 0 << 2;
        QTest::newRow("lifted from the play area, other way by press") << TDragSurface::Play << true << "rr" << 2 << 2;
        QTest::newRow("lifted from the drawer, wheel and press") << TDragSurface::Drawer << true << "wwwr" << 2 << 4;
        // Half a notch is no turn; a turn the other way starts afresh.
        QTest::newRow("lifted from the drawer, half notches") << TDragSurface::Drawer << true << "hhhw" << 0 << 2;
        QTest::newRow("lifted from the drawer, half a notch then back") << TDragSurface::Drawer << true << "hw" << 1 << 1;
        QTest::newRow("dragged from the play area, the button held") << TDragSurface::Play << false << "Wrw" << 3 << 3;
    }

    void liftedPieceTurnsUnderThePointerAndACancelPutsItBack()
    {
        QFETCH(TDragSurface, from);
        QFETCH(bool, clickToLift);
        QFETCH(QString, turns);
        QFETCH(int, net);
        QFETCH(int, rotations);
        TBench bench;
        TBoard& board = bench.Board;
        TDragSession session(board, bench.Hooks());
        session.SetClickToLift(clickToLift);
        int home = bench.Loose;
        const QPoint press = from == TDragSurface::Play ? BodyCentre(board, bench.Piece(home)) : bench.FirstInDrawer(&home);
        std::vector<TLook> before;
        for (const TPieceInfo& p : board.FPieces)
            before.emplace_back(p);

        bench.Take(session.Press(from, true, press.x(), press.y(), bench.Geometry));
        if (clickToLift)
            bench.Take(session.Release(from, true, press.x(), press.y(), bench.Geometry));
        const QPoint pointer = from == TDragSurface::Play ? QPoint(400, 300) : QPoint(-200, 150);
        bench.Take(session.Move(from, pointer.x(), pointer.y(), bench.Geometry));
        const TLook lifted(bench.Piece(home));
        const QPoint liftedGrab = session.Grab();
        bench.Effects.clear();

        for (const QChar turn : turns) {
            TDragOutcome out;
            if (turn == u'r') {
                out = session.TurnPress(from, pointer.x(), pointer.y(), bench.Geometry);
                out.Append(session.Release(from, clickToLift, pointer.x(), pointer.y(), bench.Geometry));
            } else {
                const int angle = turn == u'w' ? -120 : turn == u'W' ? 120 : 60;
                QVERIFY(session.Wheel(angle, out));
            }
            bench.Take(out);
            QVERIFY(session.Lifting());
            const TPieceInfo& piece = bench.Piece(home);
            QCOMPARE(piece.State, psDragging);
            // The same point of the piece stays under the pointer.
            QCOMPARE(QPoint(piece.X, piece.Y) + session.Grab(), pointer);
            QVERIFY(QRect(QPoint(0, 0), piece.Image.size()).contains(session.Grab()));
            if (!out.Effects.empty()) {
                QVERIFY(out.ShowImage && out.NewImage);
                QCOMPARE(out.ImageAt, QPoint(piece.X, piece.Y));
            }
        }
        const TPieceInfo& piece = bench.Piece(home);
        QCOMPARE(piece.Turns, (lifted.Turns + net) % 4);
        QVERIFY(piece.Image == TurnBitmapBy(lifted.Image, net, {}));
        if (net == 0) {
            QVERIFY(TLook(piece) == lifted);
            QCOMPARE(session.Grab(), liftedGrab);
        }
        QCOMPARE(int(bench.Effects.size()), rotations);
        QVERIFY(std::all_of(bench.Effects.begin(), bench.Effects.end(), [](TDragEffect e) { return e == TDragEffect::Rotate; }));

        // Escape (or a pause, a dialog): back where and how it was lifted.
        bench.Effects.clear();
        bench.Take(session.Cancel());
        QCOMPARE(session.State(), TDragState::Idle);
        QVERIFY(!bench.ImageShown && bench.Effects.empty());
        for (size_t i = 0; i < before.size(); ++i) {
            const TLook now(board.FPieces[i]);
            QVERIFY2(now.Image == before[i].Image && now.Mask == before[i].Mask && now.Turns == before[i].Turns
                    && now.State == before[i].State,
                qPrintable(QStringLiteral("piece %1 is not as it was").arg(i)));
            if (now.State != psInDrawer)
                QVERIFY(now == before[i]);
        }
        TDragOutcome idle;
        QVERIFY(!session.Wheel(-120, idle));
        QVERIFY(idle.Effects.empty());
    }

    void releaseWherePressedAfterATurnInTheAirIsNoClick_data()
    {
        QTest::addColumn<int>("angle"); // the wheel between press and release
        QTest::addColumn<int>("turns"); // clockwise quarter turns in all
        QTest::newRow("a notch towards the player") << -120 << 1;
        QTest::newRow("a notch each way") << 0 << 0;
        QTest::newRow("no wheel: a click, which turns") << 1 << 1;
    }

    void releaseWherePressedAfterATurnInTheAirIsNoClick()
    {
        QFETCH(int, angle);
        QFETCH(int, turns);
        TBench bench;
        TBoard& board = bench.Board;
        TDragSession session(board, bench.Hooks());
        const TLook before(bench.Piece(bench.Loose));
        const QPoint c = BodyCentre(board, bench.Piece(bench.Loose));
        bench.Take(session.Press(TDragSurface::Play, true, c.x(), c.y(), bench.Geometry));
        TDragOutcome out;
        if (angle == 0) {
            QVERIFY(session.Wheel(-120, out));
            QVERIFY(session.Wheel(120, out));
        } else if (angle != 1) {
            QVERIFY(session.Wheel(angle, out));
        }
        bench.Take(out);
        bench.Take(session.Release(TDragSurface::Play, true, c.x(), c.y(), bench.Geometry));
        const TPieceInfo& after = bench.Piece(bench.Loose);
        QCOMPARE(after.State, psOnBoard);
        QCOMPARE(after.Turns, (before.Turns + turns) % 4);
        if (turns == 0)
            QVERIFY(TLook(after) == before);
    }

    // ---- Through the window ------------------------------------------------

    void clicksTurnThroughTheWindow_data()
    {
        QTest::addColumn<bool>("clickToLift");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("turn"); // clockwise quarter turns; -1: lifted instead
        const Qt::KeyboardModifiers none, shift(Qt::ShiftModifier);
        QTest::newRow("left click") << false << Qt::LeftButton << none << 1;
        QTest::newRow("right click") << false << Qt::RightButton << none << 3;
        QTest::newRow("Shift and click") << false << Qt::LeftButton << shift << 3;
        QTest::newRow("Shift and right click") << false << Qt::RightButton << shift << 3;
        QTest::newRow("click to lift: left click lifts") << true << Qt::LeftButton << none << -1;
        QTest::newRow("click to lift: right click") << true << Qt::RightButton << none << 3;
        QTest::newRow("click to lift: Shift and click") << true << Qt::LeftButton << shift << 3;
    }

    void clicksTurnThroughTheWindow()
    {
        QFETCH(bool, clickToLift);
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, turn);
        TMainForm form;
        StartBasicGame(form);
        const int home = PutOneOut(form);
        if (clickToLift)
            form.CmClickToLift->trigger();
        QCOMPARE(Infobank::ClickToLift, clickToLift);
        const TBoard& board = form.Board;
        const TLook before(*ByHome(board, home));
        QCOMPARE(before.State, psOnBoard);
        Effects.clear();

        const QPoint c = Logical(form, BodyCentre(board, *ByHome(board, home)));
        QTest::mouseClick(form.PlayPaintBox, button, modifiers, c);
        const TPieceInfo& after = *ByHome(board, home);
        if (turn < 0) {
            QCOMPARE(after.State, psDragging);
            QVERIFY(ShownDragImage());
            QCOMPARE(Effects, QStringList { "press" });
            QTest::keyClick(&form, Qt::Key_Escape);
            QVERIFY(TLook(*ByHome(board, home)) == before);
            QVERIFY(!ShownDragImage());
            QCOMPARE(Effects, QStringList { "press" });
            return;
        }
        QCOMPARE(after.Turns, (before.Turns + turn) % 4);
        QCOMPARE(after.State, psOnBoard);
        QVERIFY(after.Image == TurnBitmapBy(before.Image, turn, {}));
        QCOMPARE(BodyCorner(after), QPoint(before.X + before.BodyX, before.Y + before.BodyY));
        QVERIFY(Effects.endsWith("rotate") && Effects.count("rotate") == 1);

        // The other way round undoes it exactly: with click to lift, where
        // a left click lifts, by three more quarter turns.
        auto click = [&](Qt::MouseButton other) {
            QTest::mouseClick(form.PlayPaintBox, other, {}, Logical(form, BodyCentre(board, *ByHome(board, home))));
        };
        if (turn == 1)
            click(Qt::RightButton);
        else if (!clickToLift)
            click(Qt::LeftButton);
        else
            for (int i = 0; i < 3; ++i)
                click(Qt::RightButton);
        QVERIFY2(TLook(*ByHome(board, home)) == before, "a turn each way leaves the piece as it was");
        QVERIFY(Env->Errors.isEmpty());
    }

    void menuItemSwitchesAndIsKept()
    {
        {
            TMainForm form;
            QVERIFY(!form.CmClickToLift->Checked());
            QVERIFY(!form.PlayPaintBox->hasMouseTracking());
            QVERIFY(form.Option1->actions().contains(form.CmClickToLift));
            form.CmClickToLift->trigger();
            QVERIFY(form.CmClickToLift->Checked());
            QVERIFY(Infobank::ClickToLift);
            QVERIFY(form.PlayPaintBox->hasMouseTracking() && form.DrawerPaintBox->hasMouseTracking());
            form.close();
        }
        Infobank::LoadSettings();
        QVERIFY(Infobank::ClickToLift);
        TMainForm again;
        QVERIFY(again.CmClickToLift->Checked());
        QVERIFY(again.PlayPaintBox->hasMouseTracking());
        again.CmClickToLift->trigger();
        QVERIFY(!Infobank::ClickToLift && !again.PlayPaintBox->hasMouseTracking());
    }

    // A whole Basic game won through clicks alone: each piece lifted from
    // the drawer with a click, carried with no button held, turned upright in
    // the air by the right button and the wheel, dropped home with a second
    // click. Halfway a pause takes a lifted piece back. The time is entered
    // once, as after a game played by dragging.
    void wholeBasicGameByClickToLift()
    {
        TMainForm form;
        // The pause covers the board on every window system, so that the
        // game goes on at once wherever the test runs.
        form.Flow().SetMinimizeConfirmed(false);
        StartBasicGame(form);
        form.CmClickToLift->trigger();
        const TBoard& board = form.Board;
        QCOMPARE(board.FPieceCount, 12);
        int played = 0;
        while (form.FDrawerLayout.Order && !form.FDrawerLayout.Order->empty()) {
            const int index = (*form.FDrawerLayout.Order)[0];
            TPieceInfo probe = board.FPieces[size_t(index)];
            const QPoint slot = DrawerSlotPlacement(form.FDrawerLayout, 0, probe);
            probe.X = slot.x();
            probe.Y = slot.y();
            const QPoint c = Logical(form, BodyCentre(board, probe));
            const int home = probe.HomeIndex;
            Effects.clear();
            QTest::mouseClick(form.DrawerPaintBox, Qt::LeftButton, {}, c);
            QCOMPARE(ByHome(board, home)->State, psDragging);
            QVERIFY(ShownDragImage());
            QCOMPARE(Effects, QStringList { "press" });

            if (played == 6) {
                // A pause takes the lifted piece back into the drawer.
                Hover(form, form.PlayPaintBox, QPoint(400, 250));
                form.CmPauseClick();
                QTRY_VERIFY(!form.ClockTimer->isActive());
                QCOMPARE(ByHome(board, home)->State, psInDrawer);
                QVERIFY(!ShownDragImage());
                form.CmPauseClick();
                QTRY_VERIFY(form.ClockTimer->isActive());
                QTest::mouseClick(form.DrawerPaintBox, Qt::LeftButton, {}, c);
                QCOMPARE(ByHome(board, home)->State, psDragging);
            }

            // Carried over the play area with no button held.
            QPoint pointer(420, 270);
            Hover(form, form.PlayPaintBox, pointer);
            const TPieceInfo* piece = ByHome(board, home);
            // Lifted from the drawer, it lies in the drawer's coordinates.
            const QPoint inDrawer = form.DrawerPaintBox->mapFromGlobal(form.PlayPaintBox->mapToGlobal(pointer));
            QCOMPARE(QPoint(piece->X + form.FGrabX, piece->Y + form.FGrabY),
                BoardPointAt(board.FGeometry, QPointF(inDrawer)));
            // The clock goes on while it is in the air.
            Now += 9000;
            form.ClockTimerTimer();
            QVERIFY(form.ClockTimer->isActive());

            // Upright: three quarters the wheel takes back, the rest the
            // right button.
            int turns = 0;
            while (ByHome(board, home)->Turns != 0) {
                if (ByHome(board, home)->Turns == 1)
                    Wheel(form, 120);
                else if (ByHome(board, home)->Turns == 3)
                    Wheel(form, -120);
                else
                    QTest::mouseClick(form.PlayPaintBox, Qt::RightButton, {}, pointer);
                QVERIFY(++turns <= 2);
                QCOMPARE(ByHome(board, home)->State, psDragging);
            }

            // Home, a little off, with the second click.
            piece = ByHome(board, home);
            const QRect cell = board.HomeCell(home);
            pointer = Logical(form,
                cell.topLeft() - QPoint(piece->BodyX, piece->BodyY) + QPoint(form.FGrabX, form.FGrabY) + QPoint(14, -9));
            Hover(form, form.PlayPaintBox, pointer);
            QTest::mouseClick(form.PlayPaintBox, Qt::LeftButton, {}, pointer);
            QCOMPARE(ByHome(board, home)->State, psFixed);
            QVERIFY(!ShownDragImage());
            QVERIFY(Effects.endsWith("fixed"));
            QCOMPARE(form.PercentPie->Progress(), ++played);
            QVERIFY(played <= 12);
        }
        QCOMPARE(played, 12);
        EnterTheWin(form);
    }

    // A whole Basic game won through keys alone: Tab to the drawer, each
    // piece lifted with Enter (one with Space), turned upright with R and
    // Shift + R, carried home a cell at a key (and a few pixels with
    // Shift), dropped with Enter. On the way one is put back with Escape and
    // one into the drawer with Backspace; the drawer announces each drop.
    void wholeBasicGameByKeys()
    {
        TMainForm form;
        form.Flow().SetMinimizeConfirmed(false);
        StartBasicGame(form);
        if (!TakeTheKeyboard(form))
            QSKIP("the window system gives no window the keyboard");
        const TBoard& board = form.Board;
        QCOMPARE(board.FPieceCount, 12);
        for (int i = 0; i < 4 && QApplication::focusWidget() != form.DrawerPaintBox; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), form.DrawerPaintBox);
        QVERIFY(form.DrawerPaintBox->accessibleDescription().startsWith(QStringLiteral("存放區第 1 片，共 12 片：")));

        int played = 0;
        auto lifted = [&]() -> const TPieceInfo* {
            for (const TPieceInfo& p : board.FPieces)
                if (p.State == psDragging)
                    return &p;
            return nullptr;
        };
        while (form.FDrawerLayout.Order && !form.FDrawerLayout.Order->empty()) {
            const int home = board.FPieces[size_t((*form.FDrawerLayout.Order)[0])].HomeIndex;
            Effects.clear();
            Key(played == 5 ? Qt::Key_Space : Qt::Key_Return);
            QVERIFY(lifted());
            QCOMPARE(lifted()->HomeIndex, home);
            QVERIFY(ShownDragImage());
            QCOMPARE(Effects, QStringList { "press" });
            QVERIFY(form.DrawerPaintBox->accessibleDescription().startsWith(
                QStringLiteral("已拿起") + QStringLiteral("第 %1 列第 %2 行的圖片").arg(home / 4 + 1).arg(home % 4 + 1)));
            Now += 9000;
            form.ClockTimerTimer();

            if (played == 3 || played == 7) {
                // Escape puts it back in its slot; Backspace into the drawer.
                Key(Qt::Key_Down);
                Key(played == 3 ? Qt::Key_Escape : Qt::Key_Backspace);
                QVERIFY(!lifted() && !ShownDragImage());
                QCOMPARE(ByHome(board, home)->State, psInDrawer);
                if (played == 7)
                    QVERIFY(form.DrawerPaintBox->accessibleDescription().endsWith(
                        QStringLiteral("已放回存放區，還剩 %1 片").arg(12 - played)));
                // Back to the first slot, where the piece is again.
                for (int i = 0; i < 12; ++i)
                    Key(Qt::Key_Left);
                const int first = board.FPieces[size_t((*form.FDrawerLayout.Order)[0])].HomeIndex;
                Key(Qt::Key_Return);
                QVERIFY(lifted());
                QCOMPARE(lifted()->HomeIndex, first);
            }

            const int now = lifted()->HomeIndex;
            int turns = 0;
            while (lifted()->Turns != 0) {
                Key(Qt::Key_R, lifted()->Turns == 1 ? Qt::ShiftModifier : Qt::NoModifier);
                QVERIFY(++turns <= 2);
                QVERIFY(form.DrawerPaintBox->accessibleDescription().endsWith(
                    lifted()->Turns == 0 ? QStringLiteral("，已轉正")
                                         : QStringLiteral("，轉了 %1 度").arg(lifted()->Turns * 90)));
            }
            // Carried a cell at a key towards home, the last pixels with
            // Shift when the body's centre lies near a cell's edge.
            const QRect cell = board.HomeCell(now);
            for (int step = 0; step < 60; ++step) {
                const QPoint c = BodyCentre(board, *lifted());
                if (cell.adjusted(4, 4, -4, -4).contains(c))
                    break;
                const QPoint d = cell.center() - c;
                const bool fine = std::abs(d.x()) < cell.width() / 2 + 4 && std::abs(d.y()) < cell.height() / 2 + 4;
                if (std::abs(d.x()) > (fine ? 2 : cell.width() / 2))
                    Key(d.x() > 0 ? Qt::Key_Right : Qt::Key_Left, fine ? Qt::ShiftModifier : Qt::NoModifier);
                else
                    Key(d.y() > 0 ? Qt::Key_Down : Qt::Key_Up, fine ? Qt::ShiftModifier : Qt::NoModifier);
            }
            Key(Qt::Key_Return);
            QCOMPARE(ByHome(board, now)->State, psFixed);
            QVERIFY(!ShownDragImage());
            QVERIFY(Effects.endsWith("fixed"));
            QCOMPARE(form.PercentPie->Progress(), ++played);
            QVERIFY(form.DrawerPaintBox->accessibleDescription().endsWith(
                QStringLiteral("已固定，還剩 %1 片").arg(12 - played)));
            QVERIFY(played <= 12);
        }
        QCOMPARE(played, 12);
        EnterTheWin(form);
    }

    // Space is the pause's while no piece is focused or lifted: a click on
    // the play area gives it the keyboard and focuses nothing; once Tab
    // reached a piece, Space lifts it and drops it.
    void spaceIsThePauseUntilAPieceIsFocused()
    {
        TMainForm form;
        form.Flow().SetMinimizeConfirmed(false);
        StartBasicGame(form);
        if (!TakeTheKeyboard(form))
            QSKIP("the window system gives no window the keyboard");
        const int home = PutOneOut(form);
        QTest::mouseClick(form.PlayPaintBox, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(QApplication::focusWidget(), form.PlayPaintBox);
        QVERIFY(form.ClockTimer->isActive());
        Key(Qt::Key_Space);
        QTRY_VERIFY(!form.ClockTimer->isActive());
        QCOMPARE(ByHome(form.Board, home)->State, psOnBoard);
        Key(Qt::Key_Space);
        QTRY_VERIFY(form.ClockTimer->isActive());

        // An arrow reaches the loose piece: Space now lifts and drops it.
        Key(Qt::Key_Right);
        QCOMPARE(form.PlayPaintBox->accessibleDescription(),
            QStringLiteral("遊戲區：") + QStringLiteral("第 %1 列第 %2 行的圖片").arg(home / 4 + 1).arg(home % 4 + 1)
                + (ByHome(form.Board, home)->Turns ? QStringLiteral("，轉了 %1 度").arg(ByHome(form.Board, home)->Turns * 90)
                                                    : QString()));
        const TPieceInfo before = *ByHome(form.Board, home);
        Key(Qt::Key_Space);
        QCOMPARE(ByHome(form.Board, home)->State, psDragging);
        QVERIFY(form.ClockTimer->isActive());
        Key(Qt::Key_Left);
        Key(Qt::Key_Space);
        const TPieceInfo* after = ByHome(form.Board, home);
        QCOMPARE(after->State, psOnBoard);
        QCOMPARE(QPoint(after->X, after->Y), QPoint(before.X - BodySize(form.Board, before).width(), before.Y));
        QVERIFY(form.ClockTimer->isActive());
        QVERIFY(form.PlayPaintBox->accessibleDescription().endsWith(QStringLiteral("已放下，還剩 12 片")));
        // Still focused: Space lifts again, Escape puts it back.
        Key(Qt::Key_Space);
        QCOMPARE(ByHome(form.Board, home)->State, psDragging);
        Key(Qt::Key_Escape);
        QCOMPARE(ByHome(form.Board, home)->State, psOnBoard);
        QVERIFY(Env->Errors.isEmpty());
    }

    // A finger plays as the mouse does (Qt makes the mouse events of a touch
    // no widget takes): it drags a drawer piece out, a tap turns the loose
    // piece a quarter clockwise, and a drag takes it home, where it is fixed.
    void fingerDragsAndATapTurns()
    {
        TMainForm form;
        form.Flow().SetMinimizeConfirmed(false);
        StartBasicGame(form);
        static QPointingDevice* const finger = QTest::createTouchDevice();
        const TBoard& board = form.Board;
        auto inForm = [&](QWidget* surface, QPoint board) { return surface->mapTo(&form, Logical(form, board)); };

        const int index = (*form.FDrawerLayout.Order)[0];
        TPieceInfo probe = board.FPieces[size_t(index)];
        const QPoint slot = DrawerSlotPlacement(form.FDrawerLayout, 0, probe);
        probe.X = slot.x();
        probe.Y = slot.y();
        const int home = probe.HomeIndex;
        const QPoint from = inForm(form.DrawerPaintBox, BodyCentre(board, probe));
        const QPoint onPlay = form.PlayPaintBox->mapTo(&form, QPoint(560, 330));
        QTest::touchEvent(&form, finger).press(0, from);
        QTest::touchEvent(&form, finger).move(0, (from + onPlay) / 2);
        QCOMPARE(ByHome(board, home)->State, psDragging);
        QTest::touchEvent(&form, finger).move(0, onPlay);
        QTest::touchEvent(&form, finger).release(0, onPlay);
        QCOMPARE(ByHome(board, home)->State, psOnBoard);
        QVERIFY(form.Flow().Running());

        // Taps: each a quarter clockwise, the body's top-left corner kept.
        int taps = 0;
        for (; taps < 4 && (taps == 0 || ByHome(board, home)->Turns != 0); ++taps) {
            const TPieceInfo before = *ByHome(board, home);
            Effects.clear();
            const QPoint at = inForm(form.PlayPaintBox, BodyCentre(board, before));
            QTest::touchEvent(&form, finger).press(0, at);
            QTest::touchEvent(&form, finger).release(0, at);
            const TPieceInfo* after = ByHome(board, home);
            QCOMPARE(after->Turns, (before.Turns + 1) % 4);
            QCOMPARE(BodyCorner(*after), BodyCorner(before));
            QVERIFY(Effects.contains("rotate"));
        }
        QCOMPARE(ByHome(board, home)->Turns, 0);
        QVERIFY(taps >= 1);

        // Home, a little off, by a drag of the finger.
        const TPieceInfo* piece = ByHome(board, home);
        const QPoint start = inForm(form.PlayPaintBox, BodyCentre(board, *piece));
        const QRect cell = board.HomeCell(home);
        const QPoint target = inForm(form.PlayPaintBox, cell.center() + QPoint(7, -5));
        QTest::touchEvent(&form, finger).press(0, start);
        QTest::touchEvent(&form, finger).move(0, (start + target) / 2);
        QTest::touchEvent(&form, finger).move(0, target);
        QTest::touchEvent(&form, finger).release(0, target);
        QCOMPARE(ByHome(board, home)->State, psFixed);
        QCOMPARE(form.PercentPie->Progress(), 1);
        QVERIFY(!ShownDragImage());
        QVERIFY(Env->Errors.isEmpty());
    }
};

QTEST_MAIN(TestTurnAndLift)
#include "test_turn_and_lift.moc"
