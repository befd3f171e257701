#include "play/rendering.h"

#include "platform/bitmap.h"
#include "platform/resources.h"
#include "play/drawer_fit.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILTRA_SSE2 1
#endif

namespace {

constexpr quint32 Opaque = 0xFF000000u;

// Visits every pixel of the rectangle (x, y, w, h) of dst that lies inside
// it, with the offset (i, j) of that pixel from (x, y).
template <typename F>
void ForEachPixel(QImage& dst, int x, int y, int w, int h, F&& f)
{
    const QRect area = QRect(x, y, w, h).intersected(dst.rect());
    if (area.isEmpty())
        return;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        auto* d = reinterpret_cast<quint32*>(dst.scanLine(row));
        const int j = row - y;
        for (int col = area.left(); col <= area.right(); ++col)
            d[col] = f(d[col], col - x, j);
    }
}

const quint32* Row(const QImage& image, int y) { return reinterpret_cast<const quint32*>(image.constScanLine(y)); }

// A piece's picture laid down flat, with coverage c. Over the surface d, or,
// when the surface's ground g (what it showed before any fixed piece) is
// given, added to it: the pixel gets the piece's share of the picture and
// gives up that share of the ground. Two partners at a seam thus add up to
// their pictures with nothing of the ground left between them, however the
// coverage is split, where drawing one over the other would let the ground
// through (half of a half-covered pixel stays ground).
inline quint32 FlatPixel(quint32 d, quint32 c, quint32 s)
{
    if (c == 255)
        return s | Opaque;
    if (c == 0)
        return d;
    const quint32 rest = ScaledByCoverage(d, 255 - c);
    auto one = [&](int shift) {
        return std::min((rest >> shift & 0xFFu) + (s >> shift & 0xFFu), 255u) << shift;
    };
    return one(16) | one(8) | one(0) | Opaque;
}

inline quint32 AddedPixel(quint32 d, quint32 g, quint32 c, quint32 s)
{
    if (c == 255)
        return s | Opaque;
    if (c == 0)
        return d;
    const quint32 share = ScaledByCoverage(g, c);
    auto one = [&](int shift) {
        const int v = int((d >> shift) & 0xFFu) + int((s >> shift) & 0xFFu) - int((share >> shift) & 0xFFu);
        return quint32(std::clamp(v, 0, 255)) << shift;
    };
    return one(16) | one(8) | one(0) | Opaque;
}

// Piece bitmaps never share memory with the surface they are drawn on. Most
// of a piece is wholly inside it or wholly outside: those stretches are
// taken four pixels at a time, a plain copy or nothing, and only where an
// outline passes is a pixel mixed.
constexpr int Block = 4;

void FlatSpan(quint32* __restrict d, const quint32* __restrict m, const quint32* __restrict s, int n)
{
    int i = 0;
    for (; i + Block <= n; i += Block) {
        quint32 all = 0xFFFFFFFFu, any = 0;
        for (int k = 0; k < Block; ++k) {
            all &= m[i + k];
            any |= m[i + k] & 0xFFu;
        }
        if (all == 0xFFFFFFFFu) {
            for (int k = 0; k < Block; ++k)
                d[i + k] = s[i + k] | Opaque;
        } else if (any != 0) {
            for (int k = 0; k < Block; ++k)
                d[i + k] = FlatPixel(d[i + k], m[i + k] & 0xFFu, s[i + k]);
        }
    }
    for (; i < n; ++i)
        d[i] = FlatPixel(d[i], m[i] & 0xFFu, s[i]);
}

void AddedSpan(quint32* __restrict d, const quint32* __restrict g, const quint32* __restrict m,
    const quint32* __restrict s, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = AddedPixel(d[i], g[i], m[i] & 0xFFu, s[i]);
}

// Where in each row a flat piece can change the pixels below it. A pixel
// whose mask and image are both black in colour (a cut piece's corners
// beyond its tabs) leaves the surface as it was. So a paint need only visit,
// per row, the columns from the first to the last pixel that can change
// anything: on a large board that spares half of every piece's bytes.
struct TLiveRows {
    // Per row, [first, end) of the pixels with colour in mask or image;
    // first >= end when there are none.
    std::vector<std::pair<int, int>> Drawn;
};

constexpr quint32 Colour = 0x00FFFFFFu;

std::pair<int, int> ColouredRun(const quint32* a, const quint32* b, int n)
{
    int first = 0;
    while (first < n && ((a[first] | b[first]) & Colour) == 0)
        ++first;
    int end = n;
    while (end > first && ((a[end - 1] | b[end - 1]) & Colour) == 0)
        --end;
    return { first, end };
}

// The rows are worked out once per piece bitmap and kept. A QImage's cache
// key changes whenever its pixels may have been written, and is never given
// to another, so a key that is found still describes the same pixels. Paints
// run on one thread; the table is per thread all the same.
// Shared, so that a paint holding the rows of many pieces keeps them even
// when the table is emptied meanwhile.
std::shared_ptr<TLiveRows> LiveRowsOf(const QImage& image, const QImage& mask)
{
    thread_local std::map<std::pair<qint64, qint64>, std::shared_ptr<TLiveRows>> known;
    const std::pair<qint64, qint64> key { image.cacheKey(), mask.cacheKey() };
    if (auto found = known.find(key); found != known.end())
        return found->second;
    // Turned pieces leave their old bitmaps' rows behind: forget them all
    // now and then rather than track each.
    if (known.size() >= 4096)
        known.clear();
    auto rows = std::make_shared<TLiveRows>();
    known[key] = rows;
    const int w = image.width();
    const int h = image.height();
    rows->Drawn.resize(size_t(h));
    for (int j = 0; j < h; ++j)
        rows->Drawn[size_t(j)] = ColouredRun(Row(mask, j), Row(image, j), w);
    return rows;
}

// Textures come from the program's own resources, which never change while
// it runs: each is decoded once, not at every paint.
const QImage& TextureOf(int mode)
{
    thread_local std::map<int, QImage> known;
    if (auto found = known.find(mode); found != known.end())
        return found->second;
    QImage texture;
    if (mode >= 1 && mode <= 6) {
        try {
            texture = LoadBitmapResource(199 + mode).convertToFormat(QImage::Format_RGB32);
        } catch (const std::exception&) {
            texture = QImage();
        }
    }
    return known[mode] = texture;
}

// The background of the surface's pixels [a, b) of row y (surface
// coordinates), into d, which holds the surface's pixel left at d[0].
void BackgroundRow(quint32* d, int left, int y, int a, int b, const QImage& texture, QRgb color)
{
    if (a >= b)
        return;
    const int tw = texture.width();
    const int th = texture.height();
    if (texture.isNull() || tw <= 0 || th <= 0) {
        std::fill(d + (a - left), d + (b - left), quint32(color));
        return;
    }
    // Tiles are anchored at the surface's origin, so they scroll with it.
    const quint32* t = Row(texture, ((y % th) + th) % th);
    for (int x = a; x < b;) {
        const int tx = ((x % tw) + tw) % tw;
        const int run = std::min(tw - tx, b - x);
        std::copy(t + tx, t + tx + run, d + (x - left));
        x += run;
    }
}

// d with p laid over it, p premultiplied: each channel p + d (255 - a) / 255,
// rounded to the nearest level, two channels at a time. p's channels never
// exceed its alpha, so no channel overflows.
inline quint32 Over(quint32 d, quint32 p)
{
    const quint32 ia = 255 - (p >> 24);
    quint32 rb = (d & 0x00FF00FFu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    quint32 ag = ((d >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return p + (rb | ag);
}

// Without branches, so that the compiler can take several pixels at once:
// a whole pixel of the art (alpha 255) replaces the surface's, an empty one
// (all zero) leaves it.
void OverSpan(quint32* __restrict d, const quint32* __restrict p, int n)
{
    int i = 0;
#ifdef QUILTRA_SSE2
    // Four pixels at a time, a channel in each 16-bit lane: the same sums
    // as Over, which never exceed 16 bits (255 * 255 + 128 + 254).
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i half = _mm_set1_epi16(128);
    auto blend = [&](__m128i c, __m128i ia) {
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, ia), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i ia = _mm_sub_epi32(full, _mm_srli_epi32(s, 24));
        ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
        const __m128i low = blend(_mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi32(ia, ia));
        const __m128i high = blend(_mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi32(ia, ia));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi32(s, _mm_packus_epi16(low, high)));
    }
#endif
    for (; i < n; ++i)
        d[i] = Over(d[i], p[i]);
}

// The flat drawing of columns [i0, i1) of row j of a piece whose image's
// top-left corner is at (x, y) of dst, over dst or added to ground.
void FlatRow(QImage& dst, int x, int y, const TPieceInfo& piece, const QImage* ground, int j, int i0, int i1)
{
    if (i0 >= i1)
        return;
    const int row = y + j;
    auto* d = reinterpret_cast<quint32*>(dst.scanLine(row)) + x;
    if (ground)
        AddedSpan(d + i0, Row(*ground, row) + x + i0, Row(piece.Mask, j) + i0, Row(piece.Image, j) + i0, i1 - i0);
    else
        FlatSpan(d + i0, Row(piece.Mask, j) + i0, Row(piece.Image, j) + i0, i1 - i0);
}

} // namespace

QImage LoadTexture(int mode) { return TextureOf(mode); }

void PaintBackground(QImage& offscreen, const QRect& clip, const QImage& texture, QRgb color)
{
    const int w = std::min(offscreen.width(), clip.width());
    const int h = std::min(offscreen.height(), clip.height());
    for (int y = 0; y < h; ++y)
        BackgroundRow(reinterpret_cast<quint32*>(offscreen.scanLine(y)), clip.left(), clip.top() + y, clip.left(),
            clip.left() + w, texture, color);
}

void DrawFlat(QImage& dst, int x, int y, const TPieceInfo& piece, const QImage* ground)
{
    if (ground && ground->size() != dst.size())
        ground = nullptr;
    const QImage& mask = piece.Mask;
    const QImage& image = piece.Image;
    const QRect area = QRect(x, y, image.width(), image.height()).intersected(dst.rect());
    if (area.isEmpty() || mask.size() != image.size())
        return;
    const std::shared_ptr<TLiveRows> live = LiveRowsOf(image, mask);
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const int j = row - y;
        const int i0 = std::max(area.left() - x, live->Drawn[size_t(j)].first);
        const int i1 = std::min(area.right() + 1 - x, live->Drawn[size_t(j)].second);
        FlatRow(dst, x, y, piece, ground, j, i0, i1);
    }
}

TRaisedArt MakeRaisedArt(const TPieceInfo& piece, int line)
{
    TRaisedArt art;
    art.ImageKey = piece.Image.cacheKey();
    art.MaskKey = piece.Mask.cacheKey();
    art.Line = line;
    const QImage& mask = piece.Mask;
    const QImage& image = piece.Image;
    const int w = image.width();
    const int h = image.height();
    const int n = std::max(line, 1);
    if (w == 0 || h == 0 || mask.size() != image.size())
        return art;
    art.Image = QImage(w + n, h + n, QImage::Format_ARGB32_Premultiplied);
    if (art.Image.isNull())
        return art;
    art.Rows.assign(size_t(h + n), {});
    for (int j = 0; j < h + n; ++j) {
        auto* r = reinterpret_cast<quint32*>(art.Image.scanLine(j));
        const quint32* m = j < h ? Row(mask, j) : nullptr;
        const quint32* up = j >= n ? Row(mask, j - n) : nullptr;
        const quint32* pic = j < h ? Row(image, j) : nullptr;
        int first = -1, end = 0, start = -1;
        std::pair<int, int> hiding { 0, 0 };
        for (int i = 0; i <= w + n; ++i) {
            quint32 p = 0;
            if (i < w + n) {
                const quint32 c = m && i < w ? m[i] & 0xFFu : 0u;
                const quint32 k = up && i >= n ? up[i - n] & 0xFFu : 0u;
                if (c == 255 && k == 255) {
                    p = pic[i] | Opaque;
                } else if (c != 0 || k != 0) {
                    const quint32 s = pic && i < w ? pic[i] : 0u;
                    const quint32 ks = 255 * k;
                    const quint32 rim = 255 * c * (255 - k) + 32512;
                    auto one = [&](int shift) { return ((ks * ((s >> shift) & 0xFFu) + rim) / 65025) << shift; };
                    const quint32 through = ((255 - c) * (255 - k) + 127) / 255;
                    p = ((255 - through) << 24) | one(16) | one(8) | one(0);
                }
            }
            if (i < w + n)
                r[i] = p;
            if (p != 0) {
                if (first < 0)
                    first = i;
                end = i + 1;
            }
            const bool opaque = (p >> 24) == 255;
            if (opaque && start < 0)
                start = i;
            if (!opaque && start >= 0) {
                if (i - start > hiding.second - hiding.first)
                    hiding = { start, i };
                start = -1;
            }
        }
        TRaisedArt::TRow& row = art.Rows[size_t(j)];
        if (first >= 0) {
            row.First = first;
            row.End = end;
        }
        row.HideFirst = hiding.first;
        row.HideEnd = hiding.second;
    }
    return art;
}

const TRaisedArt& TRaisedCache::Of(int index, const TPieceInfo& piece, int line, int percent)
{
    if (index < 0)
        index = 0;
    if (size_t(index) >= FArt.size())
        FArt.resize(size_t(index) + 1);
    std::unique_ptr<TRaisedArt>& art = FArt[size_t(index)];
    if (!art || art->ImageKey != piece.Image.cacheKey() || art->MaskKey != piece.Mask.cacheKey() || art->Line != line
        || art->Percent != percent) {
        if (percent == 100) {
            art = std::make_unique<TRaisedArt>(MakeRaisedArt(piece, line));
        } else {
            TDrawerLayout shown;
            shown.Percent = percent;
            art = std::make_unique<TRaisedArt>(MakeRaisedArt(DrawerShownPiece(shown, piece), line));
            // Known by the piece it shows, not by the smaller copy made here.
            art->ImageKey = piece.Image.cacheKey();
            art->MaskKey = piece.Mask.cacheKey();
            art->Percent = percent;
        }
    }
    return *art;
}

int TRaisedCache::Reach(const TBoard& board)
{
    const TReachKey key { &board, board.FPieces.size(), board.FCols, board.FRows, board.FPieceWidth,
        board.FPieceHeight, board.FBoxBitmap.cacheKey() };
    if (key == FReachOf)
        return FReach;
    FReach = 0;
    for (const TPieceInfo& piece : board.FPieces)
        FReach = std::max({ FReach, piece.Image.width(), piece.Image.height() });
    FReachOf = key;
    return FReach;
}

void TRaisedCache::Trim(int count)
{
    if (count >= 0 && size_t(count) < FArt.size())
        FArt.resize(size_t(count));
}

namespace {

// Columns [i0, i1) of one row of art laid over the row d, both given at the
// art's column 0: a plain copy over the run the row hides, laid over
// elsewhere. The art is empty outside [First, End), and laying nothing
// over a pixel leaves it: the stretches laid over may grow over the empty
// art to whole blocks of four, within [lo, hi), where both the art and d
// have pixels, which spares them their pixel-at-a-time ends.
void LayArtSpan(quint32* d, const quint32* p, const TRaisedArt::TRow& row, int i0, int i1, int lo, int hi)
{
    const int a = std::clamp(row.HideFirst, i0, i1);
    const int b = std::clamp(row.HideEnd, a, i1);
    int left = i0;
    if (const int spare = (i0 - a) & 3; spare != 0 && i0 == row.First && i0 - spare >= lo)
        left -= spare;
    int right = i1;
    if (const int spare = (b - i1) & 3; spare != 0 && i1 == row.End && i1 + spare <= hi)
        right += spare;
    OverSpan(d + left, p + left, a - left);
    std::copy(p + a, p + b, d + a);
    OverSpan(d + b, p + b, right - b);
}

void DrawArt(QImage& dst, int x, int y, const TRaisedArt& art)
{
    if (art.Image.isNull())
        return;
    const QRect area = QRect(x, y, art.Image.width(), art.Image.height()).intersected(dst.rect());
    const int lo = area.left() - x;
    const int hi = area.right() + 1 - x;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const int j = row - y;
        const TRaisedArt::TRow& bounds = art.Rows[size_t(j)];
        const int i0 = std::max(lo, bounds.First);
        const int i1 = std::min(hi, bounds.End);
        if (i0 < i1)
            LayArtSpan(reinterpret_cast<quint32*>(dst.scanLine(row)) + x, Row(art.Image, j), bounds, i0, i1, lo, hi);
    }
}

} // namespace

void DrawRaised(QImage& dst, int x, int y, const TPieceInfo& piece, int line)
{
    DrawArt(dst, x, y, MakeRaisedArt(piece, line));
}

TDropShadow DropShadowFor(int cellWidth, int cellHeight, const TBoardGeometry& g)
{
    const int full = g.ScreenLength(10);
    const int fullCell = g.ScreenLength(ShadowFullCell);
    const int cell = std::max(std::min(cellWidth, cellHeight), 0);
    if (cell >= fullCell)
        return { full, 255 };
    // Integer arithmetic, rounded to the nearest: the same on every machine.
    const int drop = std::max(g.ScreenLength(ShadowLeastDrop), (full * cell + fullCell / 2) / fullCell);
    const int darkness = (255 * (fullCell + cell) + fullCell) / (2 * fullCell);
    return { std::min(drop, full), std::clamp(darkness, 128, 255) };
}

QImage LiftedImage(const TPieceInfo& piece, int line, int drop, int darkness)
{
    // Per pixel, with c the piece's coverage, k its coverage `line` pixels
    // up and left and g its coverage `drop` pixels up and left: the raised
    // drawing over a black drop shadow. The background shows through by
    // (1 - c)(1 - k)(1 - g); the picture by 1 - (1 - k)(1 - g) where the
    // piece covers, the white rim by the rest of c. On black and white masks
    // this is the classic drawing: mask OR, CLEAR at the drop and the rim,
    // image OR.
    const QImage& mask = piece.Mask;
    const QImage& image = piece.Image;
    const int w = image.width();
    const int h = image.height();
    const int n = std::max(line, 1);
    const int down = std::max(drop, 0);
    const quint64 dark = quint64(std::clamp(darkness, 0, 255));
    if (w == 0 || h == 0 || mask.size() != image.size())
        return QImage();
    QImage result(w + down, h + down, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    auto cover = [&](int i, int j) { return i >= 0 && j >= 0 && i < w && j < h ? Row(mask, j)[i] & 0xFFu : 0u; };
    for (int j = 0; j < h + down; ++j) {
        auto* r = reinterpret_cast<quint32*>(result.scanLine(j));
        for (int i = 0; i < w + down; ++i) {
            const quint64 c = cover(i, j);
            const quint64 k = cover(i - n, j - n);
            // Black by the shadow's darkness; at 255 exactly the coverage.
            const quint64 g = (cover(i - down, j - down) * dark + 127) / 255;
            const quint64 open = (255 - k) * (255 - g); // of 65025
            const quint64 through = (255 - c) * open;   // of 255 * 65025
            const quint32 alpha = quint32(255 - (through + 32512) / 65025);
            const quint32 s = c ? Row(image, j)[i] : 0u;
            auto one = [&](int shift) {
                const quint64 v = 255 * quint64((s >> shift) & 0xFFu) * (65025 - open) + 255 * c * open;
                return quint32((v + 8290687) / 16581375) << shift;
            };
            r[i] = (alpha << 24) | one(16) | one(8) | one(0);
        }
    }
    return result;
}

void DrawLifted(QImage& dst, int x, int y, const TPieceInfo& piece, int line, int drop, int darkness)
{
    // Drawn once per drag, so clarity wins over speed here.
    const QImage lifted = LiftedImage(piece, line, drop, darkness);
    if (lifted.isNull())
        return;
    ForEachPixel(dst, x, y, lifted.width(), lifted.height(), [&](quint32 d, int i, int j) {
        const quint32 p = Row(lifted, j)[i];
        return FlatPixel(d, p >> 24, p);
    });
}

namespace {

// How far ahead the bounds of a piece's rows are fetched: one cache line.
constexpr int RowsAhead = 64 / int(sizeof(TRaisedArt::TRow));
// How many pieces of a row ahead of the one drawn their art is fetched.
constexpr size_t CrossingAhead = 6;

inline void Prefetch(const void* p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// The bitmap a paint composes in. Its memory is kept and used again once the
// caller has let the last paint go: a fresh bitmap the size of the play
// area costs the system a page fault on every 4 KB of it, more than the
// paint itself. The bitmap is handed out as the only holder of that memory,
// so that writing to it never makes Qt copy it first.
class TSurfaceMemory {
public:
    QImage Take(QSize size)
    {
        const qsizetype line = qsizetype(size.width()) * 4;
        if (size.isEmpty() || line > std::numeric_limits<int>::max() / 2
            || size.height() > std::numeric_limits<qsizetype>::max() / 2 / line)
            return QImage(size, QImage::Format_RGB32);
        const qsizetype bytes = line * size.height();
        if (!FHeld || FHeld->Busy.load() || FHeld->Bytes != bytes) {
            if (FHeld && FHeld->Busy.load())
                FHeld.reset(); // still shown by its caller: that one keeps it
            auto held = std::make_shared<THeld>();
            held->Memory.reset(static_cast<uchar*>(::operator new(size_t(bytes), std::align_val_t(64), std::nothrow)));
            if (!held->Memory)
                return QImage(size, QImage::Format_RGB32);
            held->Bytes = bytes;
            FHeld = held;
        }
        FHeld->Busy.store(true);
        auto* token = new std::shared_ptr<THeld>(FHeld);
        QImage image(FHeld->Memory.get(), size.width(), size.height(), line, QImage::Format_RGB32, &Release, token);
        if (image.isNull()) {
            Release(token);
            return QImage(size, QImage::Format_RGB32);
        }
        return image;
    }

private:
    struct TFree {
        void operator()(uchar* p) const { ::operator delete(p, std::align_val_t(64)); }
    };
    struct THeld {
        std::unique_ptr<uchar, TFree> Memory;
        qsizetype Bytes = 0;
        std::atomic<bool> Busy { false };
    };
    // Called by Qt when the last copy of a handed-out bitmap goes.
    static void Release(void* token)
    {
        auto* held = static_cast<std::shared_ptr<THeld>*>(token);
        (*held)->Busy.store(false);
        delete held;
    }
    std::shared_ptr<THeld> FHeld;
};

QImage Surface(QSize size)
{
    thread_local TSurfaceMemory memory;
    return memory.Take(size);
}

// The pieces that cross each row of a paint, by their numbers in drawing
// order, made once by a counting sort: a row's numbers then lie side by side.
class TRowLists {
public:
    explicit TRowLists(int rows)
        : FStart(size_t(rows) + 2, 0)
    {
    }
    // First every piece's rows [top, bottom) are counted, in drawing order,
    // then the same pieces are added again in the same order.
    void Count(int top, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            ++FStart[size_t(y) + 2];
    }
    void Prepare()
    {
        for (size_t y = 2; y < FStart.size(); ++y)
            FStart[y] += FStart[y - 1];
        FItems.resize(size_t(FStart.back()));
    }
    void Add(int top, int bottom, int piece)
    {
        for (int y = top; y < bottom; ++y)
            FItems[size_t(FStart[size_t(y) + 1]++)] = piece;
    }
    // The pieces of row y, bottom piece first.
    const int* Begin(int y) const { return FItems.data() + FStart[size_t(y)]; }
    const int* End(int y) const { return FItems.data() + FStart[size_t(y) + 1]; }

private:
    std::vector<int> FStart;
    std::vector<int> FItems;
};

} // namespace

QImage MakeGhost(const TBoard& board, const TBackground& background, int strength)
{
    const int w = std::min(board.FCols * board.FPieceWidth, board.FBoxBitmap.width());
    const int h = std::min(board.FRows * board.FPieceHeight, board.FBoxBitmap.height());
    if (w <= 0 || h <= 0)
        return {};
    QImage ghost(w, h, QImage::Format_RGB32);
    const QImage picture = board.FBoxBitmap.convertToFormat(QImage::Format_RGB32);
    const QImage& texture = TextureOf(background.Mode);
    const QRgb color = ColorToRgb(background.Color);
    const int s = std::clamp(strength, 0, 100) * 256 / 100;
    for (int y = 0; y < h; ++y) {
        auto* d = reinterpret_cast<quint32*>(ghost.scanLine(y));
        BackgroundRow(d, board.FBoardLeft, board.FBoardTop + y, board.FBoardLeft, board.FBoardLeft + w, texture, color);
        const quint32* p = Row(picture, y);
        for (int x = 0; x < w; ++x) {
            auto mix = [&](int shift) {
                const int a = int((d[x] >> shift) & 0xFFu);
                const int b = int((p[x] >> shift) & 0xFFu);
                return quint32(a + (((b - a) * s + 128) >> 8)) << shift;
            };
            d[x] = Opaque | mix(16) | mix(8) | mix(0);
        }
    }
    return ghost;
}

const QImage& TGhostCache::Of(const TBoard& board, const TBackground& background, int strength)
{
    const TKey key { board.FBoxBitmap.cacheKey(), board.FBoardLeft, board.FBoardTop, board.FCols * board.FPieceWidth,
        board.FRows * board.FPieceHeight, background.Mode, background.Color, strength };
    if (!(key == FKey) || FImage.isNull()) {
        FImage = MakeGhost(board, background, strength);
        FKey = key;
    }
    return FImage;
}

QImage PaintPlayArea(const QRect& clip, const TPlayScene& scene)
{
    const TBoard& board = *scene.Board;
    if (board.FBoxBitmap.isNull() || clip.isEmpty())
        return {};
    QImage off = Surface(clip.size());
    if (off.isNull())
        return {};
    const int W = off.width();
    const int H = off.height();
    const int n = LineOf(board);
    const QImage& texture = TextureOf(scene.Background.Mode);
    const QRgb color = ColorToRgb(scene.Background.Color);

    // The frame: black left and top edges against the board, white right
    // and bottom edges one background line away from it; a line is a screen
    // pixel at the scale the board was cut at.
    int bw = board.FCols * board.FPieceWidth;
    int bh = board.FRows * board.FPieceHeight;
    if (scene.Completed) {
        bw = board.FBoxBitmap.width();
        bh = board.FBoxBitmap.height();
    }
    const int L = board.FBoardLeft - n - clip.left();
    const int T = board.FBoardTop - n - clip.top();
    const int R = board.FBoardLeft + bw + n - clip.left();
    const int B = board.FBoardTop + bh + n - clip.top();
    const std::pair<QRect, QRgb> frame[] = { { QRect(L, T, R - L, n), clBlackPixel },
        { QRect(L, T, n, B + n - T), clBlackPixel }, { QRect(R, T, n, B - T), clWhitePixel },
        { QRect(L + n, B, R - L, n), clWhitePixel } };
    auto frameRow = [&](quint32* d, int y) {
        for (const auto& [r, c] : frame)
            if (y >= r.top() && y <= r.bottom()) {
                const int a = std::max(r.left(), 0);
                const int b = std::min(r.right() + 1, W);
                if (a < b)
                    std::fill(d + a, d + b, quint32(c));
            }
    };

    if (!board.HasPieces() || scene.Completed) {
        for (int y = 0; y < H; ++y) {
            auto* d = reinterpret_cast<quint32*>(off.scanLine(y));
            BackgroundRow(d, clip.left(), clip.top() + y, clip.left(), clip.left() + W, texture, color);
            frameRow(d, y);
        }
        DrawBitmap(off, board.FBoardLeft - clip.left(), board.FBoardTop - clip.top(), board.FBoxBitmap, TCopyMode::Copy);
        return off;
    }

    // The play area is made a row at a time, so that the row stays at hand
    // while every piece crossing it is drawn: the background, then the
    // fixed pieces added to it, then the loose pieces from the bottom up.
    // The result is the same as drawing everything whole, in turn.
    TRaisedCache own;
    TRaisedCache& cache = scene.Cache ? *scene.Cache : own;
    cache.Trim(int(board.FPieces.size()));
    struct TLoose {
        const TRaisedArt::TRow* Rows;
        const uchar* Bits;
        qsizetype Stride;
        int X, Y, Width, Height;
    };
    struct TFixed {
        const TPieceInfo* Piece;
        std::shared_ptr<TLiveRows> Live;
        int X, Y;
    };
    std::vector<TLoose> loose;
    std::vector<TFixed> fixed;
    // Pieces farther from the clip than any piece reaches are passed over
    // on their places alone: on a play area of a thousand pieces, looking
    // into each one's bitmap would cost more than painting a small clip.
    const int reach = cache.Reach(board) + n;
    const int nearLeft = clip.left() - reach;
    const int nearTop = clip.top() - reach;
    const int nearRight = clip.right();
    const int nearBottom = clip.bottom();
    for (size_t index = 0; index < board.FPieces.size(); ++index) {
        const TPieceInfo& piece = board.FPieces[index];
        if ((piece.State != psOnBoard && piece.State != psFixed) || piece.X < nearLeft || piece.X > nearRight
            || piece.Y < nearTop || piece.Y > nearBottom)
            continue;
        if (piece.State == psOnBoard
            && QRect(piece.X, piece.Y, piece.Image.width() + n, piece.Image.height() + n).intersects(clip)) {
            const TRaisedArt& art = cache.Of(int(index), piece, n);
            if (!art.Image.isNull())
                loose.push_back({ art.Rows.data(), art.Image.constBits(), art.Image.bytesPerLine(), piece.X - clip.left(),
                    piece.Y - clip.top(), art.Image.width(), art.Image.height() });
        } else if (piece.State == psFixed && piece.Mask.size() == piece.Image.size()
            && QRect(piece.X, piece.Y, piece.Image.width(), piece.Image.height()).intersects(clip)) {
            fixed.push_back({ &piece, LiveRowsOf(piece.Image, piece.Mask), piece.X - clip.left(), piece.Y - clip.top() });
        }
    }
    // The loose pieces crossing a row are found by a sweep down the paint:
    // each joins at its top row and leaves after its bottom one, and the
    // crossing ones are kept in drawing order. Their rows' bounds are read
    // from their art as the sweep passes, not copied into lists first.
    auto rowsOf = [H](int y, int h) { return std::pair(std::clamp(y, 0, H), std::clamp(y + h, 0, H)); };
    TRowLists joining(H); // the loose pieces by their top row in the paint
    for (const TLoose& p : loose) {
        const auto [top, bottom] = rowsOf(p.Y, p.Height);
        if (top < bottom)
            joining.Count(top, top + 1);
    }
    joining.Prepare();
    for (int k = 0; k < int(loose.size()); ++k) {
        const auto [top, bottom] = rowsOf(loose[size_t(k)].Y, loose[size_t(k)].Height);
        if (top < bottom)
            joining.Add(top, top + 1, k);
    }
    TRowLists fixedRows(H);
    for (const TFixed& p : fixed) {
        const auto [top, bottom] = rowsOf(p.Y, p.Piece->Image.height());
        fixedRows.Count(top, bottom);
    }
    fixedRows.Prepare();
    for (int k = 0; k < int(fixed.size()); ++k) {
        const auto [top, bottom] = rowsOf(fixed[size_t(k)].Y, fixed[size_t(k)].Piece->Image.height());
        fixedRows.Add(top, bottom, k);
    }

    // The faint picture, where it meets the paint: its columns [ghostLeft,
    // ghostRight) and first row, in the paint's coordinates.
    const QImage* ghost = scene.Ghost && !scene.Ghost->isNull() ? scene.Ghost : nullptr;
    const int ghostTop = board.FBoardTop - clip.top();
    const int ghostLeft = ghost ? std::max(board.FBoardLeft - clip.left(), 0) : 0;
    const int ghostRight = ghost ? std::min(board.FBoardLeft + ghost->width() - clip.left(), W) : 0;

    std::vector<quint32> ground;
    // A loose piece crossing the row: where its art's row for this row of
    // the paint is. Kept side by side, in drawing order, and moved on a row
    // at a time, so that a row's pieces are read straight through.
    struct TCrossing {
        int Piece, X, Left, Width;
        const TRaisedArt::TRow* Row;
        const uchar* Art;
        qsizetype Stride;
        bool operator<(const TCrossing& other) const { return Piece < other.Piece; }
    };
    std::vector<TCrossing> crossing;
    std::vector<TCrossing> joined;
    for (int y = 0; y < H; ++y) {
        std::erase_if(crossing, [](const TCrossing& c) { return c.Left == 0; });
        if (joining.Begin(y) != joining.End(y)) {
            joined.clear();
            for (const int* at = joining.Begin(y); at != joining.End(y); ++at) {
                const int k = *at;
                const TLoose& p = loose[size_t(k)];
                const int j = y - p.Y;
                joined.push_back({ k, p.X, std::min(p.Height, H - p.Y) - j, p.Width, p.Rows + j, p.Bits + j * p.Stride, p.Stride });
            }
            const auto middle = crossing.insert(crossing.end(), joined.begin(), joined.end());
            std::inplace_merge(crossing.begin(), middle, crossing.end());
        }
        auto* d = reinterpret_cast<quint32*>(off.scanLine(y));
        if (ghost && y >= ghostTop && y < ghostTop + ghost->height() && ghostLeft < ghostRight) {
            // The faint picture takes the background's place across the
            // board: each pixel is written once.
            BackgroundRow(d, clip.left(), clip.top() + y, clip.left(), clip.left() + ghostLeft, texture, color);
            std::copy(Row(*ghost, y - ghostTop) + (ghostLeft + clip.left() - board.FBoardLeft),
                Row(*ghost, y - ghostTop) + (ghostRight + clip.left() - board.FBoardLeft), d + ghostLeft);
            BackgroundRow(d, clip.left(), clip.top() + y, clip.left() + ghostRight, clip.left() + W, texture, color);
        } else {
            BackgroundRow(d, clip.left(), clip.top() + y, clip.left(), clip.left() + W, texture, color);
        }
        frameRow(d, y);
        // Fixed pieces are added to the ground rather than drawn over each
        // other, so that the seams between them show their pictures and
        // nothing of the ground (see DrawFlat).
        if (fixedRows.Begin(y) != fixedRows.End(y)) {
            ground.assign(d, d + W);
            for (const int* k = fixedRows.Begin(y); k != fixedRows.End(y); ++k) {
                const TFixed& p = fixed[size_t(*k)];
                const int j = y - p.Y;
                const std::pair<int, int> drawn = p.Live->Drawn[size_t(j)];
                const int a = std::max(p.X + drawn.first, 0);
                const int b = std::min(p.X + drawn.second, W);
                if (a < b)
                    AddedSpan(d + a, ground.data() + a, Row(p.Piece->Mask, j) + (a - p.X),
                        Row(p.Piece->Image, j) + (a - p.X), b - a);
            }
        }
        // The loose pieces, from the bottom up. Working out first what the
        // pieces above hide would draw fewer pixels, but on a crowded play
        // area it costs more than it saves: once the art is at hand, its
        // pixels are cheap.
        for (size_t at = 0; at < crossing.size(); ++at) {
            TCrossing& c = crossing[at];
            // What was fetched for this row a row ago may have left the
            // nearest cache since; the start of the art of a piece a few
            // places on is asked for again, to be there when its turn comes.
            if (at + CrossingAhead < crossing.size()) {
                const TCrossing& ahead = crossing[at + CrossingAhead];
                const uchar* start = ahead.Art + qsizetype(ahead.Row->First) * 4;
                Prefetch(start);
                Prefetch(start + 64);
            }
            const TRaisedArt::TRow& row = *c.Row;
            const auto* art = reinterpret_cast<const quint32*>(c.Art);
            --c.Left;
            ++c.Row;
            c.Art += c.Stride;
            // In the art's own columns: i = x - c.X.
            const int i0 = std::max(row.First, -c.X);
            const int i1 = std::min(row.End, W - c.X);
            if (i0 >= i1)
                continue;
            LayArtSpan(d + c.X, art, row, i0, i1, std::max(0, -c.X), std::min(c.Width, W - c.X));
            // The art's next row is wanted for the next row of the paint,
            // after some fifty other pieces' rows: asked for now, it is at
            // hand by then, and so are the next rows' bounds.
            if (c.Left > 0) {
                const auto* next = reinterpret_cast<const char*>(art + i0) + c.Stride;
                for (qsizetype b = 0; b < qsizetype(i1 - i0) * 4; b += 64)
                    Prefetch(next + b);
                Prefetch(next + (i1 - i0) * 4 - 1);
                if (c.Left > RowsAhead)
                    Prefetch(&row + RowsAhead);
            }
        }
    }
    return off;
}

QSize PlayExtentOf(const TBoard& board)
{
    if (board.FBoxBitmap.isNull())
        return QSize(0, 0);
    int w = board.FBoardLeft + board.FBoxBitmap.width();
    int h = board.FBoardTop + board.FBoxBitmap.height();
    for (const TPieceInfo& piece : board.FPieces)
        if (piece.State == psOnBoard) {
            w = std::max(w, piece.X + piece.Image.width());
            h = std::max(h, piece.Y + piece.Image.height());
        }
    return QSize(w, h);
}

TDrawerLayout DrawerLayoutOf(const TBoard& board, int maxSlotWidth, int percent)
{
    if (!board.HasPieces())
        return {};
    // Square slots: the drawer keeps each piece in the turn it has, and a
    // piece turned a quarter turn off the long side of its cell is as tall
    // as an upright one is wide. Twice the cell's longer side holds the body
    // and both half-cell margins either way, with the body a quarter slot
    // in from the slot's top-left corner.
    const int slot = std::max(2 * board.FPieceWidth, 2 * board.FPieceHeight);
    TDrawerLayout layout { slot, slot };
    layout.Line = LineOf(board);
    int shown = std::clamp(percent, 1, 100);
    if (maxSlotWidth > 0 && layout.SlotWidth > maxSlotWidth)
        shown = std::min(shown, std::clamp(maxSlotWidth * 100 / layout.SlotWidth, 1, 99));
    if (shown < 100) {
        layout.Percent = shown;
        layout.SlotWidth = std::max(1, layout.SlotWidth * layout.Percent / 100);
        layout.SlotHeight = std::max(1, layout.SlotHeight * layout.Percent / 100);
        // The rim and shadow shrink with the pieces (to a pixel at least),
        // or on a small piece at 2x they would hide most of its picture.
        layout.Line = std::max(1, (layout.Line * layout.Percent + 50) / 100);
    }
    return layout;
}

int DrawerMaxSlotWidth(const TBoard& board, int screenWidth)
{
    if (screenWidth <= 0 || !board.HasPieces())
        return 0;
    const TBoardGeometry& g = board.FGeometry;
    const int slot = std::max(2 * board.FPieceWidth, 2 * board.FPieceHeight);
    // The same grid on the classic board at this scale.
    const int classic = int((long long)slot * g.ScreenLength(1000) / std::max(g.BoardLength(1000), 1));
    return std::max(classic, screenWidth / 4);
}

QPoint DrawerSlotPlacement(const TDrawerLayout& layout, int slot, const TPieceInfo& piece)
{
    const int bodyX = layout.Percent == 100 ? piece.BodyX : piece.BodyX * layout.Percent / 100;
    const int bodyY = layout.Percent == 100 ? piece.BodyY : piece.BodyY * layout.Percent / 100;
    const int columns = std::max(layout.Columns, 1);
    return QPoint((slot % columns) * layout.SlotWidth + layout.SlotWidth / 4 - bodyX,
        layout.SlotHeight / 4 + (slot / columns) * layout.SlotHeight - bodyY);
}

TPieceInfo DrawerShownPiece(const TDrawerLayout& layout, const TPieceInfo& piece)
{
    if (layout.Percent == 100 || piece.Image.isNull())
        return piece;
    TPieceInfo shown = piece;
    const QSize size(std::max(1, (piece.Image.width() * layout.Percent + 99) / 100),
        std::max(1, (piece.Image.height() * layout.Percent + 99) / 100));
    // Shape and picture are averaged alike, so the smaller piece keeps a
    // smooth outline; the picture (already times the coverage) is held
    // within the averaged coverage against rounding.
    shown.Mask = piece.Mask.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32);
    shown.Image = piece.Image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* m = reinterpret_cast<quint32*>(shown.Mask.scanLine(y));
        auto* d = reinterpret_cast<quint32*>(shown.Image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint32 c = m[x] & 0xFFu; // red, green and blue alike
            m[x] = CoveragePixel(c);
            const quint32 r = std::min((d[x] >> 16) & 0xFFu, c);
            const quint32 g = std::min((d[x] >> 8) & 0xFFu, c);
            const quint32 b = std::min(d[x] & 0xFFu, c);
            d[x] = Opaque | (r << 16) | (g << 8) | b;
        }
    }
    shown.BodyX = piece.BodyX * layout.Percent / 100;
    shown.BodyY = piece.BodyY * layout.Percent / 100;
    return shown;
}

QImage PaintDrawer(const QRect& clip, const TBoard& board, const TDrawerLayout& layout, const TBackground& background,
    TRaisedCache* cache)
{
    if (!board.HasPieces() || clip.isEmpty())
        return {};
    QImage off(clip.size(), QImage::Format_RGB32);
    PaintBackground(off, clip, LoadTexture(background.Mode), ColorToRgb(background.Color));
    const int n = std::max(layout.Line, 1);
    // Only the slots near the clip are looked at: a drawer of a thousand
    // pieces paints as fast as one of a dozen.
    const std::vector<int> own
        = layout.Order ? std::vector<int>() : DrawerOrder(board, TDrawerChoice { false, false, layout.EdgesOnly }, {});
    const std::vector<int>& order = layout.Order ? *layout.Order : own;
    const TSlotRange near = DrawerSlotsNear(layout, clip, int(order.size()));
    for (int slot = near.First; slot < near.End; ++slot) {
        const int index = order[size_t(slot)];
        if (index < 0 || index >= int(board.FPieces.size()) || board.FPieces[size_t(index)].State != psInDrawer)
            continue;
        const TPieceInfo& piece = board.FPieces[size_t(index)];
        const QPoint at = DrawerSlotPlacement(layout, slot, piece);
        const QSize shownSize = layout.Percent == 100
            ? piece.Image.size()
            : QSize((piece.Image.width() * layout.Percent + 99) / 100, (piece.Image.height() * layout.Percent + 99) / 100);
        if (!QRect(at, shownSize + QSize(n, n)).intersects(clip))
            continue;
        if (cache)
            DrawArt(off, at.x() - clip.left(), at.y() - clip.top(), cache->Of(index, piece, n, layout.Percent));
        else if (layout.Percent == 100)
            DrawRaised(off, at.x() - clip.left(), at.y() - clip.top(), piece, n);
        else
            DrawRaised(off, at.x() - clip.left(), at.y() - clip.top(), DrawerShownPiece(layout, piece), n);
    }
    return off;
}
