// The unfinished game: its file round trip at every level, grid, mask set and
// picture; damaged files moved aside with one message; the window closing
// mid-game and a new window taking the game up again.

#include "pictures/fitting.h"
#include "platform/gauge.h"
#include "platform/resources.h"
#include "platform/tickcount.h"
#include "play/interaction.h"
#include "puzzle/generate.h"
#include "puzzle/random.h"
#include "puzzle/rotation.h"
#include "puzzle_fixture.h"
#include "shell/main_form.h"
#include "store/infobank.h"
#include "store/input_name.h"
#include "store/records.h"
#include "store/saved_game.h"
#include "testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

namespace {

uint32_t Now = 1000;

// A picture with the detail and noise of a photograph.
QImage PhotoLike(int width, int height, uint32_t seed)
{
    QImage picture(width, height, QImage::Format_RGB32);
    uint32_t s = seed;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            s = s * 1664525u + 1013904223u;
            const int noise = int(s >> 28);
            row[x] = qRgb((x * 255 / width + noise) & 0xFF, (y * 255 / height + noise) & 0xFF, ((x + y) / 3 + noise) & 0xFF);
        }
    }
    return picture;
}

// A game in the middle: some pieces fixed, some loose (turned or not), the
// rest in the drawer, the stacking order stirred by picking pieces up.
void PlayPartOf(TBoard& board)
{
    const auto report = [](const std::exception& e) { QFAIL(e.what()); };
    const int n = board.FPieceCount;
    for (int i = 0; i < n; ++i) {
        TPieceInfo& piece = board.FPieces[size_t(i)];
        switch (i % 4) {
        case 0: // fixed
            TurnPieceBy(piece, (4 - piece.Turns) % 4, board.FPieceWidth, board.FPieceHeight, report);
            FixPiece(board, piece);
            break;
        case 1: // loose, as it came (often turned)
            piece.State = psOnBoard;
            piece.X = 40 + 7 * i;
            piece.Y = 300 + 3 * i;
            break;
        case 2: // loose, turned once more
            TurnPiece(piece, board.FPieceWidth, board.FPieceHeight, report);
            piece.State = psOnBoard;
            piece.X = -5 + i;
            piece.Y = 11 * i;
            break;
        default: // left in the drawer, once picked up there
            piece.X = 3;
            piece.Y = 9 * i;
            break;
        }
    }
    for (int i = 0; i < n; i += 3)
        board.PopupBlock(i);
}

TBoard MakeGame(const QImage& picture, int cols, int rows, int maskModal, uint32_t seconds, int scalePercent = 100)
{
    TBoard board = BoardOf(picture, cols, rows);
    // The scale decides the bevel of the pieces fixed below.
    board.FGeometry.ScalePercent = scalePercent;
    TRandom random;
    TGenerateHooks hooks;
    hooks.ShowError = [](const std::exception& e) { QFAIL(e.what()); };
    hooks.Clock = [seconds] { return seconds; };
    GeneratePuzzle(&board, maskModal, random, hooks);
    PlayPartOf(board);
    return board;
}

// Every field of every piece, the bitmaps pixel for pixel.
void CompareBoards(const TBoard& a, const TBoard& b)
{
    QCOMPARE(b.FGeometry, a.FGeometry);
    QCOMPARE(b.FBoxBitmap.size(), a.FBoxBitmap.size());
    QCOMPARE(b.FBoxBitmap.convertToFormat(QImage::Format_RGB32), a.FBoxBitmap.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(b.FBoardLeft, a.FBoardLeft);
    QCOMPARE(b.FBoardTop, a.FBoardTop);
    QCOMPARE(b.FCols, a.FCols);
    QCOMPARE(b.FRows, a.FRows);
    QCOMPARE(b.FPieceWidth, a.FPieceWidth);
    QCOMPARE(b.FPieceHeight, a.FPieceHeight);
    QCOMPARE(b.FPieceCount, a.FPieceCount);
    QCOMPARE(b.FPieces.size(), a.FPieces.size());
    for (size_t i = 0; i < a.FPieces.size(); ++i) {
        const TPieceInfo& p = a.FPieces[i];
        const TPieceInfo& q = b.FPieces[i];
        const QByteArray where = "piece at stacking place " + QByteArray::number(qulonglong(i));
        QVERIFY2(q.HomeIndex == p.HomeIndex, where);
        QVERIFY2(q.State == p.State, where);
        QVERIFY2(q.X == p.X && q.Y == p.Y, where);
        QVERIFY2(q.BodyX == p.BodyX && q.BodyY == p.BodyY, where);
        QVERIFY2(q.Turns == p.Turns, where);
        QVERIFY2(std::equal(std::begin(p.Edges), std::end(p.Edges), std::begin(q.Edges)), where);
        QVERIFY2(q.Mask == p.Mask, where + " mask");
        QVERIFY2(q.Image == p.Image, where + " image");
    }
}

// Offsets in the file of the numbers the bad-file table edits.
constexpr int AtVersion = 8;
constexpr int AtBody = SavedGameHeaderSize;
constexpr int AtCols = AtBody + 32;
constexpr int AtWidth = AtBody + 40;
constexpr int AtPictureSize = AtBody + 48;

uint32_t U32At(const QByteArray& bytes, int at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void SetU32(QByteArray& bytes, int at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = char((v >> (8 * k)) & 0xFF);
}

// The checksum over an edited body made right again, so that the reader's
// other checks are what catches the edit.
void Reseal(QByteArray& bytes)
{
    // The same CRC-32 as the file's, computed the slow way.
    uint32_t c = 0xFFFFFFFFu;
    for (qsizetype i = AtBody; i < bytes.size(); ++i) {
        c ^= uint8_t(bytes[i]);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    SetU32(bytes, 20, c ^ 0xFFFFFFFFu);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A window whose start picture is a fixed test picture.
class TTestForm : public TMainForm {
public:
    QString StartPictureFile() const override { return Picture; }
    QString Picture;
};

} // namespace

namespace {

// Answers the name box with a name and closes whatever follows.
void NameThenClose(QWidget* modal)
{
    if (auto* name = qobject_cast<TInputNameDlg*>(modal)) {
        QTest::keyClicks(name->NameEdit, "Di");
        QTest::keyClick(name->NameEdit, Qt::Key_Return);
    } else {
        modal->close();
    }
}

} // namespace

class TestSavedGame : public QObject {
    Q_OBJECT

    TTestEnvironment* Env = nullptr;

    QByteArray ValidBasicGame()
    {
        const TBoard board = MakeGame(PhotoLike(500, 400, 5), 4, 3, 0, 77);
        return SerializeGame(board, TGameProgress { 0, 123456 });
    }

private slots:
    void init()
    {
        Env = new TTestEnvironment;
        Env->ClearSettings();
        Infobank::LoadSettings();
        Now = 1000;
        SetTickSource([] { return Now; });
    }
    void cleanup()
    {
        SetTickSource({});
        delete Env;
        Env = nullptr;
    }

    void roundTrip_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("level");
        QTest::addColumn<QSize>("grid");
        QTest::addColumn<int>("maskModal");
        QTest::addColumn<int>("scale");
        const QImage wide = FitPicture(PhotoLike(400, 301, 1)); // 499 x 376
        const QImage upright = FitPicture(PhotoLike(300, 400, 2));
        QTest::newRow("basic") << wide << 0 << QSize(4, 3) << 0 << 100;
        QTest::newRow("middle") << wide << 1 << QSize(8, 6) << 0 << 100;
        QTest::newRow("advance") << wide << 2 << QSize(12, 9) << 0 << 100;
        QTest::newRow("advance upright") << upright << 2 << QSize(9, 12) << 2 << 100;
        QTest::newRow("custom 7 x 5") << wide << 3 << QSize(7, 5) << 0 << 100;
        QTest::newRow("custom 12 x 12") << wide << 3 << QSize(12, 12) << 3 << 100;
        for (int set = 0; set < 4; ++set)
            QTest::newRow(qPrintable(QStringLiteral("mask set %1").arg(set))) << wide << 1 << QSize(8, 6) << set << 100;
        QTest::newRow("sample picture") << FitPicture(LoadBitmapResource(301)) << 0 << QSize(4, 3) << 1 << 100;
        QTest::newRow("own picture, odd size") << FitPicture(PhotoLike(1234, 567, 3)) << 3 << QSize(5, 7) << 2 << 100;
        QTest::newRow("scale 150 %") << PhotoLike(750, 600, 4) << 0 << QSize(4, 3) << 0 << 150;
    }

    void roundTrip()
    {
        QFETCH(QImage, picture);
        QFETCH(int, level);
        QFETCH(QSize, grid);
        QFETCH(int, maskModal);
        QFETCH(int, scale);
        TBoard board = MakeGame(picture, grid.width(), grid.height(), maskModal, 4242, scale);
        const TGameProgress progress { level, 3723000u + uint32_t(level) };

        const QByteArray bytes = SerializeGame(board, progress);
        const TLoadedGame loaded = ParseSavedGame(bytes);
        QVERIFY2(loaded.Ok, qPrintable(loaded.Error));
        QCOMPARE(loaded.Progress.Level, level);
        QCOMPARE(loaded.Progress.Elapsed, progress.Elapsed);
        CompareBoards(board, loaded.Board);
        if (QTest::currentTestFailed())
            return;
        // Written again, the file is the same to the byte.
        QCOMPARE(SerializeGame(loaded.Board, loaded.Progress), bytes);
    }

    // The largest game on the classic board, on a picture that compresses
    // badly, stays well under a megabyte; a sample picture far under it.
    void fileIsSmall()
    {
        const TBoard noisy = MakeGame(FitPicture(PhotoLike(500, 400, 9)), 12, 12, 0, 1);
        const qsizetype noisySize = SerializeGame(noisy, {}).size();
        QVERIFY2(noisySize < 800 * 1024, qPrintable(QString::number(noisySize)));
        const TBoard sample = MakeGame(FitPicture(LoadBitmapResource(300)), 12, 12, 0, 1);
        const qsizetype sampleSize = SerializeGame(sample, {}).size();
        QVERIFY2(sampleSize < 500 * 1024, qPrintable(QString::number(sampleSize)));
    }

    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = ValidBasicGame();
        QTest::newRow("empty") << QByteArray();
        for (int cut : { 7, 23, 24, 60, 80, 1000 })
            QTest::newRow(qPrintable(QStringLiteral("cut at %1").arg(cut))) << good.left(cut);
        QTest::newRow("cut one short") << good.left(good.size() - 1);
        QTest::newRow("cut in the pieces") << good.left(good.size() - 100);
        QTest::newRow("a byte more") << good + 'x';
        QTest::newRow("not ours") << QByteArray("PK\x03\x04 this is a zip file, not a game").append(QByteArray(200, 'z'));

        QByteArray newer = good;
        SetU32(newer, AtVersion, SavedGameVersion + 1);
        QTest::newRow("newer version") << newer;
        QByteArray edited = good;
        edited[edited.size() - 30] = char(edited[edited.size() - 30] ^ 0x10);
        QTest::newRow("edited, checksum wrong") << edited;

        auto sealed = [&good](int at, uint32_t value) {
            QByteArray bytes = good;
            SetU32(bytes, at, value);
            Reseal(bytes);
            return bytes;
        };
        QTest::newRow("huge piece count") << [&] {
            QByteArray bytes = good;
            SetU32(bytes, AtPictureSize + 4 + int(U32At(good, AtPictureSize)), 0xFFFFFFF0u);
            Reseal(bytes);
            return bytes;
        }();
        QTest::newRow("huge picture size") << sealed(AtPictureSize, 0x7FFFFFFFu);
        QTest::newRow("huge grid") << sealed(AtCols, 100000);
        QTest::newRow("huge picture width") << sealed(AtWidth, 0xFFFFFFFFu);
        QTest::newRow("level unknown") << sealed(AtBody, 7);
        QTest::newRow("geometry not valid") << sealed(AtBody + 20, 5000); // scale 5000 %
        // The picture (499 x 376 wide) at Middle would be 8 x 6, not 4 x 3.
        QTest::newRow("grid not matching the picture") << sealed(AtBody, 1);
        QTest::newRow("picture not the stated size") << sealed(AtWidth, 498);
        {
            // A grid the picture is upright for, on a wide picture.
            const TBoard board = MakeGame(PhotoLike(500, 400, 6), 3, 4, 0, 1);
            QTest::newRow("basic grid of an upright picture") << SerializeGame(board, TGameProgress { 0, 1 });
        }
        {
            // A picture far smaller than the box it claims to fill.
            const TBoard board = MakeGame(PhotoLike(200, 100, 7), 4, 3, 0, 1);
            QTest::newRow("picture not fitted to the board") << SerializeGame(board, TGameProgress { 0, 1 });
        }
        {
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            board.FPieces[0].HomeIndex = board.FPieces[1].HomeIndex;
            QTest::newRow("two pieces of one cell") << SerializeGame(board, TGameProgress { 0, 1 });
        }
        {
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            for (TPieceInfo& piece : board.FPieces)
                if (piece.HomeIndex == 5)
                    piece.Edges[1] ^= 2; // no longer the partner of its right neighbour
            QTest::newRow("neighbours not fitting") << SerializeGame(board, TGameProgress { 0, 1 });
        }
        {
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            for (TPieceInfo& piece : board.FPieces)
                if (piece.State == psFixed) {
                    piece.X += 9;
                    break;
                }
            QTest::newRow("fixed piece off its home") << SerializeGame(board, TGameProgress { 0, 1 });
        }
        {
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            board.FPieces[2].BodyX += 1;
            QTest::newRow("body offset not as cut") << SerializeGame(board, TGameProgress { 0, 1 });
        }
        {
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            board.FPieces[3].Turns = 4;
            QTest::newRow("five turns") << SerializeGame(board, TGameProgress { 0, 1 });
        }
        {
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            board.FPieces[4].X = 1 << 30;
            QTest::newRow("piece far away") << SerializeGame(board, TGameProgress { 0, 1 });
        }
    }

    // Each is moved aside as it was, and the next start finds no saved game.
    void badFiles()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!ParseSavedGame(bytes).Ok);
        TScratchFolder folder;
        const QString path = folder.Path(QStringLiteral("unfinished-game.dat"));
        QVERIFY(folder.Write(QStringLiteral("unfinished-game.dat.bad"), "an older damaged game"));
        QVERIFY(folder.Write(QStringLiteral("unfinished-game.dat"), bytes));
        TGameKeeper keeper(path);
        const TResumeResult result = keeper.Resume();
        QCOMPARE(int(result.Status), int(TResumeStatus::Bad));
        QVERIFY(!result.Game.Error.isEmpty());
        QCOMPARE(result.MovedTo, path + QStringLiteral(".bad"));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(ReadAll(result.MovedTo), bytes);
        QCOMPARE(int(keeper.Resume().Status), int(TResumeStatus::None));
    }

    void keeperWritesInOrder()
    {
        TScratchFolder folder;
        const QString path = folder.Path(QStringLiteral("deeper/unfinished-game.dat"));
        TBoard board = MakeGame(PhotoLike(500, 400, 10), 8, 6, 1, 1);
        {
            TGameKeeper keeper(path);
            QCOMPARE(int(keeper.Resume().Status), int(TResumeStatus::None));
            keeper.Save(board, TGameProgress { 1, 1000 });
            keeper.Flush();
            QCOMPARE(ReadAll(path), SerializeGame(board, TGameProgress { 1, 1000 }));
            // A save and a discard right after: the discard wins.
            keeper.Save(board, TGameProgress { 1, 2000 });
            keeper.Discard();
            keeper.Flush();
            QVERIFY(!QFile::exists(path));
            // The board changes after the save was asked for: the file
            // holds the game as it was asked.
            keeper.Save(board, TGameProgress { 1, 3000 });
            const QByteArray asked = SerializeGame(board, TGameProgress { 1, 3000 });
            board.FPieces[0].X += 50;
            board.PopupBlock(0);
            keeper.Flush();
            QCOMPARE(ReadAll(path), asked);
            // Going away, the keeper finishes what it was asked.
            keeper.Save(board, TGameProgress { 1, 4000 });
        }
        const TLoadedGame loaded = ParseSavedGame(ReadAll(path));
        QVERIFY2(loaded.Ok, qPrintable(loaded.Error));
        QCOMPARE(loaded.Progress.Elapsed, 4000u);
        CompareBoards(board, loaded.Board);
        // No temporary file is left beside it.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList { "unfinished-game.dat" });
    }

    // Closing mid-game writes the game; the next window brings it back
    // paused, with its clock, gauge and level; the first move or Space
    // starts the clock from the saved time.
    void windowClosesAndResumes()
    {
        Infobank::Level = 2;
        Infobank::SaveSettings();
        TBoard before;
        uint32_t savedTime = 0;
        QString file;
        {
            TMainForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(form.CmAdvance->Checked());
            form.CmResetClick();
            PlayPartOf(form.Board);
            form.UpdateProgress();
            Now += 65500; // a minute of play
            form.ClockTimerTimer();
            Now += 700;
            savedTime = form.Flow().PlayedTime();
            QCOMPARE(savedTime, 66200u);
            before = form.Board;
            file = form.SavedGameFile();
            form.close();
            QVERIFY(QFile::exists(file));
        }
        Infobank::Level = 0; // the settings were saved at closing; their level is the game's
        Infobank::LoadSettings();
        QCOMPARE(Infobank::Level, 2);
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(Env->Errors, QStringList());
        CompareBoards(before, form.Board);
        QVERIFY(form.CmAdvance->Checked());
        QVERIFY(form.Flow().Waiting() && !form.Flow().Completed());
        QCOMPARE(form.Flow().Elapsed(), savedTime);
        QCOMPARE(form.TimerText->text(), QStringLiteral("00:01:06"));
        QCOMPARE(form.PercentPie->MaxValue(), 108);
        QCOMPARE(form.PercentPie->Progress(), FixedCount(before));
        QVERIFY(!form.ClockTimer->isActive());
        // Waiting counts nothing, minimized or not.
        Now += 50000;
        form.AppMinimize();
        form.AppRestore();
        QVERIFY(!form.ClockTimer->isActive());
        QCOMPARE(form.Flow().PlayedTime(), savedTime);
        // Space lets it go on.
        form.CmPauseClick();
        QVERIFY(!form.Flow().Waiting());
        QVERIFY(form.ClockTimer->isActive());
        QVERIFY(!form.isMinimized());
        Now += 3000;
        form.ClockTimerTimer();
        QCOMPARE(form.Flow().Elapsed(), savedTime + 3000);
    }

    void firstMoveStartsTheClock()
    {
        {
            TMainForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.CmResetClick();
            form.close();
        }
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Flow().Waiting());
        QCOMPARE(form.PercentPie->Progress(), 0);
        // A press beside the pieces only gives the window the keyboard.
        form.PlayPaintBoxMouseDown(Qt::LeftButton, {}, 300, 300);
        form.PlayPaintBoxMouseUp(Qt::LeftButton, {}, 300, 300);
        QVERIFY(form.Flow().Waiting());
        QVERIFY(!form.ClockTimer->isActive());
        // A press on a piece is the first move.
        const int x = form.FSlotWidth / 2, y = form.FSlotHeight / 2;
        QVERIFY(form.DrawerPieceAt(x, y) >= 0);
        form.DrawerPaintBoxMouseDown(Qt::LeftButton, {}, x, y);
        form.DrawerPaintBoxMouseUp(Qt::LeftButton, {}, x, y);
        QVERIFY(!form.Flow().Waiting());
        QVERIFY(form.ClockTimer->isActive());
    }

    // Replay, a level command and a finished game whose time was entered
    // each leave no saved game behind.
    void newGameOrFinishDiscards_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("replay") << 0;
        QTest::newRow("level command") << 1;
        QTest::newRow("finished") << 2;
    }

    void newGameOrFinishDiscards()
    {
        QFETCH(int, how);
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.CmSound->SetChecked(false);
        form.CmResetClick();
        form.SaveGame(true);
        QVERIFY(QFile::exists(form.SavedGameFile()));
        if (how == 0) {
            form.CmResetClick();
        } else if (how == 1) {
            form.CmMiddleClick();
            QTRY_VERIFY(form.Board.FPieceCount == 48);
        } else {
            for (TPieceInfo& piece : form.Board.FPieces) {
                while (piece.Turns != 0)
                    form.TurnPiece(piece);
                FixPiece(form.Board, piece);
            }
            form.UpdateProgress();
            QVERIFY(form.Flow().Completed());
            Now += 1500;
            form.ClockTimerTimer(); // notices the end: the celebration begins
            QVERIFY(!form.Flow().Running());
            // Kept, won, until its time is entered.
            form.Keeper().Flush();
            QVERIFY(QFile::exists(form.SavedGameFile()));
            TModalDriver driver(NameThenClose);
            for (int tick = 0; tick < 6; ++tick)
                form.ClockTimerTimer();
            QCOMPARE(driver.Seen, (QStringList { "新的排行", "分數排行榜" }));
        }
        form.Keeper().Flush();
        QVERIFY(!QFile::exists(form.SavedGameFile()));
        // Nothing is written at closing either, unless a new game runs.
        form.close();
        QCOMPARE(QFile::exists(form.SavedGameFile()), how != 2);
    }

    // A game closed between its last piece and the clock's next tick comes
    // back to finish: celebrated, its time entered once.
    void closedJustAfterTheLastPiece()
    {
        {
            TMainForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.CmResetClick();
            for (TPieceInfo& piece : form.Board.FPieces) {
                while (piece.Turns != 0)
                    form.TurnPiece(piece);
                FixPiece(form.Board, piece);
            }
            form.UpdateProgress();
            Now += 42000;
            form.close();
        }
        TMainForm form;
        form.CmSound->SetChecked(false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Flow().Completed() && form.Flow().Phase() == TFlowPhase::Won);
        QVERIFY(form.ClockTimer->isActive());
        Now += 1500; // the next tick counts no more time
        form.ClockTimerTimer();
        QVERIFY(!form.Flow().Running());
        QCOMPARE(form.Flow().Elapsed(), 42000u);
        TModalDriver driver(NameThenClose);
        for (int tick = 0; tick < 6; ++tick)
            form.ClockTimerTimer();
        QCOMPARE(driver.Seen, (QStringList { "新的排行", "分數排行榜" }));
        QCOMPARE(Infobank::BasicRecorderTimer[0], 42);
        form.Keeper().Flush();
        QVERIFY(!QFile::exists(form.SavedGameFile()));
    }

    // Every half minute of play the game is written, never with a piece in
    // the air.
    void writtenEveryHalfMinute()
    {
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.CmResetClick();
        const QString file = form.SavedGameFile();
        Now += 20000;
        form.ClockTimerTimer();
        form.Keeper().Flush();
        QVERIFY(!QFile::exists(file));
        Now += 10000;
        form.ClockTimerTimer();
        form.Keeper().Flush();
        QVERIFY(QFile::exists(file));
        TLoadedGame loaded = ParseSavedGame(ReadAll(file));
        QVERIFY(loaded.Ok);
        QCOMPARE(loaded.Progress.Elapsed, 30000u);
        // Minimizing writes it too.
        QFile::remove(file);
        Now += 1000;
        form.AppMinimize();
        form.Keeper().Flush();
        loaded = ParseSavedGame(ReadAll(file));
        QVERIFY(loaded.Ok);
        QCOMPARE(loaded.Progress.Elapsed, 31000u);
    }

    // A damaged saved game: moved aside, one sentence, the start as
    // designed, the settings and the high scores as they were.
    void badFileAtStart()
    {
        Infobank::BasicRecorder[0] = QStringLiteral("Ming");
        Infobank::BasicRecorderTimer[0] = 61;
        Infobank::Level = 1;
        Infobank::SaveSettings();
        const QByteArray settings = ReadAll(Env->SettingsFile());
        QString file;
        {
            TMainForm probe;
            file = probe.SavedGameFile();
        }
        QDir().mkpath(QFileInfo(file).absolutePath());
        QByteArray bad = ValidBasicGame();
        bad.chop(10);
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bad);
        }
        {
            TMainForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QTRY_COMPARE(Env->Errors.size(), 1);
            QVERIFY(Env->Errors[0].contains(QStringLiteral("未完成的遊戲")));
            QCOMPARE(Env->Errors[0].count(QStringLiteral("。")), 1);
            QVERIFY(!form.Board.HasPieces());
            QVERIFY(!form.Flow().Running());
            QVERIFY(!form.Board.FBoxBitmap.isNull()); // the start picture shows
            QVERIFY(form.CmMiddle->Checked());
            QVERIFY(!QFile::exists(file));
            QCOMPARE(ReadAll(file + QStringLiteral(".bad")), bad);
            QCOMPARE(ReadAll(Env->SettingsFile()), settings);
            form.close();
        }
        QCOMPARE(ReadAll(Env->SettingsFile()), settings);
        // Told once: the next start says nothing.
        TMainForm again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTest::qWait(50);
        QCOMPARE(Env->Errors.size(), 1);
    }
};

QTEST_MAIN(TestSavedGame)
#include "test_saved_game.moc"
