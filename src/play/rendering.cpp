#include "play/rendering.h"

#include "platform/bitmap.h"
#include "platform/resources.h"
#include "play/drawer_fit.h"

#include <algorithm>
#include <climits>
#include <map>
#include <utility>
#include <vector>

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

// The raised drawing of one pixel, with c the piece's coverage there, k its
// coverage `line` pixels up and left (what casts the shadow), s the
// picture's pixel (already times c): the picture where both cover, the white
// rim where only the piece does, the black shadow where only the shifted
// piece does, the surface d where neither does, and in between as much of
// each as the coverages say. On black and white masks these are exactly the
// classic OR, AND and CLEAR steps.
inline quint32 RaisedPixel(quint32 d, quint32 c, quint32 k, quint32 s)
{
    // Whole and empty first: only pixels an outline crosses need the sums.
    if (c == 255) {
        if (k == 255)
            return s | Opaque;
        if (k == 0)
            return clWhitePixel;
    } else if (c == 0) {
        if (k == 0)
            return d;
        if (k == 255)
            return s | Opaque; // black: a picture has nothing outside its shape
    }
    const quint32 ks = 255 * k;
    const quint32 rim = 255 * c * (255 - k);
    const quint32 under = (255 - c) * (255 - k);
    auto one = [&](int shift) {
        const quint32 v = ks * ((s >> shift) & 0xFFu) + rim + under * ((d >> shift) & 0xFFu);
        return ((v + 32512) / 65025) << shift;
    };
    return one(16) | one(8) | one(0) | Opaque;
}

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
// outline or the rim passes is a pixel mixed.
constexpr int Block = 4;

void RaisedSpan(quint32* __restrict d, const quint32* __restrict m, const quint32* __restrict shadow,
    const quint32* __restrict s, int n)
{
    int i = 0;
    for (; i + Block <= n; i += Block) {
        quint32 all = 0xFFFFFFFFu, any = 0;
        for (int k = 0; k < Block; ++k) {
            all &= m[i + k] & shadow[i + k];
            any |= (m[i + k] | shadow[i + k]) & 0xFFu;
        }
        if (all == 0xFFFFFFFFu) {
            for (int k = 0; k < Block; ++k)
                d[i + k] = s[i + k] | Opaque;
        } else if (any != 0) {
            for (int k = 0; k < Block; ++k)
                d[i + k] = RaisedPixel(d[i + k], m[i + k] & 0xFFu, shadow[i + k] & 0xFFu, s[i + k]);
        }
    }
    for (; i < n; ++i)
        d[i] = RaisedPixel(d[i], m[i] & 0xFFu, shadow[i] & 0xFFu, s[i]);
}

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

// Where in each row a piece can change the pixels below it. A pixel whose
// mask and image are both black in colour (a cut piece's corners beyond its
// tabs) leaves an opaque surface as it was, whichever way it is drawn; and
// the shadow, one pixel down and right, only comes from mask pixels that are
// white. So a paint need only visit, per row, the columns from the first to
// the last pixel that can change anything: on a large board that spares half
// of every piece's bytes.
struct TLiveRows {
    // Per row, [first, end) of the pixels with colour in mask or image, and of
    // those with colour in the mask alone; first >= end when there are none.
    std::vector<std::pair<int, int>> Drawn;
    // Per rim width n, per row j >= n: the longest run of pixels that are
    // wholly the piece's and whose pixel n up and left is too, where the
    // raised drawing is the picture itself. Worked out when first asked.
    std::map<int, std::vector<std::pair<int, int>>> Whole;
    std::vector<std::pair<int, int>> Shadow;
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
const std::vector<std::pair<int, int>>& WholeRuns(TLiveRows& rows, const QImage& mask, int n)
{
    if (auto found = rows.Whole.find(n); found != rows.Whole.end())
        return found->second;
    std::vector<std::pair<int, int>>& runs = rows.Whole[n];
    const int w = mask.width();
    const int h = mask.height();
    runs.assign(size_t(std::max(h, 0)), { 0, 0 });
    for (int j = n; j < h; ++j) {
        const quint32* m = Row(mask, j);
        const quint32* up = Row(mask, j - n);
        std::pair<int, int> best { 0, 0 };
        int start = -1;
        for (int i = n; i <= w; ++i) {
            const bool whole = i < w && (m[i] & up[i - n]) == clWhitePixel;
            if (whole && start < 0)
                start = i;
            if (!whole && start >= 0) {
                if (i - start > best.second - best.first)
                    best = { start, i };
                start = -1;
            }
        }
        runs[size_t(j)] = best;
    }
    return runs;
}

TLiveRows& LiveRowsOf(const QImage& image, const QImage& mask)
{
    thread_local std::map<std::pair<qint64, qint64>, TLiveRows> known;
    const std::pair<qint64, qint64> key { image.cacheKey(), mask.cacheKey() };
    if (auto found = known.find(key); found != known.end())
        return found->second;
    // Turned pieces leave their old bitmaps' rows behind: forget them all
    // now and then rather than track each.
    if (known.size() >= 4096)
        known.clear();
    TLiveRows& rows = known[key];
    const int w = image.width();
    const int h = image.height();
    rows.Drawn.resize(size_t(h));
    rows.Shadow.resize(size_t(h));
    for (int j = 0; j < h; ++j) {
        const quint32* m = Row(mask, j);
        rows.Drawn[size_t(j)] = ColouredRun(m, Row(image, j), w);
        rows.Shadow[size_t(j)] = ColouredRun(m, m, w);
    }
    return rows;
}

} // namespace

QImage LoadTexture(int mode)
{
    if (mode < 1 || mode > 6)
        return {};
    try {
        return LoadBitmapResource(199 + mode).convertToFormat(QImage::Format_RGB32);
    } catch (const std::exception&) {
        return {};
    }
}

void PaintBackground(QImage& offscreen, const QRect& clip, const QImage& texture, QRgb color)
{
    if (texture.isNull() || texture.width() <= 0 || texture.height() <= 0) {
        offscreen.fill(color);
        return;
    }
    const int tw = texture.width();
    const int th = texture.height();
    // Tiles are anchored at the surface's origin, so they scroll with it.
    const int firstY = (std::max(clip.top(), 0) / th) * th;
    const int firstX = (std::max(clip.left(), 0) / tw) * tw;
    const int right = clip.left() + clip.width();
    const int bottom = clip.top() + clip.height();
    for (int y = firstY; y < bottom; y += th)
        for (int x = firstX; x < right; x += tw)
            if (x + tw > clip.left() && y + th > clip.top())
                DrawBitmap(offscreen, x - clip.left(), y - clip.top(), texture, TCopyMode::Copy);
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
    const TLiveRows& live = LiveRowsOf(image, mask);
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const int j = row - y;
        const int i0 = std::max(area.left() - x, live.Drawn[size_t(j)].first);
        const int i1 = std::min(area.right() + 1 - x, live.Drawn[size_t(j)].second);
        if (i0 >= i1)
            continue;
        auto* d = reinterpret_cast<quint32*>(dst.scanLine(row)) + x;
        if (ground)
            AddedSpan(d + i0, Row(*ground, row) + x + i0, Row(mask, j) + i0, Row(image, j) + i0, i1 - i0);
        else
            FlatSpan(d + i0, Row(mask, j) + i0, Row(image, j) + i0, i1 - i0);
    }
}

void DrawRaised(QImage& dst, int x, int y, const TPieceInfo& piece, int line)
{
    const QImage& mask = piece.Mask;
    const QImage& image = piece.Image;
    const int w = image.width();
    const int h = image.height();
    const int n = std::max(line, 1);
    if (w == 0 || h == 0 || mask.size() != image.size())
        return;
    // The drawing covers (w + n) x (h + n): the shadow reaches n pixels
    // beyond the image to the right and below.
    const QRect area = QRect(x, y, w + n, h + n).intersected(dst.rect());
    if (area.isEmpty())
        return;
    // Row addresses by stride: one detach check per piece, not per row.
    uchar* dstBits = dst.bits();
    const qsizetype dstStride = dst.bytesPerLine();
    const uchar* maskBits = mask.constBits();
    const uchar* imageBits = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    const qsizetype maskStride = mask.bytesPerLine();
    auto maskRow = [&](int j) { return reinterpret_cast<const quint32*>(maskBits + j * maskStride); };
    TLiveRows& live = LiveRowsOf(image, mask);
    const std::vector<std::pair<int, int>>& whole = WholeRuns(live, mask, n);
    for (int row = area.top(); row <= area.bottom(); ++row) {
        quint32* d = reinterpret_cast<quint32*>(dstBits + row * dstStride) + x;
        const int j = row - y;
        // The columns this row can change: its own coloured run, and the
        // shadow of the run n rows above, n pixels to the right.
        int first = INT_MAX;
        int end = INT_MIN;
        if (j < h && live.Drawn[size_t(j)].first < live.Drawn[size_t(j)].second) {
            first = live.Drawn[size_t(j)].first;
            end = live.Drawn[size_t(j)].second;
        }
        if (j >= n && j - n < h && live.Shadow[size_t(j - n)].first < live.Shadow[size_t(j - n)].second) {
            first = std::min(first, live.Shadow[size_t(j - n)].first + n);
            end = std::max(end, live.Shadow[size_t(j - n)].second + n);
        }
        const int i0 = std::max(area.left() - x, first);
        const int i1 = std::min(area.right() - x + 1, end); // exclusive
        if (i0 >= i1)
            continue;
        if (j >= h) {
            // Below the image only the shadow of its last mask rows.
            const quint32* shadow = maskRow(j - n);
            for (int i = std::max(i0, n); i < i1; ++i)
                d[i] = RaisedPixel(d[i], 0, shadow[i - n] & 0xFFu, 0);
            continue;
        }
        const quint32* m = maskRow(j);
        const quint32* s = reinterpret_cast<const quint32*>(imageBits + j * stride);
        const int bulkEnd = std::min(i1, w);
        if (j < n) {
            for (int i = i0; i < bulkEnd; ++i)
                d[i] = RaisedPixel(d[i], m[i] & 0xFFu, 0, s[i]);
            continue;
        }
        const quint32* shadow = maskRow(j - n);
        int i = i0;
        for (; i < std::min(n, bulkEnd); ++i)
            d[i] = RaisedPixel(d[i], m[i] & 0xFFu, 0, s[i]);
        // The bulk of the piece: the picture alone over its longest whole
        // run, mixed only on either side of it.
        const int a = std::clamp(whole[size_t(j)].first, i, std::max(i, bulkEnd));
        const int b = std::clamp(whole[size_t(j)].second, a, std::max(a, bulkEnd));
        if (i < a)
            RaisedSpan(d + i, m + i, shadow + i - n, s + i, a - i);
        for (int k = a; k < b; ++k)
            d[k] = s[k] | Opaque;
        if (b < bulkEnd)
            RaisedSpan(d + b, m + b, shadow + b - n, s + b, bulkEnd - b);
        for (i = std::max(i0, w); i < i1; ++i)
            d[i] = RaisedPixel(d[i], 0, shadow[i - n] & 0xFFu, 0);
    }
}

QImage LiftedImage(const TPieceInfo& piece, int line, int drop)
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
            const quint64 g = cover(i - down, j - down);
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

void DrawLifted(QImage& dst, int x, int y, const TPieceInfo& piece, int line, int drop)
{
    // Drawn once per drag, so clarity wins over speed here.
    const QImage lifted = LiftedImage(piece, line, drop);
    if (lifted.isNull())
        return;
    ForEachPixel(dst, x, y, lifted.width(), lifted.height(), [&](quint32 d, int i, int j) {
        const quint32 p = Row(lifted, j)[i];
        return FlatPixel(d, p >> 24, p);
    });
}

QImage PaintPlayArea(const QRect& clip, const TPlayScene& scene)
{
    const TBoard& board = *scene.Board;
    if (board.FBoxBitmap.isNull() || clip.isEmpty())
        return {};
    QImage off(clip.size(), QImage::Format_RGB32);
    PaintBackground(off, clip, LoadTexture(scene.Background.Mode), ColorToRgb(scene.Background.Color));

    // The frame: black left and top edges against the board, white right
    // and bottom edges one background line away from it; a line is a screen
    // pixel at the scale the board was cut at.
    int bw = board.FCols * board.FPieceWidth;
    int bh = board.FRows * board.FPieceHeight;
    if (scene.Completed) {
        bw = board.FBoxBitmap.width();
        bh = board.FBoxBitmap.height();
    }
    const int n = LineOf(board);
    const int L = board.FBoardLeft - n - clip.left();
    const int T = board.FBoardTop - n - clip.top();
    const int R = board.FBoardLeft + bw + n - clip.left();
    const int B = board.FBoardTop + bh + n - clip.top();
    const QRect inside = off.rect();
    auto fill = [&](const QRect& r, QRgb c) {
        const QRect a = r.intersected(inside);
        for (int y = a.top(); y <= a.bottom(); ++y) {
            auto* d = reinterpret_cast<quint32*>(off.scanLine(y));
            std::fill(d + a.left(), d + a.right() + 1, c);
        }
    };
    fill(QRect(L, T, R - L, n), clBlackPixel);
    fill(QRect(L, T, n, B + n - T), clBlackPixel);
    fill(QRect(R, T, n, B - T), clWhitePixel);
    fill(QRect(L + n, B, R - L, n), clWhitePixel);

    if (!board.HasPieces() || scene.Completed) {
        DrawBitmap(off, board.FBoardLeft - clip.left(), board.FBoardTop - clip.top(), board.FBoxBitmap, TCopyMode::Copy);
        return off;
    }
    auto meets = [&](const TPieceInfo& p, int grow) {
        return QRect(p.X, p.Y, p.Image.width() + grow, p.Image.height() + grow).intersects(clip);
    };
    // Fixed pieces are added to the ground rather than drawn over each
    // other, so that the seams between them show their pictures and nothing
    // of the ground (see DrawFlat).
    QImage ground;
    for (const TPieceInfo& piece : board.FPieces)
        if (piece.State == psFixed && meets(piece, 0)) {
            if (ground.isNull())
                ground = off.copy();
            DrawFlat(off, piece.X - clip.left(), piece.Y - clip.top(), piece, &ground);
        }
    for (const TPieceInfo& piece : board.FPieces)
        if (piece.State == psOnBoard && meets(piece, n))
            DrawRaised(off, piece.X - clip.left(), piece.Y - clip.top(), piece, n);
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

TDrawerLayout DrawerLayoutOf(const TBoard& board, int maxSlotWidth)
{
    if (!board.HasPieces())
        return {};
    TDrawerLayout layout { std::max(2 * board.FPieceWidth, 2 * board.FPieceHeight), 2 * board.FPieceHeight };
    layout.Line = LineOf(board);
    if (maxSlotWidth > 0 && layout.SlotWidth > maxSlotWidth) {
        layout.Percent = std::clamp(maxSlotWidth * 100 / layout.SlotWidth, 1, 99);
        layout.SlotWidth = std::max(1, layout.SlotWidth * layout.Percent / 100);
        layout.SlotHeight = std::max(1, layout.SlotHeight * layout.Percent / 100);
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

QImage PaintDrawer(const QRect& clip, const TBoard& board, const TDrawerLayout& layout, const TBackground& background)
{
    if (!board.HasPieces() || clip.isEmpty())
        return {};
    QImage off(clip.size(), QImage::Format_RGB32);
    PaintBackground(off, clip, LoadTexture(background.Mode), ColorToRgb(background.Color));
    const int n = std::max(layout.Line, 1);
    // Only the slots near the clip are looked at: a drawer of a thousand
    // pieces paints as fast as one of a dozen.
    const std::vector<int> own = layout.Order ? std::vector<int>() : DrawerOrder(board, false);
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
        if (layout.Percent == 100)
            DrawRaised(off, at.x() - clip.left(), at.y() - clip.top(), piece, n);
        else
            DrawRaised(off, at.x() - clip.left(), at.y() - clip.top(), DrawerShownPiece(layout, piece), n);
    }
    return off;
}
