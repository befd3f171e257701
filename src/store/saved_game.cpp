#include "store/saved_game.h"

#include "play/interaction.h"
#include "puzzle/cutting.h"
#include "puzzle/rotation.h"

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

namespace {

// A saved game larger than this is not a saved game of ours: the largest
// board's picture compresses to a fraction of it.
constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;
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

void PutU8(QByteArray& out, uint8_t v) { out.append(char(v)); }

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
    s.Pieces.reserve(qsizetype(board.FPieces.size()) * SavedPieceSize);
    for (const TPieceInfo& piece : board.FPieces) {
        // A piece in the air goes back to the drawer, as a cancelled drag
        // would put it.
        const TPieceState state = piece.State == psDragging ? psInDrawer : piece.State;
        PutI32(s.Pieces, piece.HomeIndex);
        PutU8(s.Pieces, uint8_t(state));
        PutI32(s.Pieces, piece.X);
        PutI32(s.Pieces, piece.Y);
        PutI32(s.Pieces, piece.BodyX);
        PutI32(s.Pieces, piece.BodyY);
        PutI32(s.Pieces, piece.Turns);
        for (int e : piece.Edges)
            PutI32(s.Pieces, e);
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
    PutU32(file, SavedGameVersion);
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
    if (cols < 2 || cols > 12 || rows < 2 || rows > 12)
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

    // The picture: its stored size is checked before a pixel is decoded.
    QByteArray pngBytes = QByteArray::fromRawData(png, qsizetype(pictureSize));
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoTransform(false);
    if (reader.format() != "png" || reader.size() != QSize(int(width), int(height)))
        return Failure(QStringLiteral("picture is not a PNG of the size given"));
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
    TEdgeMasks masks(report);
    for (uint32_t i = 0; i < count; ++i) {
        const TPieceInfo& stored = pieces[i];
        TPieceInfo& piece = board.FPieces[i];
        piece.HomeIndex = stored.HomeIndex;
        std::copy(std::begin(stored.Edges), std::end(stored.Edges), std::begin(piece.Edges));
        MakePiece(board, int(i), masks);
        TurnPieceBy(piece, stored.Turns, board.FPieceWidth, board.FPieceHeight, report);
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

// ---- The keeper -------------------------------------------------------------

TGameKeeper::TGameKeeper(QString fileName) : FFileName(std::move(fileName))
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
        if (!job.Remove)
            ++FWrites;
        if (!FPending)
            FIdle.notify_all();
    }
}

void TGameKeeper::Carry(TJob& job)
{
    if (job.Remove) {
        QFile::remove(FFileName);
        return;
    }
    // The picture stays the same for a whole game: it is encoded once.
    const QImage& picture = job.Snapshot.Picture;
    if (FPictureBytes.isEmpty() || picture.cacheKey() != FPictureKey) {
        FPictureBytes = EncodePicture(picture);
        FPictureKey = picture.cacheKey();
        FPictureHeld = picture;
    }
    const QByteArray bytes = SerializeGame(job.Snapshot, &FPictureBytes);
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    // Written beside and renamed over the old file once complete: a crash
    // leaves the one or the other.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

TResumeResult TGameKeeper::Resume()
{
    Flush();
    TResumeResult result;
    QFile file(FFileName);
    if (!file.exists())
        return result;
    QString why;
    if (file.size() > MaxFileSize) {
        why = QStringLiteral("too large");
    } else if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        file.close();
        result.Game = ParseSavedGame(bytes);
        if (result.Game.Ok) {
            result.Status = TResumeStatus::Ready;
            return result;
        }
        why = result.Game.Error;
    }
    result.Game = TLoadedGame();
    result.Game.Error = why;
    result.Status = TResumeStatus::Bad;
    result.MovedTo = FFileName + QStringLiteral(".bad");
    QFile::remove(result.MovedTo);
    if (!QFile::rename(FFileName, result.MovedTo)) {
        // It must not stand in the way of the next start either.
        QFile::remove(FFileName);
        result.MovedTo.clear();
    }
    return result;
}
