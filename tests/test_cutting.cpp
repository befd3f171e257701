// The built-in edge masks and the cutting of pieces.

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/resources.h"
#include "puzzle/cutting.h"
#include "puzzle_fixture.h"

#include <QtTest>

namespace {

bool WhiteAt(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) >= 128; }

// Where an even mask may leave the straight side: column and row ranges.
struct TBox {
    int X0, X1, Y0, Y1;
};

} // namespace

Q_DECLARE_METATYPE(QList<QRect>)

class TestCutting : public QObject {
    Q_OBJECT

private slots:
    void masksAreBuiltIn()
    {
        for (int id = 100; id <= 131; ++id) {
            const QImage mask = LoadBitmapResource(id);
            QCOMPARE(mask.size(), QSize(100, 100));
            QCOMPARE(mask.depth(), 1);
            QCOMPARE(mask.colorCount(), 2);
            QCOMPARE(mask.color(0), qRgb(255, 255, 255));
            QCOMPARE(mask.color(1), qRgb(0, 0, 0));
        }
        QVERIFY(!HasBitmapResource(132));
    }

    void pairsAreComplements_data()
    {
        QTest::addColumn<int>("even");
        for (int e = 100; e <= 130; e += 2)
            QTest::newRow(qPrintable(QString::number(e))) << e;
    }

    void pairsAreComplements()
    {
        QFETCH(int, even);
        const QImage a = LoadBitmapResource(even);
        const QImage b = LoadBitmapResource(even + 1);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                QVERIFY2(WhiteAt(b, x, y) != WhiteAt(a, 99 - x, 99 - y),
                    qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
    }

    void shapesKeepToTheirBounds_data()
    {
        // Knobs, bulges and tabs (white above the side), dips (black below).
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<QRect>>("allowed");
        auto box = [](int x0, int x1, int y0, int y1) { return QRect(QPoint(x0, y0), QPoint(x1, y1)); };
        QTest::newRow("100") << 100 << QList<QRect> { box(36, 63, 17, 49), box(87, 97, 48, 49), box(11, 41, 50, 58), box(62, 84, 50, 55) };
        QTest::newRow("102") << 102 << QList<QRect> { box(38, 59, 18, 49), box(75, 98, 43, 49), box(2, 44, 50, 63), box(52, 73, 50, 59) };
        QTest::newRow("104") << 104 << QList<QRect> { box(31, 62, 21, 49), box(74, 99, 46, 49), box(3, 33, 50, 55), box(49, 71, 50, 60) };
        for (int id = 108; id <= 115; ++id)
            QTest::newRow(qPrintable(QString::number(id))) << id << QList<QRect> {};
        QTest::newRow("116") << 116 << QList<QRect> { box(14, 35, 33, 49) };
        QTest::newRow("118") << 118 << QList<QRect> { box(34, 65, 20, 49) };
        QTest::newRow("120") << 120 << QList<QRect> { box(61, 85, 31, 49) };
        QTest::newRow("122") << 122 << QList<QRect> { box(38, 62, 29, 49) };
        QTest::newRow("124") << 124 << QList<QRect> { box(38, 62, 31, 49) };
        QTest::newRow("126") << 126 << QList<QRect> { box(22, 39, 31, 49) };
        QTest::newRow("128") << 128 << QList<QRect> { box(30, 68, 37, 49) };
        QTest::newRow("130") << 130 << QList<QRect> { box(41, 59, 23, 49) };
    }

    void shapesKeepToTheirBounds()
    {
        QFETCH(int, id);
        QFETCH(QList<QRect>, allowed);
        const QImage mask = LoadBitmapResource(id);
        QRect reached;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                if (WhiteAt(mask, x, y) == (y >= 50))
                    continue;
                bool inside = false;
                for (const QRect& r : allowed)
                    inside = inside || r.contains(x, y);
                QVERIFY2(inside, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
                reached |= QRect(x, y, 1, 1);
            }
        // Knobs, round knobs and tabs fill their boxes to the edges; set 0's
        // knob, the first box, reaches its top row and both sides.
        if (id >= 116 || id < 108) {
            QCOMPARE(reached.top(), allowed.first().top());
            const QRect first = allowed.first();
            bool left = false, right = false;
            for (int y = first.top(); y <= 49; ++y) {
                left = left || WhiteAt(mask, first.left(), y);
                right = right || WhiteAt(mask, first.right(), y);
            }
            QVERIFY(left && right);
        }
    }

    void setZeroMirrorAndSetsTwoThreeKnobsOnEvenIds()
    {
        const QImage m104 = LoadBitmapResource(104);
        const QImage m106 = LoadBitmapResource(106);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                QCOMPARE(WhiteAt(m106, x, y), WhiteAt(m104, 99 - x, y));
        // Even ids of sets 2 and 3 only add to the piece, odd ids only take.
        for (int id = 116; id <= 131; ++id) {
            const QImage mask = LoadBitmapResource(id);
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x) {
                    const bool white = WhiteAt(mask, x, y);
                    if (id % 2 == 0)
                        QVERIFY(y < 50 || white);
                    else
                        QVERIFY(y >= 50 || !white);
                }
        }
    }

    void getMaskTurnsToItsSide_data()
    {
        QTest::addColumn<int>("turns");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        for (int t = 0; t < 4; ++t) {
            QTest::newRow(qPrintable(QStringLiteral("side %1 even").arg(t))) << t << 40 << 30;
            QTest::newRow(qPrintable(QStringLiteral("side %1 odd").arg(t))) << t << 41 << 125;
        }
    }

    void getMaskTurnsToItsSide()
    {
        // A straight side: the body half is white, the margin half black; on
        // odd sizes the middle line belongs to the body.
        QFETCH(int, turns);
        QFETCH(int, width);
        QFETCH(int, height);
        TErrorLog log;
        TEdgeMasks masks(log.Report());
        const QImage m = masks.GetMask(108, turns, width, height);
        QCOMPARE(m.size(), QSize(width, height));
        QCOMPARE(m.format(), QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool inside[4] = { y >= height / 2, x <= width - 1 - width / 2,
                    y <= height - 1 - height / 2, x >= width / 2 };
                QCOMPARE(m.pixel(x, y), inside[turns] ? clWhitePixel : clBlackPixel);
            }
        QVERIFY(log.Messages.isEmpty());
    }

    void getMaskIsTheStretchedMaskTurned()
    {
        // Side t gets the mask stretched over the side's length and turned t
        // quarter turns.
        TEdgeMasks masks({});
        for (int turns = 0; turns < 4; ++turns) {
            const bool across = turns % 2 != 0;
            QImage expected = masks.GetMask(105, 0, across ? 57 : 40, across ? 40 : 57);
            for (int t = 0; t < turns; ++t)
                expected = TurnBitmap(expected, {});
            QCOMPARE(masks.GetMask(105, turns, 40, 57), expected);
        }
    }

    void fittedMaskKeepsTheShapeOfItsFile_data()
    {
        QTest::addColumn<int>("id");
        for (int id = 100; id <= 131; ++id)
            QTest::newRow(qPrintable(QString::number(id))) << id;
    }

    void fittedMaskKeepsTheShapeOfItsFile()
    {
        // At the masks' own size the fitted top side is the file itself
        // wherever it is wholly in or out: the files sample the same
        // outlines at the pixels' centres, and the cut draws them with
        // coverage, so only pixels that the outline crosses may be either
        // way. At twice the size, a pixel wholly in or out is so within a
        // pixel of the masks' size that is wholly so too. The odd ids,
        // mirrored, land on the same pixels, and every knob, bulge, dip and
        // tab keeps inside the part of the cell that its side decides, so
        // the corners cut nothing off.
        QFETCH(int, id);
        const QImage file = LoadBitmapResource(id);
        TEdgeMasks masks({});
        const QImage own = masks.GetMask(id, 0, 100, 100);
        auto wholeAt = [&](int x, int y) {
            const int c = int(own.pixel(x, y) & 0xFFu);
            return c == 0 || c == 255;
        };
        for (const int scale : { 1, 2 }) {
            const QImage m = masks.GetMask(id, 0, 100 * scale, 100 * scale);
            int crossed = 0;
            for (int y = 0; y < m.height(); ++y)
                for (int x = 0; x < m.width(); ++x) {
                    const int c = int(m.pixel(x, y) & 0xFFu);
                    QCOMPARE(m.pixel(x, y), CoveragePixel(quint32(c)));
                    if (c != 0 && c != 255) {
                        ++crossed;
                        continue;
                    }
                    // (Near the side's ends the next sides decide, by
                    // triangles that differ a little between the sizes.)
                    if (scale > 1 && (!wholeAt(x / scale, y / scale) || x / scale < 10 || x / scale > 89))
                        continue;
                    if ((c == 255) != WhiteAt(file, x / scale, y / scale))
                        QFAIL(qPrintable(QStringLiteral("(%1, %2) at scale %3").arg(x).arg(y).arg(scale)));
                }
            // The straight set has no outline to cross, the tabs lie on
            // whole pixels at these sizes, the curves cross many.
            if (id < 116 && id >= 108)
                QCOMPARE(crossed, 0);
            else if (id < 124)
                QVERIFY(crossed > 0);
        }
    }

    void getMaskRefusesNegativeId()
    {
        TEdgeMasks masks({});
        try {
            masks.GetMask(-1, 0, 40, 30);
            QFAIL("no error raised");
        } catch (const EAssertionFailed& e) {
            QCOMPARE(e.Message(), QStringLiteral("GetMask"));
        }
    }

    void missingMaskIsReportedOnce()
    {
        TErrorLog log;
        TEdgeMasks masks(log.Report());
        for (int i = 0; i < 3; ++i)
            for (int side = 0; side < 4; ++side)
                QVERIFY(masks.GetMask(140, side, 40, 30).isNull());
        QCOMPARE(log.Messages.size(), 1);
        QVERIFY(!masks.GetMask(101, 0, 40, 30).isNull());
        QCOMPARE(log.Messages.size(), 1);

        // The side then keeps its whole margin strip: a rectangular tab.
        TBoard board = BoardOf(NumberedPicture(80, 30), 2, 1);
        TRandom random;
        LayRecords(board, 140, random);
        TErrorLog cutLog;
        TEdgeMasks cutMasks(cutLog.Report());
        MakePiece(board, 0, cutMasks);
        MakePiece(board, 1, cutMasks);
        QCOMPARE(cutLog.Messages.size(), 2); // ids e and e xor 1, once each
        const TPieceInfo& piece = board.FPieces[0];
        QCOMPARE(piece.Mask.size(), QSize(60, 30));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x)
                QCOMPARE(piece.Mask.pixel(x, y), clWhitePixel);
    }

    // The block that a cut's bitmaps share: each bitmap its own bytes, kept
    // after the arena is gone, shared copies parted on writing, and ordinary
    // bitmaps once the room asked for is used up (or none was asked for).
    void arenaBitmapsAreOrdinaryBitmaps()
    {
        const QSize size(33, 7);
        const size_t room = 2 * TBitmapArena::ArenaBytes(size.width(), size.height());
        QImage first, second, beyond, copy;
        {
            TBitmapArena arena(room);
            first = arena.Take(size.width(), size.height());
            second = arena.Take(size.width(), size.height());
            beyond = arena.Take(size.width(), size.height());
            QCOMPARE(TBitmapArena(0).Take(3, 2).size(), QSize(3, 2));
            QVERIFY(arena.Take(0, 5).isNull());
        }
        for (QImage* image : { &first, &second, &beyond }) {
            QCOMPARE(image->size(), size);
            QCOMPARE(image->format(), QImage::Format_RGB32);
            QCOMPARE(image->bytesPerLine(), qsizetype(size.width() * 4));
        }
        // Side by side in the block, each starting on a cache line.
        QVERIFY(second.constBits() >= first.constBits() + first.sizeInBytes());
        QCOMPARE(quintptr(second.constBits()) % 64, quintptr(0));
        first.fill(0xFF102030u);
        second.fill(0xFF405060u);
        beyond.fill(0xFF708090u);
        QCOMPARE(first.pixel(32, 6), 0xFF102030u);
        QCOMPARE(second.pixel(0, 0), 0xFF405060u);
        copy = second;
        copy.setPixel(1, 1, 0xFFFFFFFFu);
        QCOMPARE(second.pixel(1, 1), 0xFF405060u);
        QCOMPARE(first.pixel(0, 0), 0xFF102030u);
        // The block goes back with its last bitmap; the next arena may take it.
        first = second = QImage();
        TBitmapArena next(room);
        QImage again = next.Take(size.width(), size.height());
        again.fill(0xFF000001u);
        QCOMPARE(copy.pixel(0, 0), 0xFF405060u);
        QCOMPARE(beyond.pixel(0, 0), 0xFF708090u);
    }

    void singleCellIsThePictureItself()
    {
        const QImage picture = NumberedPicture(57, 33);
        TBoard board = BoardOf(picture, 1, 1);
        TRandom random;
        LayRecords(board, 100, random);
        TEdgeMasks masks({});
        MakePiece(board, 0, masks);
        const TPieceInfo& piece = board.FPieces[0];
        QCOMPARE(piece.BodyX, 0);
        QCOMPARE(piece.BodyY, 0);
        QCOMPARE(piece.Image, picture);
        QCOMPARE(piece.Mask, NewBitmap(57, 33, clWhitePixel));
        QCOMPARE(random.State(), quint64(1)); // nothing to draw
    }

    void straightSetCutsRectangles()
    {
        // 4 x 3 cells of 124 x 125: margins of 62 both ways, odd height.
        const QImage picture = NumberedPicture(499, 376);
        TBoard board = BoardOf(picture, 4, 3);
        TRandom random;
        LayRecords(board, 108, random);
        TEdgeMasks masks({});
        for (int k = 0; k < board.FPieceCount; ++k)
            MakePiece(board, k, masks);
        for (const TPieceInfo& piece : board.FPieces) {
            const int col = piece.HomeIndex % 4, row = piece.HomeIndex / 4;
            QCOMPARE(piece.BodyX, col > 0 ? 62 : 0);
            QCOMPARE(piece.BodyY, row > 0 ? 62 : 0);
            QCOMPARE(piece.Image.width(), 124 + (col > 0 ? 62 : 0) + (col < 3 ? 62 : 0));
            QCOMPARE(piece.Image.height(), 125 + (row > 0 ? 62 : 0) + (row < 2 ? 62 : 0));
            const QRect body(piece.BodyX, piece.BodyY, 124, 125);
            for (int y = 0; y < piece.Mask.height(); ++y)
                for (int x = 0; x < piece.Mask.width(); ++x) {
                    const bool inside = body.contains(x, y);
                    QCOMPARE(piece.Mask.pixel(x, y), inside ? clWhitePixel : clBlackPixel);
                    QCOMPARE(piece.Image.pixel(x, y),
                        inside ? picture.pixel(col * 124 - piece.BodyX + x, row * 125 - piece.BodyY + y) : clBlackPixel);
                }
        }
    }

    void neighboursFit_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("across"); // side by side, else one above the other
        QTest::addColumn<QSize>("cell");
        for (int id = 100; id <= 131; ++id) {
            if (id >= 108 && id <= 115)
                continue;
            for (bool across : { false, true }) {
                const char* way = across ? "side by side" : "stacked";
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 even").arg(id).arg(way))) << id << across << QSize(40, 30);
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 small").arg(id).arg(way))) << id << across << QSize(12, 14);
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 odd").arg(id).arg(way))) << id << across << QSize(41, 31);
            }
        }
    }

    void neighboursFit()
    {
        // Knob fills hole: every pixel of the two cells is claimed by
        // exactly one piece, on odd cells as on even ones.
        QFETCH(int, id);
        QFETCH(bool, across);
        QFETCH(QSize, cell);
        const int cols = across ? 2 : 1, rows = across ? 1 : 2;
        const QImage picture = NumberedPicture(cell.width() * cols, cell.height() * rows);
        TBoard board = BoardOf(picture, cols, rows);
        board.FPieceCount = 2;
        board.FPieces.assign(2, TPieceInfo());
        board.FPieces[1].HomeIndex = 1;
        board.FPieces[0].Edges[across ? 1 : 2] = id;
        board.FPieces[1].Edges[across ? 3 : 0] = id ^ 1;
        TErrorLog log;
        TEdgeMasks masks(log.Report());
        MakePiece(board, 0, masks);
        MakePiece(board, 1, masks);
        QVERIFY(log.Messages.isEmpty());

        const std::vector<quint32> owners = Owners(board);
        const int w = picture.width(), h = picture.height();
        auto at = [&](int x, int y) { return owners[size_t(y) * size_t(w) + size_t(x)]; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QVERIFY2(at(x, y) == 1 || at(x, y) == 2,
                    qPrintable(QStringLiteral("pixel (%1, %2) claimed by %3").arg(x).arg(y).arg(at(x, y))));

        // The two coverages add up to whole pixels, and every piece shows
        // the picture times its coverage: all of it inside its shape, black
        // outside, its share along the outline. The two shares add up to
        // the picture exactly.
        const std::vector<int> sums = CoverageSums(board);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QCOMPARE(sums[size_t(y) * size_t(w) + size_t(x)], 255);
        std::vector<quint32> shares(size_t(w) * size_t(h), 0);
        for (const TPieceInfo& piece : board.FPieces) {
            const int left = (piece.HomeIndex % cols) * cell.width() - piece.BodyX;
            const int top = (piece.HomeIndex / cols) * cell.height() - piece.BodyY;
            for (int y = 0; y < piece.Image.height(); ++y)
                for (int x = 0; x < piece.Image.width(); ++x) {
                    const quint32 c = piece.Mask.pixel(x, y) & 0xFFu;
                    const quint32 share = ScaledByCoverage(picture.pixel(left + x, top + y), c);
                    QCOMPARE(piece.Image.pixel(x, y), clBlackPixel | share);
                    shares[size_t(top + y) * size_t(w) + size_t(left + x)] += share;
                }
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QCOMPARE(shares[size_t(y) * size_t(w) + size_t(x)] | clBlackPixel, picture.pixel(x, y));
    }
};

QTEST_GUILESS_MAIN(TestCutting)
#include "test_cutting.moc"
