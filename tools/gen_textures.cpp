// Writes the six background tiles bitmaps/200.bmp .. 205.bmp (100 x 100,
// 8 bits per pixel) into the resources folder given as the only argument.
//
// Every tile is a function of the pixel position that repeats every 100
// pixels: periodic noise, sines with a whole number of periods per tile, and
// shapes placed with wrap-around distances. Tiled, they show no seam.

#include "art_common.h"

#include <functional>

namespace {

using art::Clamp01;
using art::Mix;
using art::PeriodicFbm;
using art::PeriodicNoise;
using art::Pi;
using art::Random;

// Tile edge in pixels. Every periodic noise field below is built with this period and WrapDelta
// wraps on it, so the image size and the repeat length change together.
constexpr int Size = 100;
using Shader = std::function<QColor(double x, double y)>;

// Shortest offset from a to b on a 100-pixel ring.
double WrapDelta(double a, double b)
{
    double d = b - a;
    // Removing the nearest multiple of Size folds d into about -50..50; for example, a = 95 and b
    // = 3 give d = -92, round(-0.92) = -1, and d becomes 8.
    d -= Size * std::round(d / Size);
    return d;
}

double Smoothstep(double e0, double e1, double v)
{
    // Clamp01 holds t at 0 or 1 outside the edges. e0 may be above e1, which makes the step fall
    // instead of rise, as BlueStreaks uses. e0 and e1 must differ.
    const double t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// 3 x 3 samples per pixel keep the thin rings and flecks smooth.
QImage Render(const Shader& shader)
{
    QImage image(Size, Size, QImage::Format_RGB32);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            // Each pixel averages 9 sub-samples taken at offsets 1/6, 1/2 and 5/6 in each axis, so
            // the sum is divided by 9 below.
            double r = 0, g = 0, b = 0;
            for (int sy = 0; sy < 3; ++sy)
                for (int sx = 0; sx < 3; ++sx) {
                    const QColor c = shader(x + (sx + 0.5) / 3, y + (sy + 0.5) / 3);
                    r += c.redF();
                    g += c.greenF();
                    b += c.blueF();
                }
            image.setPixelColor(x, y, QColor::fromRgbF(float(r / 9), float(g / 9), float(b / 9)));
        }
    return image;
}

QImage PeachWood()
{
    Random random(200);
    const PeriodicFbm warp({ 4, 5 }, Size, random);
    const PeriodicFbm fibre({ 10, 20 }, Size, random);
    const PeriodicNoise knots(5, Size, random);
    const QColor light(248, 214, 180), dark(222, 162, 118), line(205, 140, 100);
    return Render([&](double x, double y) {
        // Growth rings run along x; a whole number of them per tile in y.
        const double ring = 6 * y / Size + 0.9 * warp.At(x, y) + 0.25 * knots.At(x, y);
        const double phase = ring - std::floor(ring);
        // band is sin squared of the ring phase: 0 at each ring boundary and 1 at phase 0.5.
        const double band = std::pow(std::sin(Pi * phase), 2.0);
        // Only the last tenth of each ring gets the dark line; for example, phase 0.95 gives a
        // smoothstep of 0.5 and a weight of 0.3.
        const double edge = Smoothstep(0.9, 1.0, phase) * 0.6;
        // 31 whole grain periods per tile in y keep the fine fibres seamless too.
        const double grain = 0.5 + 0.5 * std::sin(2 * Pi * (31 * y / Size + 1.5 * warp.At(x, y) + 1.2 * fibre.At(x, y)));
        QColor c = Mix(dark, light, 0.25 + 0.65 * band);
        c = Mix(c, line, edge);
        return Mix(c, dark, 0.12 * grain);
    });
}

QImage GreenCrumple()
{
    Random random(201);
    struct Facet {
        double x, y, shade;
    };
    std::vector<Facet> facets;
    for (int i = 0; i < 46; ++i)
        facets.push_back({ random.Range(0, Size), random.Range(0, Size), random.Range(-0.8, 0.8) });
    const PeriodicFbm fine({ 10, 25, 50 }, Size, random);
    const PeriodicFbm broad({ 4, 5 }, Size, random);
    const QColor base(52, 104, 66), lit(106, 160, 110), shadow(26, 66, 40);
    return Render([&](double x, double y) {
        // Nearest and second nearest facet centre, wrapping round the tile.
        double d1 = 1e9, d2 = 1e9;
        // Any real distance is below 1e9, so the first facet checked always replaces this starting
        // value.
        const Facet* nearest = &facets[0];
        for (const Facet& f : facets) {
            const double dx = WrapDelta(x, f.x), dy = WrapDelta(y, f.y);
            const double d = std::sqrt(dx * dx + dy * dy);
            // A new nearest facet pushes the old nearest down to second place, so d2 stays the
            // second smallest distance.
            if (d < d1) {
                d2 = d1;
                d1 = d;
                nearest = &f;
            } else if (d < d2) {
                d2 = d;
            }
        }
        // Flat facets of different light, with a thin crease where two meet.
        const double crease = 1 - Smoothstep(0.0, 1.6, d2 - d1);
        const double light = 0.45 * nearest->shade + 0.5 * (fine.At(x, y) - 0.5) + 0.6 * (broad.At(x, y) - 0.5);
        // The sign of light picks the lit or the shadow colour, and its size is the mix weight.
        QColor c = light >= 0 ? Mix(base, lit, light) : Mix(base, shadow, -light);
        // Creases on facets with negative shade get 0.4 of the highlight.
        return Mix(c, QColor(150, 200, 150), 0.3 * crease * (nearest->shade > 0 ? 1.0 : 0.4));
    });
}

QImage BlueStreaks()
{
    Random random(202);
    // Sampled along x + y, which repeats every 100 pixels in both x and y.
    const PeriodicNoise streaks(20, Size, random);
    const PeriodicNoise fineStreaks(50, Size, random);
    const PeriodicFbm warp({ 5, 10 }, Size, random);
    const QColor base(196, 222, 244), pale(236, 246, 255), deep(168, 200, 234);
    return Render([&](double x, double y) {
        // x + y grows by 100 when either x or y grows by 100, and the streak noise has period 100,
        // so the diagonal streaks tile.
        const double u = x + y + 6 * warp.At(x, y);
        const double s = streaks.At(u, 0.0);
        const double f = fineStreaks.At(u, 0.0);
        QColor c = Mix(base, pale, Smoothstep(0.55, 0.85, s));
        // With the edges reversed, the deep colour rises as s falls from 0.5 to 0.15.
        c = Mix(c, deep, Smoothstep(0.5, 0.15, s) * 0.8);
        return Mix(c, pale, 0.35 * Smoothstep(0.7, 0.95, f));
    });
}

QImage GreenRings()
{
    Random random(203);
    struct Ring {
        double x, y, radius, width;
        QColor colour;
    };
    const std::vector<QColor> colours { QColor(240, 160, 180), QColor(246, 210, 110), QColor(140, 190, 235),
        QColor(190, 160, 225), QColor(245, 175, 130), QColor(120, 195, 185) };
    std::vector<Ring> rings;
    // Rejection sampling stops at 11 rings or after 4000 tries, so fewer rings are possible.
    // Colours cycle through the six by the number of rings placed so far.
    for (int attempt = 0; attempt < 4000 && rings.size() < 11; ++attempt) {
        Ring ring { random.Range(0, Size), random.Range(0, Size), random.Range(6, 12), random.Range(1.6, 2.6),
            colours[rings.size() % colours.size()] };
        bool clear = true;
        for (const Ring& other : rings) {
            const double dx = WrapDelta(ring.x, other.x), dy = WrapDelta(ring.y, other.y);
            // A candidate is kept only if its wrapped centre distance to every placed ring exceeds
            // both radii plus 5 pixels.
            clear = clear && std::sqrt(dx * dx + dy * dy) > ring.radius + other.radius + 5;
        }
        if (clear)
            rings.push_back(ring);
    }
    const PeriodicFbm mottle({ 5, 10, 20 }, Size, random);
    const QColor base(208, 236, 204), light(226, 246, 222);
    return Render([&](double x, double y) {
        QColor c = Mix(base, light, mottle.At(x, y) * 1.4 - 0.3);
        for (const Ring& ring : rings) {
            const double dx = WrapDelta(x, ring.x), dy = WrapDelta(y, ring.y);
            // d is the distance from the ring's circle line, not from its centre.
            const double d = std::abs(std::sqrt(dx * dx + dy * dy) - ring.radius);
            // For width 2 the ring colour is full within 0.6 of the line and absent beyond 1.4.
            c = Mix(c, ring.colour, 1 - Smoothstep(ring.width * 0.5 - 0.4, ring.width * 0.5 + 0.4, d));
        }
        return c;
    });
}

QImage BlueFlecks()
{
    Random random(204);
    struct Fleck {
        double x, y, length, width, angle;
        QColor colour;
    };
    std::vector<Fleck> flecks;
    for (int i = 0; i < 55; ++i)
        flecks.push_back({ random.Range(0, Size), random.Range(0, Size), random.Range(1.6, 3.0), random.Range(0.7, 1.1),
            random.Range(0, Pi), random.Chance(0.6) ? QColor(238, 150, 182) : QColor(246, 190, 210) });
    const PeriodicFbm mottle({ 4, 10, 20 }, Size, random);
    const QColor base(198, 226, 246), light(220, 238, 252);
    return Render([&](double x, double y) {
        QColor c = Mix(base, light, mottle.At(x, y) * 1.4 - 0.3);
        for (const Fleck& f : flecks) {
            // The offset sign is reversed from the other tiles, but the ellipse test is symmetric
            // under negating both offsets, so the shape is unchanged.
            const double dx = WrapDelta(f.x, x), dy = WrapDelta(f.y, y);
            const double along = dx * std::cos(f.angle) + dy * std::sin(f.angle);
            const double across = -dx * std::sin(f.angle) + dy * std::cos(f.angle);
            // After rotating the offset into the fleck's axes, e equals 1 on the ellipse with
            // half-axes length and width. The colour is full for e below 0.7 and gone past 1.1.
            const double e = std::sqrt(std::pow(along / f.length, 2) + std::pow(across / f.width, 2));
            c = Mix(c, f.colour, 1 - Smoothstep(0.7, 1.1, e));
        }
        return c;
    });
}

QImage LavenderMarble()
{
    Random random(205);
    const PeriodicFbm warp({ 2, 4, 5, 10 }, Size, random, 0.45);
    const PeriodicFbm warp2({ 4, 5 }, Size, random);
    const QColor base(214, 198, 236), pale(244, 238, 250), vein(168, 146, 206);
    return Render([&](double x, double y) {
        // Whole periods across the tile in both directions keep it seamless.
        const double w = 2.2 * warp.At(x, y) + 0.8 * warp2.At(y, x);
        // One period across x and two across y keep the veins seamless.
        const double v = std::sin(2 * Pi * (x / Size + 2.0 * y / Size) + 2 * Pi * w);
        const double soft = std::sin(2 * Pi * (3.0 * x / Size - y / Size) + 3 * Pi * warp2.At(x, y));
        QColor c = Mix(base, pale, Smoothstep(0.2, 1.0, soft) * 0.7);
        // Raising 1 - |v| to the tenth power leaves weight only near the zero crossings of v; for
        // example, |v| = 0.1 gives 0.9^10 ≈ 0.35 and a weight of about 0.28.
        c = Mix(c, vein, std::pow(1 - std::abs(v), 10) * 0.8);
        return Mix(c, pale, std::pow(1 - std::abs(soft), 14) * 0.6);
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_textures <resources folder>\n");
        return 2;
    }
    // Tiles go into the bitmaps subfolder of the given folder.
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bitmaps/");
    const std::vector<std::function<QImage()>> tiles { PeachWood, GreenCrumple, BlueStreaks, GreenRings, BlueFlecks,
        LavenderMarble };
    bool ok = true;
    for (std::size_t i = 0; i < tiles.size(); ++i)
        ok = art::SaveIndexedBmp(tiles[i](), folder + QString::number(200 + i) + QStringLiteral(".bmp"), 1.0) && ok;
    // The exit code is 1 if any save failed and 2 for wrong usage.
    return ok ? 0 : 1;
}
