// Flat and raised pieces are drawn exactly as the plain per-pixel rules say,
// however a paint skips the parts of a piece that cannot change anything:
// cut pieces, odd hand-made ones and pieces whose bitmaps change in place.

#include "platform/bitmap.h"
#include "play/interaction.h"
#include "play/rendering.h"
#include "puzzle/generate.h"
#include "puzzle/rotation.h"
#include "puzzle_fixture.h"

#include <QRandomGenerator>
#include <cmath>
#include <functional>
#include <QtTest>

namespace {

constexpr quint32 Opaque = 0xFF000000u;

quint32 At(const QImage& image, int i, int j) { return reinterpret_cast<const quint32*>(image.constScanLine(j))[i]; }

// The rules, pixel by pixel, with nothing skipped: with c the piece's
// coverage at a pixel, k its coverage one pixel up and left and s its
// picture there (already times c), each channel of the surface d becomes
// flat: d (1 - c) + s, at most 255;
// raised: the piece's own part s k + 255 c (1 - k), plus d times what the
// piece lets through, (1 - c)(1 - k); with c and k as parts of 255, the own
// part, the share let through and d's part of it each rounded to the
// nearest level.
quint32 Channelwise(quint32 d, quint32 s, const std::function<int(int, int)>& rule)
{
    quint32 out = Opaque;
    for (int shift : { 0, 8, 16 })
        out |= quint32(rule(int(d >> shift & 0xFFu), int(s >> shift & 0xFFu))) << shift;
    return out;
}

quint32 FlatRule(quint32 d, int c, quint32 s)
{
    if (c == 0)
        return d;
    return Channelwise(d, s, [c](int dv, int sv) { return std::min(255, int(std::lround(dv * (255 - c) / 255.0)) + sv); });
}

quint32 RaisedRule(quint32 d, int c, int k, quint32 s)
{
    if (c == 0 && k == 0)
        return d;
    const int through = int(std::lround((255 - c) * (255 - k) / 255.0));
    return Channelwise(d, s, [c, k, through](int dv, int sv) {
        const int own = int(std::lround((255.0 * k * sv + 255.0 * c * (255 - k)) / 65025.0));
        return own + int(std::lround(dv * through / 255.0));
    });
}

int CoverAt(const TPieceInfo& piece, int i, int j)
{
    if (i < 0 || j < 0 || i >= piece.Mask.width() || j >= piece.Mask.height())
        return 0;
    return int(At(piece.Mask, i, j) & 0xFFu);
}

quint32 PictureAt(const TPieceInfo& piece, int i, int j)
{
    return i < piece.Image.width() && j < piece.Image.height() ? At(piece.Image, i, j) : 0u;
}

void ReferenceFlat(QImage& dst, int x, int y, const TPieceInfo& piece)
{
    for (int j = 0; j < piece.Image.height(); ++j)
        for (int i = 0; i < piece.Image.width(); ++i) {
            if (!dst.rect().contains(x + i, y + j))
                continue;
            auto* d = reinterpret_cast<quint32*>(dst.scanLine(y + j)) + x + i;
            *d = FlatRule(*d, CoverAt(piece, i, j), At(piece.Image, i, j));
        }
}

void ReferenceRaised(QImage& dst, int x, int y, const TPieceInfo& piece)
{
    const int w = piece.Image.width(), h = piece.Image.height();
    for (int j = 0; j <= h; ++j)
        for (int i = 0; i <= w; ++i) {
            if (!dst.rect().contains(x + i, y + j))
                continue;
            auto* d = reinterpret_cast<quint32*>(dst.scanLine(y + j)) + x + i;
            *d = RaisedRule(*d, CoverAt(piece, i, j), CoverAt(piece, i - 1, j - 1), PictureAt(piece, i, j));
        }
}

// An opaque surface of noise, as a textured background is.
QImage Surface(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = random.generate() | Opaque;
    }
    return image;
}

// Every piece of a real cut, turned at random, on a small picture.
std::vector<TPieceInfo> CutPieces(int maskModal)
{
    TBoard board = BoardOf(NumberedPicture(157, 113), 5, 4);
    TRandom random;
    TGenerateHooks hooks;
    hooks.Clock = [] { return uint32_t(99); };
    GeneratePuzzle(&board, maskModal, random, hooks);
    return board.FPieces;
}

// Odd pieces no cut makes: colour in the image where the mask is black, a
// mask with holes, stray pixels and stray levels of coverage, all-black
// rows, a one-pixel piece.
std::vector<TPieceInfo> OddPieces()
{
    std::vector<TPieceInfo> pieces;
    QRandomGenerator random(7);
    for (const QSize size : { QSize(1, 1), QSize(9, 5), QSize(23, 31), QSize(40, 2) }) {
        TPieceInfo piece;
        piece.Image = QImage(size, QImage::Format_RGB32);
        piece.Mask = QImage(size, QImage::Format_RGB32);
        for (int j = 0; j < size.height(); ++j)
            for (int i = 0; i < size.width(); ++i) {
                const bool blackRow = j % 4 == 3;
                const quint32 r = random.generate();
                const quint32 level = (r & 16) ? (r >> 8) & 0xFFu : 255u;
                piece.Mask.setPixel(i, j, !blackRow && (r & 3) ? CoveragePixel(level) : clBlackPixel);
                piece.Image.setPixel(i, j, blackRow ? clBlackPixel : ((r & 12) ? random.generate() | Opaque : clBlackPixel));
            }
        pieces.push_back(piece);
    }
    return pieces;
}

// A play area crowded as a game of many pieces is: the first pieces of a
// cut fixed at home, the others loose and lying over each other several
// deep, some of them with odd bitmaps (holes, stray levels), on a board
// whose lines are `line` pixels wide.
TBoard CrowdedBoard(int maskModal, int line, quint32 seed)
{
    TBoard board = BoardOf(NumberedPicture(157, 113), 5, 4);
    board.FGeometry.ScalePercent = 100 * line;
    TRandom random;
    TGenerateHooks hooks;
    hooks.Clock = [] { return uint32_t(99); };
    GeneratePuzzle(&board, maskModal, random, hooks);
    const std::vector<TPieceInfo> odd = OddPieces();
    QRandomGenerator place(seed);
    for (size_t k = 0; k < board.FPieces.size(); ++k) {
        TPieceInfo& piece = board.FPieces[k];
        if (k < 6 && piece.Turns == 0) {
            FixPiece(board, piece);
            continue;
        }
        if (k % 7 == 3) {
            piece.Image = odd[k % odd.size()].Image;
            piece.Mask = odd[k % odd.size()].Mask;
        }
        piece.State = psOnBoard;
        piece.X = place.bounded(-20, 200);
        piece.Y = place.bounded(-20, 150);
    }
    return board;
}

} // namespace

class TestRenderingExact : public QObject {
    Q_OBJECT

    void CompareEverywhere(const std::vector<TPieceInfo>& pieces)
    {
        quint32 seed = 1;
        for (const TPieceInfo& piece : pieces) {
            const int w = piece.Image.width(), h = piece.Image.height();
            // Inside, and cut off at each edge and corner of the surface.
            const QSize surface(2 * w + 6, 2 * h + 6);
            const QPoint places[] = { { 3, 3 }, { -w / 2, 4 }, { 5, -h / 2 }, { w + 6 - w / 3, h + 6 - h / 3 },
                { -w / 2, -h / 2 }, { 2 * w + 5, 2 * h + 5 } };
            for (const QPoint at : places) {
                QImage got = Surface(surface.width(), surface.height(), ++seed);
                QImage want = got.copy();
                DrawRaised(got, at.x(), at.y(), piece);
                ReferenceRaised(want, at.x(), at.y(), piece);
                QVERIFY2(got == want, qPrintable(QStringLiteral("raised %1 x %2 at %3, %4").arg(w).arg(h).arg(at.x()).arg(at.y())));
                got = Surface(surface.width(), surface.height(), ++seed);
                want = got.copy();
                DrawFlat(got, at.x(), at.y(), piece);
                ReferenceFlat(want, at.x(), at.y(), piece);
                QVERIFY2(got == want, qPrintable(QStringLiteral("flat %1 x %2 at %3, %4").arg(w).arg(h).arg(at.x()).arg(at.y())));
            }
        }
    }

private slots:
    void cutPiecesAreDrawnByTheRules_data()
    {
        QTest::addColumn<int>("maskModal");
        for (int set = 0; set < 4; ++set)
            QTest::addRow("mask set %d", set) << set;
    }

    void cutPiecesAreDrawnByTheRules()
    {
        QFETCH(int, maskModal);
        CompareEverywhere(CutPieces(maskModal));
    }

    void oddPiecesAreDrawnByTheRules() { CompareEverywhere(OddPieces()); }

    // A paint makes the play area a row at a time, finding the pieces that
    // cross each row as it goes down, and sends each row on past the cache;
    // the result must be exactly every piece drawn whole, bottom to top,
    // over the rest of the scene, whatever the clip's width and place.
    void aCrowdedPlayAreaIsEveryPieceDrawnInTurn_data()
    {
        QTest::addColumn<int>("maskModal");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("texture");
        QTest::addColumn<QRect>("clip");
        const QRect whole(-10, -10, 260, 200);
        int set = 0;
        for (const int line : { 1, 2 })
            for (const int texture : { 0, 3 })
                for (const QRect clip : { whole, QRect(37, 23, 61, 45), QRect(150, 90, 120, 90) }) {
                    QTest::addRow("set %d, line %d, texture %d, clip %d,%d %dx%d", set % 4, line, texture, clip.x(),
                        clip.y(), clip.width(), clip.height())
                        << set % 4 << line << texture << clip;
                    ++set;
                }
    }

    void aCrowdedPlayAreaIsEveryPieceDrawnInTurn()
    {
        QFETCH(int, maskModal);
        QFETCH(int, line);
        QFETCH(int, texture);
        QFETCH(QRect, clip);
        for (quint32 seed = 1; seed <= 3; ++seed) {
            const TBoard board = CrowdedBoard(maskModal, line, seed);
            TPlayScene scene;
            scene.Board = &board;
            scene.Background = { texture, 0x408000 };
            const QImage got = PaintPlayArea(clip, scene);

            TBoard under = board;
            for (TPieceInfo& piece : under.FPieces)
                if (piece.State == psOnBoard)
                    piece.State = psInDrawer;
            scene.Board = &under;
            QImage want = PaintPlayArea(clip, scene);
            for (const TPieceInfo& piece : board.FPieces)
                if (piece.State == psOnBoard)
                    DrawRaised(want, piece.X - clip.left(), piece.Y - clip.top(), piece, line);
            QVERIFY2(got == want, qPrintable(QStringLiteral("seed %1").arg(seed)));
        }
    }

    // The window keeps every loose piece's raised art from paint to paint;
    // what it paints must stay what a paint without kept art paints, through
    // turns, pieces taken back, a new cut with larger pieces on the same
    // board and a small clip that only pieces from far outside it reach.
    void keptArtFollowsTurnsAndNewCuts()
    {
        TBoard board = CrowdedBoard(1, 2, 5);
        TRaisedCache cache;
        auto paint = [&](const QRect& clip, TRaisedCache* kept) {
            TPlayScene scene;
            scene.Board = &board;
            scene.Background = { 2, 0x408000 };
            scene.Cache = kept;
            return PaintPlayArea(clip, scene);
        };
        auto same = [&](const char* step) {
            for (const QRect clip : { QRect(-10, -10, 260, 200), QRect(70, 10, 50, 60) })
                QVERIFY2(paint(clip, &cache) == paint(clip, nullptr), step);
        };
        same("first paint");
        for (TPieceInfo& piece : board.FPieces)
            if (piece.State == psOnBoard)
                TurnPiece(piece, board.FPieceWidth, board.FPieceHeight, [](const std::exception&) {});
        same("after a turn of every loose piece");
        board.FPieces[7].State = psInDrawer;
        board.FPieces.resize(board.FPieces.size() - 3);
        same("after pieces are taken away");
        // Cut again on the same board into larger cells: the pieces now
        // reach farther than any piece did before.
        board = BoardOf(NumberedPicture(157, 113), 2, 2);
        board.FGeometry.ScalePercent = 200;
        TRandom random;
        TGenerateHooks hooks;
        hooks.Clock = [] { return uint32_t(5); };
        GeneratePuzzle(&board, 2, random, hooks);
        for (TPieceInfo& piece : board.FPieces) {
            piece.State = psOnBoard;
            piece.X = 0;
            piece.Y = 0;
        }
        same("after a new cut into larger pieces");
    }

    // The window keeps one piece's art for the drawer and the play area
    // alike; with the drawer showing its pieces smaller, each place must get
    // the art of its own size, however the piece goes back and forth.
    void keptArtServesTheDrawerAndThePlayAreaAtTheirSizes()
    {
        TBoard board = BoardOf(NumberedPicture(157, 113), 5, 4);
        TRandom random;
        TGenerateHooks hooks;
        hooks.Clock = [] { return uint32_t(7); };
        GeneratePuzzle(&board, 1, random, hooks);
        for (size_t k = 0; k < board.FPieces.size(); k += 2) {
            TPieceInfo& piece = board.FPieces[k];
            piece.State = psOnBoard;
            piece.X = 10 + 9 * int(k);
            piece.Y = 5 + 4 * int(k);
        }
        const TDrawerLayout drawer = DrawerLayoutOf(board, DrawerLayoutOf(board).SlotWidth / 2);
        QVERIFY(drawer.Percent < 100);
        TRaisedCache cache;
        auto paintPlay = [&](TRaisedCache* kept) {
            TPlayScene scene;
            scene.Board = &board;
            scene.Background = { 2, 0x408000 };
            scene.Cache = kept;
            return PaintPlayArea(QRect(-10, -10, 260, 200), scene);
        };
        auto paintDrawer = [&](TRaisedCache* kept) {
            const QRect whole(0, 0, drawer.SlotWidth, int(board.FPieces.size()) * drawer.SlotHeight);
            return PaintDrawer(whole, board, drawer, { 3, 0x204080 }, kept);
        };
        auto same = [&](const char* step) {
            for (int round = 0; round < 2; ++round) {
                QVERIFY2(paintDrawer(&cache) == paintDrawer(nullptr), step);
                QVERIFY2(paintPlay(&cache) == paintPlay(nullptr), step);
            }
        };
        same("first paints");
        // A drawer piece goes onto the play area under the same index, and
        // a loose one into the drawer.
        TPieceInfo& fromDrawer = board.FPieces[1];
        fromDrawer.State = psOnBoard;
        fromDrawer.X = 30;
        fromDrawer.Y = 40;
        board.FPieces[2].State = psInDrawer;
        same("after two pieces changed places");
        fromDrawer.State = psInDrawer;
        board.FPieces[2].State = psOnBoard;
        same("after they went back");
    }

    // A paint's bitmap is handed over whole: its memory serves the next
    // paint once let go, but never while its caller still holds it, however
    // it was copied; and the caller may write to it without a copy made.
    void aPaintsBitmapIsUsedAgainOnlyOnceLetGo()
    {
        TBoard board = CrowdedBoard(2, 1, 7);
        TPlayScene scene;
        scene.Board = &board;
        scene.Background = { 3, 0x408000 };
        const QRect clip(-10, -10, 260, 200);
        auto moved = [&](int dx) {
            for (TPieceInfo& piece : board.FPieces)
                if (piece.State == psOnBoard)
                    piece.X += dx;
        };

        QImage first = PaintPlayArea(clip, scene);
        const uchar* memory = first.constBits();
        const QImage kept = first.copy();
        first.setPixel(0, 0, 0xFF123456u);
        QCOMPARE(first.constBits(), memory); // written in place, not copied first

        // Held by a copy of it: the next paint must not paint over it.
        const QImage held = first;
        first = QImage();
        moved(9);
        QImage second = PaintPlayArea(clip, scene);
        QVERIFY(second.constBits() != memory);
        QCOMPARE(held.pixel(0, 0), 0xFF123456u);
        QImage unchanged = held.copy();
        unchanged.setPixel(0, 0, kept.pixel(0, 0));
        QCOMPARE(unchanged, kept);

        // Let go: the next paint is made in the same memory, and is right.
        const uchar* reused = second.constBits();
        const QImage secondKept = second.copy();
        QImage(second).fill(0); // a copy written to is a copy of its own
        QCOMPARE(second, secondKept);
        second = QImage();
        moved(-9);
        const QImage third = PaintPlayArea(clip, scene);
        QCOMPARE(third.constBits(), reused);
        QCOMPARE(third, kept);
    }

    void aBitmapChangedInPlaceIsDrawnAsItIsNow()
    {
        // Drawn once, so whatever a paint learns of the piece is known; then
        // a corner that was black gets colour in the same bitmaps.
        TPieceInfo piece = OddPieces()[2];
        for (int j = 0; j < piece.Image.height(); ++j)
            for (int i = 0; i < piece.Image.width(); ++i) {
                piece.Image.setPixel(i, j, clBlackPixel);
                piece.Mask.setPixel(i, j, clBlackPixel);
            }
        QImage got = Surface(60, 60, 11);
        DrawRaised(got, 5, 5, piece);
        DrawFlat(got, 5, 5, piece);
        const QImage copy = piece.Image; // shared: the write below detaches
        piece.Image.setPixel(0, 0, 0xFF123456u);
        piece.Mask.setPixel(piece.Mask.width() - 1, piece.Mask.height() - 1, clWhitePixel);
        QImage want = got.copy();
        DrawRaised(got, 5, 5, piece);
        ReferenceRaised(want, 5, 5, piece);
        QCOMPARE(got, want);
        DrawFlat(got, 5, 5, piece);
        ReferenceFlat(want, 5, 5, piece);
        QCOMPARE(got, want);
        QCOMPARE(copy.pixel(0, 0), clBlackPixel);
    }
};

QTEST_GUILESS_MAIN(TestRenderingExact)
#include "test_rendering_exact.moc"
