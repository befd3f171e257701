#include "pictures/fitting.h"

#include "platform/errors.h"

#include <QPainter>

namespace {

// The fitting has always been computed in x87 extended precision: the
// products pw * 0.002 and ph * 0.0025 rounded to 64 significant bits, then
// stored as doubles (53 bits), and the quotients truncated. Where long double
// is a plain double (MSVC, ARM) the same formula gives other sizes (400 x 301
// would come out 500 x 376), so the roundings are carried out here on
// integers, bit for bit the same on every compiler.

// A number Significand * 2^Exponent.
struct TBinary {
    quint64 Significand = 0;
    int Exponent = 0;
};

// The 64-bit significands of the extended-precision constants: 0.002 and
// 0.0025 both lie in [2^-9, 2^-8), so each is M * 2^-72 with M = 2^72 / 500
// and 2^72 / 400 rounded to the nearest integer.
constexpr quint64 OneFiveHundredth = 9444732965739290427ull;
constexpr quint64 OneFourHundredth = 11805916207174113034ull;
constexpr int ConstantExponent = -72;

int BitLength(quint64 v)
{
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// Rounds hi * 2^64 + lo to `bits` significant bits, to nearest, ties to even.
TBinary RoundTo(quint64 hi, quint64 lo, int bits)
{
    const int length = hi ? 64 + BitLength(hi) : BitLength(lo);
    if (length <= bits)
        return { lo, 0 }; // bits <= 64, so hi is zero here
    const int shift = length - bits;
    auto bitAt = [&](int i) { return i >= 64 ? (hi >> (i - 64)) & 1u : (lo >> i) & 1u; };
    auto anyBelow = [&](int i) { // any of bits 0 .. i - 1 set
        if (i <= 0)
            return false;
        if (i >= 64)
            return lo != 0 || (i > 64 && (hi & ((quint64(1) << (i - 64)) - 1)) != 0);
        return (lo & ((quint64(1) << i) - 1)) != 0;
    };
    quint64 kept = 0;
    for (int i = length - 1; i >= shift; --i)
        kept = (kept << 1) | bitAt(i);
    int exponent = shift;
    if (bitAt(shift - 1) && (anyBelow(shift - 1) || (kept & 1u))) {
        // Rounding up all ones carries into a new top bit.
        if (kept == (bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1)) {
            kept = quint64(1) << (bits - 1);
            ++exponent;
        } else {
            ++kept;
        }
    }
    return { kept, exponent };
}

// n * constant * 2^-72, rounded as the extended product stored as a double.
TBinary ScaleFactor(int n, quint64 constant)
{
    // The exact product has at most 31 + 64 bits: two words.
    const quint64 high = quint64(n) * (constant >> 32);
    const quint64 low = quint64(n) * (constant & 0xFFFFFFFFu);
    quint64 lo = high << 32;
    quint64 hi = high >> 32;
    lo += low;
    if (lo < low)
        ++hi;
    const TBinary extended = RoundTo(hi, lo, 64);
    const TBinary stored = RoundTo(0, extended.Significand, 53);
    return { stored.Significand, extended.Exponent + stored.Exponent + ConstantExponent };
}

bool NotLess(const TBinary& a, const TBinary& b)
{
    // Both significands have exactly 53 bits.
    return a.Exponent != b.Exponent ? a.Exponent > b.Exponent : a.Significand >= b.Significand;
}

// n / s truncated. The quotient of an integer by a 53-bit significand never
// comes within an extended ulp of the next integer below 4096, so rounding it
// to extended precision first could not have changed the truncation.
int TruncatedQuotient(int n, const TBinary& s)
{
    // s lies between 2^-9 and 2^23, so -Exponent is 30 or more, and n / s is
    // at most a little over 500, so n << -Exponent stays below 2^62.
    return int((quint64(n) << -s.Exponent) / s.Significand);
}

} // namespace

QSize FittedSize(int pw, int ph)
{
    if (pw <= 0 || ph <= 0)
        throw EInvalidGraphic(QStringLiteral("圖片沒有像素（%1 × %2）。").arg(pw).arg(ph));
    const TBinary byWidth = ScaleFactor(pw, OneFiveHundredth);
    const TBinary byHeight = ScaleFactor(ph, OneFourHundredth);
    const TBinary& scale = NotLess(byWidth, byHeight) ? byWidth : byHeight;
    return QSize(TruncatedQuotient(pw, scale), TruncatedQuotient(ph, scale));
}

QSize FittedSize(int pw, int ph, QSize box)
{
    // The classic box keeps its extended-precision sizes, which every saved
    // game and high score of it was played at.
    if (box == ClassicBox)
        return FittedSize(pw, ph);
    if (pw <= 0 || ph <= 0)
        throw EInvalidGraphic(QStringLiteral("圖片沒有像素（%1 × %2）。").arg(pw).arg(ph));
    if (box.width() <= 0 || box.height() <= 0)
        throw EInvalidGraphic(QStringLiteral("拼圖板沒有像素（%1 × %2）。").arg(box.width()).arg(box.height()));
    // pw / bw against ph / bh, compared crosswise: below 2^31 * 2^31, exact.
    const qint64 bw = box.width(), bh = box.height();
    if (qint64(pw) * bh >= qint64(ph) * bw)
        return QSize(int(bw), int(qint64(ph) * bw / pw));
    return QSize(int(qint64(pw) * bh / ph), int(bh));
}

QImage OverWhite(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    QImage opaque(picture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QImage source = picture;
    source.setDevicePixelRatio(1.0); // pixel for pixel, whatever it was marked
    QPainter p(&opaque);
    p.drawImage(0, 0, source);
    return opaque;
}

QImage FitPicture(const QImage& picture) { return FitPicture(picture, ClassicBox); }

QImage FitPicture(const QImage& picture, QSize box)
{
    const QSize size = FittedSize(picture.width(), picture.height(), box);
    if (size.width() <= 0 || size.height() <= 0)
        throw EInvalidGraphic(QStringLiteral("圖片太窄，無法使用（%1 × %2 像素）。")
                                  .arg(picture.width())
                                  .arg(picture.height()));
    QImage source = OverWhite(picture);
    if (source.size() == size)
        return source;
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
