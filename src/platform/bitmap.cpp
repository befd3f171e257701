#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>

QImage NewBitmap(int width, int height, QRgb fill)
{
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

namespace {

bool Is32Bit(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        || image.format() == QImage::Format_ARGB32_Premultiplied;
}

template <typename Op>
void Combine(QImage& dst, int dx, int dy, const QImage& src, QRect sr, Op op)
{
    for (int row = 0; row < sr.height(); ++row) {
        const auto* s = reinterpret_cast<const quint32*>(src.constScanLine(sr.top() + row)) + sr.left();
        auto* d = reinterpret_cast<quint32*>(dst.scanLine(dy + row)) + dx;
        for (int col = 0; col < sr.width(); ++col)
            d[col] = op(d[col], s[col]);
    }
}

} // namespace

void DrawBitmapRect(QImage& dst, int x, int y, const QImage& srcIn, const QRect& srcRectIn, TCopyMode mode)
{
    if (dst.isNull() || srcIn.isNull())
        return;
    if (!Is32Bit(dst))
        dst = dst.convertToFormat(QImage::Format_RGB32);
    const QImage src = Is32Bit(srcIn) ? srcIn : srcIn.convertToFormat(QImage::Format_RGB32);

    QRect sr = srcRectIn.intersected(src.rect());
    x += sr.left() - srcRectIn.left();
    y += sr.top() - srcRectIn.top();
    // Clip against the destination.
    const QRect target = QRect(x, y, sr.width(), sr.height()).intersected(dst.rect());
    if (target.isEmpty())
        return;
    sr = QRect(sr.left() + (target.left() - x), sr.top() + (target.top() - y), target.width(), target.height());

    switch (mode) {
    case TCopyMode::Copy: {
        uchar* d = dst.bits() + target.top() * dst.bytesPerLine() + target.left() * 4;
        const uchar* s = src.constBits() + sr.top() * src.bytesPerLine() + sr.left() * 4;
        for (int row = 0; row < sr.height(); ++row, d += dst.bytesPerLine(), s += src.bytesPerLine())
            std::memcpy(d, s, size_t(sr.width()) * 4);
        break;
    }
    case TCopyMode::Or:
        Combine(dst, target.left(), target.top(), src, sr, [](quint32 d, quint32 s) { return d | s; });
        break;
    case TCopyMode::And:
        Combine(dst, target.left(), target.top(), src, sr, [](quint32 d, quint32 s) { return d & s; });
        break;
    case TCopyMode::Clear:
        // The alpha byte of an opaque 32-bit pixel stays set.
        Combine(dst, target.left(), target.top(), src, sr,
            [](quint32 d, quint32 s) { return (d & ~s) | 0xFF000000u; });
        break;
    }
}

void DrawBitmap(QImage& dst, int x, int y, const QImage& src, TCopyMode mode)
{
    DrawBitmapRect(dst, x, y, src, src.rect(), mode);
}

QRgb ColorToRgb(int color)
{
    const auto c = static_cast<quint32>(color);
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int RgbToColor(QRgb rgb)
{
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}
