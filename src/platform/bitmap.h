#pragma once
// Bitmaps are QImages. Pieces, masks and off-screen pictures are 32 bits per
// pixel (QImage::Format_RGB32), so that the four ways of combining pixels
// work word by word: white (0xFFFFFFFF) inside a shape, black (0xFF000000)
// outside it.

#include <QImage>
#include <QRect>

enum class TCopyMode {
    Copy,  // S
    Or,    // D OR S
    And,   // D AND S
    Clear, // D AND NOT S (raster operation 0x00220326)
};

constexpr QRgb clBlackPixel = 0xFF000000u;
constexpr QRgb clWhitePixel = 0xFFFFFFFFu;

// Piece masks carry coverage: grey, the same level 0..255 in red, green and
// blue (white inside the shape, black outside, grey along its outline).
inline quint32 CoverageOf(quint32 maskPixel) { return maskPixel & 0xFFu; }
inline QRgb CoveragePixel(quint32 c) { return clBlackPixel | (c * 0x010101u); }

// The colour channels of rgb times c / 255, each rounded to the nearest
// level (the alpha byte comes back 0).
inline quint32 ScaledByCoverage(quint32 rgb, quint32 c)
{
    auto one = [c](quint32 v) {
        const quint32 t = v * c + 128;
        return (t + (t >> 8)) >> 8;
    };
    return (one((rgb >> 16) & 0xFFu) << 16) | (one((rgb >> 8) & 0xFFu) << 8) | one(rgb & 0xFFu);
}

// A new 32-bit bitmap of the given size filled with one colour.
QImage NewBitmap(int width, int height, QRgb fill = clWhitePixel);

// A bitmap of the given size whose pixels are left as the memory had them:
// for one that the caller covers whole, so that nothing is written twice.
QImage UnfilledBitmap(int width, int height, QImage::Format format = QImage::Format_RGB32);

// The pieces of one cut take their bitmaps from one large block of memory
// rather than one allocation each: the kernel can back a large block with
// huge pages, so that the first writing of a new game's pixels is not spent
// in page faults, and a block the game before let go is taken again whole
// when it fits. A bitmap keeps its block alive; the block goes back when the
// arena and every bitmap cut from it are gone. Bitmaps from the arena are
// unfilled, as UnfilledBitmap's.
class TBitmapArena {
public:
    // Room for `bytes` (see ArenaBytes); with no block to be had the arena
    // hands out ordinary bitmaps.
    explicit TBitmapArena(size_t bytes);
    ~TBitmapArena();
    TBitmapArena(const TBitmapArena&) = delete;
    TBitmapArena& operator=(const TBitmapArena&) = delete;

    // What a width x height bitmap of the format takes of an arena.
    static size_t ArenaBytes(int width, int height, QImage::Format format = QImage::Format_RGB32);
    QImage Take(int width, int height, QImage::Format format = QImage::Format_RGB32);

private:
    struct TBitmapBlock* FBlock = nullptr;
    size_t FUsed = 0;
};

// Draws src onto dst with its top-left corner at (x, y), combining by mode.
// Whatever falls outside dst is clipped away. Both must be 32-bit images;
// anything else is converted first.
void DrawBitmap(QImage& dst, int x, int y, const QImage& src, TCopyMode mode);

// Draws the part srcRect of src at (x, y) of dst.
void DrawBitmapRect(QImage& dst, int x, int y, const QImage& src, const QRect& srcRect, TCopyMode mode);

// Makes a bitmap give up device resources while keeping its pixels. QImage
// holds no device resources, so this only documents the moment.
inline void Dormant(QImage&) {}

// Colours are stored as 0x00BBGGRR (red in the low byte); QRgb is 0xAARRGGBB.
QRgb ColorToRgb(int color);
int RgbToColor(QRgb rgb);
