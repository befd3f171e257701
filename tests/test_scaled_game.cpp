// A whole Basic game on the largest fixed board on a screen scaled twice,
// played with mouse events on the window as a player would, through to the
// high-score tables; and the board drawn at the screen's own pixels.

#include "audio/effects.h"
#include "platform/tickcount.h"
#include "play/interaction.h"
#include "play/rendering.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "store/input_name.h"
#include "store/record_dlg.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

uint32_t Now = 1000;

// A picture with a one-pixel checkerboard in it: a copy blown up from half
// the pixels cannot show it.
QImage FinePicture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, ((x ^ y) & 1) ? qRgb(30 + x % 200, 60, 90) : qRgb(220, 200 - y % 150, 40));
    return picture;
}

} // namespace

class TestScaledGame : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

    // The window point, in logical pixels of surface, over board pixel p of
    // that surface; p is taken even so that the two meet exactly at 2x.
    static QPoint Logical(QPoint p) { return QPoint(p.x() / 2, p.y() / 2); }

    // A board pixel of the drawer's first piece as shown, near its middle.
    static QPoint OnFirstDrawerPiece(TMainForm& form, int& index)
    {
        const TDrawerLayout layout = form.FDrawerLayout;
        index = -1;
        for (int i = 0; i < int(form.Board.FPieces.size()); ++i)
            if (form.Board.FPieces[i].State == psInDrawer) {
                index = i;
                break;
            }
        const TPieceInfo shown = DrawerShownPiece(layout, form.Board.FPieces[size_t(index)]);
        const QPoint at = DrawerSlotPlacement(layout, 0, form.Board.FPieces[size_t(index)]);
        const QPoint centre(shown.Image.width() / 2, shown.Image.height() / 2);
        for (int r = 0; r < shown.Image.width(); r += 2)
            for (int dy = -r; dy <= r; dy += 2)
                for (int dx = -r; dx <= r; dx += 2) {
                    const QPoint p = (at + centre + QPoint(dx, dy)) / 2 * 2;
                    // Where the drawer's own hit test finds the piece (on a
                    // copy: a hit moves the piece to the pointer).
                    TBoard probe = form.Board;
                    if (QRect(at, shown.Image.size()).contains(p) && DrawerPieceAt(probe, layout, p.x(), p.y()) == index)
                        return p;
                }
        return at;
    }

    // An even board pixel on loose piece index, where it is on top.
    static QPoint OnLoosePiece(TMainForm& form, int index)
    {
        const TPieceInfo& piece = form.Board.FPieces[size_t(index)];
        const QPoint centre(piece.X + piece.Image.width() / 2, piece.Y + piece.Image.height() / 2);
        for (int r = 0; r < piece.Image.width(); r += 2)
            for (int dy = -r; dy <= r; dy += 2)
                for (int dx = -r; dx <= r; dx += 2) {
                    const QPoint p = (centre + QPoint(dx, dy)) / 2 * 2;
                    if (PieceAt(form.Board, p.x(), p.y()) == index)
                        return p;
                }
        return centre;
    }

    static int TopIndex(TMainForm& form) { return int(form.Board.FPieces.size()) - 1; }

    // Drags from board point from (of the surface pressed) by delta board
    // pixels in a few steps, as a hand would.
    static void Drag(TPaintBox* surface, QPoint from, QPoint delta)
    {
        QTest::mousePress(surface, Qt::LeftButton, {}, Logical(from));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(surface, Logical(from + delta * i / 4));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, Logical(from + delta));
    }

private slots:
    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
        Infobank::LoadSettings();
        Now = 1000;
        SetTickSource([] { return Now; });
        Audio::SetEffectListener([](const QString&, unsigned) {});
    }
    void cleanup()
    {
        Audio::SetEffectListener({});
        SetTickSource({});
        delete Env;
        Env = nullptr;
    }

    void wholeBasicGameByMouseOnTheLargestBoard()
    {
        TMainForm form;
        Infobank::BoardSize = bsHuge; // as Preferences set it
        form.CmSound->SetChecked(false);
        form.resize(1500, 960);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.devicePixelRatioF(), 2.0);
        form.SetBoxBitmap(FinePicture(1600, 1200));
        form.CmResetClick();
        const TBoardGeometry& g = form.Board.FGeometry;
        QCOMPARE(g.ScalePercent, 200);
        QCOMPARE(form.Board.FBoxBitmap.size(), QSize(2000, 1500));
        QCOMPARE(form.Board.FPieceCount, 12);
        QCOMPARE(form.Board.FBoardLeft, 4);
        // The play area holds the board in logical pixels.
        QVERIFY(form.PlayPaintBox->width() >= 1002 && form.PlayPaintBox->height() >= 752);
        QVERIFY(form.FDrawerLayout.SlotWidth <= 1000);
        // The frame: two device pixels of background, then two of black.
        {
            const QImage corner = form.PlayPaintBox->grab(QRect(0, 0, 8, 8)).toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(corner.size(), QSize(16, 16));
            QCOMPARE(corner.pixel(1, 8), 0xFF008040u);
            QCOMPARE(corner.pixel(2, 8), 0xFF000000u);
            QCOMPARE(corner.pixel(3, 8), 0xFF000000u);
            QCOMPARE(corner.pixel(8, 3), 0xFF000000u);
            QCOMPARE(corner.pixel(8, 4), 0xFF008040u);
        }

        const QPoint playOrigin = form.PlayPaintBox->mapToGlobal(QPoint(0, 0)) * 2;
        int guard = 0;
        while (FixedCount(form.Board) < form.Board.FPieceCount && guard++ < 200) {
            int index = -1;
            form.PlayScrollBox->verticalScrollBar()->setValue(0);
            form.PlayScrollBox->horizontalScrollBar()->setValue(0);
            form.DrawerScrollBox->verticalScrollBar()->setValue(0);
            QApplication::processEvents();
            const QPoint press = OnFirstDrawerPiece(form, index);
            QVERIFY(index >= 0);
            const int home = form.Board.FPieces[size_t(index)].HomeIndex;
            // Out of the drawer onto a free place of the play area, to the
            // right of the board, where nothing is fixed.
            const QPoint drawerOrigin = form.DrawerPaintBox->mapToGlobal(QPoint(0, 0)) * 2;
            // (Over a home cell an upright piece would fix at once.)
            const QPoint target = playOrigin + QPoint(2300, 400);
            Drag(form.DrawerPaintBox, press, target - (drawerOrigin + press));
            int loose = TopIndex(form);
            QCOMPARE(form.Board.FPieces[size_t(loose)].HomeIndex, home);
            QCOMPARE(form.Board.FPieces[size_t(loose)].State, psOnBoard);
            // Clicks turn it upright.
            while (form.Board.FPieces[size_t(loose)].Turns != 0) {
                const QPoint on = OnLoosePiece(form, loose);
                QTest::mouseClick(form.PlayPaintBox, Qt::LeftButton, {}, Logical(on));
                loose = TopIndex(form);
            }
            // Onto its home cell: the body's corner to the cell's corner.
            const TPieceInfo& piece = form.Board.FPieces[size_t(loose)];
            const QRect cell = form.Board.HomeCell(home);
            const QPoint on = OnLoosePiece(form, loose);
            const QPoint delta = QPoint(cell.left() - piece.BodyX - piece.X, cell.top() - piece.BodyY - piece.Y) / 2 * 2;
            Drag(form.PlayPaintBox, on, delta);
            QCOMPARE(form.Board.FPieces[size_t(TopIndex(form))].State, psFixed);
        }
        QVERIFY(form.Flow().Completed());

        // The finished board on the screen: the picture's own pixels, one to
        // a device pixel, its fine checkerboard kept.
        form.PlayPaintBox->update();
        const QImage shown = form.PlayPaintBox->grab(QRect(0, 0, 400, 300)).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), QSize(800, 600));
        const QImage& picture = form.Board.FBoxBitmap;
        for (int y = 0; y < 500; y += 37)
            for (int x = 0; x < 700; x += 23)
                QCOMPARE(shown.pixel(x + 4, y + 4), picture.pixel(x, y));

        Now += 95000;
        TModalDriver driver([](QWidget* modal) {
            if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
                QTest::keyClicks(name->NameEdit, "Mei");
                QTest::mouseClick(name->OkBtn, Qt::LeftButton);
            } else if (auto* table = qobject_cast<TRecordDlg*>(modal)) {
                QTest::mouseClick(table->CloseBtn, Qt::LeftButton);
            }
        });
        for (int i = 0; i < 8 && form.ClockTimer->isActive(); ++i)
            form.ClockTimerTimer();
        QCOMPARE(driver.Seen, (QStringList { "新的排行", "分數排行榜" }));
        QCOMPARE(Infobank::BasicRecorder[0], QStringLiteral("Mei"));
    }
};

int main(int argc, char** argv)
{
    // A screen scaled twice, as most laptops are now.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestScaledGame test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_scaled_game.moc"
