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
#include "store/won_game.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <sys/stat.h>
#include <zlib.h>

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

TBoard MakeGame(const QImage& picture, int cols, int rows, int maskModal, uint32_t seconds, int scalePercent = 100,
    const TBoardGeometry* geometry = nullptr)
{
    TBoard board = BoardOf(picture, cols, rows);
    // The scale decides the bevel of the pieces fixed below.
    board.FGeometry.ScalePercent = scalePercent;
    if (geometry)
        board.FGeometry = *geometry;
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

// A body edited and made whole again: its length in the header and its
// checksum agree with it.
void ResealBody(QByteArray& bytes)
{
    SetU32(bytes, 16, uint32_t(bytes.size() - AtBody));
    Reseal(bytes);
}

// PNGs made by hand, chunk by chunk, as another writer than the game's
// could make them.
QByteArray BigEndian(uint32_t v)
{
    const char bytes[4] = { char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF) };
    return QByteArray(bytes, 4);
}

QByteArray Chunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return BigEndian(uint32_t(data.size())) + typed
        + BigEndian(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

// The rows of a picture as a PNG holds them: a filter byte (none), then red,
// green, blue (and alpha) of every pixel.
QByteArray RawRows(const QImage& picture, bool alpha = false)
{
    QByteArray raw;
    for (int y = 0; y < picture.height(); ++y) {
        raw.append('\0');
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            raw.append(char(qRed(p))).append(char(qGreen(p))).append(char(qBlue(p)));
            if (alpha)
                raw.append(char(0xFF));
        }
    }
    return raw;
}

// Deflated as zlib does; without its end when told so.
QByteArray Deflate(const QByteArray& raw, bool end = true)
{
    z_stream z {};
    deflateInit(&z, 6);
    QByteArray out(qsizetype(deflateBound(&z, uLong(raw.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, end ? Z_FINISH : Z_SYNC_FLUSH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

QByteArray PngOf(QSize size, const QByteArray& data, char colourType = 2)
{
    const QByteArray header = BigEndian(uint32_t(size.width())) + BigEndian(uint32_t(size.height()))
        + QByteArray(1, 8) + QByteArray(1, colourType) + QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", data) + Chunk("IEND", {});
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A window whose unfinished game lives where the test says.
class TPlacedForm : public TMainForm {
public:
    QString SavedGameFile() const override { return Place; }
    QString Place;
};

// A window whose start picture is a fixed test picture.
class TTestForm : public TMainForm {
public:
    QString StartPictureFile() const override { return Picture; }
    QString Picture;
};

// A disk that refuses what a test names: "replace" (no file can be written
// in the folder), "remove", "rename", "empty" (the file itself read-only),
// "note" (the settings read-only), or has room for capacity bytes only.
struct TFaults {
    QStringList Broken;
    qint64 Capacity = -1;
    QString Note;
};

TKeeperDisk FaultyDisk(TFaults& f)
{
    const TKeeperDisk real = RealKeeperDisk();
    TKeeperDisk d = real;
    d.Replace = [&f, real](const QString& file, const QByteArray& bytes, QString& why) {
        if (f.Broken.contains("replace")) {
            why = QStringLiteral("Permission denied");
            return false;
        }
        // The new file is written beside the old one: both must fit.
        if (f.Capacity >= 0 && QFileInfo(file).size() + bytes.size() > f.Capacity) {
            why = QStringLiteral("No space left on device");
            return false;
        }
        return real.Replace(file, bytes, why);
    };
    d.Remove = [&f, real](const QString& file) {
        if (f.Broken.contains("remove") && QFileInfo::exists(file))
            return false;
        return real.Remove(file);
    };
    d.Empty = [&f, real](const QString& file) { return !f.Broken.contains("empty") && real.Empty(file); };
    d.Rename = [&f, real](const QString& from, const QString& to) { return !f.Broken.contains("rename") && real.Rename(from, to); };
    d.ReadNote = [&f] { return f.Note; };
    d.WriteNote = [&f](const QString& note) {
        if (f.Broken.contains("note"))
            return false;
        f.Note = note;
        return true;
    };
    return d;
}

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

    // 1,600 pieces on the huge board at 2x: a version 2 file that comes
    // back exactly, through the keeper too; grids within 12 x 12 stay
    // version 1, for older copies of the game.
    void largestGridRoundTrips_data()
    {
        QTest::addColumn<QSize>("grid");
        QTest::addColumn<uint32_t>("version");
        QTest::newRow("40 x 40") << QSize(40, 40) << 2u;
        QTest::newRow("13 x 2") << QSize(13, 2) << 2u;
        QTest::newRow("6 x 30, the rows alone beyond 12") << QSize(6, 30) << 2u;
        QTest::newRow("2 x 13") << QSize(2, 13) << 2u;
        QTest::newRow("12 x 12") << QSize(12, 12) << 1u;
    }

    void largestGridRoundTrips()
    {
        QFETCH(QSize, grid);
        QFETCH(uint32_t, version);
        const TBoardGeometry g = MakeBoardGeometry(bsHuge, {}, 2.0);
        const TBoard board = MakeGame(PhotoLike(2000, 1600, 14), grid.width(), grid.height(), 1, 99, 200, &g);
        const TGameProgress progress { 3, 4567890u };
        const QByteArray bytes = SerializeGame(board, progress);
        QCOMPARE(U32At(bytes, AtVersion), version);
        const TLoadedGame loaded = ParseSavedGame(bytes);
        QVERIFY2(loaded.Ok, qPrintable(loaded.Error));
        CompareBoards(board, loaded.Board);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(SerializeGame(loaded.Board, loaded.Progress), bytes);
        TScratchFolder folder;
        const QString path = folder.Path(QStringLiteral("unfinished-game.dat"));
        {
            TGameKeeper keeper(path);
            keeper.Save(board, progress);
        }
        TGameKeeper keeper(path);
        TResumeResult resumed = keeper.Resume();
        QCOMPARE(int(resumed.Status), int(TResumeStatus::Ready));
        QCOMPARE(resumed.Game.Progress.Elapsed, progress.Elapsed);
        CompareBoards(board, resumed.Game.Board);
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

    // Every check of the reader, each with a file that only it refuses:
    // every other field is plausible (the checksum made right again after
    // an edit), and the reason given is that check's own.
    void eachCheckHasItsOwnCase_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray good = ValidBasicGame();
        const int atCount = AtPictureSize + 4 + int(U32At(good, AtPictureSize));
        const int atPieces = atCount + 4;
        auto sealed = [&good](int at, uint32_t value) {
            QByteArray bytes = good;
            SetU32(bytes, at, value);
            Reseal(bytes);
            return bytes;
        };
        // The stacking place of the piece whose home is that cell.
        auto pieceOf = [](const TBoard& board, int home) {
            for (size_t i = 0; i < board.FPieces.size(); ++i)
                if (board.FPieces[i].HomeIndex == home)
                    return int(i);
            return -1;
        };
        QTest::newRow("shorter than a header") << good.left(23) << "shorter than its header";
        QTest::newRow("not ours") << QByteArray("PK\x03\x04 this is a zip file, not a game").append(QByteArray(200, 'z'))
                                  << "not a saved game";
        QByteArray newer = good;
        SetU32(newer, AtVersion, SavedGameVersion + 1);
        QTest::newRow("newer version") << newer << "format version";
        QByteArray zero = good;
        SetU32(zero, AtVersion, 0);
        QTest::newRow("version 0") << zero << "format version";
        QByteArray flagged = good;
        SetU32(flagged, 12, 1);
        QTest::newRow("unknown flags") << flagged << "unknown flags";
        QTest::newRow("cut short") << good.left(good.size() - 1) << "bytes of body";
        QTest::newRow("a byte more") << good + 'x' << "bytes of body";
        {
            // The time played is any number: only the checksum knows it was
            // changed.
            QByteArray bytes = good;
            SetU32(bytes, AtBody + 4, U32At(bytes, AtBody + 4) + 1000);
            QVERIFY(ParseSavedGame([&] { QByteArray b = bytes; Reseal(b); return b; }()).Ok);
            QTest::newRow("wrong checksum, every field plausible") << bytes << "checksum";
        }
        {
            QByteArray bytes = good.left(AtBody + 40);
            ResealBody(bytes);
            QTest::newRow("body ends in the numbers") << bytes << "cut short in the game's numbers";
        }
        QTest::newRow("level unknown") << sealed(AtBody, 4) << "level";
        QTest::newRow("scale 5000 %") << sealed(AtBody + 20, 5000) << "board geometry";
        QTest::newRow("a box of more pixels than the huge board at 4x")
            << [&] {
                   QByteArray bytes = good;
                   SetU32(bytes, AtBody + 12, 4001); // 4001 x 3200 board pixels at 100 %
                   SetU32(bytes, AtBody + 16, 3200);
                   Reseal(bytes);
                   return bytes;
               }()
            << "board geometry";
        QTest::newRow("board far from the corner") << sealed(AtBody + 24, 5000) << "board offset";
        QTest::newRow("grid 41 wide") << sealed(AtCols, 41) << "grid";
        {
            // A 13 x 12 game is a version 2 file; called version 1 it is
            // refused for its grid alone.
            const TBoard board = MakeGame(FitPicture(PhotoLike(650, 600, 11)), 13, 12, 0, 1);
            QByteArray bytes = SerializeGame(board, TGameProgress { 3, 1 });
            QCOMPARE(U32At(bytes, AtVersion), 2u);
            QVERIFY(ParseSavedGame(bytes).Ok);
            SetU32(bytes, AtVersion, 1);
            QTest::newRow("grid beyond 12 in a version 1 file") << bytes << "grid";
        }
        QTest::newRow("picture wider than its box") << sealed(AtWidth, 501) << "picture 501";
        {
            const TBoard board = MakeGame(PhotoLike(200, 100, 7), 4, 3, 0, 1);
            QTest::newRow("picture not fitted to the board") << SerializeGame(board, TGameProgress { 0, 1 }) << "picture 200";
        }
        QTest::newRow("grid not the level's") << sealed(AtBody, 1) << "grid does not match";
        QTest::newRow("picture bytes beyond the end") << sealed(AtPictureSize, 0x7FFFFFFFu) << "cut short in the picture";
        {
            QByteArray bytes = good.left(atCount);
            ResealBody(bytes);
            QTest::newRow("no piece count") << bytes << "cut short before the pieces";
        }
        QTest::newRow("piece count not the grid's") << sealed(atCount, 13) << "13 pieces";
        {
            QByteArray bytes = good + QByteArray(SavedPieceSize - 1, '\0');
            ResealBody(bytes);
            QTest::newRow("piece records followed by more") << bytes << "piece records";
        }
        {
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            // The first piece a copy of the second's home and edges.
            board.FPieces[0].HomeIndex = board.FPieces[1].HomeIndex;
            std::copy(std::begin(board.FPieces[1].Edges), std::end(board.FPieces[1].Edges), std::begin(board.FPieces[0].Edges));
            QTest::newRow("two pieces of one cell") << SerializeGame(board, TGameProgress { 0, 1 }) << "home cells";
        }
        QTest::newRow("home cell beyond the grid") << sealed(atPieces, 12) << "home cells";
        {
            QByteArray bytes = good;
            bytes[atPieces + 4] = 3; // dragging is never saved
            Reseal(bytes);
            QTest::newRow("piece state 3") << bytes << "piece state";
        }
        QTest::newRow("four turns") << sealed(atPieces + 21, 4) << "piece turns";
        {
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            for (TPieceInfo& piece : board.FPieces)
                if (piece.State == psFixed) {
                    piece.Turns = 1; // body and place kept: only the turn tells
                    break;
                }
            QTest::newRow("a fixed piece turned") << SerializeGame(board, TGameProgress { 0, 1 }) << "piece turns";
        }
        {
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            board.FPieces[4].X = 1 << 30;
            QTest::newRow("piece far away") << SerializeGame(board, TGameProgress { 0, 1 }) << "piece far off";
        }
        {
            // The top side of a top-row piece: it has no neighbour to disagree.
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            board.FPieces[size_t(pieceOf(board, 1))].Edges[0] = 100;
            QTest::newRow("a border side not straight") << SerializeGame(board, TGameProgress { 0, 1 }) << "piece edges";
        }
        {
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            board.FPieces[size_t(pieceOf(board, 5))].Edges[1] ^= 2;
            QTest::newRow("right neighbours not fitting") << SerializeGame(board, TGameProgress { 0, 1 }) << "neighbours";
        }
        {
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            board.FPieces[size_t(pieceOf(board, 5))].Edges[2] ^= 2;
            QTest::newRow("neighbours below not fitting") << SerializeGame(board, TGameProgress { 0, 1 }) << "neighbours";
        }
        QTest::newRow("picture not the stated size") << sealed(AtWidth, 498) << "picture is not a PNG of the size";
        {
            // The PNG's header says the right size; its pixel data is broken
            // (the decoder is never given it).
            QByteArray bytes = good;
            const int pngEnd = atCount;
            for (int i = pngEnd - 200; i < pngEnd - 20; ++i)
                bytes[i] = char(bytes[i] ^ 0x5A);
            Reseal(bytes);
            QTest::newRow("picture data broken") << bytes << "picture's PNG is broken";
        }
        {
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            for (TPieceInfo& piece : board.FPieces)
                if (piece.State == psFixed) {
                    piece.X += 9;
                    break;
                }
            QTest::newRow("fixed piece off its home") << SerializeGame(board, TGameProgress { 0, 1 }) << "fixed piece away";
        }
        {
            TBoard board = MakeGame(PhotoLike(500, 400, 8), 4, 3, 0, 1);
            board.FPieces[2].BodyX += 1;
            QTest::newRow("body offset not as cut") << SerializeGame(board, TGameProgress { 0, 1 }) << "piece body";
        }
        {
            // A grid the picture is upright for, on a wide picture.
            const TBoard board = MakeGame(PhotoLike(500, 400, 6), 3, 4, 0, 1);
            QTest::newRow("basic grid of an upright picture") << SerializeGame(board, TGameProgress { 0, 1 }) << "grid does not match";
        }
    }

    // The picture must be a PNG as the game writes it, of cells a new game
    // could be cut into: each file below decodes (or would be cut) without
    // a fault, and only its own check refuses it.
    void pictureAsTheGameWritesIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray good = ValidBasicGame();
        const TLoadedGame loaded = ParseSavedGame(good);
        QVERIFY(loaded.Ok);
        const QImage picture = loaded.Board.FBoxBitmap;
        const QSize size = picture.size();
        const QByteArray rows = RawRows(picture);
        // The game with another picture's bytes in its place.
        auto with = [&good](const QByteArray& png) {
            const int old = int(U32At(good, AtPictureSize));
            QByteArray bytes = good.left(AtPictureSize + 4) + png + good.mid(AtPictureSize + 4 + old);
            SetU32(bytes, AtPictureSize, uint32_t(png.size()));
            ResealBody(bytes);
            return bytes;
        };
        // Made by hand as the game's writer makes it, it is read.
        const QByteArray made = PngOf(size, Deflate(rows));
        {
            const TLoadedGame again = ParseSavedGame(with(made));
            QVERIFY2(again.Ok, qPrintable(again.Error));
            QCOMPARE(again.Board.FBoxBitmap, picture);
        }
        QTest::newRow("read as made by hand") << with(made) << "";
        {
            QByteArray bmp;
            QBuffer buffer(&bmp);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(QImageWriter(&buffer, "bmp").write(picture));
            QTest::newRow("a BMP of the size") << with(bmp) << "picture is not a PNG at all";
        }
        QTest::newRow("RGBA rows") << with(PngOf(size, Deflate(RawRows(picture, true)), 6)) << "8-bit RGB rows";
        QTest::newRow("8 MB of zeros after the rows") << with(PngOf(size, Deflate(rows + QByteArray(8 << 20, '\0'))))
                                                      << "inflates to more than its rows";
        QTest::newRow("pixel data without its end") << with(PngOf(size, Deflate(rows, false))) << "does not end with its rows";
        QTest::newRow("bytes after the pixel data's end")
            << with(PngOf(size, Deflate(rows) + QByteArray("more"))) << "does not end with its rows";
        QTest::newRow("bytes after the PNG's end") << with(made + "more") << "followed by more";
        QTest::newRow("cut short in a chunk") << with(made.left(made.size() - 40)) << "PNG is broken";
        {
            // Everything right but the pixel data's checksum.
            QByteArray bytes = made;
            const qsizetype crcAt = bytes.size() - 12 - 4;
            bytes[crcAt] = char(bytes[crcAt] ^ 0x01);
            QTest::newRow("pixel data's checksum wrong") << with(bytes) << "picture cannot be decoded";
        }
        {
            // Cells of 8 x 8 pixels on a box of the picture's own size.
            const TBoardGeometry box { bsFitWindow, 100, 100, 100 };
            const TBoard board = MakeGame(PhotoLike(100, 100, 3), 12, 12, 0, 1, 100, &box);
            QTest::newRow("cells smaller than a cut makes") << SerializeGame(board, TGameProgress { 3, 1 }) << "cells of 8 x 8";
        }
    }

    void pictureAsTheGameWritesIt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const TLoadedGame loaded = ParseSavedGame(bytes);
        if (reason.isEmpty()) {
            QVERIFY2(loaded.Ok, qPrintable(loaded.Error));
            return;
        }
        QVERIFY(!loaded.Ok);
        QVERIFY2(loaded.Error.contains(reason), qPrintable(loaded.Error));
    }

    void eachCheckHasItsOwnCase()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const TLoadedGame loaded = ParseSavedGame(bytes);
        QVERIFY(!loaded.Ok);
        QVERIFY2(loaded.Error.startsWith(reason) || loaded.Error.contains(reason), qPrintable(loaded.Error));
    }

    // Damaged files at start: each is moved aside as it was, under a free
    // name beside older ones (a file or a folder of that name is left as it
    // is), and the next start finds no saved game.
    void badFilesMovedAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("movedTo");
        const QByteArray good = ValidBasicGame();
        QByteArray edited = good;
        edited[edited.size() - 30] = char(edited[edited.size() - 30] ^ 0x10);
        QTest::newRow("first damaged file") << edited << QStringList() << ".bad";
        QTest::newRow("an older one there") << good.left(1000) << QStringList { ".bad" } << ".bad-2";
        QTest::newRow("a folder of that name") << good.left(60) << QStringList { ".bad/" } << ".bad-2";
        QTest::newRow("two older ones") << good + 'x' << QStringList { ".bad", ".bad-2/" } << ".bad-3";
    }

    void badFilesMovedAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, taken);
        QFETCH(QString, movedTo);
        TScratchFolder folder;
        const QString path = folder.Path(QStringLiteral("unfinished-game.dat"));
        for (const QString& name : taken) {
            if (name.endsWith('/')) {
                QVERIFY(QDir().mkpath(path + name + QStringLiteral("inside")));
                QVERIFY(folder.Write(QStringLiteral("unfinished-game.dat") + name + QStringLiteral("inside/x"), "player's"));
            } else {
                QVERIFY(folder.Write(QStringLiteral("unfinished-game.dat") + name, "an older damaged game " + name.toUtf8()));
            }
        }
        QVERIFY(folder.Write(QStringLiteral("unfinished-game.dat"), bytes));
        QString note;
        TKeeperDisk disk = RealKeeperDisk();
        disk.ReadNote = [&note] { return note; };
        disk.WriteNote = [&note](const QString& n) { note = n; return true; };
        TGameKeeper keeper(path, disk);
        const TResumeResult result = keeper.Resume();
        QCOMPARE(int(result.Status), int(TResumeStatus::Bad));
        QVERIFY(!result.Game.Error.isEmpty());
        QCOMPARE(result.MovedTo, path + movedTo);
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(ReadAll(result.MovedTo), bytes);
        for (const QString& name : taken) {
            if (name.endsWith('/'))
                QCOMPARE(ReadAll(path + name + QStringLiteral("inside/x")), QByteArray("player's"));
            else
                QCOMPARE(ReadAll(path + name), "an older damaged game " + name.toUtf8());
        }
        QCOMPARE(int(keeper.Resume().Status), int(TResumeStatus::None));
        QCOMPARE(note, QString());
    }

    // Whatever stands at the saved game's place, the start neither waits
    // nor reads without bound: only a plain file is read, and what is not
    // one is moved aside as it is.
    void onlyAPlainFileIsRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to nothing") << "dangling";
        QTest::newRow("larger than any saved game") << "large";
    }

    void onlyAPlainFileIsRead()
    {
        QFETCH(QString, kind);
        TScratchFolder folder;
        const QString path = folder.Path(QStringLiteral("unfinished-game.dat"));
        const QByteArray name = QFile::encodeName(path);
        if (kind == "fifo") {
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
        } else if (kind == "zero") {
            if (!QFileInfo::exists(QStringLiteral("/dev/zero")))
                QSKIP("no /dev/zero here");
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path + QStringLiteral("/sub")));
        } else if (kind == "dangling") {
            QVERIFY(QFile::link(folder.Path(QStringLiteral("gone")), path));
        } else {
            // Sparse: it takes no room on the disk.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(SavedGameMaxFileSize + 1));
        }
        QByteArray bytes;
        QString why;
        QVERIFY(ReadRegularFile(path, SavedGameMaxFileSize, bytes, why) != TReadOutcome::Read);
        QVERIFY(bytes.isEmpty());
        QString note;
        TKeeperDisk disk = RealKeeperDisk();
        disk.ReadNote = [&note] { return note; };
        disk.WriteNote = [&note](const QString& n) { note = n; return true; };
        TGameKeeper keeper(path, disk);
        const TResumeResult result = keeper.Resume();
        QCOMPARE(int(result.Status), int(TResumeStatus::Bad));
        QCOMPARE(result.MovedTo, path + QStringLiteral(".bad"));
        QVERIFY(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
        const QFileInfo moved(result.MovedTo);
        QVERIFY(moved.exists() || moved.isSymLink());
        if (kind == "large")
            QCOMPARE(moved.size(), SavedGameMaxFileSize + 1);
        if (kind == "folder")
            QVERIFY(QFileInfo(result.MovedTo + QStringLiteral("/sub")).isDir());
    }

    // The bound is on what is read, not on the size a file claims: exactly
    // the limit is read, a byte more is not.
    void readBoundIsOnTheBytes()
    {
        TScratchFolder folder;
        QVERIFY(folder.Write(QStringLiteral("a"), QByteArray(100, 'a')));
        QByteArray bytes;
        QString why;
        QCOMPARE(int(ReadRegularFile(folder.Path("a"), 100, bytes, why)), int(TReadOutcome::Read));
        QCOMPARE(bytes, QByteArray(100, 'a'));
        QCOMPARE(int(ReadRegularFile(folder.Path("a"), 99, bytes, why)), int(TReadOutcome::TooLarge));
        QVERIFY(bytes.isEmpty());
        QCOMPARE(int(ReadRegularFile(folder.Path("none"), 99, bytes, why)), int(TReadOutcome::Missing));
    }

    // A start after a resume that never came to an end (the game was killed
    // or died while cutting or laying it out) tries once more: a kill is no
    // fault of the file's. Only when that try does not come to an end either
    // does the next start move the file aside, its bytes kept, instead of
    // dying again. The count lives in the mark beside the file, or in the
    // note when no mark can be made there; an older game's mark, empty,
    // counts one.
    void killedResumeIsTriedOnceMore_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("mark beside the file") << "mark";
        QTest::newRow("note in the settings") << "note";
        QTest::newRow("an older game's empty mark") << "old mark";
    }

    void killedResumeIsTriedOnceMore()
    {
        QFETCH(QString, where);
        TScratchFolder folder;
        const QString path = folder.Path(QStringLiteral("unfinished-game.dat"));
        const QByteArray good = ValidBasicGame();
        QVERIFY(folder.Write(QStringLiteral("unfinished-game.dat"), good));
        TFaults faults;
        if (where == "note")
            faults.Broken << "replace"; // no mark can be written in the folder
        {
            TGameKeeper keeper(path, FaultyDisk(faults));
            QCOMPARE(int(keeper.Resume().Status), int(TResumeStatus::Ready));
            keeper.Resumed();
        }
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".resuming")));
        QCOMPARE(faults.Note, QString());
        if (where == "old mark") {
            QVERIFY(folder.Write(QStringLiteral("unfinished-game.dat.resuming"), QByteArray()));
        } else {
            // Taken over, then killed before the window has the game: no
            // Resumed().
            TGameKeeper keeper(path, FaultyDisk(faults));
            QCOMPARE(int(keeper.Resume().Status), int(TResumeStatus::Ready));
        }
        QCOMPARE(QFileInfo::exists(path + QStringLiteral(".resuming")), where != "note");
        QCOMPARE(faults.Note.isEmpty(), where != "note");
        {
            // Tried once more, and killed again.
            TGameKeeper keeper(path, FaultyDisk(faults));
            const TResumeResult again = keeper.Resume();
            QVERIFY2(again.Status == TResumeStatus::Ready, qPrintable(again.Game.Error));
            CompareBoards(ParseSavedGame(good).Board, again.Game.Board);
        }
        TGameKeeper keeper(path, FaultyDisk(faults));
        const TResumeResult result = keeper.Resume();
        QCOMPARE(int(result.Status), int(TResumeStatus::Bad));
        QVERIFY2(result.Game.Error.contains("2 resumes"), qPrintable(result.Game.Error));
        QCOMPARE(ReadAll(result.MovedTo), good);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".resuming")));
        QCOMPARE(faults.Note, QString());
        QCOMPARE(int(keeper.Resume().Status), int(TResumeStatus::None));
    }

    // A try that comes to an end, or a save after it, ends the count: a
    // later kill is tried once more again.
    void resumeThatCameToAnEndStartsTheCountAgain()
    {
        TScratchFolder folder;
        const QString path = folder.Path(QStringLiteral("unfinished-game.dat"));
        const QByteArray good = ValidBasicGame();
        QVERIFY(folder.Write(QStringLiteral("unfinished-game.dat"), good));
        {
            TGameKeeper keeper(path);
            QCOMPARE(int(keeper.Resume().Status), int(TResumeStatus::Ready)); // killed
        }
        {
            TGameKeeper keeper(path);
            QCOMPARE(int(keeper.Resume().Status), int(TResumeStatus::Ready));
            keeper.Resumed();
        }
        {
            TGameKeeper keeper(path);
            QCOMPARE(int(keeper.Resume().Status), int(TResumeStatus::Ready)); // killed
        }
        {
            TGameKeeper keeper(path);
            TResumeResult again = keeper.Resume();
            QCOMPARE(int(again.Status), int(TResumeStatus::Ready));
            keeper.Save(again.Game.Board, again.Game.Progress);
        }
        for (int i = 0; i < 2; ++i) {
            TGameKeeper keeper(path);
            QCOMPARE(int(keeper.Resume().Status), int(TResumeStatus::Ready)); // killed
        }
        TGameKeeper keeper(path);
        QCOMPARE(int(keeper.Resume().Status), int(TResumeStatus::Bad));
    }

    // A save or a discard the disk refuses: never taken for done, told to
    // the window, and never an older or forgotten game coming back at the
    // next start as if it were the one closed.
    void failedWritesNeverBringBackAnotherGame_data()
    {
        QTest::addColumn<QStringList>("broken");
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<bool>("discard");
        QTest::addColumn<bool>("told");
        QTest::addColumn<QString>("next");     // what the next start finds
        QTest::addColumn<bool>("olderBytes");  // the older file still there as it was
        const QStringList readOnlyFolder { "replace", "remove", "rename" };
        const QStringList readOnlyFile = readOnlyFolder + QStringList { "empty" };
        const QStringList nothing = readOnlyFile + QStringList { "note" };
        QTest::newRow("save, read-only folder: the older file emptied") << readOnlyFolder << qint64(-1) << false << true << "none" << false;
        QTest::newRow("save, read-only folder and file: the older file noted") << readOnlyFile << qint64(-1) << false << true << "none" << true;
        QTest::newRow("save, nothing writable: told") << nothing << qint64(-1) << false << true << "older" << true;
        QTest::newRow("save, disk full for two files: written in the older's room") << QStringList() << qint64(-2) << false << false << "new" << false;
        QTest::newRow("save, disk full: nothing comes back") << QStringList() << qint64(1000) << false << true << "none" << false;
        QTest::newRow("discard, read-only folder: emptied, not told") << readOnlyFolder << qint64(-1) << true << false << "none" << false;
        QTest::newRow("discard, read-only folder and file: noted, not told") << readOnlyFile << qint64(-1) << true << false << "none" << true;
        QTest::newRow("discard, nothing writable: told") << nothing << qint64(-1) << true << true << "older" << true;
    }

    void failedWritesNeverBringBackAnotherGame()
    {
        QFETCH(QStringList, broken);
        QFETCH(qint64, capacity);
        QFETCH(bool, discard);
        QFETCH(bool, told);
        QFETCH(QString, next);
        QFETCH(bool, olderBytes);
        TScratchFolder folder;
        const QString path = folder.Path(QStringLiteral("unfinished-game.dat"));
        TBoard older = MakeGame(PhotoLike(500, 400, 12), 4, 3, 0, 1);
        const QByteArray olderFile = SerializeGame(older, TGameProgress { 0, 1000 });
        QVERIFY(folder.Write(QStringLiteral("unfinished-game.dat"), olderFile));
        TBoard newer = MakeGame(PhotoLike(500, 400, 13), 4, 3, 0, 2);
        TFaults faults;
        faults.Broken = broken;
        // -2: room for one saved game, not for two.
        faults.Capacity = capacity == -2 ? std::max(olderFile.size(), SerializeGame(newer, TGameProgress { 0, 5000 }).size()) + 16 : capacity;
        QVERIFY(faults.Capacity < 2 * olderFile.size());
        {
            TGameKeeper keeper(path, FaultyDisk(faults));
            std::atomic<int> calls = 0;
            keeper.OnFailure = [&calls] { ++calls; };
            if (discard)
                keeper.Discard();
            else
                keeper.Save(newer, TGameProgress { 0, 5000 });
            keeper.Flush();
            const QStringList failures = keeper.TakeFailures();
            QCOMPARE(failures.size(), told ? 1 : 0);
            QCOMPARE(calls.load(), told ? 1 : 0);
            QCOMPARE(keeper.WritesDone(), !discard && next == "new" ? 1 : 0);
            QVERIFY(keeper.TakeFailures().isEmpty());
        }
        QCOMPARE(QFileInfo::exists(path) && ReadAll(path) == olderFile, olderBytes);
        // The next start, on the same disk.
        TGameKeeper keeper(path, FaultyDisk(faults));
        const TResumeResult result = keeper.Resume();
        if (next == "none") {
            QCOMPARE(int(result.Status), int(TResumeStatus::None));
        } else {
            QCOMPARE(int(result.Status), int(TResumeStatus::Ready));
            QCOMPARE(result.Game.Progress.Elapsed, next == "new" ? 5000u : 1000u);
        }
        // A note never stands in the way of a later game.
        if (!faults.Note.isEmpty()) {
            faults.Broken.clear();
            QVERIFY(folder.Write(QStringLiteral("unfinished-game.dat"), SerializeGame(newer, TGameProgress { 0, 7000 })));
            TGameKeeper later(path, FaultyDisk(faults));
            QCOMPARE(int(later.Resume().Status), int(TResumeStatus::Ready));
        }
    }

    // A damaged file in a read-only folder: told once, left as it is, and
    // passed over without a word at every later start.
    void damagedFileThatCannotBeMovedIsToldOnce()
    {
        TScratchFolder folder;
        const QString path = folder.Path(QStringLiteral("unfinished-game.dat"));
        const QByteArray bad = ValidBasicGame().left(500);
        QVERIFY(folder.Write(QStringLiteral("unfinished-game.dat"), bad));
        TFaults faults;
        faults.Broken = QStringList { "replace", "remove", "rename", "empty" };
        {
            TGameKeeper keeper(path, FaultyDisk(faults));
            const TResumeResult result = keeper.Resume();
            QCOMPARE(int(result.Status), int(TResumeStatus::Bad));
            QVERIFY(result.MovedTo.isEmpty());
            QVERIFY(BadSavedGameText(result).contains(QStringLiteral("原處")));
        }
        QCOMPARE(ReadAll(path), bad);
        for (int start = 0; start < 2; ++start) {
            TGameKeeper keeper(path, FaultyDisk(faults));
            QCOMPARE(int(keeper.Resume().Status), int(TResumeStatus::None));
            QCOMPARE(ReadAll(path), bad);
        }
        // The folder writable again: moved aside then, bytes and all.
        faults.Broken.clear();
        TGameKeeper keeper(path, FaultyDisk(faults));
        QCOMPARE(int(keeper.Resume().Status), int(TResumeStatus::None));
        QCOMPARE(ReadAll(path + QStringLiteral(".bad")), bad);
        QVERIFY(faults.Note.isEmpty());
    }

    // A data folder the game cannot write in (here a file stands where the
    // folder would be): the player is told once, in one box, the game goes
    // on, and the settings and high scores are as they were.
    void unwritableDataFolderIsToldOnce()
    {
        Infobank::BasicRecorder[0] = QStringLiteral("Ming");
        Infobank::BasicRecorderTimer[0] = 61;
        QVERIFY(Infobank::SaveSettings());
        const QByteArray settings = ReadAll(Env->SettingsFile());
        TScratchFolder folder;
        QVERIFY(folder.Write(QStringLiteral("data"), "a file where the folder would be"));
        {
            TPlacedForm form;
            form.Place = folder.Path(QStringLiteral("data/unfinished-game.dat"));
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.CmResetClick();
            for (int save = 0; save < 3; ++save) {
                Now += 30000;
                form.ClockTimerTimer();
                form.Keeper().Flush();
                QCoreApplication::sendPostedEvents();
                QCOMPARE(Env->Errors.size(), 1);
                QVERIFY(Env->Errors[0].contains(QStringLiteral("無法寫入")));
                QCOMPARE(form.Keeper().WritesDone(), 0);
                QVERIFY(form.Flow().Running() && form.ClockTimer->isActive());
            }
            form.close();
            QCoreApplication::sendPostedEvents();
            QCOMPARE(Env->Errors.size(), 1);
        }
        QCOMPARE(ReadAll(Env->SettingsFile()), settings);
        QCOMPARE(ReadAll(folder.Path(QStringLiteral("data"))), QByteArray("a file where the folder would be"));
    }

    // A read-only settings file: a high score entered and the close that
    // saves it are told once; the file stays as it was.
    void readOnlySettingsAreToldOnce()
    {
        QVERIFY(Infobank::SaveSettings());
        const QByteArray settings = ReadAll(Env->SettingsFile());
        TReadOnly readOnly({ Env->SettingsFile(), QFileInfo(Env->SettingsFile()).absolutePath() });
        if (!readOnly.Works())
            QSKIP("files cannot be made read-only here");
        {
            TMainForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            Infobank::BasicRecorder[0] = QStringLiteral("Ming");
            QVERIFY(!Infobank::SaveSettings());
            QCOMPARE(Env->Errors.size(), 1);
            QVERIFY(Env->Errors[0].contains(QStringLiteral("無法寫入")));
            form.close();
            QCOMPARE(Env->Errors.size(), 1);
        }
        QCOMPARE(ReadAll(Env->SettingsFile()), settings);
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

    // A custom grid whose rows alone go beyond the classic 12: Exit writes
    // it in the version that holds it, and the next start plays it on.
    void customGridOfManyRowsResumes()
    {
        Infobank::Level = 3;
        Infobank::UserDefineH = 6;
        Infobank::UserDefineV = 30;
        Infobank::SaveSettings();
        TBoard before;
        QString file;
        {
            TMainForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(form.CmUser->Checked());
            form.CmResetClick();
            QCOMPARE(QSize(form.Board.FCols, form.Board.FRows), QSize(6, 30));
            PlayPartOf(form.Board);
            form.UpdateProgress();
            before = form.Board;
            file = form.SavedGameFile();
            form.CmExitClick();
            QVERIFY(QFile::exists(file));
        }
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        QCOMPARE(U32At(bytes, AtVersion), 2u);
        QCOMPARE(U32At(bytes, AtVersion), SavedGameVersion);

        Infobank::LoadSettings();
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(Env->Errors, QStringList());
        QVERIFY(form.CmUser->Checked());
        CompareBoards(before, form.Board);
        QVERIFY(form.Flow().Waiting());
        QCOMPARE(form.PercentPie->MaxValue(), 180);
        QCOMPARE(form.PercentPie->Progress(), FixedCount(before));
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

    // Which won game the tables took a time from: the board before its save
    // and the board its file brings back are the same game, in whatever
    // stacking order; another time, level, picture or cut is another, and a
    // game not finished, a file not read or nothing entered never match.
    void enteredGameKnownFromItsFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("entered");
        QTest::newRow("the same game") << "none" << true;
        QTest::newRow("stacked otherwise") << "order" << true;
        QTest::newRow("another time") << "time" << false;
        QTest::newRow("another level") << "level" << false;
        QTest::newRow("one pixel of the picture") << "pixel" << false;
        QTest::newRow("another cut") << "cut" << false;
        QTest::newRow("a piece not fixed") << "loose" << false;
        QTest::newRow("a file not read") << "damaged" << false;
        QTest::newRow("nothing entered") << "nothing" << false;
    }

    void enteredGameKnownFromItsFile()
    {
        QFETCH(QString, change);
        QFETCH(bool, entered);
        const auto report = [](const std::exception& e) { QFAIL(e.what()); };
        const auto won = [&](int maskModal) {
            TBoard board = MakeGame(FitPicture(PhotoLike(400, 301, 1)), 4, 3, maskModal, 77);
            for (TPieceInfo& piece : board.FPieces) {
                if (piece.State == psFixed)
                    continue;
                TurnPieceBy(piece, (4 - piece.Turns) % 4, board.FPieceWidth, board.FPieceHeight, report);
                FixPiece(board, piece);
            }
            return board;
        };
        TBoard board = won(0);
        QVERIFY(AllFixed(board));
        TGameProgress progress { 0, 61234 };
        const QString identity = change == "nothing" ? QString() : GameIdentity(board, progress);
        if (change == "order")
            std::reverse(board.FPieces.begin(), board.FPieces.end());
        else if (change == "time")
            ++progress.Elapsed;
        else if (change == "level")
            progress.Level = 3; // the same grid at the custom level
        else if (change == "pixel")
            board.FBoxBitmap.setPixel(498, 375, board.FBoxBitmap.pixel(498, 375) ^ 0x1u);
        else if (change == "cut")
            board = won(1); // other edges
        else if (change == "loose")
            board.FPieces[5].State = psInDrawer;
        QByteArray bytes = SerializeGame(board, progress);
        if (change == "damaged")
            bytes[40] = char(bytes[40] ^ 0x55);
        const TLoadedGame loaded = ParseSavedGame(bytes);
        QVERIFY2(loaded.Ok == (change != "damaged"), qPrintable(loaded.Error));
        QCOMPARE(EnteredAlready(loaded, identity), entered);
    }

    // A game closed between its last piece and the clock's next tick comes
    // back to finish: celebrated, its time (up to the last piece, not to the
    // close) entered once.
    void closedJustAfterTheLastPiece()
    {
        {
            TMainForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.CmResetClick();
            Now += 42000;
            for (TPieceInfo& piece : form.Board.FPieces) {
                while (piece.Turns != 0)
                    form.TurnPiece(piece);
                FixPiece(form.Board, piece);
            }
            form.UpdateProgress();
            Now += 900;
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
