/*
 * Makes 32-bit bitmaps as QImages, blits between them in copy and bitwise modes, and converts
 * colours. An arena maps one block rounded up to whole 2 MB pages and cuts it into images that
 * point into it. The arena and each image hold a reference, and when the last one goes the block
 * may become the single spare, so a later arena of similar size reuses it. An arena of zero bytes,
 * or an image that does not fit, falls back to an ordinary QImage.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif

QImage NewBitmap(int width, int height, QRgb fill)
{
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

QImage UnfilledBitmap(int width, int height, QImage::Format format)
{
    // QImage leaves the pixels of a new image as they come.
    return QImage(std::max(width, 0), std::max(height, 0), format);
}

// One block of an arena: the arena holds a reference while it hands out
// bitmaps, each bitmap another.
struct TBitmapBlock {
    uchar* Base = nullptr;
    size_t Size = 0;
    // The starting 1 is the arena's own reference.
    std::atomic<int> Refs { 1 };
};

namespace {

constexpr size_t HugePage = size_t(2) << 20;
constexpr size_t Alignment = 64; // a cache line: every row of a bitmap starts on one

uchar* MapBlock(size_t size)
{
#if defined(_WIN32)
    return static_cast<uchar*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#elif defined(__unix__) || defined(__APPLE__)
    // Mapped one huge page more than asked and trimmed to a huge page's
    // boundary, so that every 2 MB of it can be a huge page.
    const size_t mapped = size + HugePage;
    void* at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return nullptr;
    auto* raw = static_cast<uchar*>(at);
    // This rounds up to a 2 MB multiple. If raw lies 3 MB into the address space, base is at 4 MB,
    // the 1 MB before it is unmapped, and the tail is 2 MB − 1 MB = 1 MB.
    auto* base = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(raw) + HugePage - 1) & ~(uintptr_t(HugePage) - 1));
    if (base > raw)
        munmap(raw, size_t(base - raw));
    if (const size_t tail = mapped - size_t(base - raw) - size; tail > 0)
        munmap(base + size, tail);
#if defined(MADV_HUGEPAGE)
    madvise(base, size, MADV_HUGEPAGE);
#endif
    return base;
#else
    return static_cast<uchar*>(std::malloc(size));
#endif
}

void UnmapBlock(TBitmapBlock* block)
{
    if (!block)
        return;
#if defined(_WIN32)
    VirtualFree(block->Base, 0, MEM_RELEASE);
#elif defined(__unix__) || defined(__APPLE__)
    munmap(block->Base, block->Size);
#else
    std::free(block->Base);
#endif
    delete block;
}

// The last block let go, kept for the next cut: a new game after the one
// before finds its memory already mapped.
std::mutex SpareLock;
TBitmapBlock* Spare = nullptr;

TBitmapBlock* AcquireBlock(size_t bytes)
{
    // For example, 3,000,000 bytes round up to 4,194,304, which is two huge pages.
    const size_t size = (bytes + HugePage - 1) / HugePage * HugePage;
    TBitmapBlock* dropped = nullptr;
    {
        std::lock_guard<std::mutex> lock(SpareLock);
        // Not one much larger than needed: its pages stay resident all game.
        if (Spare && Spare->Size >= size && Spare->Size <= 2 * size) {
            TBitmapBlock* block = Spare;
            Spare = nullptr;
            // ReleaseBlock left the count at 0, so the new arena's reference restarts it.
            block->Refs.store(1);
            return block;
        }
        // A spare that does not fit is taken out under the lock but unmapped after it, so at most
        // one block is ever kept.
        dropped = std::exchange(Spare, nullptr);
    }
    UnmapBlock(dropped);
    uchar* base = MapBlock(size);
    if (!base)
        return nullptr;
    auto* block = new TBitmapBlock;
    block->Base = base;
    block->Size = size;
    return block;
}

void ReleaseBlock(void* info)
{
    auto* block = static_cast<TBitmapBlock*>(info);
    // fetch_sub returns the old count, so only the holder that takes it from 1 to 0 goes on.
    if (!block || block->Refs.fetch_sub(1) != 1)
        return;
    {
        std::lock_guard<std::mutex> lock(SpareLock);
        // The larger block stays as the spare. The other one, or this block if the spare is at
        // least as big, is unmapped outside the lock.
        if (!Spare || Spare->Size < block->Size)
            std::swap(Spare, block);
    }
    UnmapBlock(block);
}

} // namespace

TBitmapArena::TBitmapArena(size_t bytes) : FBlock(bytes > 0 ? AcquireBlock(bytes) : nullptr) {}

TBitmapArena::~TBitmapArena() { ReleaseBlock(FBlock); }

size_t TBitmapArena::ArenaBytes(int width, int height, QImage::Format format)
{
    // Rows are rounded up to whole 32-bit words. Width 10 at 32 bpp gives 40 bytes a row, and
    // height 3 gives 120 bytes, which rounds up to 128. The next image then starts 64 bytes
    // further on.
    const size_t line = (size_t(std::max(width, 0)) * size_t(QImage::toPixelFormat(format).bitsPerPixel()) + 31) / 32 * 4;
    return (line * size_t(std::max(height, 0)) + Alignment - 1) / Alignment * Alignment;
}

QImage TBitmapArena::Take(int width, int height, QImage::Format format)
{
    const size_t bytes = ArenaBytes(width, height, format);
    if (!FBlock || width <= 0 || height <= 0 || FUsed + bytes > FBlock->Size)
        return UnfilledBitmap(width, height, format);
    const size_t line = (size_t(width) * size_t(QImage::toPixelFormat(format).bitsPerPixel()) + 31) / 32 * 4;
    uchar* at = FBlock->Base + FUsed;
    FUsed += bytes;
    // This is the image's reference. Qt calls ReleaseBlock with FBlock when the image's data is
    // finally freed.
    FBlock->Refs.fetch_add(1);
    return QImage(at, width, height, qsizetype(line), format, ReleaseBlock, FBlock);
}

namespace {

bool Is32Bit(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        || image.format() == QImage::Format_ARGB32_Premultiplied;
}

template <typename Op>
void Combine(QImage& dst, int dx, int dy, const QImage& src, QRect sr, Op op)
{
    for (int row = 0; row < sr.height(); ++row) {
        const auto* s = reinterpret_cast<const quint32*>(src.constScanLine(sr.top() + row)) + sr.left();
        auto* d = reinterpret_cast<quint32*>(dst.scanLine(dy + row)) + dx;
        for (int col = 0; col < sr.width(); ++col)
            d[col] = op(d[col], s[col]);
    }
}

} // namespace

void DrawBitmapRect(QImage& dst, int x, int y, const QImage& srcIn, const QRect& srcRectIn, TCopyMode mode)
{
    if (dst.isNull() || srcIn.isNull())
        return;
    // The caller's image is replaced by an RGB32 copy, so its format changes.
    if (!Is32Bit(dst))
        dst = dst.convertToFormat(QImage::Format_RGB32);
    const QImage src = Is32Bit(srcIn) ? srcIn : srcIn.convertToFormat(QImage::Format_RGB32);

    // For a source rect at (−5,0) sized 10×10 on a 20×20 source, sr becomes (0,0,5,10) and x moves
    // right by 5, which keeps the pixels where they would have landed.
    QRect sr = srcRectIn.intersected(src.rect());
    x += sr.left() - srcRectIn.left();
    y += sr.top() - srcRectIn.top();
    // Clip against the destination.
    const QRect target = QRect(x, y, sr.width(), sr.height()).intersected(dst.rect());
    if (target.isEmpty())
        return;
    sr = QRect(sr.left() + (target.left() - x), sr.top() + (target.top() - y), target.width(), target.height());

    switch (mode) {
    case TCopyMode::Copy: {
        // Copy moves each row with memcpy, stepping by each image's own bytesPerLine.
        uchar* d = dst.bits() + target.top() * dst.bytesPerLine() + target.left() * 4;
        const uchar* s = src.constBits() + sr.top() * src.bytesPerLine() + sr.left() * 4;
        for (int row = 0; row < sr.height(); ++row, d += dst.bytesPerLine(), s += src.bytesPerLine())
            std::memcpy(d, s, size_t(sr.width()) * 4);
        break;
    }
    case TCopyMode::Or:
        Combine(dst, target.left(), target.top(), src, sr, [](quint32 d, quint32 s) { return d | s; });
        break;
    case TCopyMode::And:
        Combine(dst, target.left(), target.top(), src, sr, [](quint32 d, quint32 s) { return d & s; });
        break;
    case TCopyMode::Clear:
        // The alpha byte of an opaque 32-bit pixel stays set.
        Combine(dst, target.left(), target.top(), src, sr,
            [](quint32 d, quint32 s) { return (d & ~s) | 0xFF000000u; });
        break;
    }
}

void DrawBitmap(QImage& dst, int x, int y, const QImage& src, TCopyMode mode)
{
    DrawBitmapRect(dst, x, y, src, src.rect(), mode);
}

QRgb ColorToRgb(int color)
{
    const auto c = static_cast<quint32>(color);
    // Red comes from the low byte and blue from the third, so 0xFF0000 is blue. Higher bits are
    // ignored.
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int RgbToColor(QRgb rgb)
{
    // This is the inverse of ColorToRgb, and alpha is dropped.
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}
