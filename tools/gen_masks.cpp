// Writes the 32 edge masks bitmaps/100.bmp .. 131.bmp: 100 x 100, 1 bit per
// pixel, palette index 0 white (inside the piece) and 1 black.
//
// Every mask shapes the top side of an upright piece; the side runs between
// rows 49 and 50. The even id of each pair is sampled from its outline
// (src/puzzle/edge_outlines.cpp) at the pixel centres, the odd one is its
// complement turned half round, so the two faces of a side fit exactly.
//
// Usage: gen_masks <resources folder> [preview.png]

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "puzzle/edge_outlines.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int Size = 100;
using TMask = std::array<std::array<bool, Size>, Size>; // [y][x], true = white

bool Reference(int y) { return y >= 50; }

// A rectangle of the mask where it may differ from the straight side.
struct TBox {
    int X0, X1, Y0, Y1;
};

TMask FromPath(const QPainterPath& path)
{
    TMask mask {};
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            mask[y][x] = path.contains(QPointF(x + 0.5, y + 0.5));
    return mask;
}

TMask Complement(const TMask& m)
{
    TMask mask {};
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            mask[y][x] = !m[Size - 1 - y][Size - 1 - x];
    return mask;
}

// The mask of an even id, from the outline the game itself draws with
// coverage at the cells' own size.
TMask Sampled(int id) { return FromPath(*EdgeOutline(id)); }

struct TMaskDef {
    int Id;
    std::vector<TBox> Allowed; // where the mask may leave the straight side
};

const std::vector<TMaskDef>& Definitions()
{
    static const std::vector<TMaskDef> defs = {
        { 100, { { 36, 63, 17, 49 }, { 87, 97, 48, 49 }, { 11, 41, 50, 58 }, { 62, 84, 50, 55 } } },
        { 102, { { 38, 59, 18, 49 }, { 75, 98, 43, 49 }, { 2, 44, 50, 63 }, { 52, 73, 50, 59 } } },
        { 104, { { 31, 62, 21, 49 }, { 74, 99, 46, 49 }, { 3, 33, 50, 55 }, { 49, 71, 50, 60 } } },
        { 106, { { 37, 68, 21, 49 }, { 0, 25, 46, 49 }, { 66, 96, 50, 55 }, { 28, 50, 50, 60 } } },
        { 108, {} },
        { 110, {} },
        { 112, {} },
        { 114, {} },
        { 116, { { 14, 35, 33, 49 } } },
        { 118, { { 34, 65, 20, 49 } } },
        { 120, { { 61, 85, 31, 49 } } },
        { 122, { { 38, 62, 29, 49 } } },
        { 124, { { 38, 62, 31, 49 } } },
        { 126, { { 22, 39, 31, 49 } } },
        { 128, { { 30, 68, 37, 49 } } },
        { 130, { { 41, 59, 23, 49 } } },
    };
    return defs;
}

// Reports every pixel that leaves the straight side outside the allowed boxes.
int CheckBounds(int id, const TMask& mask, const std::vector<TBox>& allowed)
{
    int bad = 0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            if (mask[y][x] == Reference(y))
                continue;
            bool ok = false;
            for (const TBox& box : allowed)
                ok = ok || (x >= box.X0 && x <= box.X1 && y >= box.Y0 && y <= box.Y1);
            if (!ok) {
                if (bad < 8)
                    std::fprintf(stderr, "mask %d: pixel (%d, %d) out of bounds\n", id, x, y);
                ++bad;
            }
        }
    return bad;
}

QByteArray BmpBytes(const TMask& mask)
{
    const int rowBytes = ((Size + 31) / 32) * 4;
    const quint32 bitsOffset = 14 + 40 + 2 * 4;
    const quint32 fileSize = bitsOffset + quint32(rowBytes * Size);
    QByteArray out;
    auto put16 = [&](quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) { put16(quint16(v & 0xFFFF)); put16(quint16(v >> 16)); };
    out.append("BM");
    put32(fileSize);
    put32(0);
    put32(bitsOffset);
    put32(40);          // header size
    put32(Size);        // width
    put32(Size);        // height, rows stored bottom-up
    put16(1);           // planes
    put16(1);           // bits per pixel
    put32(0);           // no compression
    put32(quint32(rowBytes * Size));
    put32(3780);        // 96 dpi
    put32(3780);
    put32(2);           // colours used
    put32(2);
    put32(0x00FFFFFF);  // index 0 white
    put32(0x00000000);  // index 1 black
    for (int y = Size - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < Size; ++x)
            if (!mask[y][x])
                row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_masks <resources folder> [preview.png]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bitmaps/");
    std::vector<std::pair<int, TMask>> masks;
    int bad = 0;
    for (const TMaskDef& def : Definitions()) {
        const TMask even = Sampled(def.Id);
        bad += CheckBounds(def.Id, even, def.Allowed);
        masks.emplace_back(def.Id, even);
        masks.emplace_back(def.Id + 1, Complement(even));
    }
    if (bad) {
        std::fprintf(stderr, "%d pixels out of bounds\n", bad);
        return 1;
    }
    for (const auto& [id, mask] : masks) {
        QFile file(folder + QStringLiteral("%1.bmp").arg(id));
        if (!file.open(QIODevice::WriteOnly) || file.write(BmpBytes(mask)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    if (argc > 2) {
        // All 32 masks, four times their size, eight to a row, on grey.
        const int scale = 3;
        const int cell = Size * scale + 8;
        QImage sheet(8 * cell, 4 * cell, QImage::Format_RGB32);
        sheet.fill(qRgb(128, 128, 128));
        for (size_t i = 0; i < masks.size(); ++i) {
            const int ox = int(i % 8) * cell + 4;
            const int oy = int(i / 8) * cell + 4;
            for (int y = 0; y < Size * scale; ++y)
                for (int x = 0; x < Size * scale; ++x)
                    sheet.setPixel(ox + x, oy + y,
                        masks[i].second[y / scale][x / scale] ? qRgb(255, 255, 255)
                                                              : (y / scale < 50 ? qRgb(0, 0, 0) : qRgb(60, 0, 0)));
        }
        sheet.save(QString::fromLocal8Bit(argv[2]));
    }
    std::printf("wrote %zu masks to %s\n", masks.size(), qPrintable(folder));
    return 0;
}
