// Jigsaws of hundreds of pieces: custom grids up to 40 x 40 where the board
// holds them, a drawer that lays its pieces in columns and paints only what
// is in view, the edge pieces first on request, the drawer's width kept, and
// whole custom games played through the window to the end.

#include "audio/effects.h"
#include "dialogs/user_def.h"
#include "platform/bitmap.h"
#include "platform/gauge.h"
#include "platform/grip_splitter.h"
#include "platform/spinedit.h"
#include "platform/tickcount.h"
#include "play/drawer_fit.h"
#include "play/interaction.h"
#include "pictures/fitting.h"
#include "play/rendering.h"
#include "puzzle/grid_rules.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "puzzle_fixture.h"
#include "testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QtTest>

namespace {

uint32_t Now = 1000;

QImage Picture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(40 + (x * 3) % 200, 40 + (y * 5) % 200, 40 + ((x ^ y) & 127));
    }
    return picture;
}

// A cut board whose pieces all wait in the drawer.
TBoard CutBoard(int cols, int rows, QSize picture = QSize(499, 376))
{
    TBoard board = BoardOf(Picture(picture.width(), picture.height()), cols, rows);
    TRandom random;
    TGenerateHooks hooks;
    hooks.Clock = [] { return uint32_t(29); };
    GeneratePuzzle(&board, 0, random, hooks);
    return board;
}

// A board point near the middle of a piece drawn with its image at `at`
// whose shape covers it: a cut piece's corners are empty.
QPoint OnShape(const TBoard& board, const TPieceInfo& piece, QPoint at)
{
    const QSize body = BodySize(board, piece);
    return at + QPoint(piece.BodyX + body.width() / 2, piece.BodyY + body.height() / 2);
}

// Four flat bands of colour across the picture, one per two rows of an
// 8 x 8 cut: red, green, blue and yellow from the top.
QImage Bands()
{
    QImage picture(400, 320, QImage::Format_RGB32);
    const QRgb bands[] = { qRgb(200, 30, 30), qRgb(30, 170, 40), qRgb(30, 40, 200), qRgb(220, 210, 40) };
    for (int y = 0; y < 320; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)), 400, bands[y / 80]);
    return picture;
}

// The band a piece of the 8 x 8 cut of Bands comes from.
int BandOf(const TPieceInfo& piece) { return piece.HomeIndex / 16; }

} // namespace

class TestManyPieces : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;
    QStringList Effects;

    // The drawer as wide as that, the play area taking the rest.
    static void WidenDrawer(TMainForm& form, int width)
    {
        const QList<int> sizes = form.ClientSplitter->sizes();
        form.ClientSplitter->setSizes({ sizes[0] + sizes[1] - width, width });
        QTRY_COMPARE(form.DrawerScrollBox->width(), width);
    }

    // Takes the drawer's first slot to its home cell through the window's
    // mouse events: out onto a free place near the home cell, clicked
    // upright, then dragged home. Says which step did not do its part.
    static QString PlayFirstDrawerPiece(TMainForm& form)
    {
        TBoard& board = form.Board;
        form.DrawerScrollBox->verticalScrollBar()->setValue(0);
        const int index = form.FDrawerLayout.Order->front();
        const TPieceInfo& waiting = board.FPieces[size_t(index)];
        const int home = waiting.HomeIndex;
        const QRect cell = board.HomeCell(home);
        // Both the home cell and a place three cells beside it in view.
        const int side = cell.right() + 3 * board.FPieceWidth < board.FBoxBitmap.width() ? 3 : -3;
        const QPoint free = cell.center() + QPoint(side * board.FPieceWidth, 0);
        form.PlayScrollBox->ensureVisible(cell.center().x(), cell.center().y(), 4 * board.FPieceWidth + 40, 120);
        QApplication::processEvents();
        const QPoint press = OnShape(board, waiting, DrawerSlotPlacement(form.FDrawerLayout, 0, waiting));
        if (DrawerPieceAt(board, form.FDrawerLayout, press.x(), press.y()) != index)
            return "not hit in the drawer";
        const QPoint toFree = form.DrawerPaintBox->mapFromGlobal(form.PlayPaintBox->mapToGlobal(free));
        QTest::mousePress(form.DrawerPaintBox, Qt::LeftButton, {}, press);
        QTest::mouseMove(form.DrawerPaintBox, (press + toFree) / 2);
        // The lifted piece follows the pointer as its own drawing.
        if (!form.FSavedBitmap || form.FSavedBitmap->width() != board.FPieces.back().Image.width() + DropShadowOf(board).Drop)
            return "no drag image";
        QTest::mouseMove(form.DrawerPaintBox, toFree);
        QTest::mouseRelease(form.DrawerPaintBox, Qt::LeftButton, {}, toFree);
        int loose = int(board.FPieces.size()) - 1;
        if (board.FPieces[size_t(loose)].HomeIndex != home || board.FPieces[size_t(loose)].State != psOnBoard)
            return "not dropped on the play area";
        for (int clicks = 0; board.FPieces[size_t(loose)].Turns != 0; ++clicks) {
            const TPieceInfo& p = board.FPieces[size_t(loose)];
            const QPoint on = OnShape(board, p, QPoint(p.X, p.Y));
            if (clicks > 3 || PieceAt(board, on.x(), on.y()) != loose)
                return "not turned upright";
            QTest::mouseClick(form.PlayPaintBox, Qt::LeftButton, {}, on);
            loose = int(board.FPieces.size()) - 1;
        }
        const TPieceInfo& upright = board.FPieces[size_t(loose)];
        const QPoint on = OnShape(board, upright, QPoint(upright.X, upright.Y));
        const QPoint to = on + QPoint(cell.left() - upright.BodyX - upright.X, cell.top() - upright.BodyY - upright.Y);
        QTest::mousePress(form.PlayPaintBox, Qt::LeftButton, {}, on);
        QTest::mouseMove(form.PlayPaintBox, (on + to) / 2);
        QTest::mouseMove(form.PlayPaintBox, to);
        QTest::mouseRelease(form.PlayPaintBox, Qt::LeftButton, {}, to);
        return board.FPieces.back().HomeIndex == home && board.FPieces.back().State == psFixed ? QString() : "not fixed";
    }

    // The same piece's way home in the game's own steps, without the
    // window's events and the paints they bring: raised out of the drawer's
    // first slot to the top, turned upright by the window's turn, fixed at
    // home, the drawer laid out anew and the gauge moved on.
    static QString FixFirstDrawerPiece(TMainForm& form)
    {
        TBoard& board = form.Board;
        const int home = board.FPieces[size_t(form.FDrawerLayout.Order->front())].HomeIndex;
        TPieceInfo& piece = board.FPieces[size_t(board.PopupBlock(form.FDrawerLayout.Order->front()))];
        for (int turns = 0; piece.Turns != 0; ++turns) {
            if (turns > 3)
                return "not turned upright";
            form.TurnPiece(piece);
        }
        FixPiece(board, piece);
        form.LayoutDrawer();
        form.UpdateProgress();
        form.PlayPaintBox->update();
        return board.FPieces.back().HomeIndex == home && board.FPieces.back().State == psFixed ? QString() : "not fixed";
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

    // Every board the player can choose holds 40 x 40 on its whole box; a
    // box too small for that (none of the choices today) says how far it goes.
    void largestCustomGridOfABoard_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QSize>("limit");
        QTest::newRow("classic") << int(bsClassic) << QSize(500, 400) << 100 << QSize(40, 40);
        QTest::newRow("classic at 2x") << int(bsClassic) << QSize(500, 400) << 200 << QSize(40, 40);
        QTest::newRow("largest at 2x") << int(bsHuge) << QSize(1000, 800) << 200 << QSize(40, 40);
        QTest::newRow("a box of 250 x 150") << int(bsFitWindow) << QSize(250, 150) << 100 << QSize(25, 15);
        QTest::newRow("the same at 1.5x") << int(bsFitWindow) << QSize(250, 150) << 150 << QSize(25, 15);
        QTest::newRow("a sliver") << int(bsFitWindow) << QSize(25, 400) << 100 << QSize(2, 40);
    }

    void largestCustomGridOfABoard()
    {
        QFETCH(int, size);
        QFETCH(QSize, box);
        QFETCH(int, scale);
        QFETCH(QSize, limit);
        const TBoardGeometry g { size, box.width(), box.height(), scale };
        QCOMPARE(MaxUserGridOf(g), limit);
        // The limit plays on a picture filling the box; one more does not.
        const QSize picture = g.BoardBox();
        QVERIFY(GridPlayable(picture, limit, g));
        if (limit.width() < MaxUserGrid)
            QVERIFY(!GridPlayable(picture, limit + QSize(1, 0), g));
    }

    // 40 x 30 kept in the settings and the largest board: Replay cuts 1,200
    // pieces, and the dialog opens on 40 and 30 with 40 as its limit.
    void storedFortyByThirtyCutsTwelveHundred()
    {
        Infobank::UserDefineH = 40;
        Infobank::UserDefineV = 30;
        Infobank::Level = 3;
        Infobank::BoardSize = bsHuge;
        Infobank::SaveSettings();
        Infobank::UserDefineH = Infobank::UserDefineV = 2;
        Infobank::LoadSettings();
        QCOMPARE(Infobank::UserDefineH, 40);
        QCOMPARE(Infobank::UserDefineV, 30);

        TMainForm form;
        form.CmSound->SetChecked(false);
        form.resize(1100, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.CmUser->Checked());
        form.SetBoxBitmap(Picture(400, 300));
        form.CmResetClick();
        QVERIFY2(Env->Errors.isEmpty(), qPrintable(Env->Errors.join("; ")));
        QCOMPARE(form.Board.FBoxBitmap.size(), FittedSize(400, 300, form.Board.FGeometry.BoardBox()));
        QCOMPARE(form.Board.FCols, 40);
        QCOMPARE(form.Board.FRows, 30);
        QCOMPARE(form.Board.FPieceCount, 1200);
        QCOMPARE(int(form.Board.FPieces.size()), 1200);
        QCOMPARE(form.PercentPie->MaxValue(), 1200);
        QCOMPARE(int(form.FDrawerLayout.Order->size()), 1200);

        TModalDriver driver([](QWidget* modal) {
            auto* dialog = qobject_cast<TUserDefDlg*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->HSpinEdit->value(), 40);
            QCOMPARE(dialog->VSpinEdit->value(), 30);
            QCOMPARE(dialog->HSpinEdit->maximum(), 40);
            QCOMPARE(dialog->VSpinEdit->maximum(), 40);
            QCOMPARE(dialog->LimitLabel->text(), QStringLiteral("最多 40 × 40 塊"));
            QVERIFY(dialog->HSpinEdit->accessibleDescription().contains(QStringLiteral("2 到 40")));
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        });
        form.CmUserClick();
        QCOMPARE(driver.Seen, QStringList { QStringLiteral("自訂大小") });
    }

    // What is typed in the dialog is what is kept, up to the board's limit;
    // a grid the picture cannot hold is refused with the one error box.
    void dialogKeepsWhatWasChosen_data()
    {
        QTest::addColumn<QString>("cols");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QSize>("kept");   // 0 x 0: refused, nothing kept
        QTest::newRow("forty by thirty") << "40" << "30" << QSize(40, 30);
        QTest::newRow("beyond the limit") << "41" << "99" << QSize(40, 40);
        QTest::newRow("twenty by fifteen") << "20" << "15" << QSize(20, 15);
        QTest::newRow("too fine for the picture") << "40" << "40" << QSize(0, 0);
    }

    void dialogKeepsWhatWasChosen()
    {
        QFETCH(QString, cols);
        QFETCH(QString, rows);
        QFETCH(QSize, kept);
        TMainForm form;
        Infobank::BoardSize = bsHuge; // as Preferences set it
        form.CmSound->SetChecked(false);
        form.resize(1100, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A wide picture: 1000 x 375, too low for 40 rows of 10 pixels.
        form.SetBoxBitmap(Picture(800, kept.isEmpty() ? 300 : 600));
        form.CmResetClick();
        const int before = form.Board.FPieceCount;
        TModalDriver driver([&](QWidget* modal) {
            auto* dialog = static_cast<TUserDefDlg*>(modal);
            dialog->HSpinEdit->findChild<QLineEdit*>()->setText(cols);
            dialog->VSpinEdit->findChild<QLineEdit*>()->setText(rows);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        form.CmUserClick();
        if (kept.isEmpty()) {
            QCoreApplication::processEvents();
            QCOMPARE(Env->Errors.size(), 1);
            QVERIFY(Env->Errors[0].contains(QStringLiteral("無法遊玩")));
            QCOMPARE(Infobank::UserDefineH, 2);
            QVERIFY(form.CmBasic->Checked());
            QCOMPARE(form.Board.FPieceCount, before);
            return;
        }
        QVERIFY2(Env->Errors.isEmpty(), qPrintable(Env->Errors.join("; ")));
        QCOMPARE(Infobank::UserDefineH, kept.width());
        QCOMPARE(Infobank::UserDefineV, kept.height());
        QTRY_COMPARE(form.Board.FPieceCount, kept.width() * kept.height());
        Infobank::SaveSettings();
        Infobank::LoadSettings();
        QCOMPARE(Infobank::UserDefineH, kept.width());
        QCOMPARE(Infobank::UserDefineV, kept.height());
    }

    // The columns a drawer of a given width holds, and the scroll bars.
    void drawerColumnsFitItsWidth_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QSize>("full");    // logical client area without bars
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("horizontal");
        // Slots of 50 x 40 board pixels, bars 15 wide.
        QTest::newRow("narrower than a slot") << 100 << QSize(40, 300) << 12 << 1 << true << true;
        QTest::newRow("two slots, no bar") << 100 << QSize(116, 300) << 12 << 2 << false << false;
        QTest::newRow("two slots and the bar") << 100 << QSize(116, 300) << 30 << 2 << true << false;
        QTest::newRow("room for five, bar takes one") << 100 << QSize(260, 300) << 300 << 4 << true << false;
        QTest::newRow("five fit without a bar") << 100 << QSize(260, 900) << 20 << 5 << false << false;
        QTest::newRow("at 2x the slots are half as wide") << 200 << QSize(116, 300) << 300 << 4 << true << false;
        QTest::newRow("empty drawer") << 100 << QSize(260, 300) << 0 << 5 << false << false;
    }

    void drawerColumnsFitItsWidth()
    {
        QFETCH(int, scale);
        QFETCH(QSize, full);
        QFETCH(int, count);
        QFETCH(int, columns);
        QFETCH(bool, vertical);
        QFETCH(bool, horizontal);
        const TBoardGeometry g { bsClassic, 500, 400, scale };
        const TDrawerFit fit = FitDrawerSlots(g, 50, 40, count, full, 15, 15);
        QCOMPARE(fit.Columns, columns);
        QCOMPARE(fit.VerticalBar, vertical);
        QCOMPARE(fit.HorizontalBar, horizontal);
        // The slots fit the client area across (unless one alone cannot) and
        // the paint box covers both the slots and the client area.
        const int rows = (std::max(count, 1) + columns - 1) / columns;
        const QSize grid = LogicalRectCovering(g, QRect(0, 0, columns * 50, rows * 40 + 50 / 4)).size();
        if (columns > 1)
            QVERIFY(grid.width() <= fit.Client.width());
        QCOMPARE(fit.PaintSize, grid.expandedTo(fit.Client));
    }

    // Edge pieces first keeps the order within both groups.
    void edgePiecesFirstKeepTheOrder()
    {
        TBoard board = CutBoard(6, 5);
        board.FPieces[3].State = psOnBoard;
        board.FPieces[10].State = psFixed;
        const std::vector<int> plain = DrawerOrder(board, false);
        const std::vector<int> edges = DrawerOrder(board, true);
        QCOMPARE(plain.size(), size_t(28));
        QCOMPARE(edges.size(), plain.size());
        std::vector<int> expected;
        for (int i : plain)
            if (IsEdgePiece(board.FPieces[size_t(i)]))
                expected.push_back(i);
        const size_t edgeCount = expected.size();
        for (int i : plain)
            if (!IsEdgePiece(board.FPieces[size_t(i)]))
                expected.push_back(i);
        QCOMPARE(edges, expected);
        // A 6 x 5 grid has 18 border cells, one of them out of the drawer
        // or not, whichever 3 and 10 were.
        int border = 0;
        for (int i : plain)
            border += board.FPieces[size_t(i)].HomeIndex % 6 == 0 || board.FPieces[size_t(i)].HomeIndex % 6 == 5
                || board.FPieces[size_t(i)].HomeIndex < 6 || board.FPieces[size_t(i)].HomeIndex >= 24;
        QCOMPARE(int(edgeCount), border);
    }

    // A drawer in columns paints exactly what a paint of the whole drawer
    // shows, whatever part of it is asked for: the slots left out are only
    // those that cannot reach into it, turned pieces reaching into the row
    // below included. The hit test finds every slot's piece.
    void drawerPaintsAndHitsOnlyWhatIsInView_data()
    {
        QTest::addColumn<QSize>("grid");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("edgesFirst");
        QTest::newRow("20 x 15 in 4 columns") << QSize(20, 15) << 4 << false;
        QTest::newRow("wide cells, turned pieces reach below") << QSize(8, 30) << 3 << false;
        QTest::newRow("40 x 30, edges first, 6 columns") << QSize(40, 30) << 6 << true;
    }

    void drawerPaintsAndHitsOnlyWhatIsInView()
    {
        QFETCH(QSize, grid);
        QFETCH(int, columns);
        QFETCH(bool, edgesFirst);
        TBoard board = CutBoard(grid.width(), grid.height(), QSize(grid.width() * 40 > 1000 ? 1000 : 499, 376 * 2));
        TDrawerLayout layout = DrawerLayoutOf(board);
        layout.Columns = columns;
        layout.Order = std::make_shared<const std::vector<int>>(DrawerOrder(board, edgesFirst));
        const int count = int(layout.Order->size());
        const int rows = (count + columns - 1) / columns;
        const QRect whole(0, 0, columns * layout.SlotWidth, rows * layout.SlotHeight + layout.SlotWidth / 4);
        const QImage all = PaintDrawer(whole, board, layout, { 0, 0xFFFF });
        const QRect clips[] = { QRect(0, 0, whole.width(), 90), QRect(7, layout.SlotHeight * 2 - 3, 61, 53),
            QRect(0, whole.height() / 2, whole.width(), layout.SlotHeight + 1),
            QRect(whole.width() - 30, whole.height() - 40, 30, 40), QRect(3, 1, 1, 1) };
        for (const QRect& clip : clips) {
            const QImage part = PaintDrawer(clip, board, layout, { 0, 0xFFFF });
            QVERIFY2(part == all.copy(clip), qPrintable(QStringLiteral("clip %1,%2 %3x%4").arg(clip.x()).arg(clip.y()).arg(clip.width()).arg(clip.height())));
        }
        for (int slot = 0; slot < count; slot += 7) {
            const int index = (*layout.Order)[size_t(slot)];
            const TPieceInfo& piece = board.FPieces[size_t(index)];
            const QPoint at = DrawerSlotPlacement(layout, slot, piece);
            QVERIFY(DrawerSlotRect(layout, slot).contains(at + QPoint(piece.BodyX, piece.BodyY)));
            const QPoint on = OnShape(board, piece, at);
            const int hit = DrawerPieceAt(board, layout, on.x(), on.y());
            // A turned piece of the slot before may lie over this one.
            QVERIFY2(hit == index || (hit >= 0 && board.FPieces[size_t(hit)].Turns % 2 == 1),
                qPrintable(QStringLiteral("slot %1: %2 for %3").arg(slot).arg(hit).arg(index)));
            if (hit == index)
                QCOMPARE(QPoint(piece.X, piece.Y), at);
        }
        if (edgesFirst)
            QVERIFY(IsEdgePiece(board.FPieces[size_t(layout.Order->front())]));
    }

    // The colour sort puts the pieces of one main colour together, each
    // group in the stacking order; the edge filter keeps only the edge
    // pieces; the choices combine.
    void colourSortPutsOneMainColourTogether_data()
    {
        QTest::addColumn<bool>("edgeFirst");
        QTest::addColumn<bool>("edgesOnly");
        QTest::newRow("by colour") << false << false;
        QTest::newRow("edges first, then by colour") << true << false;
        QTest::newRow("only the edges, by colour") << false << true;
    }

    void colourSortPutsOneMainColourTogether()
    {
        QFETCH(bool, edgeFirst);
        QFETCH(bool, edgesOnly);
        TBoard board = BoardOf(Bands(), 8, 8);
        TRandom random;
        TGenerateHooks hooks;
        hooks.Clock = [] { return uint32_t(29); };
        GeneratePuzzle(&board, 0, random, hooks);
        board.FPieces[5].State = psOnBoard;
        board.FPieces[40].State = psFixed;
        const std::vector<int> groups = PieceColourGroups(board);
        QCOMPARE(int(groups.size()), 64);
        // Each band's cells share a group, and the four bands differ: red,
        // yellow, green, blue round the wheel.
        for (int k = 0; k < 64; ++k)
            QCOMPARE(groups[size_t(k)], groups[size_t(k / 16 * 16)]);
        QVERIFY(groups[0] < groups[48] && groups[48] < groups[16] && groups[16] < groups[32]);
        const std::vector<int> order = DrawerOrder(board, TDrawerChoice { edgeFirst, true, edgesOnly }, groups);
        const std::vector<int> plain = DrawerOrder(board, false);
        // What was expected: the plain order, filtered, then taken group by group.
        std::vector<int> expected;
        for (int pass = 0; pass < (edgeFirst ? 2 : 1); ++pass)
            for (int band : { 0, 3, 1, 2 })
                for (int i : plain) {
                    const TPieceInfo& piece = board.FPieces[size_t(i)];
                    if (BandOf(piece) == band && (!edgesOnly || IsEdgePiece(piece))
                        && (!edgeFirst || IsEdgePiece(piece) == (pass == 0)))
                        expected.push_back(i);
                }
        QCOMPARE(order, expected);
        const auto edges = std::count_if(plain.begin(), plain.end(), [&](int i) { return IsEdgePiece(board.FPieces[size_t(i)]); });
        QCOMPARE(int(order.size()), edgesOnly ? int(edges) : 62); // 5 and 40 are out
        QVERIFY(edges >= 26); // of the 28 on the border
        // Without the colour the groups are not looked at.
        QCOMPARE(DrawerOrder(board, TDrawerChoice { edgeFirst, false, false }, {}), DrawerOrder(board, edgeFirst));
    }

    // From each size the wheel steps along the list, and from a size the
    // fit to the width gave, to the next of the list that way.
    void drawerSizeSteps_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("size");
        QTest::newRow("full, a notch smaller") << 100 << 1 << 75;
        QTest::newRow("full, larger stays") << 100 << -1 << 100;
        QTest::newRow("half, two notches smaller") << 50 << 2 << 25;
        QTest::newRow("smallest stays") << 25 << 3 << 25;
        QTest::newRow("fitted 60, smaller") << 60 << 1 << 50;
        QTest::newRow("fitted 60, larger") << 60 << -1 << 75;
        QTest::newRow("fitted 10, larger") << 10 << -1 << 25;
        QTest::newRow("fitted 10, smaller") << 10 << 1 << 25;
    }

    void drawerSizeSteps()
    {
        QFETCH(int, shown);
        QFETCH(int, steps);
        QFETCH(int, size);
        QCOMPARE(DrawerSizeStep(shown, steps), size);
    }

    // The drawer at the sizes the player chooses lays whole pieces in its
    // columns, and a press where a piece is drawn takes that piece. Chosen
    // by the Options menu or Ctrl + wheel, the size is kept.
    void drawerSizesShowWholePiecesAndHitWhatIsDrawn()
    {
        {
            TMainForm form;
            QCOMPARE(form.CmDrawerSizes.size(), 6);
            QVERIFY(form.CmDrawerSizes[0]->Checked());
            form.resize(1100, 760);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            WidenDrawer(form, 300);
            form.SetBoxBitmap(Picture(400, 300));
            form.CmAdvance->trigger();
            QTRY_COMPARE(form.Board.FPieceCount, 108);
            const int full = DrawerLayoutOf(form.Board).SlotWidth;
            int lastColumns = 0;
            // 100 %, 50 %, 25 %, then fitted to a narrow drawer and a wide one.
            for (int k : { 0, 2, 4, 5, 5 }) {
                if (k == 5)
                    WidenDrawer(form, lastColumns == 0 ? 80 : 260);
                form.CmDrawerSizes[k]->trigger();
                QVERIFY(form.CmDrawerSizes[k]->Checked());
                const TDrawerLayout layout = form.FDrawerLayout;
                const TBoardGeometry& g = form.Board.FGeometry;
                const int client = g.ToBoard(form.DrawerScrollBox->viewport()->width());
                if (k < 5) {
                    QCOMPARE(Infobank::DrawerSize, DrawerSizes[k]);
                    QCOMPARE(layout.Percent, DrawerSizes[k]);
                    QVERIFY(layout.Columns >= lastColumns);
                    lastColumns = k == 4 ? 0 : layout.Columns;
                } else {
                    QCOMPARE(Infobank::DrawerSize, DrawerFitWidth);
                    QVERIFY2(layout.SlotWidth <= client, qPrintable(QStringLiteral("%1 > %2").arg(layout.SlotWidth).arg(client)));
                    QVERIFY(layout.SlotWidth * 2 > client || layout.Percent == 100);
                    lastColumns = 1;
                }
                QCOMPARE(layout.SlotWidth, std::max(1, full * layout.Percent / 100));
                // The columns fit the drawer's width.
                QVERIFY(layout.Columns == 1 || layout.Columns * layout.SlotWidth <= client);
                const int n = std::max(layout.Line, 1);
                for (int slot : { 0, layout.Columns - 1, int(layout.Order->size()) / 2 }) {
                    // A piece put back takes the last slot: the order is read anew.
                    const TDrawerLayout now = form.FDrawerLayout;
                    QCOMPARE(now.Percent, layout.Percent);
                    const int index = (*now.Order)[size_t(slot)];
                    const TPieceInfo piece = form.Board.FPieces[size_t(index)];
                    const TPieceInfo shown = DrawerShownPiece(now, piece);
                    const QPoint at = DrawerSlotPlacement(now, slot, piece);
                    // Whole within its slot, rim and shadow too, but for a
                    // pixel of rounding.
                    const QRect slotRect = DrawerSlotRect(now, slot).adjusted(-1, -1, 1, 1);
                    QVERIFY2(slotRect.contains(QRect(at, shown.Image.size() + QSize(n, n)).intersected(
                                 QRect(at + QPoint(shown.BodyX, shown.BodyY) - QPoint(layout.SlotWidth / 4, layout.SlotHeight / 4),
                                     QSize(layout.SlotWidth, layout.SlotHeight)))),
                        qPrintable(QStringLiteral("size %1, slot %2").arg(k).arg(slot)));
                    // The middle of the body as shown.
                    const QSize body = BodySize(form.Board, piece) * now.Percent / 100;
                    const QPoint board = at + QPoint(shown.BodyX + body.width() / 2, shown.BodyY + body.height() / 2);
                    // What is drawn there is the piece, not the drawer's colour.
                    const QImage drawn = PaintDrawer(QRect(board, QSize(1, 1)), form.Board, now,
                        TBackground { Infobank::DrawerMode, Infobank::DrawerColor });
                    QCOMPARE(drawn.pixel(0, 0) & 0xFFFFFFu, shown.Image.pixel(board - at) & 0xFFFFFFu);
                    const QRect shownRect = LogicalRectCovering(g, QRect(board, QSize(1, 1)));
                    form.DrawerScrollBox->ensureVisible(shownRect.center().x(), shownRect.center().y(), 5, 5);
                    QApplication::processEvents();
                    const QPoint on(g.ToLogical(board.x()), g.ToLogical(board.y()));
                    QTest::mousePress(form.DrawerPaintBox, Qt::LeftButton, {}, on);
                    QVERIFY2(form.FDragIndex >= 0, qPrintable(QStringLiteral("size %1, slot %2").arg(k).arg(slot)));
                    // Only a turned piece of the slot before may lie over it.
                    const TPieceInfo& hit = form.Board.FPieces[size_t(form.FDragIndex)];
                    QVERIFY2(hit.HomeIndex == piece.HomeIndex || hit.Turns % 2 == 1,
                        qPrintable(QStringLiteral("size %1, slot %2: %3 for %4").arg(k).arg(slot).arg(hit.HomeIndex).arg(piece.HomeIndex)));
                    QTest::mouseRelease(form.DrawerPaintBox, Qt::LeftButton, {}, on);
                }
            }
            // Ctrl + wheel over the drawer: away from the player larger,
            // towards smaller, from the size the fit gave.
            const int fitted = form.FDrawerLayout.Percent;
            auto wheel = [&](int delta) {
                const QPoint at(10, 10);
                QWheelEvent event(at, form.DrawerScrollBox->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(form.DrawerScrollBox->viewport(), &event);
            };
            wheel(120);
            QCOMPARE(Infobank::DrawerSize, DrawerSizeStep(fitted, -1));
            wheel(-120);
            wheel(-120);
            QCOMPARE(Infobank::DrawerSize, DrawerSizeStep(DrawerSizeStep(DrawerSizeStep(fitted, -1), 1), 1));
            QCOMPARE(form.FDrawerLayout.Percent, Infobank::DrawerSize);
            form.close();
        }
        const int kept = Infobank::DrawerSize;
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Tolvenar", "Quiltra");
        QCOMPARE(raw.value("Drawer piece size").toInt(), kept);
        Infobank::LoadSettings();
        TMainForm again;
        const int k = int(std::find(std::begin(DrawerSizes), std::end(DrawerSizes), kept) - std::begin(DrawerSizes));
        QVERIFY(again.CmDrawerSizes[k]->Checked());
    }

    // The colour sort and the edge filter through the menu: the first slot
    // as the player presses it holds a red edge piece, and both choices are
    // kept; off by default.
    void colourSortAndEdgeFilterAreChoicesKept()
    {
        {
            TMainForm form;
            QVERIFY(!form.CmDrawerByColour->Checked());
            QVERIFY(!form.CmDrawerEdgesOnly->Checked());
            form.resize(1100, 760);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.SetBoxBitmap(Bands());
            TModalDriver driver([&](QWidget* modal) {
                auto* dialog = static_cast<TUserDefDlg*>(modal);
                dialog->HSpinEdit->SetValue(8);
                dialog->VSpinEdit->SetValue(8);
                QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            });
            form.UserBtn->Click();
            QTRY_COMPARE(form.Board.FPieceCount, 64);
            form.CmDrawerByColour->trigger();
            QVERIFY(form.CmDrawerByColour->Checked());
            const std::vector<int>& order = *form.FDrawerLayout.Order;
            QCOMPARE(int(order.size()), 64);
            for (int slot = 0; slot < 64; ++slot)
                {
                const int bandOrder[] = { 0, 3, 1, 2 };
                QCOMPARE(BandOf(form.Board.FPieces[size_t(order[size_t(slot)])]), bandOrder[slot / 16]);
            }
            form.CmDrawerEdgesOnly->trigger();
            QVERIFY(form.CmDrawerEdgesOnly->Checked());
            QCOMPARE(int(form.FDrawerLayout.Order->size()), 28);
            const int first = form.FDrawerLayout.Order->front();
            const TPieceInfo piece = form.Board.FPieces[size_t(first)];
            QVERIFY(IsEdgePiece(piece));
            QCOMPARE(BandOf(piece), 0);
            const QPoint board = OnShape(form.Board, piece, DrawerSlotPlacement(form.FDrawerLayout, 0, piece));
            const QPoint on(form.Board.FGeometry.ToLogical(board.x()), form.Board.FGeometry.ToLogical(board.y()));
            QTest::mousePress(form.DrawerPaintBox, Qt::LeftButton, {}, on);
            QVERIFY(form.FDragIndex >= 0);
            QCOMPARE(form.Board.FPieces[size_t(form.FDragIndex)].HomeIndex, piece.HomeIndex);
            QTest::mouseRelease(form.DrawerPaintBox, Qt::LeftButton, {}, on);
            form.close();
        }
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Tolvenar", "Quiltra");
        QCOMPARE(raw.value("Drawer by colour").toInt(), 1);
        QCOMPARE(raw.value("Drawer edges only").toInt(), 1);
        Infobank::LoadSettings();
        TMainForm again;
        QVERIFY(again.CmDrawerByColour->Checked());
        QVERIFY(again.CmDrawerEdgesOnly->Checked());
    }

    // The faint picture shows on the board under the pieces once chosen in
    // the Options menu, at the strength Preferences keep; off by default
    // and kept.
    void ghostPictureIsAChoiceKept()
    {
        {
            TMainForm form;
            QVERIFY(!form.CmGhostPicture->Checked());
            form.resize(1100, 760);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.SetBoxBitmap(Bands());
            form.CmBasic->trigger();
            QTRY_VERIFY(form.Board.FPieceCount > 0);
            // A point of the board no piece covers: the drawer holds them all.
            const TBoard& board = form.Board;
            const QPoint at(board.FBoardLeft + 10, board.FBoardTop + 10);
            auto shown = [&] {
                const QImage grab = form.PlayPaintBox->grab().toImage();
                return grab.pixel(board.FGeometry.ToLogical(at.x()), board.FGeometry.ToLogical(at.y()));
            };
            const QRgb before = shown();
            form.CmGhostPicture->trigger();
            QVERIFY(form.CmGhostPicture->Checked());
            const QRgb red = qRgb(200, 30, 30);
            // Nearer the picture's red than the background was.
            QTRY_VERIFY(std::abs(qRed(shown()) - qRed(red)) < std::abs(qRed(before) - qRed(red)));
            QCOMPARE(shown() | 0xFF000000u, MakeGhost(board, { Infobank::BackgroundMode, Infobank::BackgroundColor },
                Infobank::GhostStrength).pixel(at - QPoint(board.FBoardLeft, board.FBoardTop)) | 0xFF000000u);
            form.close();
        }
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Tolvenar", "Quiltra");
        QCOMPARE(raw.value("Ghost picture").toInt(), 1);
        Infobank::LoadSettings();
        TMainForm again;
        QVERIFY(again.CmGhostPicture->Checked());
    }

    // The menu item puts the edge pieces first in the drawer at once, and
    // the choice is kept; off by default.
    void edgeFirstIsAChoiceKept()
    {
        {
            TMainForm form;
            QVERIFY(!form.CmEdgeFirst->Checked());
            form.resize(1100, 760);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.SetBoxBitmap(Picture(400, 300));
            form.CmAdvance->trigger();
            QTRY_COMPARE(form.Board.FPieceCount, 108);
            QCOMPARE(*form.FDrawerLayout.Order, DrawerOrder(form.Board, false));
            form.CmEdgeFirst->trigger();
            QVERIFY(form.CmEdgeFirst->Checked());
            QCOMPARE(*form.FDrawerLayout.Order, DrawerOrder(form.Board, true));
            // The first slot as the player presses it holds an edge piece.
            const int first = form.FDrawerLayout.Order->front();
            const TPieceInfo piece = form.Board.FPieces[size_t(first)];
            const QPoint board = OnShape(form.Board, piece, DrawerSlotPlacement(form.FDrawerLayout, 0, piece));
            // The window's points are logical, the board's finer on a scaled screen.
            const QPoint on(form.Board.FGeometry.ToLogical(board.x()), form.Board.FGeometry.ToLogical(board.y()));
            QTest::mousePress(form.DrawerPaintBox, Qt::LeftButton, {}, on);
            QVERIFY(form.FDragIndex >= 0);
            QVERIFY(IsEdgePiece(form.Board.FPieces[size_t(form.FDragIndex)]));
            QCOMPARE(form.Board.FPieces[size_t(form.FDragIndex)].HomeIndex, piece.HomeIndex);
            QTest::mouseRelease(form.DrawerPaintBox, Qt::LeftButton, {}, on);
            form.close();
        }
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Tolvenar", "Quiltra");
        QCOMPARE(raw.value("Drawer edge first").toInt(), 1);
        Infobank::LoadSettings();
        TMainForm again;
        QVERIFY(again.CmEdgeFirst->Checked());
    }

    // The width the player drags the drawer to, by mouse or by the keys on
    // the splitter's grip, comes back at the next start.
    void drawerWidthIsKept()
    {
        int chosen = 0;
        {
            TMainForm form;
            form.resize(1100, 760);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.DrawerScrollBox->width(), 120);
            QSplitterHandle* grip = form.ClientSplitter->handle(1);
            QCOMPARE(grip->width(), SplitterGripWidth);
            QCOMPARE(grip->cursor().shape(), Qt::SplitHCursor);
            // The grip is drawn: dots darker than its face.
            const QImage face = grip->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY(!grip->hasFocus()); // only Tab gives it the focus
            const QRgb plain = face.pixel(2, 3);
            int dark = 0;
            for (int y = 0; y < face.height(); ++y)
                dark += qGray(face.pixel(face.width() / 2, y)) + 40 < qGray(plain);
            QVERIFY2(dark >= 6, qPrintable(QString::number(dark)));
            // Dragged 200 pixels to the left with the mouse.
            // (The grip follows the pointer: each point is taken anew.)
            const QPoint start = grip->mapToGlobal(QPoint(grip->width() / 2, grip->height() / 2));
            QTest::mousePress(grip, Qt::LeftButton, {}, grip->mapFromGlobal(start));
            QTest::mouseMove(grip, grip->mapFromGlobal(start - QPoint(100, 0)));
            QTest::mouseMove(grip, grip->mapFromGlobal(start - QPoint(200, 0)));
            QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(start - QPoint(200, 0)));
            QTRY_COMPARE(form.DrawerScrollBox->width(), 320);
            QCOMPARE(Infobank::DrawerWidth, 320);
            // Then two presses of the left arrow key with the grip in focus.
            QVERIFY(grip->focusPolicy() & Qt::TabFocus);
            grip->setFocus(Qt::TabFocusReason);
            QTest::keyClick(grip, Qt::Key_Left);
            QTest::keyClick(grip, Qt::Key_Left);
            QTRY_COMPARE(form.DrawerScrollBox->width(), 320 + 2 * TGripHandle::KeyStep);
            chosen = form.DrawerScrollBox->width();
            QCOMPARE(Infobank::DrawerWidth, chosen);
            // A larger window keeps the drawer as it is.
            form.resize(1300, 760);
            QTRY_COMPARE(form.PlayScrollBox->width() + SplitterGripWidth + chosen, form.ClientSplitter->width());
            form.close();
        }
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Tolvenar", "Quiltra");
        QCOMPARE(raw.value("Drawer width").toInt(), chosen);
        Infobank::LoadSettings();
        TMainForm again;
        again.resize(1100, 760);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTRY_COMPARE(again.DrawerScrollBox->width(), chosen);
    }

    // Whole custom games played to the end: each piece from the drawer's
    // first slot, out, clicked upright, dragged home, with the drawer in
    // columns; a pause halfway; then the celebration and the win sound, and
    // no high-score table for a custom grid.
    // Some fifty pieces spread over the game, the first and the last among
    // them, go through the window's mouse events, at every size of drawer and
    // board filled; the others are fixed in the game's own steps between
    // them. Every piece through the window repaints the play area a few
    // times, which instrumented and on a busy machine took the 300 pieces
    // past the test runner's five minutes for one test function.
    void wholeCustomGameThroughTheWindow_data()
    {
        QTest::addColumn<QSize>("grid");
        QTest::addColumn<int>("board");
        QTest::newRow("20 x 15 on the classic board") << QSize(20, 15) << int(bsClassic);
        QTest::newRow("40 x 40 on the largest board") << QSize(40, 40) << int(bsHuge);
    }

    void wholeCustomGameThroughTheWindow()
    {
        QFETCH(QSize, grid);
        QFETCH(int, board);
#if defined(__SANITIZE_ADDRESS__)
        // Instrumented, the paints of the largest board full of pieces are
        // many times slower, and its 1,600 pieces laid out anew one by one;
        // the 20 x 15 game takes the same paths.
        if (grid.width() * grid.height() > 300)
            QSKIP("1,600 pieces played one by one take too long under AddressSanitizer");
#endif
        TMainForm form;
        Infobank::BoardSize = board; // as Preferences set it
        form.resize(1300, 900);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        WidenDrawer(form, 320);
        form.SetBoxBitmap(Picture(400, 400));
        TModalDriver driver([&](QWidget* modal) {
            auto* dialog = static_cast<TUserDefDlg*>(modal);
            dialog->HSpinEdit->SetValue(grid.width());
            dialog->VSpinEdit->SetValue(grid.height());
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        form.UserBtn->Click();
        const int total = grid.width() * grid.height();
        QTRY_COMPARE(form.Board.FPieceCount, total);
        QVERIFY2(Env->Errors.isEmpty(), qPrintable(Env->Errors.join("; ")));
        QVERIFY(form.FDrawerLayout.Columns >= 3);
        // The slots of one row lie side by side within the drawer.
        const QRect lastOfRow = form.FDrawerLayout.Columns > 1
            ? DrawerSlotRect(form.FDrawerLayout, form.FDrawerLayout.Columns - 1) : QRect();
        QVERIFY(lastOfRow.right() < form.Board.FGeometry.ToBoard(form.DrawerScrollBox->viewport()->width()));

        const int step = std::max(1, total / 48);
        int throughTheWindow = 0;
        for (int played = 0; played < total; ++played) {
            const bool byMouse = played % step == 0 || played + 1 == total;
            throughTheWindow += byMouse;
            const QString failed = byMouse ? PlayFirstDrawerPiece(form) : FixFirstDrawerPiece(form);
            if (!failed.isEmpty())
                QFAIL(qPrintable(QStringLiteral("piece %1 of %2: %3").arg(played + 1).arg(total).arg(failed)));
            QCOMPARE(form.PercentPie->Progress(), played + 1);
            if (played == total / 2) {
                // Space pauses; minutes away add nothing to the clock.
                Now += 5000;
                form.ClockTimerTimer();
                const uint32_t before = form.Flow().Elapsed();
                form.CmPauseClick();
                QTRY_VERIFY(!form.ClockTimer->isActive());
                Now += 600000;
                // Here the pause covers the board; Space again goes on.
                form.CmPauseClick();
                QTRY_VERIFY(form.ClockTimer->isActive());
                form.ClockTimerTimer();
                QCOMPARE(form.Flow().Elapsed(), before);
            }
        }
        QVERIFY(throughTheWindow >= 48);
        QVERIFY(form.Flow().Completed());
        QCOMPARE(int(form.FDrawerLayout.Order->size()), 0);
        Effects.clear();
        for (int i = 0; i < 9 && form.ClockTimer->isActive(); ++i)
            form.ClockTimerTimer();
        QVERIFY(!form.ClockTimer->isActive());
        QVERIFY(Effects.contains("win"));
        QCOMPARE(driver.Seen, QStringList { QStringLiteral("自訂大小") });
        QVERIFY2(Env->Errors.isEmpty(), qPrintable(Env->Errors.join("; ")));
    }
};

QTEST_MAIN(TestManyPieces)
#include "test_many_pieces.moc"
