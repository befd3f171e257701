// Quarter turns of bitmaps of every pixel size, and of whole pieces.

#include "platform/errors.h"
#include "puzzle/rotation.h"

#include <QtTest>
#include <cstring>
#include <vector>

namespace {

// A bitmap of the given format whose pixels all differ as far as the format
// allows.
QImage Patterned(QImage::Format format, int width, int height)
{
    QImage image(width, height, format);
    // Formats of 8 bits or fewer store colour-table indices, so a table is set first: 2 entries
    // for 1-bit formats, 256 for 8-bit ones. Each pixel then takes an index mixing x, y and x*y,
    // reduced modulo the table size.
    if (image.depth() <= 8) {
        const int colours = image.depth() == 1 ? 2 : 256;
        QVector<QRgb> table;
        for (int i = 0; i < colours; ++i)
            table.append(qRgb(i * 7 % 256, 255 - i, i * 13 % 256));
        image.setColorTable(table);
        image.fill(0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, uint((x * 5 + y * 11 + (x * y) % 3) % colours));
    } else {
        // Deeper formats take the QRgb directly. For example, (1,2) gets red 17, green 58 and blue
        // 46. The 16-bit formats drop low bits, so some neighbours may come out equal.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x * 17 % 256, y * 29 % 256, (x * y * 3 + 40) % 256));
    }
    return image;
}


} // namespace

class TestRotation : public QObject {
    Q_OBJECT

private slots:
    // The turn is a clockwise quarter turn. Source pixel (x,y) lands at (height-1-y, x), so d at
    // (0,1) goes to (0,0) and a at (0,0) goes to (1,0).
    void threeByTwoTurnsIntoTwoByThree()
    {
        QImage src(3, 2, QImage::Format_RGB32);
        const QRgb a = qRgb(1, 0, 0), b = qRgb(2, 0, 0), c = qRgb(3, 0, 0);
        const QRgb d = qRgb(4, 0, 0), e = qRgb(5, 0, 0), f = qRgb(6, 0, 0);
        // a b c
        // d e f
        src.setPixel(0, 0, a); src.setPixel(1, 0, b); src.setPixel(2, 0, c);
        src.setPixel(0, 1, d); src.setPixel(1, 1, e); src.setPixel(2, 1, f);
        // An empty report is passed because nothing is expected to fail for a 32-bit bitmap.
        const QImage dst = TurnBitmap(src, {});
        QCOMPARE(dst.size(), QSize(2, 3));
        // The top row is the left column read upwards; the top row of the
        // source is now the right-hand column.
        QCOMPARE(dst.pixel(0, 0), d); QCOMPARE(dst.pixel(1, 0), a);
        QCOMPARE(dst.pixel(0, 1), e); QCOMPARE(dst.pixel(1, 1), b);
        QCOMPARE(dst.pixel(0, 2), f); QCOMPARE(dst.pixel(1, 2), c);
    }

    // Mono widths of 13 leave padding bits in every row, and 8x33 turns into a 33-wide bitmap
    // whose rows need more than one 32-bit word. The 1x1 row checks the smallest bitmap.
    void everyFormatTurns_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("mono 13x5") << int(QImage::Format_Mono) << 13 << 5;
        QTest::newRow("mono 8x33") << int(QImage::Format_Mono) << 8 << 33;
        QTest::newRow("mono lsb 13x9") << int(QImage::Format_MonoLSB) << 13 << 9;
        QTest::newRow("indexed8 7x3") << int(QImage::Format_Indexed8) << 7 << 3;
        QTest::newRow("rgb16 9x5") << int(QImage::Format_RGB16) << 9 << 5;
        QTest::newRow("rgb555 5x9") << int(QImage::Format_RGB555) << 5 << 9;
        QTest::newRow("rgb888 7x5") << int(QImage::Format_RGB888) << 7 << 5;
        QTest::newRow("rgb32 70x41") << int(QImage::Format_RGB32) << 70 << 41;
        QTest::newRow("argb32 3x40") << int(QImage::Format_ARGB32) << 3 << 40;
        QTest::newRow("one pixel") << int(QImage::Format_RGB32) << 1 << 1;
    }

    void everyFormatTurns()
    {
        QFETCH(int, format);
        QFETCH(int, width);
        QFETCH(int, height);
        const QImage src = Patterned(QImage::Format(format), width, height);
        QStringList errors;
        // Every error the turn reports is collected, and the test demands there be none.
        const TErrorReport report = [&](const std::exception& e) { errors << ErrorMessage(e); };

        QImage dst = TurnBitmap(src, report);
        QVERIFY(errors.isEmpty());
        QCOMPARE(dst.format(), src.format());
        QCOMPARE(dst.size(), QSize(height, width));
        // The colour table must carry over unchanged, or indexed pixels would read back as other
        // colours.
        QCOMPARE(dst.colorTable(), src.colorTable());
        // For example, in a 13x5 mono bitmap, source (0,0) must land at (4,0), the top-right pixel
        // of the 5x13 result.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                QCOMPARE(dst.pixel(height - 1 - y, x), src.pixel(x, y));

        // Several turns in one go are the same as one after the other.
        const QImage thrice = TurnBitmap(TurnBitmap(dst, report), report);
        // Two turns at once must equal two single turns, and likewise three.
        QCOMPARE(TurnBitmapBy(src, 2, report), TurnBitmap(dst, report));
        QCOMPARE(TurnBitmapBy(src, 3, report), thrice);
        // Four turns at once must give back a bitmap equal to the source.
        QCOMPARE(TurnBitmapBy(src, 4, report), src);

        // Three more turns give back the bitmap one started with.
        for (int i = 0; i < 3; ++i)
            dst = TurnBitmap(dst, report);
        // The single turn plus three more make four in all.
        QCOMPARE(dst, src);
        QVERIFY(errors.isEmpty());
    }

    void packedRowsGetCleanPadding()
    {
        // 13 pixels of 1 bit: two bytes and three bits of padding in the
        // first word, then two more bytes of padding. Every source bit is
        // set, the source's padding too, and the target starts out dirty.
        const int side = 13;
        // QImage pads mono rows to 32 bits, so 13 pixels take a 4-byte line.
        QImage src(side, side, QImage::Format_Mono);
        src.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
        for (int y = 0; y < side; ++y)
            std::memset(src.scanLine(y), 0xFF, size_t(src.bytesPerLine()));

        // The target buffer is filled with 0x5A, so any byte TurnPixels leaves unwritten shows up
        // in the checks below.
        std::vector<uchar> target(size_t(PaddedRowBytes(1, side) * side), 0x5A);
        TPixelRows from;
        from.Width = from.Height = side;
        from.BitsPerPixel = 1;
        from.BytesPerLine = src.bytesPerLine();
        from.Bits = src.bits();
        // A square keeps its width and height when turned, so the target differs from the source
        // only in its line length and buffer.
        TPixelRows to = from;
        to.BytesPerLine = PaddedRowBytes(1, side);
        to.Bits = target.data();
        TurnPixels(from, to);
        for (int y = 0; y < side; ++y) {
            const uchar* row = to.Row(y);
            // Format_Mono packs the leftmost pixel into the most significant bit, so byte 0 holds
            // pixels 0 to 7, all set.
            QCOMPARE(int(row[0]), 0xFF);
            QCOMPARE(int(row[1]), 0xF8); // 5 pixels, then 3 clean bits
            QCOMPARE(int(row[2]), 0);
            QCOMPARE(int(row[3]), 0);
        }

        // The same through the bitmap: nothing stray behind pixel 12.
        const QImage dst = TurnBitmap(src, {});
        for (int y = 0; y < side; ++y) {
            QCOMPARE(int(dst.constScanLine(y)[1]), 0xF8);
            QCOMPARE(int(dst.constScanLine(y)[2]), 0);
            QCOMPARE(int(dst.constScanLine(y)[3]), 0);
        }
    }

    void fourBitRowsTurn()
    {
        // Qt has no 4-bit bitmaps; the turn works on any row buffer.
        const int w = 5, h = 3;
        // Five 4-bit pixels fill 3 bytes, padded to 4. Three pixels fill 2 bytes, and the checks
        // below read up to byte 3 of each target row.
        const qsizetype srcLine = PaddedRowBytes(4, w), dstLine = PaddedRowBytes(4, h);
        QCOMPARE(srcLine, qsizetype(4));
        // Filling with 0xEE means the source padding holds set bits that must not leak into the
        // target.
        std::vector<uchar> source(size_t(srcLine * h), 0xEE); // dirty padding
        // Values cycle through 1..15 and 0. For example, (4,2) gives 4+10+1 = 15.
        auto value = [](int x, int y) { return (x + 5 * y + 1) % 16; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uchar& byte = source[size_t(y * srcLine + x / 2)];
                // Even x goes in the high nibble and odd x in the low one. For example, x=3 is the
                // low half of byte 1.
                const int shift = x % 2 == 0 ? 4 : 0;
                // The mask keeps the other nibble of the shared byte while this one is replaced.
                byte = uchar((byte & ~(0xF << shift)) | (value(x, y) << shift));
            }
        // Filling with 0x77 means every target byte, padding included, must be written by the
        // turn.
        std::vector<uchar> target(size_t(dstLine * w), 0x77);
        TPixelRows from { w, h, 4, srcLine, source.data() };
        // The target swaps the first two numbers of the source, matching the turned shape.
        TPixelRows to { h, w, 4, dstLine, target.data() };
        TurnPixels(from, to);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The clockwise mapping: source (x,y) goes to column h-1-y of row x. For example,
                // (4,0) lands at (2,4).
                const int xd = h - 1 - y, yd = x;
                const uchar byte = target[size_t(yd * dstLine + xd / 2)];
                QCOMPARE((byte >> (xd % 2 == 0 ? 4 : 0)) & 0xF, value(x, y));
            }
        // There is one check per target row, and the target has w = 5 rows.
        for (int yd = 0; yd < w; ++yd) {
            // Pixel 3 would be the low half of byte 1; it and the rest are padding.
            QCOMPARE(target[size_t(yd * dstLine + 1)] & 0x0F, 0);
            QCOMPARE(int(target[size_t(yd * dstLine + 2)]), 0);
            QCOMPARE(int(target[size_t(yd * dstLine + 3)]), 0);
        }

        // Sizes that do not fit are refused.
        TPixelRows wrong { w, w, 4, dstLine, target.data() };
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, TurnPixels(from, wrong));
    }

    void emptyBitmapComesBackUnchanged()
    {
        QStringList errors;
        const QImage empty;
        const QImage back = TurnBitmap(empty, [&](const std::exception& e) { errors << ErrorMessage(e); });
        // A null bitmap is returned as null, and with no error reported.
        QVERIFY(back.isNull());
        QVERIFY(errors.isEmpty());
    }

    void bitmapThatCannotTurnIsReportedAndKept()
    {
        // A 64-bit-per-pixel bitmap is one the turn does not handle.
        QImage deep(4, 2, QImage::Format_RGBA64);
        deep.fill(Qt::red);
        // An equal cache key afterwards shows the returned image is the source itself, not a
        // converted or turned copy.
        const qint64 key = deep.cacheKey();
        QStringList errors;
        const QImage back = TurnBitmap(deep, [&](const std::exception& e) { errors << ErrorMessage(e); });
        // Exactly one error is reported, and the bitmap keeps its size.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(back.cacheKey(), key);
        QCOMPARE(back.size(), QSize(4, 2));
    }

    void turnPieceKeepsBodyCorner_data()
    {
        QTest::addColumn<int>("cellW");
        QTest::addColumn<int>("cellH");
        // A flag of 1 gives that side a margin of half the cell in that direction.
        QTest::addColumn<QList<int>>("edges"); // top, right, bottom, left: 0 none, 1 margin
        QTest::newRow("square corner") << 40 << 40 << QList<int> { 0, 1, 1, 0 };
        QTest::newRow("square inner") << 40 << 40 << QList<int> { 1, 1, 1, 1 };
        QTest::newRow("wide corner") << 124 << 125 << QList<int> { 0, 1, 1, 0 };
        QTest::newRow("wide edge") << 41 << 31 << QList<int> { 1, 0, 1, 1 };
        QTest::newRow("tall odd") << 31 << 57 << QList<int> { 1, 1, 0, 0 };
        QTest::newRow("no margins") << 30 << 20 << QList<int> { 0, 0, 0, 0 };
    }

    void turnPieceKeepsBodyCorner()
    {
        QFETCH(int, cellW);
        QFETCH(int, cellH);
        QFETCH(QList<int>, edges);
        // Integer division: in "tall odd", cellH 57 gives a top margin of 28.
        const int mT = edges[0] ? cellH / 2 : 0, mR = edges[1] ? cellW / 2 : 0;
        const int mB = edges[2] ? cellH / 2 : 0, mL = edges[3] ? cellW / 2 : 0;

        TPieceInfo piece;
        piece.Image = Patterned(QImage::Format_RGB32, mL + cellW + mR, mT + cellH + mB);
        // The mask is a mirror image, so an Image/Mask mix-up inside the turn would show.
        piece.Mask = Patterned(QImage::Format_RGB32, mL + cellW + mR, mT + cellH + mB).mirrored(true, false);
        piece.BodyX = mL;
        piece.BodyY = mT;
        piece.X = 17;
        // A negative Y exercises offsets that move the piece to or past the origin.
        piece.Y = -5;
        const TPieceInfo before = piece;
        // This is the board point of the body's top-left corner, which every turn must keep in
        // place.
        const QPoint corner(piece.X + piece.BodyX, piece.Y + piece.BodyY);

        // Size and body offset for each number of turns.
        const QSize upright(mL + cellW + mR, mT + cellH + mB);
        const QSize across = upright.transposed();
        const QSize sizes[4] = { upright, across, upright, across };
        // Each clockwise turn moves the bottom margin to the left and the left margin to the top.
        // For "square corner" (mL 0, mT 0, mR 20, mB 20), one turn gives body (20,0), so X must
        // drop from 17 to -3.
        const QPoint bodies[4] = { { mL, mT }, { mB, mL }, { mR, mB }, { mT, mR } };

        QStringList errors;
        const TErrorReport report = [&](const std::exception& e) { errors << ErrorMessage(e); };
        for (int turn = 1; turn <= 4; ++turn) {
            TurnPiece(piece, cellW, cellH, report);
            // Turns wraps back to 0 on the fourth turn.
            QCOMPARE(piece.Turns, turn % 4);
            QCOMPARE(piece.Image.size(), sizes[turn % 4]);
            QCOMPARE(piece.Mask.size(), sizes[turn % 4]);
            QCOMPARE(QPoint(piece.BodyX, piece.BodyY), bodies[turn % 4]);
            QCOMPARE(QPoint(piece.X + piece.BodyX, piece.Y + piece.BodyY), corner);
        }
        QVERIFY(errors.isEmpty());
        // Several turns in one go land where single turns do.
        for (int times = 2; times <= 3; ++times) {
            // Both copies start from the untouched piece, so the two paths must agree field for
            // field.
            TPieceInfo single = before, together = before;
            for (int i = 0; i < times; ++i)
                TurnPiece(single, cellW, cellH, report);
            TurnPieceBy(together, times, cellW, cellH, report);
            QCOMPARE(together.Image, single.Image);
            QCOMPARE(together.Mask, single.Mask);
            QCOMPARE(QList<int>({ together.BodyX, together.BodyY, together.X, together.Y, together.Turns }),
                QList<int>({ single.BodyX, single.BodyY, single.X, single.Y, single.Turns }));
        }
        // After four single turns the piece is the one it started as, bitmaps included.
        QCOMPARE(piece.Image, before.Image);
        QCOMPARE(piece.Mask, before.Mask);
        QCOMPARE(piece.BodyX, before.BodyX);
        QCOMPARE(piece.BodyY, before.BodyY);
        QCOMPARE(piece.X, before.X);
        QCOMPARE(piece.Y, before.Y);
    }

    void turnPieceGoesOnWhenABitmapCannotTurn()
    {
        // A corner piece of a 40 x 30 cell with margins right (20) and bottom (15).
        TPieceInfo piece;
        // The image uses the format the turn cannot handle, while the mask uses one it can.
        piece.Image = QImage(60, 45, QImage::Format_RGBA64);
        piece.Image.fill(Qt::blue);
        piece.Mask = QImage(60, 45, QImage::Format_RGB32);
        piece.Mask.fill(Qt::white);
        QStringList errors;
        TurnPiece(piece, 40, 30, [&](const std::exception& e) { errors << ErrorMessage(e); });
        QCOMPARE(errors.size(), 1);
        QCOMPARE(piece.Image.size(), QSize(60, 45)); // unturned
        // The mask turns even though the image did not, and Turns still advances.
        QCOMPARE(piece.Mask.size(), QSize(45, 60));
        QCOMPARE(piece.Turns, 1);
        // The offsets follow the unturned image's width: 60 - 0 - 30.
        QCOMPARE(piece.BodyX, 30);
        QCOMPARE(piece.BodyY, 0);

        // Two turns at once end where two single turns end.
        TPieceInfo single = piece, together = piece;
        TurnPiece(single, 40, 30, {});
        TurnPiece(single, 40, 30, {});
        TurnPieceBy(together, 2, 40, 30, {});
        QCOMPARE(QList<int>({ together.BodyX, together.BodyY, together.X, together.Y, together.Turns }),
            QList<int>({ single.BodyX, single.BodyY, single.X, single.Y, single.Turns }));
    }
};

// A test main that runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestRotation)
#include "test_rotation.moc"
