#include "store/saved_game.h"

#include "platform/file_aside.h"
#include "play/interaction.h"
#include "puzzle/cutting.h"
#include "puzzle/grid_rules.h"
#include "puzzle/rotation.h"
#include "store/infobank.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <vector>

#include <zlib.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Loose pieces lie on the play area; anything farther is an edited file.
constexpr int MaxPlace = 1 << 20;
constexpr int MaxBoardOffset = 4096;
constexpr int FirstEdgeId = 100;
constexpr int LastEdgeId = 131;

// CRC-32 as zlib and PNG compute it.
uint32_t Crc32(const char* data, qsizetype size)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        c = table[(c ^ uint8_t(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutU32(QByteArray& out, uint32_t v)
{
    const char bytes[4] = { char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF) };
    out.append(bytes, 4);
}

void PutI32(QByteArray& out, int32_t v) { PutU32(out, uint32_t(v)); }

// Reads little-endian numbers off a byte range and remembers the first
// attempt to read past its end.
class TReader {
public:
    TReader(const char* data, qsizetype size) : FData(data), FSize(size) {}

    qsizetype Left() const { return FSize - FPos; }
    bool Failed() const { return FFailed; }

    uint8_t U8()
    {
        if (!Need(1))
            return 0;
        return uint8_t(FData[FPos++]);
    }
    uint32_t U32()
    {
        if (!Need(4))
            return 0;
        const auto* p = reinterpret_cast<const uint8_t*>(FData + FPos);
        FPos += 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    int32_t I32() { return int32_t(U32()); }
    // The next n bytes, without copying; null when they are not there.
    const char* Bytes(qsizetype n)
    {
        if (n < 0 || !Need(n))
            return nullptr;
        const char* p = FData + FPos;
        FPos += n;
        return p;
    }

private:
    bool Need(qsizetype n)
    {
        if (FFailed || n > FSize - FPos) {
            FFailed = true;
            return false;
        }
        return true;
    }

    const char* FData;
    qsizetype FSize;
    qsizetype FPos = 0;
    bool FFailed = false;
};

TLoadedGame Failure(const QString& why)
{
    TLoadedGame game;
    game.Error = why;
    return game;
}

// The grid of a preset level for a picture of that size, as Replay picks it.
QSize PresetGrid(int level, int width, int height)
{
    const bool upright = width < height;
    auto grid = [upright](int cols, int rows) { return upright ? QSize(rows, cols) : QSize(cols, rows); };
    switch (level) {
    case 1: return grid(8, 6);
    case 2: return grid(12, 9);
    default: return grid(4, 3);
    }
}

// The edges a piece in that cell may have: straight exactly on the border,
// a mask of ours everywhere else.
bool EdgesFitCell(const TPieceInfo& piece, int cols, int rows)
{
    const int col = piece.HomeIndex % cols;
    const int row = piece.HomeIndex / cols;
    const bool border[4] = { row == 0, col == cols - 1, row == rows - 1, col == 0 };
    for (int side = 0; side < 4; ++side) {
        const int e = piece.Edges[side];
        if (border[side] ? e != -1 : (e < FirstEdgeId || e > LastEdgeId))
            return false;
    }
    return true;
}

uint32_t BigEndian32(const char* p)
{
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// Whether the picture's bytes are a PNG as the game writes one: 8-bit RGB,
// not interlaced, whose pixel data inflates to exactly the rows of the size
// given and ends there, and nothing after its end. Looked at before a
// decoder sees them: a decoder takes other formats for a PNG, and inflates
// whatever follows the rows to its end, which may be hundreds of megabytes
// of nothing. Here no more than the rows are ever inflated. Empty when it
// is; else why not.
QString NotOurPng(const char* png, qsizetype size, uint32_t width, uint32_t height)
{
    static const char signature[8] = { '\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n' };
    if (size < 8 || std::memcmp(png, signature, 8) != 0)
        return QStringLiteral("picture is not a PNG at all");
    const QString broken = QStringLiteral("picture's PNG is broken");
    // One filter byte and three bytes a pixel per row.
    const uint64_t rows = uint64_t(height) * (1 + 3 * uint64_t(width));
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return broken;
    struct TEnd {
        z_stream& Z;
        ~TEnd() { inflateEnd(&Z); }
    } end { z };
    std::vector<Bytef> scratch(64 * 1024);
    uint64_t inflated = 0;
    bool dataEnded = false;
    bool goesOn = false;
    qsizetype at = 8;
    for (bool first = true;; first = false) {
        if (size - at < 12)
            return broken;
        const uint32_t length = BigEndian32(png + at);
        const QByteArrayView type(png + at + 4, 4);
        if (length > uint64_t(size - at - 12))
            return broken;
        const char* data = png + at + 8;
        at += 12 + qsizetype(length);
        if (first) {
            if (type != "IHDR" || length != 13 || BigEndian32(data) != width || BigEndian32(data + 4) != height)
                return QStringLiteral("picture is not a PNG of the size given");
            // Bit depth 8, colour type 2 (RGB), compression, filter and
            // interlace methods 0.
            if (std::memcmp(data + 8, "\x08\x02\x00\x00\x00", 5) != 0)
                return QStringLiteral("picture is not a PNG of 8-bit RGB rows");
        } else if (type == "IDAT") {
            if (dataEnded) {
                goesOn = goesOn || length > 0;
                continue;
            }
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
            z.avail_in = length;
            for (;;) {
                z.next_out = scratch.data();
                z.avail_out = uInt(scratch.size());
                const int result = inflate(&z, Z_NO_FLUSH);
                inflated += scratch.size() - z.avail_out;
                if (inflated > rows)
                    return QStringLiteral("picture data inflates to more than its rows");
                if (result == Z_STREAM_END) {
                    dataEnded = true;
                    goesOn = z.avail_in > 0;
                    break;
                }
                if (result != Z_OK && result != Z_BUF_ERROR)
                    return broken;
                // Room left over: all of this chunk is taken and given out.
                if (z.avail_out != 0)
                    break;
            }
        } else if (type == "IEND") {
            break;
        }
    }
    if (!dataEnded || inflated != rows || goesOn)
        return QStringLiteral("picture data does not end with its rows");
    if (at != size)
        return QStringLiteral("picture's PNG is followed by more");
    return QString();
}

} // namespace

TGameSnapshot SnapshotGame(const TBoard& board, const TGameProgress& progress)
{
    TGameSnapshot s;
    s.Progress = progress;
    s.Geometry = board.FGeometry;
    s.BoardLeft = board.FBoardLeft;
    s.BoardTop = board.FBoardTop;
    s.Cols = board.FCols;
    s.Rows = board.FRows;
    s.Picture = board.FBoxBitmap;
    // Written straight into bytes sized once: this runs on the window's
    // thread, between two moves, for up to 1,600 pieces.
    s.Pieces.resize(qsizetype(board.FPieces.size()) * SavedPieceSize);
    auto* out = reinterpret_cast<uint8_t*>(s.Pieces.data());
    auto put = [&out](int32_t value) {
        const uint32_t v = uint32_t(value);
        out[0] = uint8_t(v);
        out[1] = uint8_t(v >> 8);
        out[2] = uint8_t(v >> 16);
        out[3] = uint8_t(v >> 24);
        out += 4;
    };
    for (const TPieceInfo& piece : board.FPieces) {
        // A piece in the air goes back to the drawer, as a cancelled drag
        // would put it.
        const TPieceState state = piece.State == psDragging ? psInDrawer : piece.State;
        put(piece.HomeIndex);
        *out++ = uint8_t(state);
        put(piece.X);
        put(piece.Y);
        put(piece.BodyX);
        put(piece.BodyY);
        put(piece.Turns);
        for (int e : piece.Edges)
            put(e);
    }
    return s;
}

QByteArray EncodePicture(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A middling deflate: within a few per cent of the smallest file at a
    // fraction of the time (the writer encodes a picture once per game).
    writer.setQuality(50);
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32)))
        return {};
    return bytes;
}

QByteArray SerializeGame(const TGameSnapshot& snapshot, const QByteArray* encodedPicture)
{
    const QByteArray picture = encodedPicture ? *encodedPicture : EncodePicture(snapshot.Picture);
    QByteArray body;
    body.reserve(64 + picture.size() + snapshot.Pieces.size());
    PutU32(body, uint32_t(snapshot.Progress.Level));
    PutU32(body, snapshot.Progress.Elapsed);
    PutI32(body, snapshot.Geometry.Size);
    PutI32(body, snapshot.Geometry.BoxWidth);
    PutI32(body, snapshot.Geometry.BoxHeight);
    PutI32(body, snapshot.Geometry.ScalePercent);
    PutI32(body, snapshot.BoardLeft);
    PutI32(body, snapshot.BoardTop);
    PutU32(body, uint32_t(snapshot.Cols));
    PutU32(body, uint32_t(snapshot.Rows));
    PutU32(body, uint32_t(snapshot.Picture.width()));
    PutU32(body, uint32_t(snapshot.Picture.height()));
    PutU32(body, uint32_t(picture.size()));
    body.append(picture);
    PutU32(body, uint32_t(snapshot.Pieces.size() / SavedPieceSize));
    body.append(snapshot.Pieces);

    QByteArray file;
    file.reserve(SavedGameHeaderSize + body.size());
    file.append(SavedGameMagic, sizeof SavedGameMagic);
    // The oldest version that holds the grid, so that older copies of the
    // game read every game they could have made.
    const bool classicGrid = snapshot.Cols <= SavedGridLimitV1 && snapshot.Rows <= SavedGridLimitV1;
    PutU32(file, classicGrid ? 1 : 2);
    PutU32(file, 0); // flags, none yet
    PutU32(file, uint32_t(body.size()));
    PutU32(file, Crc32(body.constData(), body.size()));
    file.append(body);
    return file;
}

QByteArray SerializeGame(const TBoard& board, const TGameProgress& progress)
{
    return SerializeGame(SnapshotGame(board, progress));
}

TLoadedGame ParseSavedGame(const QByteArray& bytes)
{
    if (bytes.size() < SavedGameHeaderSize)
        return Failure(QStringLiteral("shorter than its header"));
    if (std::memcmp(bytes.constData(), SavedGameMagic, sizeof SavedGameMagic) != 0)
        return Failure(QStringLiteral("not a saved game"));
    TReader header(bytes.constData() + 8, SavedGameHeaderSize - 8);
    const uint32_t version = header.U32();
    const uint32_t flags = header.U32();
    const uint32_t bodySize = header.U32();
    const uint32_t crc = header.U32();
    if (version == 0 || version > SavedGameVersion)
        return Failure(QStringLiteral("format version %1 is not known").arg(version));
    if (flags != 0)
        return Failure(QStringLiteral("unknown flags"));
    const qsizetype available = bytes.size() - SavedGameHeaderSize;
    if (qsizetype(bodySize) != available)
        return Failure(QStringLiteral("%1 bytes of body instead of %2").arg(available).arg(bodySize));
    const char* body = bytes.constData() + SavedGameHeaderSize;
#ifndef QUILTRA_FUZZING
    // The fuzzer could never get past a checksum; everything below is what
    // it is there to try.
    if (Crc32(body, available) != crc)
        return Failure(QStringLiteral("checksum does not match"));
#else
    (void)crc;
#endif

    TReader in(body, available);
    TGameProgress progress;
    const uint32_t level = in.U32();
    progress.Elapsed = in.U32();
    TBoardGeometry geometry;
    geometry.Size = in.I32();
    geometry.BoxWidth = in.I32();
    geometry.BoxHeight = in.I32();
    geometry.ScalePercent = in.I32();
    const int32_t boardLeft = in.I32();
    const int32_t boardTop = in.I32();
    const uint32_t cols = in.U32();
    const uint32_t rows = in.U32();
    const uint32_t width = in.U32();
    const uint32_t height = in.U32();
    const uint32_t pictureSize = in.U32();
    if (in.Failed())
        return Failure(QStringLiteral("cut short in the game's numbers"));
    if (level > 3)
        return Failure(QStringLiteral("level %1").arg(level));
    progress.Level = int(level);
    if (!geometry.IsValid())
        return Failure(QStringLiteral("board geometry not valid"));
    if (boardLeft < 0 || boardTop < 0 || boardLeft > MaxBoardOffset || boardTop > MaxBoardOffset)
        return Failure(QStringLiteral("board offset out of range"));
    const uint32_t gridLimit = version == 1 ? SavedGridLimitV1 : SavedGridLimit;
    if (cols < 2 || cols > gridLimit || rows < 2 || rows > gridLimit)
        return Failure(QStringLiteral("grid %1 x %2").arg(cols).arg(rows));
    // The picture was fitted into the board's box: it lies inside it and
    // reaches it on one side (fitting may end a pixel or two short).
    const QSize box = geometry.BoardBox();
    if (width < cols || height < rows || width > uint32_t(box.width()) || height > uint32_t(box.height()))
        return Failure(QStringLiteral("picture %1 x %2 does not fit the board").arg(width).arg(height));
    if (width + 2 < uint32_t(box.width()) && height + 2 < uint32_t(box.height()))
        return Failure(QStringLiteral("picture %1 x %2 was not fitted to the board").arg(width).arg(height));
    if (level < 3 && PresetGrid(int(level), int(width), int(height)) != QSize(int(cols), int(rows)))
        return Failure(QStringLiteral("grid does not match the level and the picture"));
    // A new game is never cut into cells smaller than these.
    if (!GridPlayable(QSize(int(width), int(height)), QSize(int(cols), int(rows)), geometry))
        return Failure(QStringLiteral("cells of %1 x %2 pixels are smaller than a game is cut into")
                .arg(width / cols)
                .arg(height / rows));
    const char* png = in.Bytes(qsizetype(pictureSize));
    if (!png)
        return Failure(QStringLiteral("cut short in the picture"));
    const uint32_t count = in.U32();
    if (in.Failed())
        return Failure(QStringLiteral("cut short before the pieces"));
    if (count != cols * rows)
        return Failure(QStringLiteral("%1 pieces for a %2 x %3 grid").arg(count).arg(cols).arg(rows));
    if (in.Left() != qsizetype(count) * SavedPieceSize)
        return Failure(QStringLiteral("piece records cut short or followed by more"));

    // The pieces first: cheaper to check than the picture is to decode.
    std::vector<TPieceInfo> pieces(count);
    std::vector<bool> seen(count, false);
    for (TPieceInfo& piece : pieces) {
        piece.HomeIndex = in.I32();
        const uint8_t state = in.U8();
        piece.X = in.I32();
        piece.Y = in.I32();
        piece.BodyX = in.I32();
        piece.BodyY = in.I32();
        piece.Turns = in.I32();
        for (int& e : piece.Edges)
            e = in.I32();
        if (piece.HomeIndex < 0 || uint32_t(piece.HomeIndex) >= count || seen[size_t(piece.HomeIndex)])
            return Failure(QStringLiteral("home cells are not one each"));
        seen[size_t(piece.HomeIndex)] = true;
        if (state > psOnBoard)
            return Failure(QStringLiteral("piece state %1").arg(state));
        piece.State = TPieceState(state);
        if (piece.Turns < 0 || piece.Turns > 3 || (piece.State == psFixed && piece.Turns != 0))
            return Failure(QStringLiteral("piece turns %1").arg(piece.Turns));
        if (piece.X < -MaxPlace || piece.X > MaxPlace || piece.Y < -MaxPlace || piece.Y > MaxPlace)
            return Failure(QStringLiteral("piece far off the play area"));
        if (!EdgesFitCell(piece, int(cols), int(rows)))
            return Failure(QStringLiteral("piece edges do not fit its cell"));
    }
    // Neighbours share their sides.
    std::vector<const TPieceInfo*> byHome(count);
    for (const TPieceInfo& piece : pieces)
        byHome[size_t(piece.HomeIndex)] = &piece;
    for (uint32_t k = 0; k < count; ++k) {
        const TPieceInfo& p = *byHome[k];
        if (k % cols < cols - 1 && (p.Edges[1] ^ 1) != byHome[k + 1]->Edges[3])
            return Failure(QStringLiteral("neighbours do not fit"));
        if (k / cols < rows - 1 && (p.Edges[2] ^ 1) != byHome[k + cols]->Edges[0])
            return Failure(QStringLiteral("neighbours do not fit"));
    }

    // The picture: its header and the size of its pixel data are checked
    // before a pixel is decoded.
    if (const QString why = NotOurPng(png, qsizetype(pictureSize), width, height); !why.isEmpty())
        return Failure(why);
    QByteArray pngBytes = QByteArray::fromRawData(png, qsizetype(pictureSize));
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoTransform(false);
    reader.setAutoDetectImageFormat(false); // a PNG, looked at above, and nothing else
    QImage picture;
    if (!reader.read(&picture) || picture.size() != QSize(int(width), int(height)))
        return Failure(QStringLiteral("picture cannot be decoded"));
    picture = picture.convertToFormat(QImage::Format_RGB32);

    TLoadedGame game;
    game.Progress = progress;
    TBoard& board = game.Board;
    board.FGeometry = geometry;
    board.FBoxBitmap = std::move(picture);
    board.FBoardLeft = boardLeft;
    board.FBoardTop = boardTop;
    board.SetGrid(int(cols), int(rows));
    board.FPieceCount = int(count);

    // Cut every piece again as generation did, then turn and place it as it
    // was; the file's body offsets and fixed places must come out the same.
    QStringList errors;
    const TErrorReport report = [&errors](const std::exception& e) { errors << QString::fromLocal8Bit(e.what()); };
    board.FPieces.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        board.FPieces[i].HomeIndex = pieces[i].HomeIndex;
        std::copy(std::begin(pieces[i].Edges), std::end(pieces[i].Edges), std::begin(board.FPieces[i].Edges));
    }
    // Cut straight into the turned bitmaps, all of them out of one block.
    TEdgeMasks masks(report);
    TBitmapArena arena(CutArenaBytes(board));
    for (uint32_t i = 0; i < count; ++i) {
        const TPieceInfo& stored = pieces[i];
        TPieceInfo& piece = board.FPieces[i];
        MakeTurnedPiece(board, int(i), masks, stored.Turns, arena, report);
        if (piece.BodyX != stored.BodyX || piece.BodyY != stored.BodyY || piece.Turns != stored.Turns)
            return Failure(QStringLiteral("piece body does not match its cut"));
        piece.State = stored.State;
        piece.X = stored.X;
        piece.Y = stored.Y;
        if (piece.State == psFixed) {
            FixPiece(board, piece);
            if (piece.X != stored.X || piece.Y != stored.Y)
                return Failure(QStringLiteral("fixed piece away from its home"));
        }
    }
    if (!errors.isEmpty())
        return Failure(QStringLiteral("cutting failed: ") + errors.first());
    game.Ok = true;
    return game;
}

QString DefaultSavedGameFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/unfinished-game.dat");
}

TReadOutcome ReadRegularFile(const QString& path, qint64 limit, QByteArray& bytes, QString& why)
{
    bytes.clear();
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            return TReadOutcome::Failed;
        }
        // Nothing there, or a link to nothing (which is no saved game).
        return ::lstat(name.constData(), &info) == 0 ? TReadOutcome::NotAFile : TReadOutcome::Missing;
    }
    if (!S_ISREG(info.st_mode))
        return TReadOutcome::NotAFile;
    // Something else may be put there between the look and the open: the
    // open never waits (a FIFO) and what was opened is looked at again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return errno == ENOENT ? TReadOutcome::Missing : TReadOutcome::Failed;
    }
    struct TClose {
        int Fd;
        ~TClose() { ::close(Fd); }
    } closer { fd };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return TReadOutcome::NotAFile;
    if (info.st_size > limit)
        return TReadOutcome::TooLarge;
    // The size said is only a hint (the file may grow while it is read): the
    // bound is kept on what is read.
    bytes.resize(qsizetype(std::min<qint64>(info.st_size, limit) + 1));
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > limit)
                break;
            bytes.resize(qsizetype(std::min<qint64>(total * 2, limit + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            why = QString::fromLocal8Bit(std::strerror(errno));
            bytes.clear();
            return TReadOutcome::Failed;
        }
        if (n == 0)
            break;
        total += n;
    }
    if (total > limit) {
        bytes.clear();
        return TReadOutcome::TooLarge;
    }
    bytes.truncate(qsizetype(total));
    return TReadOutcome::Read;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return info.isSymLink() ? TReadOutcome::NotAFile : TReadOutcome::Missing;
    if (!info.isFile())
        return TReadOutcome::NotAFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return TReadOutcome::Failed;
    }
    bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        bytes.clear();
        return TReadOutcome::TooLarge;
    }
    return TReadOutcome::Read;
#endif
}

TKeeperDisk RealKeeperDisk()
{
    TKeeperDisk disk;
    disk.Replace = [](const QString& fileName, const QByteArray& bytes, QString& why) {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        // Written beside and renamed over the old file once complete: a
        // crash leaves the one or the other.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly)) {
            why = file.errorString();
            return false;
        }
        if (file.write(bytes) != bytes.size()) {
            why = file.errorString();
            file.cancelWriting();
            return false;
        }
        if (!file.commit()) {
            why = file.errorString();
            return false;
        }
        return true;
    };
    disk.Remove = [](const QString& fileName) {
        const QFileInfo info(fileName);
        if (!info.exists() && !info.isSymLink())
            return true;
        // A folder is no file of ours to remove.
        if (info.isDir() && !info.isSymLink())
            return false;
        return QFile::remove(fileName);
    };
    disk.Empty = [](const QString& fileName) {
#ifdef Q_OS_UNIX
        // Never waits on a FIFO, never cuts anything but a plain file.
        const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return false;
        struct stat info {};
        const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) == 0;
        ::close(fd);
        return ok;
#else
        if (!QFileInfo(fileName).isFile())
            return false;
        QFile file(fileName);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
#endif
    };
    disk.Rename = RenameWithoutReplacing;
    disk.ReadNote = [] { return Infobank::ReadSavedGameNote(); };
    disk.WriteNote = [](const QString& note) { return Infobank::WriteSavedGameNote(note); };
    return disk;
}

QString BadSavedGameText(const TResumeResult& result)
{
    if (result.MovedTo.isEmpty())
        return QStringLiteral("上次未完成的遊戲檔已經損壞，無法接著玩；它無法移到一旁，已原樣留在原處，以後不再提起。");
    return QStringLiteral("上次未完成的遊戲檔已經損壞，無法接著玩，已將它移到一旁另存。");
}

// ---- The keeper -------------------------------------------------------------

namespace {

// A file's bytes in a few characters: tells whether the file found at the
// next start is still the one a note is about.
QString Fingerprint(TReadOutcome outcome, const QByteArray& bytes)
{
    if (outcome != TReadOutcome::Read)
        return QStringLiteral("other");
    return QStringLiteral("%1 %2").arg(bytes.size()).arg(Crc32(bytes.constData(), bytes.size()), 8, 16, QLatin1Char('0'));
}

// The kinds of note: a game forgotten that could not be removed, a damaged
// file that could not be moved aside, a resume under way.
const QString PassNote = QStringLiteral("pass ");
const QString KeepNote = QStringLiteral("keep ");
const QString ResumingNote = QStringLiteral("resuming ");

// A resume that did not come to an end may have been cut short by a kill or
// a power cut, which is no fault of the file's: it is tried once more, and
// only when that does not come to an end either is the file moved aside.
constexpr int ResumeAttempts = 2;

// The mark and the note of a resume under way say how many resumes of which
// file have been begun: "<count> <fingerprint>".
QString ResumesBegun(int count, const QString& print) { return QString::number(count) + QLatin1Char(' ') + print; }

// The count of such a text about the file of that fingerprint; 0 when it is
// about another file. An empty mark (left by an older game) counts one.
int CountOfResumes(const QString& text, const QString& print)
{
    if (text.trimmed().isEmpty())
        return 1;
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space <= 0 || text.mid(space + 1) != print)
        return 0;
    bool ok = false;
    const int count = text.left(space).toInt(&ok);
    return ok && count > 0 ? count : 0;
}

} // namespace

TGameKeeper::TGameKeeper(QString fileName, TKeeperDisk disk) : FFileName(std::move(fileName)), FDisk(std::move(disk))
{
    FWorker = std::thread([this] { Run(); });
}

TGameKeeper::~TGameKeeper()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStop = true;
    }
    FWake.notify_all();
    FWorker.join();
}

void TGameKeeper::Save(const TBoard& board, const TGameProgress& progress)
{
    TJob job;
    job.Snapshot = SnapshotGame(board, progress);
    Post(std::move(job));
}

void TGameKeeper::Discard()
{
    TJob job;
    job.Remove = true;
    Post(std::move(job));
}

void TGameKeeper::Post(TJob job)
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FPending = std::move(job);
    }
    FWake.notify_all();
}

void TGameKeeper::Flush()
{
    std::unique_lock<std::mutex> lock(FLock);
    FIdle.wait(lock, [this] { return !FPending && !FBusy; });
}

int TGameKeeper::WritesDone() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FWrites;
}

QStringList TGameKeeper::TakeFailures()
{
    std::lock_guard<std::mutex> lock(FLock);
    return std::exchange(FFailures, {});
}

void TGameKeeper::Failed(const QString& why)
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FFailures << why;
    }
    if (OnFailure)
        OnFailure();
}

void TGameKeeper::Run()
{
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
        FWake.wait(lock, [this] { return FStop || FPending.has_value(); });
        if (!FPending) {
            // Stopping with nothing left to do.
            FIdle.notify_all();
            return;
        }
        TJob job = std::move(*FPending);
        FPending.reset();
        FBusy = true;
        lock.unlock();
        Carry(job);
        lock.lock();
        FBusy = false;
        if (!FPending)
            FIdle.notify_all();
    }
}

void TGameKeeper::Carry(TJob& job)
{
    QString why;
    if (job.Remove) {
        if (!Forget(why))
            Failed(QStringLiteral("the saved game could not be forgotten: ") + why);
        else
            ClearResumeMark();
        return;
    }
    if (!Write(job.Snapshot, why)) {
        Failed(QStringLiteral("the game could not be saved: ") + why);
        return;
    }
    ClearResumeMark();
    std::lock_guard<std::mutex> lock(FLock);
    ++FWrites;
}

bool TGameKeeper::Write(const TGameSnapshot& snapshot, QString& why)
{
    // The picture stays the same for a whole game: it is encoded once.
    const QImage& picture = snapshot.Picture;
    if (FPictureBytes.isEmpty() || picture.cacheKey() != FPictureKey) {
        FPictureBytes = EncodePicture(picture);
        FPictureKey = picture.cacheKey();
        FPictureHeld = picture;
    }
    const QByteArray bytes = SerializeGame(snapshot, &FPictureBytes);
    if (FDisk.Replace(FFileName, bytes, why))
        return true;
    // What stands there now is an older state of this game or another game
    // altogether: either way not the game that was asked to be kept, so it
    // must not come back as that. Gone, it also leaves room for the new file
    // on a disk too full to hold both.
    QString forgetWhy;
    const bool gone = FDisk.Remove(FFileName);
    if (gone) {
        QString again;
        if (FDisk.Replace(FFileName, bytes, again))
            return true;
        why += QStringLiteral("; written again: ") + again;
    } else if (!Forget(forgetWhy)) {
        why += QStringLiteral("; the older file stays: ") + forgetWhy;
    }
    return false;
}

bool TGameKeeper::Forget(QString& why)
{
    if (FDisk.Remove(FFileName))
        return true;
    // An empty file is no saved game to the next start.
    if (FDisk.Empty(FFileName))
        return true;
    QByteArray bytes;
    QString readWhy;
    const TReadOutcome outcome = ReadRegularFile(FFileName, SavedGameMaxFileSize, bytes, readWhy);
    if (outcome == TReadOutcome::Missing)
        return true;
    if (FDisk.WriteNote && FDisk.WriteNote(PassNote + Fingerprint(outcome, bytes)))
        return true;
    why = QStringLiteral("neither removed, emptied nor noted");
    return false;
}

QString TGameKeeper::MoveAside()
{
    // Never over a file that is already there: the player's bytes stay, all
    // of them.
    return ::MoveAside(FFileName, FDisk.Rename);
}

void TGameKeeper::ClearResumeMark()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (!FResumeMarked)
            return;
        FResumeMarked = false;
    }
    FDisk.Remove(ResumeMark());
    if (FDisk.ReadNote && FDisk.ReadNote().startsWith(ResumingNote))
        FDisk.WriteNote(QString());
}

void TGameKeeper::Resumed() { ClearResumeMark(); }

TResumeResult TGameKeeper::Resume()
{
    Flush();
    TResumeResult result;
    const QString note = FDisk.ReadNote ? FDisk.ReadNote() : QString();
    QByteArray bytes;
    QString why;
    const TReadOutcome outcome = ReadRegularFile(FFileName, SavedGameMaxFileSize, bytes, why);
    const bool marked = QFileInfo::exists(ResumeMark());
    if (outcome == TReadOutcome::Missing || (outcome == TReadOutcome::Read && bytes.isEmpty())) {
        // No game; an empty file is one forgotten where it could only be
        // emptied.
        if (outcome == TReadOutcome::Read)
            FDisk.Remove(FFileName);
        if (marked)
            FDisk.Remove(ResumeMark());
        if (!note.isEmpty())
            FDisk.WriteNote(QString());
        return result;
    }
    const QString print = Fingerprint(outcome, bytes);
    if (note == PassNote + print) {
        // A game forgotten that could not be removed: it never comes back.
        if (FDisk.Remove(FFileName))
            FDisk.WriteNote(QString());
        return result;
    }
    if (note == KeepNote + print) {
        // A damaged file told of once and left where it was.
        if (!MoveAside().isEmpty())
            FDisk.WriteNote(QString());
        return result;
    }
    // Resumes of this very file begun and not come to an end.
    int begun = 0;
    if (marked) {
        QByteArray mark;
        QString markWhy;
        if (ReadRegularFile(ResumeMark(), 256, mark, markWhy) == TReadOutcome::Read)
            begun = CountOfResumes(QString::fromLatin1(mark), print);
    }
    // Noted when no mark could be made (an older game notes no count).
    if (note == ResumingNote + print)
        begun = std::max(begun, 1);
    else if (note.startsWith(ResumingNote))
        begun = std::max(begun, CountOfResumes(note.mid(ResumingNote.size()), print));
    const bool crashed = begun >= ResumeAttempts;
    if (!note.isEmpty() && !crashed)
        FDisk.WriteNote(QString()); // about a file that has been replaced since, or taken up below

    if (crashed) {
        why = QStringLiteral("%1 resumes of it did not come to an end").arg(begun);
    } else if (outcome == TReadOutcome::Read) {
        // Marked before the work that could bring the game down.
        QString markWhy;
        const QString count = ResumesBegun(begun + 1, print);
        const bool markedNow = FDisk.Replace(ResumeMark(), count.toLatin1(), markWhy)
            || (FDisk.WriteNote && FDisk.WriteNote(ResumingNote + count));
        {
            std::lock_guard<std::mutex> lock(FLock);
            FResumeMarked = markedNow;
        }
        result.Game = ParseSavedGame(bytes);
        if (result.Game.Ok) {
            result.Status = TResumeStatus::Ready;
            return result;
        }
        why = result.Game.Error;
    } else if (outcome == TReadOutcome::NotAFile) {
        why = QStringLiteral("not a plain file");
    } else if (outcome == TReadOutcome::TooLarge) {
        why = QStringLiteral("too large");
    }
    result.Game = TLoadedGame();
    result.Game.Error = why;
    result.Status = TResumeStatus::Bad;
    result.MovedTo = MoveAside();
    {
        std::lock_guard<std::mutex> lock(FLock);
        FResumeMarked = true; // whatever mark there is goes now
    }
    ClearResumeMark();
    if (result.MovedTo.isEmpty() && FDisk.WriteNote)
        FDisk.WriteNote(KeepNote + print);
    return result;
}
