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

std::vector<int> NearestSamples(int from, int to)
{
    std::vector<int> picks(size_t(std::max(to, 0)));
    for (int i = 0; i < to; ++i) {
        // The centre of target pixel i lies at t = (2i + 1) * from / (2 * to)
        // source pixels. On a boundary between two source pixels take the one
        // nearer the middle, so that both halves mirror each other.
        const qint64 num = qint64(2 * i + 1) * from;
        const qint64 den = qint64(2) * to;
        qint64 t = num / den;
        if (num % den == 0 && 2 * t > from)
            --t;
        picks[size_t(i)] = int(std::clamp<qint64>(t, 0, from - 1));
    }
    return picks;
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

    // The mask stretched over the side's length and a whole cell's depth
    // (stretchW x stretchH), then turned `turns` quarter turns clockwise. Both
    // steps are index maps, so the result is built in one go.
    const bool across = turns % 2 != 0;
    const int stretchW = across ? pieceHeight : pieceWidth;
    const int stretchH = across ? pieceWidth : pieceHeight;
    QImage result = NewBitmap(pieceWidth, pieceHeight, clBlackPixel);
    if (result.isNull())
        return result;
    const std::vector<int> columns = NearestSamples(mask.Width, stretchW);
    const std::vector<int> rows = NearestSamples(mask.Height, stretchH);
    // Source offsets along both axes of the stretched mask.
    std::vector<qsizetype> along(static_cast<size_t>(stretchW));
    std::vector<qsizetype> deep(static_cast<size_t>(stretchH));
    for (int u = 0; u < stretchW; ++u)
        along[size_t(u)] = columns[size_t(u)];
    for (int v = 0; v < stretchH; ++v)
        deep[size_t(v)] = qsizetype(rows[size_t(v)]) * mask.Width;
    const uchar* white = mask.White.data();
    for (int y = 0; y < pieceHeight; ++y) {
        auto* to = reinterpret_cast<QRgb*>(result.scanLine(y));
        switch (turns) {
        case 0: {
            const uchar* from = white + deep[size_t(y)];
            for (int x = 0; x < pieceWidth; ++x)
                to[x] = from[along[size_t(x)]] ? clWhitePixel : clBlackPixel;
            break;
        }
        case 1: {
            const uchar* from = white + along[size_t(y)];
            for (int x = 0; x < pieceWidth; ++x)
                to[x] = from[deep[size_t(stretchH - 1 - x)]] ? clWhitePixel : clBlackPixel;
            break;
        }
        case 2: {
            const uchar* from = white + deep[size_t(stretchH - 1 - y)];
            for (int x = 0; x < pieceWidth; ++x)
                to[x] = from[along[size_t(stretchW - 1 - x)]] ? clWhitePixel : clBlackPixel;
            break;
        }
        default: {
            const uchar* from = white + along[size_t(stretchW - 1 - y)];
            for (int x = 0; x < pieceWidth; ++x)
                to[x] = from[deep[size_t(x)]] ? clWhitePixel : clBlackPixel;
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
