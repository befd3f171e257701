// The game's random generator and puzzle generation.

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "pictures/fitting.h"
#include "platform/gauge.h"
#include "platform/resources.h"
#include "puzzle/cutting.h"
#include "puzzle/generate.h"
#include "puzzle/random.h"
#include "puzzle/rotation.h"
#include "puzzle_fixture.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "testsupport.h"

#include <QtTest>
#include <algorithm>

namespace {

// Hooks that record what generation does with its surroundings.
struct TRecorder {
    QStringList Calls;
    QList<int> Progress;
    TErrorLog Log;
    int Invalidated = 0;
    uint32_t Seconds = 1000;
    std::function<void()> OnClock;

    TGenerateHooks Hooks()
    {
        TGenerateHooks hooks;
        hooks.SetGaugeMax = [this](int v) { Calls << QStringLiteral("max %1").arg(v); };
        hooks.SetGaugeMin = [this](int v) { Calls << QStringLiteral("min %1").arg(v); };
        hooks.SetGaugeProgress = [this](int v) { Progress << v; };
        hooks.ShowError = Log.Report();
        hooks.Clock = [this] {
            Calls << QStringLiteral("clock");
            if (OnClock)
                OnClock();
            return Seconds;
        };
        hooks.Invalidate = [this] { ++Invalidated; };
        return hooks;
    }
};

const TPieceInfo& PieceOf(const TBoard& board, int home)
{
    return *std::find_if(board.FPieces.begin(), board.FPieces.end(),
        [home](const TPieceInfo& p) { return p.HomeIndex == home; });
}

} // namespace

class TestGenerate : public QObject {
    Q_OBJECT

private slots:
    void generatorStartsAtOneAndDrawsThePinnedSequence()
    {
        // Nothing in the program has drawn yet.
        QCOMPARE(GameRandom().State(), quint64(1));
        TRandom random;
        QCOMPARE(random.Draw(), 346);
        QCOMPARE(random.Draw(), 13854878);
        QCOMPARE(random.Draw(), 1621890440);
        QCOMPARE(random.Draw(), 816282396);
        // The largest seed overflows 64 bits on its first step:
        // 0xFFFFFFFF * 0x15A00004E35 + 1 = 0x15A_00004CDA_FFFFB1CC, whose low
        // 64 bits shifted right by 32 and masked to 31 bits give 0x4CDA.
        random.Seed(0xFFFFFFFFu);
        QCOMPARE(random.State(), quint64(0xFFFFFFFFu));
        QCOMPARE(random.Draw(), 19674);
        // Ranges are remainders of the draw: 386986254 mod 7 = 4,
        // 633379648 mod 1000 = 648.
        QCOMPARE(random.Below(7), 4);
        QCOMPARE(random.Below(1000), 648);
    }

    void firstPuzzleAfterStartHasFixedEdges()
    {
        TBoard board = BoardOf(NumberedPicture(499, 376), 4, 3);
        TRandom random;
        TRecorder recorder;
        GeneratePuzzle(&board, 0, random, recorder.Hooks());
        QCOMPARE(PieceOf(board, 0).Edges[1], 102);
        QCOMPARE(PieceOf(board, 0).Edges[2], 106);
        QCOMPARE(PieceOf(board, 1).Edges[3], 103);
        QCOMPARE(PieceOf(board, 1).Edges[1], 100);
        QCOMPARE(PieceOf(board, 1).Edges[2], 104);
        QCOMPARE(PieceOf(board, 4).Edges[0], 107);
        QVERIFY(recorder.Log.Messages.isEmpty());
    }

    void twoByTwoDrawsFourEdgesThenSeeds()
    {
        TBoard board = BoardOf(NumberedPicture(100, 80), 2, 2);
        TRandom random;
        TRandom expected;
        for (int i = 0; i < 4; ++i)
            expected.Draw();
        TRecorder recorder;
        quint64 stateAtClock = 0;
        recorder.OnClock = [&] { stateAtClock = random.State(); };
        GeneratePuzzle(&board, 1, random, recorder.Hooks());
        QCOMPARE(recorder.Calls.count(QStringLiteral("clock")), 1);
        QCOMPARE(stateAtClock, expected.State());
        // Shuffle and turns draw 2 x 4 numbers from the seed.
        TRandom after;
        after.Seed(recorder.Seconds);
        for (int i = 0; i < 8; ++i)
            after.Draw();
        QCOMPARE(random.State(), after.State());
    }

    void seedPinsTheOrderAndTheTurns()
    {
        // A 2 x 2 board cut at the clock value 1235. Worked out by hand from
        // the generator (S = S * 0x15A00004E35 + 1 mod 2^64, draw = S >> 32
        // & 0x7FFFFFFF); while the upper half of the seed is 0 the first draw
        // is just 1235 * 0x15A = 427310.
        //   shuffle, the i-th draw mod 4 - i (the records not yet moved, at
        //   the front), each record moved to the end of the array:
        //     427310 mod 4 -> 2: [0 1 2 3] -> [0 1 3 2]
        //     2077961945 mod 3 -> 2: -> [0 1 2 3]
        //     1662883836 mod 2 -> 0: -> [1 2 3 0]
        //     980884850 mod 1 -> 0: -> [2 3 0 1]
        //   turns, four draws mod 4, in the new order:
        //     1664212355 -> 3, 470466460 -> 0, 1268518373 -> 1, 1237704590 -> 2
        // Every draw mod 4, over the whole array, gives [3 2 0 1].
        TBoard board = BoardOf(NumberedPicture(100, 80), 2, 2);
        TRandom random;
        TRecorder recorder;
        recorder.Seconds = 1235;
        GeneratePuzzle(&board, 0, random, recorder.Hooks());
        QList<int> homes, turns;
        for (const TPieceInfo& p : board.FPieces) {
            homes << p.HomeIndex;
            turns << p.Turns;
        }
        QCOMPARE(homes, (QList<int> { 2, 3, 0, 1 }));
        QCOMPARE(turns, (QList<int> { 3, 0, 1, 2 }));
        // The turns reached the bitmaps. Cells are 50 x 40, inner margins 25
        // and 20; the body offset by turns: home 2 (mR 25, mT 20) three times
        // gives (mT, mR); home 3 (mL 25, mT 20) upright (mL, mT); home 0 (mR
        // 25, mB 20) once (mB, mL); home 1 (mL 25, mB 20) twice (mR, mB).
        QList<QPoint> bodies;
        for (const TPieceInfo& p : board.FPieces)
            bodies << QPoint(p.BodyX, p.BodyY);
        QCOMPARE(bodies, (QList<QPoint> { { 20, 25 }, { 25, 20 }, { 20, 0 }, { 0, 20 } }));
        QVERIFY(recorder.Log.Messages.isEmpty());
    }

    void shuffleGivesEveryOrderItsShare()
    {
        // Bare records in home order, shuffled again and again by one
        // generator seeded once.
        auto deal = [](TRandom& random, int count) {
            TBoard board;
            board.FPieceCount = count;
            board.FPieces.resize(size_t(count));
            for (int k = 0; k < count; ++k)
                board.FPieces[size_t(k)].HomeIndex = k;
            ShufflePieces(board, random);
            QList<int> order;
            for (const TPieceInfo& p : board.FPieces)
                order << p.HomeIndex;
            return order;
        };

        // Three records: each of the six orders about a sixth of the time.
        // Drawing over the whole array every time makes 27 equal outcomes of
        // six orders, some 4 and some 5 of 27: 889 and 1111 of 6000.
        TRandom random;
        random.Seed(2026);
        QMap<QList<int>, int> orders;
        for (int n = 0; n < 6000; ++n)
            ++orders[deal(random, 3)];
        QCOMPARE(orders.size(), 6);
        for (auto it = orders.cbegin(); it != orders.cend(); ++it)
            QVERIFY2(it.value() > 920 && it.value() < 1080, qPrintable(QStringLiteral("%1").arg(it.value())));

        // Basic: every piece comes first in the drawer about one deal in
        // twelve, the top-left one no more often than the others.
        QList<int> first(12, 0);
        for (int n = 0; n < 12000; ++n)
            ++first[deal(random, 12).front()];
        for (int k = 0; k < 12; ++k)
            QVERIFY2(first[k] > 880 && first[k] < 1120, qPrintable(QStringLiteral("piece %1: %2").arg(k).arg(first[k])));

        // 30 x 20: the drawer does not open on the picture's reading order.
        // The pieces that come first in ascending home order are a handful
        // at most; the draw over the whole array left the third of them it
        // never drew at the front, some 215 in reading order.
        for (int n = 0; n < 20; ++n) {
            const QList<int> order = deal(random, 600);
            int ascending = 1;
            while (ascending < order.size() && order[ascending] > order[ascending - 1])
                ++ascending;
            QVERIFY2(ascending <= 8, qPrintable(QStringLiteral("deal %1: %2").arg(n).arg(ascending)));
        }
    }

    void shuffleDrawsOncePerRecord()
    {
        // 3 x 2 bare records at the seed 1234: the i-th draw mod 6 - i.
        //   426964 mod 6 -> 4: [0 1 2 3 5 4]
        //   2064107413 mod 5 -> 3: [0 1 2 5 4 3]
        //   54848274 mod 4 -> 2: [0 1 5 4 3 2]
        //   1786492894 mod 3 -> 1: [0 5 4 3 2 1]
        //   701939977 mod 2 -> 1: [0 4 3 2 1 5]
        //   1427894877 mod 1 -> 0: [4 3 2 1 5 0]
        TBoard board;
        board.FPieceCount = 6;
        board.FPieces.resize(6);
        for (int k = 0; k < 6; ++k)
            board.FPieces[size_t(k)].HomeIndex = k;
        TRandom random;
        random.Seed(1234);
        ShufflePieces(board, random);
        QList<int> order;
        for (const TPieceInfo& p : board.FPieces)
            order << p.HomeIndex;
        QCOMPARE(order, (QList<int> { 4, 3, 2, 1, 5, 0 }));
        TRandom expected;
        expected.Seed(1234);
        for (int i = 0; i < 6; ++i)
            expected.Draw();
        QCOMPARE(random.State(), expected.State());
    }

    void shuffleAndTurnsFollowTheSeed()
    {
        // Whatever came before, the same second gives the same order and turns.
        auto run = [](int warmup) {
            TBoard board = BoardOf(NumberedPicture(200, 150), 4, 3);
            TRandom random;
            for (int i = 0; i < warmup; ++i)
                random.Draw();
            TRecorder recorder;
            recorder.Seconds = 777;
            GeneratePuzzle(&board, 2, random, recorder.Hooks());
            QList<int> order;
            for (const TPieceInfo& p : board.FPieces)
                order << p.HomeIndex << p.Turns;
            return order;
        };
        QCOMPARE(run(0), run(5));
    }

    void everyLevelKeepsTheInvariants_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("maskModal");
        QTest::newRow("basic") << 4 << 3 << 0;
        QTest::newRow("middle") << 8 << 6 << 1;
        QTest::newRow("advance") << 12 << 9 << 2;
        QTest::newRow("largest") << 12 << 12 << 3;
        QTest::newRow("high picture") << 3 << 4 << 0;
        QTest::newRow("2 x 2") << 2 << 2 << 2;
        QTest::newRow("one column") << 1 << 5 << 0;
        QTest::newRow("one cell") << 1 << 1 << 0;
    }

    void everyLevelKeepsTheInvariants()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, maskModal);
        const QImage picture = NumberedPicture(499, 376);
        TBoard board = BoardOf(picture, cols, rows);
        TRandom random;
        TRecorder recorder;
        GeneratePuzzle(&board, maskModal, random, recorder.Hooks());
        const int count = cols * rows;
        QCOMPARE(board.FPieceCount, count);
        QCOMPARE(int(board.FPieces.size()), count);
        QVERIFY(recorder.Log.Messages.isEmpty());
        QCOMPARE(recorder.Invalidated, 1);

        // The gauge: range set first, then one step per piece in four passes.
        QCOMPARE(recorder.Calls.mid(0, 2), (QStringList { QStringLiteral("max %1").arg(4 * count), QStringLiteral("min 0") }));
        QCOMPARE(recorder.Progress.size(), 4 * count + 1);
        for (int i = 0; i < recorder.Progress.size(); ++i)
            QCOMPARE(recorder.Progress[i], i);

        // An upright cut of the same board for invariant 6.
        TBoard upright = board;
        for (TPieceInfo& p : upright.FPieces)
            p = TPieceInfo { QImage(), QImage(), p.HomeIndex, psInDrawer, 0, 0, 0, 0, 0, { p.Edges[0], p.Edges[1], p.Edges[2], p.Edges[3] } };
        std::sort(upright.FPieces.begin(), upright.FPieces.end(),
            [](const TPieceInfo& a, const TPieceInfo& b) { return a.HomeIndex < b.HomeIndex; });
        TEdgeMasks masks({});
        std::vector<int> seen(size_t(count), 0);
        const int W = board.FPieceWidth, H = board.FPieceHeight;
        for (int i = 0; i < count; ++i) {
            const TPieceInfo& p = board.FPieces[size_t(i)];
            QVERIFY(p.HomeIndex >= 0 && p.HomeIndex < count);
            ++seen[size_t(p.HomeIndex)];
            QCOMPARE(p.State, psInDrawer);
            QVERIFY(p.Turns >= 0 && p.Turns < 4);
            const int col = p.HomeIndex % cols, row = p.HomeIndex / cols;
            // 1: straight sides exactly on the border.
            QCOMPARE(p.Edges[0] < 0, row == 0);
            QCOMPARE(p.Edges[2] < 0, row == rows - 1);
            QCOMPARE(p.Edges[3] < 0, col == 0);
            QCOMPARE(p.Edges[1] < 0, col == cols - 1);
            // 2: neighbours fit, with ids of the chosen set.
            if (col < cols - 1) {
                QCOMPARE(p.Edges[1] ^ 1, PieceOf(board, p.HomeIndex + 1).Edges[3]);
                QCOMPARE((p.Edges[1] - 100) / 8, maskModal);
            }
            if (row < rows - 1)
                QCOMPARE(p.Edges[2] ^ 1, PieceOf(board, p.HomeIndex + cols).Edges[0]);
            // 5: size and body offset by turns.
            const int mT = p.Edges[0] >= 0 ? H / 2 : 0, mR = p.Edges[1] >= 0 ? W / 2 : 0;
            const int mB = p.Edges[2] >= 0 ? H / 2 : 0, mL = p.Edges[3] >= 0 ? W / 2 : 0;
            const QSize size(mL + W + mR, mT + H + mB);
            const QPoint bodies[4] = { { mL, mT }, { mB, mL }, { mR, mB }, { mT, mR } };
            QCOMPARE(p.Image.size(), p.Turns % 2 ? size.transposed() : size);
            QCOMPARE(p.Mask.size(), p.Image.size());
            QCOMPARE(QPoint(p.BodyX, p.BodyY), bodies[p.Turns]);
            // 6: the upright cut, turned.
            MakePiece(upright, p.HomeIndex, masks);
            TPieceInfo expected = upright.FPieces[size_t(p.HomeIndex)];
            for (int t = 0; t < p.Turns; ++t)
                TurnPiece(expected, W, H, {});
            QCOMPARE(p.Mask, expected.Mask);
            QCOMPARE(p.Image, expected.Image);
        }
        QVERIFY(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
    }

    void boardIsCoveredExactlyOnce_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("maskModal");
        // The pictures the game comes with, fitted as it fits them.
        QList<QPair<QString, QSize>> pictures;
        for (int id = 300; id <= 304; ++id) {
            const QImage sample = LoadBitmapResource(id);
            QVERIFY(!sample.isNull());
            pictures.append({ QStringLiteral("sample %1").arg(id), FittedSize(sample.width(), sample.height()) });
        }
        const QImage start(ExeFolder() + QStringLiteral("Sample.bmp"), "BMP");
        QVERIFY(!start.isNull());
        pictures.append({ QStringLiteral("start picture"), FittedSize(start.width(), start.height()) });
        struct TGrid {
            const char* Name;
            int Cols, Rows;
        };
        const TGrid levels[] = { { "basic", 4, 3 }, { "middle", 8, 6 }, { "advance", 12, 9 } };
        for (int set = 0; set < 4; ++set) {
            for (const auto& [name, size] : pictures)
                for (const TGrid& level : levels)
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 set %3").arg(name, level.Name).arg(set)))
                        << size << level.Cols << level.Rows << set;
            // Custom grids with odd cells both ways, and a small picture's
            // largest grid (a 3:4 picture fits as 300 x 400: cells 25 x 33).
            const struct {
                QSize Picture;
                TGrid Grid;
            } custom[] = { { { 499, 376 }, { "7 x 5", 7, 5 } }, { { 499, 376 }, { "11 x 3", 11, 3 } },
                { { 499, 376 }, { "2 x 2", 2, 2 } }, { { 499, 376 }, { "12 x 12", 12, 12 } },
                { { 499, 354 }, { "3 x 11", 3, 11 } }, { FittedSize(60, 80), { "small 12 x 12", 12, 12 } },
                { FittedSize(301, 400), { "high 9 x 12", 9, 12 } } };
            for (const auto& c : custom)
                QTest::newRow(qPrintable(QStringLiteral("%1 x %2 %3 set %4")
                                  .arg(c.Picture.width()).arg(c.Picture.height()).arg(c.Grid.Name).arg(set)))
                    << c.Picture << c.Grid.Cols << c.Grid.Rows << set;
        }
    }

    void boardIsCoveredExactlyOnce()
    {
        // Every pixel of the board belongs to exactly one piece at home, the
        // seams and the corners where four pieces meet included; the columns
        // and rows left over by the cell-size division belong to none.
        QFETCH(QSize, picture);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, maskModal);
        TBoard board = BoardOf(NumberedPicture(picture.width(), picture.height()), cols, rows);
        TRandom random;
        TErrorLog log;
        // The first puzzle after start and one after seeding.
        for (const uint32_t seconds : { 1u, 1700000000u }) {
            GenerateUpright(board, maskModal, random, seconds, log.Report());
            QVERIFY(log.Messages.isEmpty());
            const std::vector<int> counts = OwnerCounts(board);
            const int boardW = cols * board.FPieceWidth, boardH = rows * board.FPieceHeight;
            int wrong = 0;
            QString first;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    const int expected = x < boardW && y < boardH ? 1 : 0;
                    const int n = counts[size_t(y) * size_t(picture.width()) + size_t(x)];
                    if (n != expected && wrong++ == 0)
                        first = QStringLiteral("(%1, %2) owned by %3").arg(x).arg(y).arg(n);
                }
            QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 pixels wrong, first %2").arg(wrong).arg(first)));
        }
    }

    // Each piece is cut straight into its turned bitmaps, out of one block
    // of memory for the whole cut: it must come out byte for byte as cutting
    // upright into bitmaps of its own and turning it afterwards does, in the
    // first cut and in the next one on the memory the first let go. The
    // 24-bit picture takes the way without the one-pass copy; at 1 x 1 every
    // piece is whole.
    void cutIsTheUprightCutTurned_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::newRow("2 x 2") << NumberedPicture(100, 80) << 2 << 2;
        QTest::newRow("odd cells 5 x 4") << NumberedPicture(173, 141) << 5 << 4;
        QTest::newRow("one row 3 x 1") << NumberedPicture(151, 47) << 3 << 1;
        QTest::newRow("1 x 1") << NumberedPicture(61, 47) << 1 << 1;
        QTest::newRow("24-bit picture") << NumberedPicture(173, 141).convertToFormat(QImage::Format_RGB888) << 4 << 3;
    }

    void cutIsTheUprightCutTurned()
    {
        QFETCH(QImage, picture);
        QFETCH(int, cols);
        QFETCH(int, rows);
        for (const uint32_t seconds : { 1235u, 98765u }) {
            TBoard board = BoardOf(picture, cols, rows);
            TRandom random;
            TRecorder recorder;
            recorder.Seconds = seconds;
            GeneratePuzzle(&board, 0, random, recorder.Hooks());
            QVERIFY(recorder.Log.Messages.isEmpty());
            QCOMPARE(board.FPieces.size(), size_t(cols * rows));
            TEdgeMasks masks({});
            for (const TPieceInfo& cut : board.FPieces) {
                const QByteArray where = QByteArray::number(cut.HomeIndex);
                TBoard alone = BoardOf(picture, cols, rows);
                alone.FPieceCount = 1;
                TPieceInfo upright;
                upright.HomeIndex = cut.HomeIndex;
                upright.X = (cut.HomeIndex % cols) * alone.FPieceWidth;
                upright.Y = (cut.HomeIndex / cols) * alone.FPieceHeight;
                std::copy(std::begin(cut.Edges), std::end(cut.Edges), std::begin(upright.Edges));
                alone.FPieces = { upright };
                MakePiece(alone, 0, masks);
                TPieceInfo& expected = alone.FPieces[0];
                TurnPieceBy(expected, cut.Turns, alone.FPieceWidth, alone.FPieceHeight, {});
                QVERIFY2(cut.Image == expected.Image, where.constData());
                QVERIFY2(cut.Mask == expected.Mask, where.constData());
                QCOMPARE(QPoint(cut.BodyX, cut.BodyY), QPoint(expected.BodyX, expected.BodyY));
                QCOMPARE(QPoint(cut.X, cut.Y), QPoint(expected.X, expected.Y));
                QCOMPARE(cut.State, psInDrawer);
            }
            // A piece's bitmaps are its own: writing one leaves the others be.
            if (board.FPieces.size() > 1) {
                const QImage second = board.FPieces[1].Image.copy();
                board.FPieces[0].Image.fill(Qt::white);
                QCOMPARE(board.FPieces[1].Image, second);
            }
        }
    }

    void oneCellIsOneWholePiece()
    {
        const QImage picture = NumberedPicture(61, 47);
        TBoard board = BoardOf(picture, 1, 1);
        TRandom random;
        TRecorder recorder;
        GeneratePuzzle(&board, 0, random, recorder.Hooks());
        QCOMPARE(board.FPieces.size(), size_t(1));
        const TPieceInfo& p = board.FPieces[0];
        QCOMPARE(p.BodyX, 0);
        QCOMPARE(p.BodyY, 0);
        QImage expected = picture;
        for (int t = 0; t < p.Turns; ++t)
            expected = TurnBitmap(expected, {});
        QCOMPARE(p.Image, expected);
        QCOMPARE(p.Mask, NewBitmap(expected.width(), expected.height(), clWhitePixel));
    }

    void noBoardIsAnAssertion()
    {
        TRandom random;
        TRecorder recorder;
        try {
            GeneratePuzzle(nullptr, 0, random, recorder.Hooks());
            QFAIL("no error raised");
        } catch (const EAssertionFailed& e) {
            QCOMPARE(e.Message(), QStringLiteral("FBoxBitmap is empry"));
        }
        QVERIFY(recorder.Calls.isEmpty());
        QCOMPARE(random.State(), quint64(1));
    }

    void missingMaskSetIsReportedOncePerMask()
    {
        TBoard board = BoardOf(NumberedPicture(300, 300), 6, 6);
        TRandom random;
        TRecorder recorder;
        GeneratePuzzle(&board, 5, random, recorder.Hooks());
        QSet<int> ids;
        for (const TPieceInfo& p : board.FPieces)
            for (int e : p.Edges)
                if (e >= 0)
                    ids.insert(e);
        QCOMPARE(recorder.Log.Messages.size(), ids.size());
        QCOMPARE(int(board.FPieces.size()), 36);
        // Cutting went on: the pieces keep their whole margin strips.
        for (const TPieceInfo& p : board.FPieces)
            QCOMPARE(p.Mask.pixel(p.BodyX + 25, 0), clWhitePixel);
    }

    void mainWindowGeneratesWithItsGauge()
    {
        TTestEnvironment environment;
        Infobank::MaskModal = 0;
        TMainForm form;
        form.Board.FBoxBitmap = NumberedPicture(499, 376);
        form.Board.SetGrid(4, 3);
        form.Flow().NewGame(0);
        form.GeneratePuzzle();
        QVERIFY(!form.Flow().Running());
        QCOMPARE(form.Board.FPieceCount, 12);
        QCOMPARE(form.PercentPie->MaxValue(), 48);
        QCOMPARE(form.PercentPie->MinValue(), 0);
        QCOMPARE(form.PercentPie->Progress(), 48);
        QVERIFY(environment.Errors.isEmpty());

        // The form's own cutting operations report through the error box.
        QVERIFY(form.GetMask(140, 0).isNull());
        QCOMPARE(environment.Errors.size(), 1);
        QCOMPARE(form.GetMask(100, 1).size(), QSize(124, 125));
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, form.GetMask(-1, 0));
        TPieceInfo piece = form.Board.FPieces[0];
        const int turns = piece.Turns;
        form.TurnPiece(piece);
        QCOMPARE(piece.Turns, (turns + 1) % 4);
        QCOMPARE(form.TurnBitmap(QImage(3, 2, QImage::Format_RGB32)).size(), QSize(2, 3));
    }

    // The drawings the window keeps of its pieces go with the game, so that
    // the next cut does not find the last one's still held.
    void freedGameTakesItsDrawingsAlong()
    {
        TTestEnvironment environment;
        Infobank::MaskModal = 0;
        TMainForm form;
        form.Board.FBoxBitmap = NumberedPicture(499, 376);
        form.Board.SetGrid(4, 3);
        form.Flow().NewGame(0);
        form.GeneratePuzzle();
        for (int k = 0; k < 3; ++k)
            QVERIFY(!form.FRaisedCache.Of(k, form.Board.FPieces[size_t(k)], 1).Image.isNull());
        QCOMPARE(form.FRaisedCache.Kept(), size_t(3));
        form.FreePieces();
        QCOMPARE(form.FRaisedCache.Kept(), size_t(0));
        QVERIFY(environment.Errors.isEmpty());
    }
};

QTEST_MAIN(TestGenerate)
#include "test_generate.moc"
