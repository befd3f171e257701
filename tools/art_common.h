/*
 * Writes generated artwork to disk and supplies the procedural pieces it is drawn from. Random is
 * the only source of chance: each PeriodicNoise draws its lattice values from it when constructed,
 * and PeriodicFbm builds its octaves one after another from the same Random, so the seed and the
 * order of construction fix every value. SaveIndexedBmp calls Quantise, which calls
 * MedianCutPalette for up to 256 entries and then maps each pixel to an entry with damped error
 * diffusion.
 */
#pragma once
// Shared by the artwork generators: a seeded random source (the pictures must
// come out the same on every run and every machine), tileable noise, and the
// reduction of a drawn 32-bit picture to an 8-bit palettised BMP.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <vector>

namespace art {

constexpr double Pi = 3.14159265358979323846;

// splitmix64: tiny, fast and identical everywhere, unlike rand().
class Random {
public:
    explicit Random(std::uint64_t seed) : FState(seed) {}

    std::uint64_t Next()
    {
        // The state moves by a fixed step on each call and two xor-shift-multiply rounds scramble
        // it, so the whole sequence depends only on the seed.
        std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Real() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uses one draw and lies in [lo, hi); for example Range(2, 4) with Real() at 0.5 gives 3.
    double Range(double lo, double hi) { return lo + (hi - lo) * Real(); }
    // Uniform in lo..hi inclusive.
    int Int(int lo, int hi) { return lo + int(Next() % std::uint64_t(hi - lo + 1)); }
    // Real() is at least 0 and below 1, so p of 0 or less is never true and p of 1 or more is
    // always true.
    bool Chance(double p) { return Real() < p; }
    // Uses one draw, reduced modulo the number of items.
    template <class T> const T& Pick(const std::vector<T>& items) { return items[Next() % items.size()]; }

private:
    std::uint64_t FState;
};

// Value noise on a lattice of cells x cells points spread over a square tile of
// `size` pixels; it repeats every `size` pixels in both directions, so anything
// built from it tiles without a seam.
class PeriodicNoise {
public:
    // FScale turns pixels into lattice units: 8 cells over 256 pixels gives 1/32, so pixel 64
    // falls on lattice point 2. The constructor takes cells*cells draws, row by row.
    PeriodicNoise(int cells, double size, Random& random) : FCells(cells), FScale(cells / size), FValues(cells * cells)
    {
        for (double& v : FValues)
            v = random.Real();
    }

    // In [0, 1].
    double At(double x, double y) const
    {
        const double gx = x * FScale, gy = y * FScale;
        const double fx = std::floor(gx), fy = std::floor(gy);
        // The quintic curve has zero slope at 0 and 1, so the blend shows no creases along lattice
        // lines.
        const double tx = Smooth(gx - fx), ty = Smooth(gy - fy);
        // Wrapping sends the point past the last column back to column 0, which is what makes the
        // tile repeat: with 8 cells, gx of -0.03 gives fx -1 and x0 7, and x1 becomes Wrap(8),
        // that is 0.
        const int x0 = Wrap(int(fx)), y0 = Wrap(int(fy));
        const int x1 = Wrap(x0 + 1), y1 = Wrap(y0 + 1);
        const double top = Lerp(Value(x0, y0), Value(x1, y0), tx);
        const double bottom = Lerp(Value(x0, y1), Value(x1, y1), tx);
        return Lerp(top, bottom, ty);
    }

private:
    static double Smooth(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static double Lerp(double a, double b, double t) { return a + (b - a) * t; }
    // The second modulo moves negative remainders into 0..FCells-1: -1 % 8 is -1, plus 8 is 7, and
    // 7 % 8 is 7.
    int Wrap(int i) const { return ((i % FCells) + FCells) % FCells; }
    double Value(int x, int y) const { return FValues[y * FCells + x]; }

    int FCells;
    double FScale;
    std::vector<double> FValues;
};

// Several octaves of periodic noise; every lattice divides the tile, so the
// sum tiles too. Result roughly in [0, 1].
class PeriodicFbm {
public:
    // Amplitudes start at 1 and are multiplied by gain for each lattice in the order given: {4, 8,
    // 16} with gain 0.5 gives 1, 0.5 and 0.25, for a total of 1.75.
    PeriodicFbm(std::initializer_list<int> lattices, double size, Random& random, double gain = 0.5)
    {
        double amplitude = 1.0;
        for (int cells : lattices) {
            FOctaves.emplace_back(cells, size, random);
            FAmplitudes.push_back(amplitude);
            FTotal += amplitude;
            amplitude *= gain;
        }
    }

    double At(double x, double y) const
    {
        double sum = 0;
        for (std::size_t i = 0; i < FOctaves.size(); ++i)
            sum += FAmplitudes[i] * FOctaves[i].At(x, y);
        // Dividing by the summed amplitudes makes the result a weighted mean of values that each
        // lie in [0, 1].
        return sum / FTotal;
    }

private:
    std::vector<PeriodicNoise> FOctaves;
    std::vector<double> FAmplitudes;
    double FTotal = 0;
};

inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// t is clamped, so values outside 0..1 give a or b. Alpha is not blended; fromRgbF gives an opaque
// colour.
inline QColor Mix(const QColor& a, const QColor& b, double t)
{
    t = Clamp01(t);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// ---------------------------------------------------------------------------
// Palette reduction: median cut over the picture's own colours (so the big flat
// areas of a cartoon get an exact entry each), refined by a few k-means passes,
// then error diffusion for the gradients.

namespace detail {

    // One distinct colour of the picture and the number of pixels that have it.
    struct ColourCount {
        std::array<int, 3> c;
        std::int64_t n;
    };

    // A run [begin, end) of the colour list. axis is the channel with the largest weighted
    // variance, along which the run will be split.
    struct Box {
        std::size_t begin, end;
        double error; // weighted sum of squared deviations
        int axis;
    };

    // Each channel's pixel-weighted variance is sq minus sum squared over n, and error is the sum
    // of the three. Colours 0 and 10, one pixel each, give 100 minus 100/2, which is 50.
    inline Box MeasureBox(std::vector<ColourCount>& colours, std::size_t begin, std::size_t end)
    {
        double n = 0, sum[3] = {}, sq[3] = {};
        for (std::size_t i = begin; i < end; ++i)
            for (int k = 0; k < 3; ++k) {
                const double v = colours[i].c[k];
                sum[k] += v * colours[i].n;
                sq[k] += v * v * colours[i].n;
            }
        for (std::size_t i = begin; i < end; ++i)
            n += colours[i].n;
        Box box { begin, end, 0, 0 };
        double best = -1;
        for (int k = 0; k < 3; ++k) {
            const double var = sq[k] - sum[k] * sum[k] / n;
            box.error += var;
            if (var > best) {
                best = var;
                box.axis = k;
            }
        }
        // A run holding a single colour cannot be split, so its error is forced to zero even if
        // rounding leaves a small remainder.
        if (end - begin < 2)
            box.error = 0;
        return box;
    }

    inline int Distance(const std::array<int, 3>& a, const QRgb b)
    {
        const int dr = a[0] - qRed(b), dg = a[1] - qGreen(b), db = a[2] - qBlue(b);
        // Green differences count most and blue least: one step off in red costs 3, in green 4, in
        // blue 2.
        return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    }

    inline int Nearest(const std::array<int, 3>& c, const QList<QRgb>& palette)
    {
        // The comparison is strict, so on a tie the lower index wins.
        int best = 0, bestDistance = INT32_MAX;
        for (int i = 0; i < palette.size(); ++i) {
            const int d = Distance(c, palette[i]);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }

} // namespace detail

inline QList<QRgb> MedianCutPalette(const QImage& picture, int size = 256)
{
    using namespace detail;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<QRgb> pixels;
    pixels.reserve(std::size_t(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            pixels.push_back(line[x] & 0xFFFFFF);
    }
    // Sorting brings equal pixels together. The alpha byte was masked off above, so pixels that
    // differ only in alpha count as one colour.
    std::sort(pixels.begin(), pixels.end());
    std::vector<ColourCount> colours;
    for (std::size_t i = 0; i < pixels.size();) {
        std::size_t j = i;
        while (j < pixels.size() && pixels[j] == pixels[i])
            ++j;
        colours.push_back({ { qRed(pixels[i]), qGreen(pixels[i]), qBlue(pixels[i]) }, std::int64_t(j - i) });
        i = j;
    }

    std::vector<Box> boxes { MeasureBox(colours, 0, colours.size()) };
    // Each round splits the box with the largest error. The loop ends early once every error is
    // zero, so the palette can have fewer than size entries.
    while (int(boxes.size()) < size) {
        auto worst = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.error < b.error; });
        if (worst->error <= 0)
            break;
        const Box box = *worst;
        const int axis = box.axis;
        // Only this box's own slice is reordered. Boxes cover separate ranges, so the other boxes
        // stay valid.
        std::sort(colours.begin() + box.begin, colours.begin() + box.end,
            [axis](const ColourCount& a, const ColourCount& b) { return a.c[axis] < b.c[axis]; });
        std::int64_t total = 0, half = 0;
        for (std::size_t i = box.begin; i < box.end; ++i)
            total += colours[i].n;
        // The cut falls where the running pixel count first reaches half of the total, and it
        // stays between begin+1 and end-1. With counts 1, 1, 10 the half is never reached in the
        // loop, so the cut is at begin+2 and the heavy colour ends up alone.
        std::size_t cut = box.begin + 1;
        for (std::size_t i = box.begin; i < box.end - 1; ++i) {
            half += colours[i].n;
            cut = i + 1;
            if (half * 2 >= total)
                break;
        }
        *worst = MeasureBox(colours, box.begin, cut);
        // The lower part replaces the old box in place and the upper part is appended.
        boxes.push_back(MeasureBox(colours, cut, box.end));
    }

    QList<QRgb> palette;
    for (const Box& box : boxes) {
        double n = 0, sum[3] = {};
        for (std::size_t i = box.begin; i < box.end; ++i) {
            n += colours[i].n;
            for (int k = 0; k < 3; ++k)
                sum[k] += double(colours[i].c[k]) * colours[i].n;
        }
        // Each entry is the pixel-weighted mean of its box's colours.
        palette.append(qRgb(int(std::lround(sum[0] / n)), int(std::lround(sum[1] / n)), int(std::lround(sum[2] / n))));
    }

    // A few k-means passes pull the entries to where the colours really are.
    for (int pass = 0; pass < 4; ++pass) {
        // Slots 0 to 2 add up channel times count, and slot 3 adds up the count for each entry.
        std::vector<std::array<double, 4>> acc(palette.size(), { 0, 0, 0, 0 });
        for (const ColourCount& c : colours) {
            auto& a = acc[Nearest(c.c, palette)];
            for (int k = 0; k < 3; ++k)
                a[k] += double(c.c[k]) * c.n;
            a[3] += c.n;
        }
        for (int i = 0; i < palette.size(); ++i)
            if (acc[i][3] > 0)
                palette[i] = qRgb(int(std::lround(acc[i][0] / acc[i][3])), int(std::lround(acc[i][1] / acc[i][3])),
                    int(std::lround(acc[i][2] / acc[i][3])));
    }
    return palette;
}

// Floyd-Steinberg on a serpentine path. `strength` below 1 damps the diffused
// error, which keeps flat cartoon areas free of stray speckles.
inline QImage Quantise(const QImage& picture, double strength = 0.85)
{
    using namespace detail;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const QList<QRgb> palette = MedianCutPalette(rgb);
    const int w = rgb.width(), h = rgb.height();
    QImage out(w, h, QImage::Format_Indexed8);
    out.setColorTable(palette);

    // One slot for every 24-bit colour, with -1 meaning it has not been looked up yet. int16 is
    // large enough for indices up to 255.
    std::vector<std::int16_t> cache(1 << 24, -1);
    // Pixel x uses cell x+1, and the extra cell at each end lets x+1±1 be written at both edges.
    std::vector<std::array<float, 3>> errThis(w + 2), errNext(w + 2);
    for (int y = 0; y < h; ++y) {
        std::fill(errNext.begin(), errNext.end(), std::array<float, 3> { 0, 0, 0 });
        // Even rows run left to right and odd rows right to left. dir flips which side receives
        // the error.
        const bool forward = (y % 2) == 0;
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int i = 0; i < w; ++i) {
            const int x = forward ? i : w - 1 - i;
            const int dir = forward ? 1 : -1;
            std::array<int, 3> want;
            const int src[3] = { qRed(line[x]), qGreen(line[x]), qBlue(line[x]) };
            for (int k = 0; k < 3; ++k)
                want[k] = std::clamp(int(std::lround(src[k] + errThis[x + 1][k])), 0, 255);
            const int key = (want[0] << 16) | (want[1] << 8) | want[2];
            if (cache[key] < 0)
                cache[key] = std::int16_t(Nearest(want, palette));
            const int index = cache[key];
            dst[x] = uchar(index);
            const QRgb got = palette[index];
            const int have[3] = { qRed(got), qGreen(got), qBlue(got) };
            for (int k = 0; k < 3; ++k) {
                // The error left at this pixel is damped by strength, then passed on as 7/16 to
                // the next pixel, 3/16 below and behind, 5/16 below and 1/16 below and ahead.
                // Wanting 100 and getting 90 at 0.85 gives 8.5, so the next pixel gets about 3.72.
                const float e = float((want[k] - have[k]) * strength);
                errThis[x + 1 + dir][k] += e * 7 / 16;
                errNext[x + 1 - dir][k] += e * 3 / 16;
                errNext[x + 1][k] += e * 5 / 16;
                errNext[x + 1 + dir][k] += e * 1 / 16;
            }
        }
        // The next row's errors become the current ones. The other buffer is zeroed at the top of
        // the next row.
        std::swap(errThis, errNext);
    }
    return out;
}

// Reduces the picture to 256 colours and writes it as an 8-bit palettised BMP,
// then reads it back to make sure that is what landed on disk.
inline bool SaveIndexedBmp(const QImage& picture, const QString& path, double strength = 0.85)
{
    // The target folder is created first so that save can open the file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QImage indexed = Quantise(picture, strength);
    if (!indexed.save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    const QImage back(path, "BMP");
    // Reading the file back confirms that the writer stored an 8-bit indexed image of the original
    // size.
    if (back.format() != QImage::Format_Indexed8 || back.size() != picture.size()) {
        std::fprintf(stderr, "%s did not come back as an 8-bit %dx%d picture\n", qPrintable(path), picture.width(),
            picture.height());
        return false;
    }
    std::printf("%s: %dx%d, %d colours\n", qPrintable(path), back.width(), back.height(), int(back.colorCount()));
    return true;
}

} // namespace art
