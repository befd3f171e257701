// Painting the play area: background, frame, flat and raised pieces.

#include "platform/bitmap.h"
#include "play/interaction.h"
#include "play/rendering.h"
#include "piece_fixture.h"
#include "puzzle_fixture.h"

#include <QtTest>

namespace {

constexpr QRgb Green = 0xFF008040u; // BackgroundColor 0x408000
constexpr int GreenColor = 0x408000;

TPieceInfo Piece(int w, int h, QRgb colour, TPieceState state, int x, int y)
{
    return CornerCutPiece(w, h, colour, state, x, y);
}

TBoard Board(int w, int h, int cols, int rows) { return PlainBoard(w, h, cols, rows); }

QImage Paint(const TBoard& board, const QRect& clip, bool completed = false, int color = GreenColor)
{
    TPlayScene scene;
    scene.Board = &board;
    scene.Completed = completed;
    scene.Background = { 0, color };
    return PaintPlayArea(clip, scene);
}

} // namespace

class TestRendering : public QObject {
    Q_OBJECT

private slots:
    void frameEdgesAndGap_data()
    {
        QTest::addColumn<bool>("completed");
        // 103 x 82 picture in 4 x 3 cells of 25 x 27: the board is 100 x 81.
        QTest::newRow("playing") << false;
        QTest::newRow("completed: the whole picture") << true;
    }

    void frameEdgesAndGap()
    {
        QFETCH(bool, completed);
        TBoard board = Board(103, 82, 4, 3);
        board.FPieces = { Piece(10, 10, 0xFFFF0000u, psInDrawer, 0, 0) };
        board.FPieceCount = 1;
        const int bw = completed ? 103 : 100;
        const int bh = completed ? 82 : 81;
        const QImage off = Paint(board, QRect(0, 0, 200, 150), completed);
        const int L = 1, T = 1, R = L + bw + 2, B = T + bh + 2;
        auto at = [&](int x, int y) { return off.pixel(x, y); };
        // Black left edge rows T+1..B, black top edge columns L..R-1.
        QCOMPARE(at(L, T + 1), clBlackPixel);
        QCOMPARE(at(L, B), clBlackPixel);
        QCOMPARE(at(L, T), clBlackPixel);
        QCOMPARE(at(R - 1, T), clBlackPixel);
        // White right edge rows T..B-1, white bottom edge columns L+1..R.
        QCOMPARE(at(R, T), clWhitePixel);
        QCOMPARE(at(R, B - 1), clWhitePixel);
        QCOMPARE(at(L + 1, B), clWhitePixel);
        QCOMPARE(at(R, B), clWhitePixel);
        // One column and one row of background between board and white edges.
        QCOMPARE(at(2 + bw, 10), Green);
        QCOMPARE(at(10, 2 + bh), Green);
        // Outside the frame: background.
        QCOMPARE(at(0, 0), Green);
        QCOMPARE(at(R + 1, 10), Green);
        // Complete: the picture is shown whole at (2, 2); in play the board
        // shows the background until pieces are fixed.
        QCOMPARE(at(2, 2), completed ? 0xFFC0C0C0u : Green);
        QCOMPARE(at(2 + 102, 2 + 81), completed ? 0xFFC0C0C0u : Green);
    }

    void beforeAGameThePictureLiesOverTheFrame()
    {
        // Before the first game the whole picture is drawn at (2, 2), over
        // the frame of the one-cell board.
        TBoard board = Board(103, 82, 1, 1);
        const QImage off = Paint(board, QRect(0, 0, 120, 100));
        QCOMPARE(off.pixel(2, 2), 0xFFC0C0C0u);
        QCOMPARE(off.pixel(104, 83), 0xFFC0C0C0u);
        QCOMPARE(off.pixel(1, 1), clBlackPixel);
        QCOMPARE(off.pixel(106, 85), clWhitePixel);
    }

    void fixedPiecesLieUnderLoosePiecesWhateverTheOrder_data()
    {
        QTest::addColumn<bool>("looseFirst");
        QTest::newRow("loose first in the array") << true;
        QTest::newRow("fixed first in the array") << false;
    }

    void fixedPiecesLieUnderLoosePiecesWhateverTheOrder()
    {
        QFETCH(bool, looseFirst);
        TBoard board = Board(200, 150, 2, 2);
        TPieceInfo fixed = Piece(30, 30, 0xFFFF0000u, psFixed, 20, 20);
        TPieceInfo loose = Piece(30, 30, 0xFF0000FFu, psOnBoard, 30, 30);
        board.FPieces = looseFirst ? std::vector { loose, fixed } : std::vector { fixed, loose };
        board.FPieceCount = 2;
        const QImage off = Paint(board, QRect(0, 0, 120, 120));
        QCOMPARE(off.pixel(25, 25), 0xFFFF0000u); // fixed alone
        QCOMPARE(off.pixel(45, 45), 0xFF0000FFu); // the overlap shows the loose one
        // Fixed pieces are flat: the cut corner shows the background.
        QCOMPARE(off.pixel(21, 21), Green);
    }

    void fixedBoardIsThePictureBetweenBevelRims_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("maskModal");
        for (int set = 0; set < 4; ++set) {
            QTest::newRow(qPrintable(QStringLiteral("basic set %1").arg(set))) << QSize(499, 376) << 4 << 3 << set;
            QTest::newRow(qPrintable(QStringLiteral("7 x 5 set %1").arg(set))) << QSize(499, 376) << 7 << 5 << set;
            QTest::newRow(qPrintable(QStringLiteral("low advance set %1").arg(set))) << QSize(499, 354) << 12 << 9 << set;
        }
    }

    void fixedBoardIsThePictureBetweenBevelRims()
    {
        // With every piece fixed the board shows the picture: no background
        // between the pieces, none drawn over another, only each piece's own
        // one-pixel rims (white above and left, black below and right).
        // Checked where the piece and its rims' neighbours are wholly in or
        // out of the shape; along curved outlines the coverage mixes them
        // (the seams there are checked in test_smooth_edges).
        QFETCH(QSize, picture);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, maskModal);
        const QImage source = NumberedPicture(picture.width(), picture.height());
        TBoard board = BoardOf(source, cols, rows);
        TRandom random;
        GenerateUpright(board, maskModal, random, 1, {});
        std::vector<const TPieceInfo*> owner(size_t(picture.width()) * size_t(picture.height()), nullptr);
        std::vector<TPieceInfo> upright = board.FPieces;
        for (const TPieceInfo& piece : upright) {
            const int left = (piece.HomeIndex % cols) * board.FPieceWidth - piece.BodyX;
            const int top = (piece.HomeIndex / cols) * board.FPieceHeight - piece.BodyY;
            for (int y = 0; y < piece.Mask.height(); ++y)
                for (int x = 0; x < piece.Mask.width(); ++x)
                    if (Claims(piece.Mask.pixel(x, y))) {
                        const TPieceInfo*& o = owner[size_t(top + y) * size_t(picture.width()) + size_t(left + x)];
                        QVERIFY2(o == nullptr, qPrintable(QStringLiteral("(%1, %2) owned twice").arg(left + x).arg(top + y)));
                        o = &piece;
                    }
        }
        for (TPieceInfo& piece : board.FPieces)
            FixPiece(board, piece);
        const QImage off = Paint(board, QRect(0, 0, picture.width() + 4, picture.height() + 4));

        const int boardW = cols * board.FPieceWidth, boardH = rows * board.FPieceHeight;
        for (int y = 0; y < boardH; ++y)
            for (int x = 0; x < boardW; ++x) {
                const TPieceInfo* p = owner[size_t(y) * size_t(picture.width()) + size_t(x)];
                QVERIFY2(p, qPrintable(QStringLiteral("(%1, %2) owned by no piece").arg(x).arg(y)));
                const int left = (p->HomeIndex % cols) * board.FPieceWidth - p->BodyX;
                const int top = (p->HomeIndex / cols) * board.FPieceHeight - p->BodyY;
                // The rims are cut by shifting the mask, so a neighbour
                // beyond the piece's image counts as inside at its lower and
                // right edges and as outside at its upper and left ones.
                auto in = [&](int px, int py, bool beyond) {
                    const int mx = px - left, my = py - top;
                    if (mx < 0 || my < 0 || mx >= p->Mask.width() || my >= p->Mask.height())
                        return beyond;
                    return p->Mask.pixel(mx, my) == clWhitePixel;
                };
                auto whole = [&](int px, int py) {
                    const int mx = px - left, my = py - top;
                    if (mx < 0 || my < 0 || mx >= p->Mask.width() || my >= p->Mask.height())
                        return true;
                    const QRgb m = p->Mask.pixel(mx, my);
                    return m == clWhitePixel || m == clBlackPixel;
                };
                if (!whole(x, y) || !whole(x + 1, y + 1) || !whole(x - 1, y - 1))
                    continue;
                const QRgb expected = !in(x + 1, y + 1, true) ? clBlackPixel
                    : !in(x - 1, y - 1, false)                 ? clWhitePixel
                                                               : source.pixel(x, y);
                if (off.pixel(x + 2, y + 2) != expected)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) painted %3, expected %4")
                                         .arg(x).arg(y).arg(off.pixel(x + 2, y + 2), 0, 16).arg(expected, 0, 16)));
            }
    }

    void raisedPieceHasRimAndShadow()
    {
        TBoard board = Board(200, 150, 2, 2);
        board.FPieces = { Piece(30, 20, 0xFF0000FFu, psOnBoard, 50, 60) };
        board.FPieceCount = 1;
        const QImage off = Paint(board, QRect(0, 0, 150, 150));
        // White rim along the upper and left borders of the shape.
        QCOMPARE(off.pixel(50 + 10, 60), clWhitePixel);
        QCOMPARE(off.pixel(50, 60 + 10), clWhitePixel);
        QCOMPARE(off.pixel(50 + 4, 60 + 2), clWhitePixel); // the cut corner's edge
        // The picture inside.
        QCOMPARE(off.pixel(50 + 10, 60 + 10), 0xFF0000FFu);
        // Black shadow one pixel outside the lower and right borders.
        QCOMPARE(off.pixel(50 + 30, 60 + 10), clBlackPixel);
        QCOMPARE(off.pixel(50 + 10, 60 + 20), clBlackPixel);
        QCOMPARE(off.pixel(50 + 30, 60 + 20), clBlackPixel);
        // Beyond the shadow and in the cut corner: background.
        QCOMPARE(off.pixel(50 + 31, 60 + 10), Green);
        QCOMPARE(off.pixel(50 + 1, 60 + 1), Green);
        QCOMPARE(off.pixel(49, 59), Green);
    }

    void liftedImageIsRaisedWithDropShadow()
    {
        const TPieceInfo piece = Piece(30, 20, 0xFF0000FFu, psDragging, 0, 0);
        const QImage lifted = LiftedImage(piece);
        QCOMPARE(lifted.size(), QSize(40, 30));
        QCOMPARE(lifted.pixel(10, 10), 0xFF0000FFu);
        QCOMPARE(lifted.pixel(10, 0), clWhitePixel);
        QCOMPARE(lifted.pixel(39, 29), clBlackPixel); // silhouette, 10 down-right
        QCOMPARE(qAlpha(lifted.pixel(0, 0)), 0);      // cut corner: background shows
        QCOMPARE(qAlpha(lifted.pixel(39, 5)), 0);     // right of the shape, above the shadow
    }

    // The drop shadow by the cell: the classic 10 pixels of black down to
    // cells 60 pixels on their shorter side (every 12-piece game on the
    // classic board), nearer and paler below, in screen pixels on a scaled
    // board.
    void dropShadowFollowsTheCell_data()
    {
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("drop");
        QTest::addColumn<int>("darkness");
        QTest::newRow("Basic 124 x 125") << QSize(124, 125) << 100 << 10 << 255;
        QTest::newRow("Basic, a tall picture 94 x 94") << QSize(94, 94) << 100 << 10 << 255;
        QTest::newRow("Middle 62 x 62") << QSize(62, 62) << 100 << 10 << 255;
        QTest::newRow("60 high, the last full one") << QSize(125, 60) << 100 << 10 << 255;
        QTest::newRow("59 wide") << QSize(59, 100) << 100 << 10 << 253;
        QTest::newRow("Advance 41 x 41") << QSize(41, 41) << 100 << 7 << 215;
        QTest::newRow("30 x 20") << QSize(30, 20) << 100 << 3 << 170;
        QTest::newRow("12 x 12") << QSize(12, 12) << 100 << 2 << 153;
        QTest::newRow("3 x 3, the least drop") << QSize(3, 3) << 100 << 2 << 134;
        QTest::newRow("no cell") << QSize(0, 0) << 100 << 2 << 128;
        QTest::newRow("2x: Basic") << QSize(248, 250) << 200 << 20 << 255;
        QTest::newRow("2x: 120, the last full one") << QSize(120, 300) << 200 << 20 << 255;
        QTest::newRow("2x: 30 x 20 cut at 60 x 40") << QSize(60, 40) << 200 << 7 << 170;
        QTest::newRow("2x: the least drop") << QSize(4, 4) << 200 << 4 << 132;
    }

    void dropShadowFollowsTheCell()
    {
        QFETCH(QSize, cell);
        QFETCH(int, scale);
        QFETCH(int, drop);
        QFETCH(int, darkness);
        TBoardGeometry g = ClassicGeometry();
        g.ScalePercent = scale;
        const TDropShadow shadow = DropShadowFor(cell.width(), cell.height(), g);
        QCOMPARE(shadow.Drop, drop);
        QCOMPARE(shadow.Darkness, darkness);
        // The board's own cells give the same.
        TBoard board;
        board.FGeometry = g;
        board.FPieceWidth = cell.width();
        board.FPieceHeight = cell.height();
        QVERIFY(DropShadowOf(board) == shadow);
        if (scale == 100 && drop == 10)
            QCOMPARE(shadow.Drop, DropOf(board));
    }

    // Full darkness is the classic drawing to the byte; a paler shadow lets
    // the background through by its share, and only under the shadow.
    void liftedShadowDarkness()
    {
        const TPieceInfo piece = Piece(30, 20, 0xFF0000FFu, psDragging, 0, 0);
        QCOMPARE(LiftedImage(piece, 1, 10, 255), LiftedImage(piece));
        const QImage pale = LiftedImage(piece, 1, 3, 170);
        QCOMPARE(pale.size(), QSize(33, 23));
        QCOMPARE(pale.pixel(32, 22), qRgba(0, 0, 0, 170)); // silhouette only
        QCOMPARE(pale.pixel(10, 10), 0xFF0000FFu);         // the picture stays whole
        QCOMPARE(pale.pixel(10, 0), clWhitePixel);          // and its rim
        QCOMPARE(qAlpha(pale.pixel(0, 0)), 0);
        const QImage classic = LiftedImage(piece, 1, 3, 255);
        int differing = 0;
        for (int y = 0; y < pale.height(); ++y)
            for (int x = 0; x < pale.width(); ++x)
                if (pale.pixel(x, y) != classic.pixel(x, y)) {
                    ++differing;
                    // Only where the shadow alone shows.
                    QCOMPARE(qAlpha(classic.pixel(x, y)), 255);
                    QCOMPARE(classic.pixel(x, y), clBlackPixel);
                }
        QVERIFY(differing > 0);
        // None at all: the raised drawing alone.
        const QImage none = LiftedImage(piece, 1, 10, 0);
        QCOMPARE(qAlpha(none.pixel(39, 29)), 0);
    }

    void partialClipRepaintsExactlyThatPart_data()
    {
        QTest::addColumn<QRect>("clip");
        QTest::newRow("inside one tile") << QRect(130, 140, 20, 15);
        QTest::newRow("across tile borders") << QRect(37, 93, 130, 71);
        QTest::newRow("over a piece and the frame") << QRect(0, 0, 61, 45);
        QTest::newRow("single pixel") << QRect(99, 99, 1, 1);
    }

    void partialClipRepaintsExactlyThatPart()
    {
        QFETCH(QRect, clip);
        // A texture whose every pixel differs, so any offset shows.
        QImage texture(100, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                texture.setPixel(x, y, qRgb(x * 2, y * 2, (x + y) % 256));
        const QRect whole(0, 0, 260, 230);
        QImage full(whole.size(), QImage::Format_RGB32);
        PaintBackground(full, whole, texture, 0);
        QImage part(clip.size(), QImage::Format_RGB32);
        PaintBackground(part, clip, texture, 0);
        QCOMPARE(part, full.copy(clip));
        // Tiles are anchored at the surface's origin.
        QCOMPARE(full.pixel(100 + 7, 200 + 9), texture.pixel(7, 9));

        // The same holds for the play area with its pieces and frame.
        TBoard board = Board(150, 120, 3, 3);
        board.FPieces = { Piece(30, 30, 0xFF0000FFu, psOnBoard, 40, 30), Piece(30, 30, 0xFFFF0000u, psFixed, 2, 2) };
        board.FPieceCount = 2;
        QCOMPARE(Paint(board, clip), Paint(board, whole).copy(clip));
    }

    // The faint picture lies over the background within the cut's part of
    // the board and under every piece, fixed and loose: where no piece
    // covers, the background and the picture mixed by the strength; the
    // frame and the rest of the play area as without it; any part of the
    // paint the same as the whole paint's.
    void ghostLiesUnderEveryPiece_data()
    {
        QTest::addColumn<QRect>("clip");
        QTest::newRow("the whole play area") << QRect(0, 0, 260, 230);
        QTest::newRow("across the board's corner") << QRect(37, 93, 130, 71);
        QTest::newRow("over the pieces and the frame") << QRect(0, 0, 61, 45);
        QTest::newRow("left of the board") << QRect(0, 50, 2, 30);
        QTest::newRow("single pixel") << QRect(99, 99, 1, 1);
    }

    void ghostLiesUnderEveryPiece()
    {
        QFETCH(QRect, clip);
        TBoard board = Board(150, 120, 3, 3);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 150; ++x)
                board.FBoxBitmap.setPixel(x, y, qRgb(x, 255 - y, (x * y) % 256));
        board.FPieces = { Piece(30, 30, 0xFF0000FFu, psOnBoard, 40, 30), Piece(30, 30, 0xFFFF0000u, psFixed, 2, 2) };
        board.FPieceCount = 2;
        const TBackground background { 0, GreenColor };
        TGhostCache cache;
        const QImage ghost = cache.Of(board, background, 40);
        QCOMPARE(ghost.size(), QSize(150, 120));
        QCOMPARE(cache.Of(board, background, 40).cacheKey(), ghost.cacheKey()); // made once
        TPlayScene scene;
        scene.Board = &board;
        scene.Background = background;
        const QImage plain = PaintPlayArea(QRect(0, 0, 260, 230), scene);
        scene.Ghost = &ghost;
        const QImage whole = PaintPlayArea(QRect(0, 0, 260, 230), scene);
        QCOMPARE(PaintPlayArea(clip, scene), whole.copy(clip));
        auto mixed = [&](int x, int y) {
            const QRgb p = board.FBoxBitmap.pixel(x - 2, y - 2);
            auto mix = [](int a, int b) { return a + (((b - a) * (40 * 256 / 100) + 128) >> 8); };
            return qRgb(mix(qRed(Green), qRed(p)), mix(qGreen(Green), qGreen(p)), mix(qBlue(Green), qBlue(p)));
        };
        for (const QPoint at : { QPoint(120, 100), QPoint(2, 2), QPoint(151, 121), QPoint(80, 20) })
            QCOMPARE(whole.pixel(at), mixed(at.x(), at.y()));
        QCOMPARE(whole.pixel(12, 12), 0xFFFF0000u); // the fixed piece over it
        QCOMPARE(whole.pixel(55, 45), 0xFF0000FFu); // the loose one
        QCOMPARE(whole.pixel(3, 3), mixed(3, 3));   // the fixed piece's cut corner shows it
        // Outside the cut's part of the board nothing changes.
        for (int y = 0; y < 230; ++y)
            for (int x = 0; x < 260; ++x)
                if (!QRect(2, 2, 150, 120).contains(x, y))
                    QCOMPARE(whole.pixel(x, y), plain.pixel(x, y));
        // Another strength or background makes it anew.
        QVERIFY(cache.Of(board, background, 20).pixel(118, 98) != ghost.pixel(118, 98));
    }

    void noPictureNoPaint()
    {
        TBoard board;
        QVERIFY(Paint(board, QRect(0, 0, 10, 10)).isNull());
        QCOMPARE(PlayExtentOf(board), QSize(0, 0));
    }

    void extentCountsPictureAndLoosePiecesOnly()
    {
        TBoard board = Board(300, 200, 2, 2);
        QCOMPARE(PlayExtentOf(board), QSize(302, 202));
        board.FPieces = { Piece(40, 30, 0, psOnBoard, 400, 10), Piece(40, 30, 0, psFixed, 2, 500),
            Piece(40, 30, 0, psInDrawer, 900, 900), Piece(40, 30, 0, psDragging, 900, 900) };
        board.FPieceCount = 4;
        QCOMPARE(PlayExtentOf(board), QSize(440, 202));
    }

    void outOfRangeModePaintsThePlainColour()
    {
        QVERIFY(LoadTexture(0).isNull());
        QVERIFY(LoadTexture(7).isNull());
        QVERIFY(LoadTexture(-3).isNull());
        TBoard board = Board(20, 20, 1, 1);
        TPlayScene scene;
        scene.Board = &board;
        scene.Background = { 99, GreenColor };
        QCOMPARE(PaintPlayArea(QRect(100, 100, 5, 5), scene).pixel(0, 0), Green);
    }

    void drawerSlots()
    {
        TBoard board = Board(400, 300, 4, 3); // cells 100 x 100
        TPieceInfo a = Piece(150, 100, 0xFF00FF00u, psInDrawer, 0, 0);
        a.BodyX = 50;
        TPieceInfo b = Piece(100, 150, 0xFF0000FFu, psInDrawer, 0, 0);
        b.BodyY = 50;
        TPieceInfo gone = Piece(100, 100, 0xFFFF0000u, psOnBoard, 0, 0);
        board.FPieces = { a, gone, b };
        board.FPieceCount = 3;
        const TDrawerLayout layout = DrawerLayoutOf(board);
        QCOMPARE(layout.SlotWidth, 200);
        QCOMPARE(layout.SlotHeight, 200);
        QCOMPARE(DrawerSlotPlacement(layout, 0, a), QPoint(0, 50));
        QCOMPARE(DrawerSlotPlacement(layout, 1, b), QPoint(50, 200));
        const QImage off = PaintDrawer(QRect(0, 0, 200, 450), board, layout, { 0, GreenColor });
        QCOMPARE(off.pixel(100, 100), 0xFF00FF00u); // first slot
        QCOMPARE(off.pixel(100, 300), 0xFF0000FFu); // second slot: the loose piece takes none
    }
};

QTEST_GUILESS_MAIN(TestRendering)
#include "test_rendering.moc"
