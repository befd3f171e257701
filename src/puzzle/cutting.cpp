#include "puzzle/cutting.h"

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "puzzle/edge_outlines.h"
#include "puzzle/rotation.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

TEdgeMasks::TEdgeMasks(TErrorReport report) : FReport(std::move(report)) {}

const TEdgeMasks::TCoverage& TEdgeMasks::Coverage(int evenId, int length, int depth)
{
    const std::tuple<int, int, int> key { evenId, length, depth };
    if (auto found = FCoverage.find(key); found != FCoverage.end())
        return found->second;
    TCoverage& made = FCoverage[key];
    const std::optional<QPainterPath> outline = EdgeOutline(evenId);
    if (!outline || length <= 0 || depth <= 0)
        return made;
    // Drawn lying on its side, the side's length down the rows, so that the
    // finished coverage is read column by column of the face.
    const int rows = depth + 2;
    QImage canvas(rows, length, QImage::Format_Alpha8);
    if (canvas.isNull())
        return made;
    canvas.fill(0);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        // Mask units to pixels: x along the side, the line y = 50 at row
        // depth / 2 + 1; then x and y swapped.
        const double along = double(length) / 100.0;
        const double across = double(depth) / 100.0;
        const double line = depth / 2 + 1;
        p.setTransform(QTransform(0, along, across, 0, line - 50.0 * across, 0));
        p.drawPath(*outline);
    }
    made.Rows = rows;
    made.Level.resize(size_t(rows) * size_t(length));
    for (int u = 0; u < length; ++u)
        std::memcpy(made.Level.data() + size_t(u) * size_t(rows), canvas.constScanLine(u), size_t(rows));
    made.Ok = true;
    return made;
}

namespace {

// Which side of a w x h cell (0 top, 1 right, 2 bottom, 3 left) decides
// whether pixel (x, y) belongs to the cell's piece: the nearest one, with
// distances measured in cell lengths, so that the diagonals split the cell
// into four triangles. A pixel centred on a diagonal goes to the side that
// follows clockwise, which keeps the rule the same when the cell is turned;
// the middle pixel of a cell odd both ways goes to no side and stays with the
// cell's own piece.
bool SideGoverns(int side, int x, int y, int w, int h)
{
    const qint64 distance[4] = { qint64(2 * y + 1) * w, qint64(2 * (w - x) - 1) * h,
        qint64(2 * (h - y) - 1) * w, qint64(2 * x + 1) * h };
    for (int other = 0; other < 4; ++other) {
        if (other == side || distance[other] > distance[side])
            continue;
        if (distance[other] < distance[side])
            return false;
        if (other == (side + 1) % 4 || (other == (side + 2) % 4 && other < side))
            return false;
    }
    return true;
}

// Whether side `side` of a w x h cell decides the pixel that lies `along`
// pixels along it (the way its mask runs) and `depth` rows across it: 0, 1,
// ... inside the cell, -1, -2, ... in the neighbouring cell across the side.
// The neighbour's face of the same side reaches the same pixel from its own
// cell and asks about the same triangle.
bool SideDecides(int side, int along, int depth, int w, int h)
{
    const bool inside = depth >= 0;
    switch (side) {
    case 0:
        return inside ? SideGoverns(0, along, depth, w, h) : SideGoverns(2, along, h + depth, w, h);
    case 1:
        return inside ? SideGoverns(1, w - 1 - depth, along, w, h) : SideGoverns(3, -1 - depth, along, w, h);
    case 2:
        return inside ? SideGoverns(2, w - 1 - along, h - 1 - depth, w, h)
                      : SideGoverns(0, w - 1 - along, -1 - depth, w, h);
    default:
        return inside ? SideGoverns(3, depth, h - 1 - along, w, h)
                      : SideGoverns(1, w + depth, h - 1 - along, w, h);
    }
}

} // namespace

const TEdgeMasks::TReach& TEdgeMasks::Reach(int side, int pieceWidth, int pieceHeight)
{
    const TKey key { 0, side, pieceWidth, pieceHeight }; // no mask id: the same for all
    if (auto found = FReach.find(key); found != FReach.end())
        return found->second;
    // How far the side decides at every pixel along it: Inside rows into the
    // cell, Outside rows into the neighbour's. A triangle is convex, so once
    // a pixel further from the side belongs to another side so do all beyond
    // it; and the bound moves little from one pixel to the next, so it is
    // followed along the side rather than searched for afresh.
    const bool across = side % 2 != 0;
    const int length = across ? pieceHeight : pieceWidth;
    const int cellDepth = across ? pieceWidth : pieceHeight;
    const int half = cellDepth / 2;
    TReach& reach = FReach[key];
    reach.Inside.resize(size_t(std::max(length, 0)));
    reach.Outside.resize(size_t(std::max(length, 0)));
    int inside = 0, outside = 0;
    for (int u = 0; u < length; ++u) {
        auto decides = [&](int d) { return SideDecides(side, u, d, pieceWidth, pieceHeight); };
        while (inside > 0 && !decides(inside - 1))
            --inside;
        while (inside < cellDepth - half && decides(inside))
            ++inside;
        while (outside > 0 && !decides(-outside))
            --outside;
        while (outside < half && decides(-1 - outside))
            ++outside;
        reach.Inside[size_t(u)] = inside;
        reach.Outside[size_t(u)] = outside;
    }
    return reach;
}

QImage TEdgeMasks::GetMask(int id, int turns, int pieceWidth, int pieceHeight)
{
    if (id < 0)
        throw EAssertionFailed(QStringLiteral("GetMask"));
    turns &= 3;
    const TKey key { id, turns, pieceWidth, pieceHeight };
    if (auto made = FMade.find(key); made != FMade.end())
        return made->second;
    const int even = id & ~1;
    if (auto known = FKnown.find(id); known == FKnown.end()) {
        const bool ok = EdgeOutline(even).has_value();
        FKnown[id] = ok;
        if (!ok && FReport)
            FReport(EInvalidGraphic(QStringLiteral("Resource %1 not found").arg(id)));
        if (!ok)
            return QImage();
    } else if (!known->second) {
        return QImage();
    }

    // The outline drawn over the side's length and a whole cell's depth,
    // half a cell on each side of its line, then turned `turns` quarter turns
    // clockwise. The two faces of a side must be exact complements at every
    // size, so every pixel is judged once for the pair: the face of the even
    // id takes its coverage, the face of the odd id, which sees the same
    // pixel from the other cell (along and across mirrored), takes 255 less
    // the even face's coverage of that pixel. Near the ends of a side the
    // next sides meet, so a face decides only the triangles nearest its side
    // and elsewhere keeps to the straight side, leaving the pixel to the
    // other sides' masks.
    const bool across = turns % 2 != 0;
    const int length = across ? pieceHeight : pieceWidth;
    const int cellDepth = across ? pieceWidth : pieceHeight;
    const int half = cellDepth / 2;
    // Every pixel is written below.
    QImage result = UnfilledBitmap(pieceWidth, pieceHeight);
    if (result.isNull())
        return result;
    const TCoverage& coverage = Coverage(even, length, cellDepth);
    if (!coverage.Ok)
        return QImage();
    const bool partner = (id & 1) != 0;
    const TReach& reach = Reach(turns, pieceWidth, pieceHeight);
    const std::vector<int>& insideReach = reach.Inside;
    const std::vector<int>& outsideReach = reach.Outside;
    // The face upright, one byte per pixel, column by column: column u holds
    // the straight side's margin above row half - outside, the outline's
    // coverage down to row half + inside, the straight side's body below.
    std::vector<uchar> face(size_t(length) * size_t(cellDepth));
    const int rows = coverage.Rows;
    for (int u = 0; u < length; ++u) {
        uchar* line = face.data() + size_t(u) * size_t(cellDepth);
        const int first = half - outsideReach[size_t(u)];
        const int end = half + insideReach[size_t(u)];
        std::fill(line, line + first, uchar(0));
        if (!partner) {
            // Face row v lies at depth v - half: coverage row v + 1.
            const uchar* source = coverage.Level.data() + size_t(u) * size_t(rows) + 1;
            std::memcpy(line + first, source + first, size_t(std::max(end - first, 0)));
        } else {
            // The same pixel from the even face: along L - 1 - u, depth
            // -1 - (v - half), coverage row 2 * half - v.
            const uchar* source = coverage.Level.data() + size_t(length - 1 - u) * size_t(rows) + 2 * half;
            for (int v = first; v < end; ++v)
                line[v] = uchar(255 - source[-v]);
        }
        std::fill(line + end, line + cellDepth, uchar(255));
    }
    const uchar* f = face.data();
    const qsizetype stride = cellDepth;
    auto grey = [](uchar c) { return clBlackPixel | (quint32(c) * 0x010101u); };
    for (int y = 0; y < pieceHeight; ++y) {
        auto* to = reinterpret_cast<QRgb*>(result.scanLine(y));
        switch (turns) {
        case 0:
            for (int x = 0; x < pieceWidth; ++x)
                to[x] = grey(f[x * stride + y]);
            break;
        case 1: {
            const uchar* line = f + y * stride + (cellDepth - 1);
            for (int x = 0; x < pieceWidth; ++x)
                to[x] = grey(line[-x]);
            break;
        }
        case 2:
            for (int x = 0; x < pieceWidth; ++x)
                to[x] = grey(f[(length - 1 - x) * stride + (cellDepth - 1 - y)]);
            break;
        default: {
            const uchar* line = f + (length - 1 - y) * stride;
            for (int x = 0; x < pieceWidth; ++x)
                to[x] = grey(line[x]);
            break;
        }
        }
    }
    FMade.emplace(key, result);
    return result;
}


namespace {

// Where two masks overlap in the body both apply: the lesser coverage wins,
// which for black and white is their AND.
void KeepLeast(QImage& dst, int x, int y, const QImage& src)
{
    const QRect area = QRect(x, y, src.width(), src.height()).intersected(dst.rect());
    for (int row = area.top(); row <= area.bottom(); ++row) {
        auto* d = reinterpret_cast<quint32*>(dst.scanLine(row));
        const auto* s = reinterpret_cast<const quint32*>(src.constScanLine(row - y)) - x;
        for (int col = area.left(); col <= area.right(); ++col)
            d[col] = std::min(d[col], s[col]);
    }
}

// The picture times each pixel's coverage, rounded to the nearest level:
// two partners' shares of a pixel then add up to the picture exactly.
void CutByCoverage(QImage& image, const QImage& mask)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* d = reinterpret_cast<quint32*>(image.scanLine(y));
        const auto* m = reinterpret_cast<const quint32*>(mask.constScanLine(y));
        // No branches: whole and empty pixels come out of the same sum.
        for (int x = 0; x < image.width(); ++x)
            d[x] = clBlackPixel | ScaledByCoverage(d[x], m[x] & 0xFFu);
    }
}

} // namespace

QImage TEdgeMasks::Scratch(int slot, int width, int height)
{
    std::vector<quint32>& memory = FScratch[slot & 1];
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    if (memory.size() < pixels)
        memory.resize(pixels);
    if (pixels == 0)
        return QImage();
    return QImage(reinterpret_cast<uchar*>(memory.data()), width, height, qsizetype(width) * 4, QImage::Format_RGB32);
}

namespace {

// Where a piece lies in its cell and how large its bitmaps are.
struct TCutShape {
    int Col = 0, Row = 0, CellW = 0, CellH = 0, BodyX = 0, BodyY = 0, W = 0, H = 0;
};

TCutShape ShapeOf(const TBoard& board, const TPieceInfo& piece)
{
    TCutShape shape;
    const int cols = std::max(board.FCols, 1);
    shape.Col = piece.HomeIndex % cols;
    shape.Row = piece.HomeIndex / cols;
    shape.CellW = board.FPieceWidth;
    shape.CellH = board.FPieceHeight;
    const int halfW = shape.CellW / 2;
    const int halfH = shape.CellH / 2;
    const bool top = piece.Edges[0] >= 0;
    const bool right = piece.Edges[1] >= 0;
    const bool bottom = piece.Edges[2] >= 0;
    const bool left = piece.Edges[3] >= 0;
    shape.BodyX = left ? halfW : 0;
    shape.BodyY = top ? halfH : 0;
    shape.W = shape.CellW + (left ? halfW : 0) + (right ? halfW : 0);
    shape.H = shape.CellH + (top ? halfH : 0) + (bottom ? halfH : 0);
    return shape;
}

// Cuts the upright piece into image and mask, both shape.W x shape.H and
// 32 bits, whatever they held before: every pixel of both is written.
void CutInto(const TBoard& board, const TPieceInfo& piece, const TCutShape& shape, TEdgeMasks& masks, QImage& image,
    QImage& mask)
{
    const int w = shape.W, h = shape.H, cellW = shape.CellW, cellH = shape.CellH;
    const int halfW = cellW / 2, halfH = cellH / 2;
    // The body with every margin strip beside it; the margin corners stay out.
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
        if (y >= shape.BodyY && y < shape.BodyY + cellH) {
            std::fill(line, line + w, clWhitePixel);
        } else {
            std::fill(line, line + w, clBlackPixel);
            std::fill(line + shape.BodyX, line + shape.BodyX + cellW, clWhitePixel);
        }
    }

    const int atX[4] = { shape.BodyX, shape.BodyX + halfW, shape.BodyX, shape.BodyX - halfW };
    const int atY[4] = { shape.BodyY - halfH, shape.BodyY, shape.BodyY + halfH, shape.BodyY };
    for (int side = 0; side < 4; ++side) {
        if (piece.Edges[side] < 0)
            continue;
        const QImage m = masks.GetMask(piece.Edges[side], side, cellW, cellH);
        KeepLeast(mask, atX[side], atY[side], m);
    }

    // The cell grown by its margins always lies inside the picture.
    const QRect source(shape.Col * cellW - shape.BodyX, shape.Row * cellH - shape.BodyY, w, h);
    const QImage& picture = board.FBoxBitmap;
    if (picture.format() == QImage::Format_RGB32 && picture.rect().contains(source)) {
        // Copied and cut in one pass.
        for (int y = 0; y < h; ++y) {
            const auto* s = reinterpret_cast<const quint32*>(picture.constScanLine(source.top() + y)) + source.left();
            const auto* m = reinterpret_cast<const quint32*>(mask.constScanLine(y));
            auto* d = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                d[x] = clBlackPixel | ScaledByCoverage(s[x], m[x] & 0xFFu);
        }
        return;
    }
    if (picture.format() == QImage::Format_RGB32)
        DrawBitmapRect(image, 0, 0, picture, source, TCopyMode::Copy);
    else if (!picture.isNull())
        DrawBitmap(image, 0, 0, picture.copy(source).convertToFormat(QImage::Format_RGB32), TCopyMode::Copy);
    CutByCoverage(image, mask);
}

} // namespace

void MakePiece(TBoard& board, int index, TEdgeMasks& masks)
{
    TPieceInfo piece = board.FPieces.at(size_t(index));
    const TCutShape shape = ShapeOf(board, piece);
    piece.BodyX = shape.BodyX;
    piece.BodyY = shape.BodyY;
    const bool some = shape.W > 0 && shape.H > 0;
    piece.Image = some ? UnfilledBitmap(shape.W, shape.H) : QImage();
    piece.Mask = some ? UnfilledBitmap(shape.W, shape.H) : QImage();
    if (some)
        CutInto(board, piece, shape, masks, piece.Image, piece.Mask);
    Dormant(piece.Image);
    Dormant(piece.Mask);
    board.FPieces[size_t(index)] = std::move(piece);
}

void MakeTurnedPiece(TBoard& board, int index, TEdgeMasks& masks, int turns, TBitmapArena& arena,
    const TErrorReport& report)
{
    turns &= 3;
    TPieceInfo& piece = board.FPieces.at(size_t(index));
    const TCutShape shape = ShapeOf(board, piece);
    const QSize turned = turns % 2 ? QSize(shape.H, shape.W) : QSize(shape.W, shape.H);
    QImage image, mask;
    if (shape.W > 0 && shape.H > 0) {
        image = arena.Take(turned.width(), turned.height());
        mask = arena.Take(turned.width(), turned.height());
    }
    if (image.isNull() || mask.isNull()) {
        // No memory to spare: the ordinary way, which reports a failed turn.
        MakePiece(board, index, masks);
        TurnPieceBy(board.FPieces[size_t(index)], turns, board.FPieceWidth, board.FPieceHeight, report);
        return;
    }
    piece.BodyX = shape.BodyX;
    piece.BodyY = shape.BodyY;
    if (turns == 0) {
        CutInto(board, piece, shape, masks, image, mask);
    } else {
        QImage uprightImage = masks.Scratch(0, shape.W, shape.H);
        QImage uprightMask = masks.Scratch(1, shape.W, shape.H);
        CutInto(board, piece, shape, masks, uprightImage, uprightMask);
        TurnBitmapInto(uprightImage, image, turns);
        TurnBitmapInto(uprightMask, mask, turns);
    }
    piece.Image = std::move(image);
    piece.Mask = std::move(mask);
    for (int i = 1; i <= turns; ++i)
        MoveTurnedBody(piece, i % 2 ? shape.H : shape.W, board.FPieceWidth, board.FPieceHeight);
}

size_t CutArenaBytes(const TBoard& board)
{
    size_t bytes = 0;
    for (const TPieceInfo& piece : board.FPieces) {
        const TCutShape shape = ShapeOf(board, piece);
        if (shape.W > 0 && shape.H > 0)
            bytes += 2 * TBitmapArena::ArenaBytes(shape.W, shape.H);
    }
    return bytes;
}
