#include "puzzle/cutting.h"

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "platform/resources.h"

#include <algorithm>

TEdgeMasks::TEdgeMasks(TErrorReport report) : FReport(std::move(report)) {}

const TEdgeMasks::TLoaded& TEdgeMasks::Load(int id)
{
    auto found = FLoaded.find(id);
    if (found != FLoaded.end())
        return found->second;
    TLoaded& loaded = FLoaded[id];
    try {
        const QImage image = LoadBitmapResource(id);
        if (image.isNull())
            throw EInvalidGraphic(QStringLiteral("Resource %1 not found").arg(id));
        loaded.Width = image.width();
        loaded.Height = image.height();
        loaded.White.resize(size_t(loaded.Width) * size_t(loaded.Height));
        // Whatever the stored palette, light means inside.
        const QImage mono = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < loaded.Height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(mono.constScanLine(y));
            for (int x = 0; x < loaded.Width; ++x)
                loaded.White[size_t(y) * size_t(loaded.Width) + size_t(x)] = qGray(row[x]) >= 128;
        }
        loaded.Ok = true;
    } catch (const std::exception& e) {
        loaded = TLoaded();
        if (FReport)
            FReport(e);
    }
    return loaded;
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

qint64 FloorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

// The source column under the centre of pixel `along` of a side `length`
// pixels long.
int AlongSample(int along, int length, int from)
{
    return int(std::clamp<qint64>(FloorDiv(qint64(2 * along + 1) * from, qint64(2) * length), 0, from - 1));
}

// The source row under the centre of the pixel `depth` rows across a side
// whose mask is stretched over `cellDepth` rows; the side's line lies between
// source rows from/2 - 1 and from/2.
int DepthSample(int depth, int cellDepth, int from)
{
    return int(std::clamp<qint64>(from / 2 + FloorDiv(qint64(2 * depth + 1) * from, qint64(2) * cellDepth), 0, from - 1));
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
    const TLoaded& mask = Load(id);
    if (!mask.Ok)
        return QImage();

    // The mask stretched over the side's length and a whole cell's depth,
    // half a cell on each side of its line, then turned `turns` quarter turns
    // clockwise. The two faces of a side must be exact complements at every
    // size, so every pixel is judged once for the pair: the face of the even
    // id samples its mask at the pixel's centre, the face of the odd id, which
    // sees the same pixel from the other cell (along and across mirrored),
    // samples its own mask at the mirrored point, the complement of the even
    // one's in the mask files. Near the ends of a side the next sides meet, so
    // a face decides only the triangles nearest its side and elsewhere keeps
    // to the straight side, leaving the pixel to the other sides' masks.
    const bool across = turns % 2 != 0;
    const int length = across ? pieceHeight : pieceWidth;
    const int cellDepth = across ? pieceWidth : pieceHeight;
    const int half = cellDepth / 2;
    QImage result = NewBitmap(pieceWidth, pieceHeight, clBlackPixel);
    if (result.isNull())
        return result;
    const bool partner = (id & 1) != 0;
    std::vector<qsizetype> column(static_cast<size_t>(length));
    std::vector<qsizetype> row(static_cast<size_t>(cellDepth));
    for (int u = 0; u < length; ++u)
        column[size_t(u)] = partner ? mask.Width - 1 - AlongSample(length - 1 - u, length, mask.Width)
                                    : AlongSample(u, length, mask.Width);
    for (int v = 0; v < cellDepth; ++v) {
        const int d = v - half;
        const int r = partner ? mask.Height - 1 - DepthSample(-1 - d, cellDepth, mask.Height)
                              : DepthSample(d, cellDepth, mask.Height);
        row[size_t(v)] = qsizetype(r) * mask.Width;
    }
    const TReach& reach = Reach(turns, pieceWidth, pieceHeight);
    const std::vector<int>& insideReach = reach.Inside;
    const std::vector<int>& outsideReach = reach.Outside;
    // The face upright, one byte per pixel, column by column: column u holds
    // the straight side's margin above row half - outside, the mask's own
    // samples down to row half + inside, the straight side's body below.
    std::vector<uchar> face(size_t(length) * size_t(cellDepth));
    const uchar* white = mask.White.data();
    for (int u = 0; u < length; ++u) {
        uchar* line = face.data() + size_t(u) * size_t(cellDepth);
        const int first = half - outsideReach[size_t(u)];
        const int end = half + insideReach[size_t(u)];
        std::fill(line, line + first, uchar(0));
        const uchar* source = white + column[size_t(u)];
        for (int v = first; v < end; ++v)
            line[v] = source[row[size_t(v)]];
        std::fill(line + end, line + cellDepth, uchar(1));
    }
    const uchar* f = face.data();
    const qsizetype stride = cellDepth;
    for (int y = 0; y < pieceHeight; ++y) {
        auto* to = reinterpret_cast<QRgb*>(result.scanLine(y));
        switch (turns) {
        case 0:
            for (int x = 0; x < pieceWidth; ++x)
                to[x] = f[x * stride + y] ? clWhitePixel : clBlackPixel;
            break;
        case 1: {
            const uchar* line = f + y * stride + (cellDepth - 1);
            for (int x = 0; x < pieceWidth; ++x)
                to[x] = line[-x] ? clWhitePixel : clBlackPixel;
            break;
        }
        case 2:
            for (int x = 0; x < pieceWidth; ++x)
                to[x] = f[(length - 1 - x) * stride + (cellDepth - 1 - y)] ? clWhitePixel : clBlackPixel;
            break;
        default: {
            const uchar* line = f + (length - 1 - y) * stride;
            for (int x = 0; x < pieceWidth; ++x)
                to[x] = line[x] ? clWhitePixel : clBlackPixel;
            break;
        }
        }
    }
    FMade.emplace(key, result);
    return result;
}


void MakePiece(TBoard& board, int index, TEdgeMasks& masks)
{
    TPieceInfo piece = board.FPieces.at(size_t(index));
    const int cols = std::max(board.FCols, 1);
    const int col = piece.HomeIndex % cols;
    const int row = piece.HomeIndex / cols;
    const int cellW = board.FPieceWidth;
    const int cellH = board.FPieceHeight;
    const int halfW = cellW / 2;
    const int halfH = cellH / 2;
    const bool top = piece.Edges[0] >= 0;
    const bool right = piece.Edges[1] >= 0;
    const bool bottom = piece.Edges[2] >= 0;
    const bool left = piece.Edges[3] >= 0;

    piece.BodyX = left ? halfW : 0;
    piece.BodyY = top ? halfH : 0;
    const int w = cellW + (left ? halfW : 0) + (right ? halfW : 0);
    const int h = cellH + (top ? halfH : 0) + (bottom ? halfH : 0);
    // Every pixel of Image is copied from the picture below.
    piece.Image = w > 0 && h > 0 ? QImage(w, h, QImage::Format_RGB32) : QImage();
    piece.Mask = w > 0 && h > 0 ? QImage(w, h, QImage::Format_RGB32) : QImage();

    // The body with every margin strip beside it; the margin corners stay out.
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(piece.Mask.scanLine(y));
        if (y >= piece.BodyY && y < piece.BodyY + cellH) {
            std::fill(line, line + w, clWhitePixel);
        } else {
            std::fill(line, line + w, clBlackPixel);
            std::fill(line + piece.BodyX, line + piece.BodyX + cellW, clWhitePixel);
        }
    }

    const int atX[4] = { piece.BodyX, piece.BodyX + halfW, piece.BodyX, piece.BodyX - halfW };
    const int atY[4] = { piece.BodyY - halfH, piece.BodyY, piece.BodyY + halfH, piece.BodyY };
    for (int side = 0; side < 4; ++side) {
        if (piece.Edges[side] < 0)
            continue;
        const QImage m = masks.GetMask(piece.Edges[side], side, cellW, cellH);
        DrawBitmap(piece.Mask, atX[side], atY[side], m, TCopyMode::And);
    }

    // The cell grown by its margins always lies inside the picture.
    const QRect source(col * cellW - piece.BodyX, row * cellH - piece.BodyY, w, h);
    const QImage& picture = board.FBoxBitmap;
    const bool direct = picture.format() == QImage::Format_RGB32;
    if (direct)
        DrawBitmapRect(piece.Image, 0, 0, picture, source, TCopyMode::Copy);
    else if (!picture.isNull())
        DrawBitmap(piece.Image, 0, 0, picture.copy(source).convertToFormat(QImage::Format_RGB32), TCopyMode::Copy);

    DrawBitmap(piece.Image, 0, 0, piece.Mask, TCopyMode::And);
    Dormant(piece.Image);
    Dormant(piece.Mask);
    board.FPieces[size_t(index)] = std::move(piece);
}
