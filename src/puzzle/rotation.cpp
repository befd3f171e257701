#include "puzzle/rotation.h"

#include "platform/bitmap.h"
#include "platform/errors.h"

#include <algorithm>
#include <cstring>

qsizetype PaddedRowBytes(int bitsPerPixel, int width)
{
    return ((qsizetype(bitsPerPixel) * width + 31) / 32) * 4;
}

namespace {

// Pixels of whole bytes. The source is walked row by row; the walk goes in
// tiles so that the column-wise writes into dst stay within the cache.
template <int Bytes>
void TurnWhole(const TPixelRows& src, const TPixelRows& dst)
{
    constexpr int Tile = 32;
    const int lastColumn = dst.Width - 1;
    for (int y0 = 0; y0 < src.Height; y0 += Tile) {
        const int y1 = std::min(y0 + Tile, src.Height);
        for (int x0 = 0; x0 < src.Width; x0 += Tile) {
            const int x1 = std::min(x0 + Tile, src.Width);
            for (int y = y0; y < y1; ++y) {
                const uchar* s = src.Row(y) + qsizetype(x0) * Bytes;
                uchar* d = dst.Row(x0) + qsizetype(lastColumn - y) * Bytes;
                for (int x = x0; x < x1; ++x, s += Bytes, d += dst.BytesPerLine)
                    std::memcpy(d, s, Bytes);
            }
        }
    }
}

// Packed pixels: 8 (1 bit) or 2 (4 bits) to a byte, OR-ed into a cleared row.
void TurnPacked(const TPixelRows& src, const TPixelRows& dst)
{
    const int b = src.BitsPerPixel;
    const int perByte = 8 / b;
    const int valueMask = (1 << b) - 1;
    // Bits from the top of the byte down to pixel i's lowest bit.
    auto shiftOf = [&](int i) {
        const int slot = i % perByte;
        return src.LsbFirst ? slot * b : 8 - b - slot * b;
    };
    for (int y = 0; y < src.Height; ++y) {
        const uchar* s = src.Row(y);
        const int xd = dst.Width - 1 - y;
        const int toByte = xd / perByte;
        const int toShift = shiftOf(xd);
        for (int x = 0; x < src.Width; ++x) {
            const int value = (s[x / perByte] >> shiftOf(x)) & valueMask;
            if (value)
                dst.Row(x)[toByte] |= uchar(value << toShift);
        }
    }
}

} // namespace

void TurnPixels(const TPixelRows& src, const TPixelRows& dst)
{
    const int b = src.BitsPerPixel;
    if (dst.BitsPerPixel != b || dst.LsbFirst != src.LsbFirst || dst.Width != src.Height
        || dst.Height != src.Width)
        throw EInvalidGraphic(QStringLiteral("Bitmap sizes do not match"));
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
        throw EInvalidGraphic(QStringLiteral("Unsupported pixel format"));
    if (src.Width == 0 || src.Height == 0)
        return;

    const qsizetype used = (qsizetype(b) * dst.Width + 7) / 8;
    if (dst.BytesPerLine < used || src.BytesPerLine < (qsizetype(b) * src.Width + 7) / 8)
        throw EInvalidGraphic(QStringLiteral("Bitmap rows too short"));
    if (b <= 8) {
        // Packed pixels are OR-ed in below and need a clean ground.
        for (int y = 0; y < dst.Height; ++y)
            std::memset(dst.Row(y), 0, size_t(dst.BytesPerLine));
    } else if (dst.BytesPerLine > used) {
        for (int y = 0; y < dst.Height; ++y)
            std::memset(dst.Row(y) + used, 0, size_t(dst.BytesPerLine - used));
    }

    switch (b) {
    case 1:
    case 4:
        TurnPacked(src, dst);
        break;
    case 8:
        TurnWhole<1>(src, dst);
        break;
    case 16:
        TurnWhole<2>(src, dst);
        break;
    case 24:
        TurnWhole<3>(src, dst);
        break;
    default:
        TurnWhole<4>(src, dst);
        break;
    }
}

namespace {
TPixelRows DescribeRows(const QImage& image, uchar* bits)
{
    TPixelRows rows;
    rows.Width = image.width();
    rows.Height = image.height();
    rows.BitsPerPixel = image.depth();
    rows.BytesPerLine = image.bytesPerLine();
    rows.LsbFirst = image.format() == QImage::Format_MonoLSB;
    switch (rows.BitsPerPixel) {
    case 1:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        throw EInvalidGraphic(QStringLiteral("Unsupported pixel format"));
    }
    rows.Bits = bits;
    return rows;
}
} // namespace

TPixelRows PixelRowsOf(QImage& image) { return DescribeRows(image, image.bits()); }

// The source is only read: describing it must not detach a shared image.
static TPixelRows ReadRowsOf(const QImage& image)
{
    return DescribeRows(image, const_cast<uchar*>(image.constBits()));
}

QImage TurnBitmap(QImage src, const TErrorReport& report)
{
    if (src.isNull() || src.width() == 0 || src.height() == 0)
        return src;
    try {
        QImage dst(src.height(), src.width(), src.format());
        if (dst.isNull())
            throw EInvalidGraphic(QStringLiteral("Out of memory for a %1 x %2 bitmap").arg(src.height()).arg(src.width()));
        if (src.colorCount() > 0)
            dst.setColorTable(src.colorTable());
        dst.setDotsPerMeterX(src.dotsPerMeterY());
        dst.setDotsPerMeterY(src.dotsPerMeterX());
        const TPixelRows from = ReadRowsOf(src);
        TurnPixels(from, PixelRowsOf(dst));
        Dormant(dst);
        return dst;
    } catch (const std::exception& e) {
        if (report)
            report(e);
        Dormant(src);
        return src;
    }
}

namespace {

// Half and three-quarter turns of whole-byte pixels in one pass.
template <int Bytes>
void TurnWholeBy(const QImage& src, QImage& dst, int times)
{
    const int w = src.width(), h = src.height();
    if (times == 2) {
        for (int y = 0; y < h; ++y) {
            const uchar* s = src.constScanLine(y);
            uchar* d = dst.scanLine(h - 1 - y) + qsizetype(w - 1) * Bytes;
            for (int x = 0; x < w; ++x, s += Bytes, d -= Bytes)
                std::memcpy(d, s, Bytes);
        }
        return;
    }
    // Three quarter turns: (x, y) lands at (y, w - 1 - x).
    constexpr int Tile = 32;
    const qsizetype line = dst.bytesPerLine();
    for (int y0 = 0; y0 < h; y0 += Tile) {
        const int y1 = std::min(y0 + Tile, h);
        for (int x0 = 0; x0 < w; x0 += Tile) {
            const int x1 = std::min(x0 + Tile, w);
            for (int y = y0; y < y1; ++y) {
                const uchar* s = src.constScanLine(y) + qsizetype(x0) * Bytes;
                uchar* d = dst.scanLine(w - 1 - x0) + qsizetype(y) * Bytes;
                for (int x = x0; x < x1; ++x, s += Bytes, d -= line)
                    std::memcpy(d, s, Bytes);
            }
        }
    }
}

} // namespace

QImage TurnBitmapBy(QImage src, int times, const TErrorReport& report)
{
    times &= 3;
    const int depth = src.depth();
    if (times < 2 || src.isNull() || src.width() == 0 || src.height() == 0
        || (depth != 8 && depth != 16 && depth != 24 && depth != 32)) {
        for (int i = 0; i < times; ++i)
            src = TurnBitmap(std::move(src), report);
        return src;
    }
    const QSize size = times == 2 ? src.size() : src.size().transposed();
    QImage dst(size, src.format());
    if (dst.isNull()) {
        if (report)
            report(EInvalidGraphic(QStringLiteral("Out of memory for a %1 x %2 bitmap").arg(size.width()).arg(size.height())));
        return src;
    }
    if (src.colorCount() > 0)
        dst.setColorTable(src.colorTable());
    switch (depth) {
    case 8: TurnWholeBy<1>(src, dst, times); break;
    case 16: TurnWholeBy<2>(src, dst, times); break;
    case 24: TurnWholeBy<3>(src, dst, times); break;
    default: TurnWholeBy<4>(src, dst, times); break;
    }
    Dormant(dst);
    return dst;
}

void TurnBitmapInto(const QImage& src, QImage& dst, int times)
{
    times &= 3;
    if (times == 0) {
        const size_t bytes = size_t(src.width()) * size_t(src.depth() / 8);
        for (int y = 0; y < src.height(); ++y)
            std::memcpy(dst.scanLine(y), src.constScanLine(y), bytes);
    } else if (times != 2 && src.depth() == 32) {
        // Row by row of dst, which is new memory, reading src by columns:
        // src is a piece just cut and still in the cache.
        const int w = src.width(), h = src.height();
        const qsizetype stride = src.bytesPerLine() / 4;
        const auto* s = reinterpret_cast<const quint32*>(src.constBits());
        for (int r = 0; r < w; ++r) {
            auto* d = reinterpret_cast<quint32*>(dst.scanLine(r));
            if (times == 1) {
                // A quarter turn clockwise: (x, y) lands at (h - 1 - y, x).
                const quint32* from = s + qsizetype(h - 1) * stride + r;
                for (int c = 0; c < h; ++c, from -= stride)
                    d[c] = *from;
            } else {
                // Three quarter turns: (x, y) lands at (y, w - 1 - x).
                const quint32* from = s + (w - 1 - r);
                for (int c = 0; c < h; ++c, from += stride)
                    d[c] = *from;
            }
        }
    } else if (times == 1) {
        TurnPixels(ReadRowsOf(src), PixelRowsOf(dst));
    } else {
        switch (src.depth()) {
        case 8: TurnWholeBy<1>(src, dst, times); break;
        case 16: TurnWholeBy<2>(src, dst, times); break;
        case 24: TurnWholeBy<3>(src, dst, times); break;
        default: TurnWholeBy<4>(src, dst, times); break;
        }
    }
}

void TurnPiece(TPieceInfo& piece, int pieceWidth, int pieceHeight, const TErrorReport& report)
{
    TurnPieceBy(piece, 1, pieceWidth, pieceHeight, report);
}

void TurnPieceBy(TPieceInfo& piece, int times, int pieceWidth, int pieceHeight, const TErrorReport& report)
{
    times &= 3;
    if (times == 0)
        return;
    const QSize before = piece.Image.size();
    const qint64 unturned = piece.Image.cacheKey();
    piece.Image = TurnBitmapBy(std::move(piece.Image), times, report);
    piece.Mask = TurnBitmapBy(std::move(piece.Mask), times, report);
    // Step by step, each quarter turn seeing the image width it would have
    // had after it (or the old one, when the image could not be turned).
    const bool turned = piece.Image.cacheKey() != unturned;
    for (int i = 1; i <= times; ++i)
        MoveTurnedBody(piece, turned && i % 2 ? before.height() : before.width(), pieceWidth, pieceHeight);
}

void MoveTurnedBody(TPieceInfo& piece, int imageWidth, int pieceWidth, int pieceHeight)
{
    const int bx = piece.BodyX;
    const int by = piece.BodyY;
    const int bodyHeight = piece.Turns % 2 == 0 ? pieceHeight : pieceWidth;
    piece.Turns = (piece.Turns + 1) % 4;
    // The margin below the body now lies to its left, the one on the left
    // above it; the body's top-left corner stays where it was.
    piece.BodyX = imageWidth - by - bodyHeight;
    piece.BodyY = bx;
    piece.X += bx - piece.BodyX;
    piece.Y += by - piece.BodyY;
}
