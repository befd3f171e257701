// Writes the 32 edge masks bitmaps/100.bmp .. 131.bmp: 100 x 100, 1 bit per
// pixel, palette index 0 white (inside the piece) and 1 black.
//
// Every mask shapes the top side of an upright piece; the side runs between
// rows 49 and 50. The even id of each pair is drawn here, the odd one is its
// complement turned half round, so the two faces of a side fit exactly.
//
// Usage: gen_masks <resources folder> [preview.png]

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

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

// A point of an outline with the direction in which the outline passes it
// (degrees, 0 to the right, 90 downwards) and how far that direction pulls.
struct TNode {
    double X, Y, Angle, Pull = 1.0;
};

// A smooth outline through the nodes from the left end of the side to the
// right end; the piece lies below it.
QPainterPath Outline(const std::vector<TNode>& nodes)
{
    QPainterPath path(QPointF(nodes.front().X, nodes.front().Y));
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        const TNode& a = nodes[i];
        const TNode& b = nodes[i + 1];
        const double chord = std::hypot(b.X - a.X, b.Y - a.Y) / 3.0;
        const double ra = qDegreesToRadians(a.Angle);
        const double rb = qDegreesToRadians(b.Angle);
        path.cubicTo(QPointF(a.X + std::cos(ra) * chord * a.Pull, a.Y + std::sin(ra) * chord * a.Pull),
            QPointF(b.X - std::cos(rb) * chord * b.Pull, b.Y - std::sin(rb) * chord * b.Pull),
            QPointF(b.X, b.Y));
    }
    path.lineTo(Size + 10, nodes.back().Y);
    path.lineTo(Size + 10, Size + 10);
    path.lineTo(-10, Size + 10);
    path.lineTo(-10, nodes.front().Y);
    path.closeSubpath();
    return path;
}

TMask FromPath(const QPainterPath& path)
{
    TMask mask {};
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            mask[y][x] = path.contains(QPointF(x + 0.5, y + 0.5));
    return mask;
}

TMask Straight()
{
    TMask mask {};
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            mask[y][x] = Reference(y);
    return mask;
}

// A round knob: a disc standing on the side, cut off by it.
TMask RoundKnob(int x0, int x1, int top)
{
    TMask mask = Straight();
    const double r = (x1 - x0 + 1) / 2.0;
    const double cx = x0 + r;
    const double cy = top + r;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < Size; ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            if (dx * dx + dy * dy < r * r)
                mask[y][x] = true;
        }
    return mask;
}

TMask Tab(int x0, int x1, int top)
{
    TMask mask = Straight();
    for (int y = top; y < 50; ++y)
        for (int x = x0; x <= x1; ++x)
            mask[y][x] = true;
    return mask;
}

TMask Mirrored(const TMask& m)
{
    TMask mask {};
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            mask[y][x] = m[y][Size - 1 - x];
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

// The wavy sides of set 0: a shoulder dipping into the body on each side of
// a knob on a narrow neck, and a low bulge towards one end.
TMask Wavy100()
{
    return FromPath(Outline({
        { 0, 50, 0 },
        { 11.3, 50, 0 },
        { 25, 58.9, 0, 1.2 },
        { 41.0, 50.6, -62 },
        { 44.6, 42.5, -95 },
        { 36.3, 27.5, -90, 1.15 },
        { 50, 17.2, 0, 1.3 },
        { 63.7, 27.5, 90, 1.15 },
        { 55.4, 42.5, 95 },
        { 62.4, 50.4, 35 },
        { 73, 55.9, 0, 1.2 },
        { 84.6, 50, 0 },
        { 92.5, 48.1, 0 },
        { 97.9, 50, 0 },
        { 100, 50, 0 },
    }));
}

TMask Wavy102()
{
    return FromPath(Outline({
        { 0, 50, 0 },
        { 2.3, 50, 0 },
        { 22, 63.9, 0, 1.2 },
        { 44.3, 50.6, -70 },
        { 45.6, 42, -95 },
        { 38.3, 29, -90, 1.15 },
        { 49, 18.2, 0, 1.3 },
        { 59.7, 29, 90, 1.15 },
        { 51.6, 42, 95 },
        { 52.6, 50.6, 60 },
        { 62.5, 58.9, 0, 1.1 },
        { 74.5, 50, -35 },
        { 86.5, 43.1, 0, 1.2 },
        { 98.7, 50, 0 },
        { 100, 50, 0 },
    }));
}

TMask Wavy104()
{
    return FromPath(Outline({
        { 0, 50, 0 },
        { 3.3, 50, 0 },
        { 18, 55.9, 0, 1.2 },
        { 33.6, 50.4, -55 },
        { 38.4, 43.5, -100 },
        { 31.3, 31, -90, 1.15 },
        { 47, 21.2, 0, 1.3 },
        { 62.7, 31, 90, 1.15 },
        { 47.6, 43.5, 100 },
        { 49.6, 50.6, 50 },
        { 60, 60.9, 0, 1.2 },
        { 71.6, 50.3, -30 },
        { 74.4, 49.4, -20 },
        { 86, 46.1, 0, 1.2 },
        { 100, 49.6, 10 },
    }));
}

struct TMaskDef {
    int Id;
    std::function<TMask()> Make;
    std::vector<TBox> Allowed; // where the mask may leave the straight side
};

const std::vector<TMaskDef>& Definitions()
{
    static const std::vector<TMaskDef> defs = {
        { 100, Wavy100, { { 36, 63, 17, 49 }, { 87, 97, 48, 49 }, { 11, 41, 50, 58 }, { 62, 84, 50, 55 } } },
        { 102, Wavy102, { { 38, 59, 18, 49 }, { 75, 98, 43, 49 }, { 2, 44, 50, 63 }, { 52, 73, 50, 59 } } },
        { 104, Wavy104, { { 31, 62, 21, 49 }, { 74, 99, 46, 49 }, { 3, 33, 50, 55 }, { 49, 71, 50, 60 } } },
        { 106, [] { return Mirrored(Wavy104()); },
            { { 37, 68, 21, 49 }, { 0, 25, 46, 49 }, { 66, 96, 50, 55 }, { 28, 50, 50, 60 } } },
        { 108, Straight, {} },
        { 110, Straight, {} },
        { 112, Straight, {} },
        { 114, Straight, {} },
        { 116, [] { return RoundKnob(14, 35, 33); }, { { 14, 35, 33, 49 } } },
        { 118, [] { return RoundKnob(34, 65, 20); }, { { 34, 65, 20, 49 } } },
        { 120, [] { return RoundKnob(61, 85, 31); }, { { 61, 85, 31, 49 } } },
        { 122, [] { return RoundKnob(38, 62, 29); }, { { 38, 62, 29, 49 } } },
        { 124, [] { return Tab(38, 62, 31); }, { { 38, 62, 31, 49 } } },
        { 126, [] { return Tab(22, 39, 31); }, { { 22, 39, 31, 49 } } },
        { 128, [] { return Tab(30, 68, 37); }, { { 30, 68, 37, 49 } } },
        { 130, [] { return Tab(41, 59, 23); }, { { 41, 59, 23, 49 } } },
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
        const TMask even = def.Make();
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
