#include "pictures/own_picture.h"

#include "pictures/fitting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cstring>

namespace {

// A decoder may work at several times the fitted size before it scales down
// (JPEG decodes in steps of 1/2, 1/4, 1/8; formats without scaled decoding
// decode whole). This bounds it well above what any fitted picture needs and
// far below what a full-size photo would take.
constexpr int DecodeLimitMB = 64;

// The reader's limit is process-wide; it is put back as soon as we are done.
class TAllocationLimit {
public:
    explicit TAllocationLimit(int mb) : FSaved(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(mb);
    }
    ~TAllocationLimit() { QImageReader::setAllocationLimit(FSaved); }
    TAllocationLimit(const TAllocationLimit&) = delete;
    TAllocationLimit& operator=(const TAllocationLimit&) = delete;

private:
    int FSaved;
};

quint32 Le16(const uchar* p) { return p[0] | (p[1] << 8); }
quint32 Le32(const uchar* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24); }

// A JPEG is whole when its markers lead, segment by segment and through the
// entropy-coded data, to the end-of-image marker.
bool JpegComplete(const uchar* d, qint64 n)
{
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return true; // not ours to judge; the reader decides
    qint64 pos = 2;
    while (pos < n) {
        // The decoder skips stray bytes before a marker with a warning and
        // decodes the picture whole; so does this walk.
        if (d[pos] != 0xFF) {
            const auto* ff = static_cast<const uchar*>(std::memchr(d + pos, 0xFF, size_t(n - pos)));
            if (!ff)
                return false;
            pos = ff - d;
        }
        while (pos < n && d[pos] == 0xFF)
            ++pos;
        if (pos >= n)
            return false;
        const uchar marker = d[pos++];
        if (marker == 0xD9)
            return true;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;
        if (pos + 2 > n)
            return false;
        const qint64 length = (d[pos] << 8) | d[pos + 1];
        if (length < 2 || pos + length > n)
            return false;
        pos += length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data: a 0xFF in it is followed by 0x00 (a stuffed
        // byte) or a restart marker; anything else is the next marker.
        for (;;) {
            const auto* ff = static_cast<const uchar*>(std::memchr(d + pos, 0xFF, size_t(n - pos)));
            if (!ff || ff + 1 >= d + n)
                return false;
            const uchar next = ff[1];
            pos = ff - d;
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                pos += next == 0xFF ? 1 : 2;
                continue;
            }
            break;
        }
    }
    return false;
}

// Run-length coded rows are whole when the codes reach the end-of-bitmap.
bool RleComplete(const uchar* d, qint64 n, qint64 pos, bool fourBits)
{
    while (pos + 2 <= n) {
        const uchar count = d[pos];
        const uchar code = d[pos + 1];
        pos += 2;
        if (count > 0)
            continue;
        if (code == 1)
            return true;
        if (code == 0)
            continue;
        if (code == 2) {
            pos += 2;
            continue;
        }
        qint64 bytes = fourBits ? (code + 1) / 2 : code;
        pos += bytes + (bytes & 1);
    }
    return false;
}

// A BMP is whole when the file holds every row its header announces.
bool BmpComplete(const uchar* d, qint64 n)
{
    if (n < 26 || d[0] != 'B' || d[1] != 'M')
        return true;
    const qint64 offset = Le32(d + 10);
    const quint32 headerSize = Le32(d + 14);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bits = 0;
    quint32 compression = 0;
    if (headerSize == 12) {
        width = Le16(d + 18);
        height = Le16(d + 20);
        bits = Le16(d + 24);
    } else {
        if (n < 34)
            return false;
        width = qint32(Le32(d + 18));
        height = qint32(Le32(d + 22));
        bits = Le16(d + 28);
        compression = Le32(d + 30);
    }
    if (height < 0)
        height = -height;
    if (width <= 0 || height <= 0 || offset <= 0 || offset > n)
        return offset <= n; // the reader refuses what makes no sense
    switch (compression) {
    case 0: // plain rows
    case 3: // rows with bit fields
    case 6: {
        // Width and bits are below 2^31 and 2^16, so the row fits in 64 bits;
        // the product with the height need not, so it is never formed.
        const qint64 rowBytes = ((width * bits + 31) / 32) * 4;
        if (rowBytes <= 0)
            return true; // no bits per pixel: the reader refuses it
        return (n - offset) / rowBytes >= height;
    }
    case 1: return RleComplete(d, n, offset, false);
    case 2: return RleComplete(d, n, offset, true);
    default: return true;
    }
}

// Skips a chain of GIF sub-blocks; false when the file ends inside it.
bool SkipSubBlocks(const uchar* d, qint64 n, qint64& pos)
{
    while (pos < n) {
        const uchar size = d[pos++];
        if (size == 0)
            return true;
        pos += size;
    }
    return false;
}

// A GIF is whole as soon as its first image is: the reader shows that one
// alone, so a missing trailer, a later frame cut short or bytes of no block
// after it take nothing from the picture.
bool GifComplete(const uchar* d, qint64 n)
{
    if (n < 13 || std::memcmp(d, "GIF", 3) != 0)
        return true;
    qint64 pos = 13;
    if (d[10] & 0x80)
        pos += 3 * (qint64(2) << (d[10] & 7));
    while (pos < n) {
        const uchar block = d[pos++];
        if (block == 0x3B)
            return true; // no image at all: the reader refuses it
        if (block == 0x21) {
            ++pos; // label
            if (!SkipSubBlocks(d, n, pos))
                return false;
        } else if (block == 0x2C) {
            if (pos + 9 > n)
                return false;
            const uchar flags = d[pos + 8];
            pos += 9;
            if (flags & 0x80)
                pos += 3 * (qint64(2) << (flags & 7));
            ++pos; // code size
            return SkipSubBlocks(d, n, pos) && pos <= n;
        } else {
            return false;
        }
    }
    return false;
}

} // namespace

bool PictureDataComplete(const QByteArray& format, const uchar* data, qint64 size)
{
    if (format == "jpeg" || format == "jpg")
        return JpegComplete(data, size);
    if (format == "bmp" || format == "dib")
        return BmpComplete(data, size);
    if (format == "gif")
        return GifComplete(data, size);
    // PNG and the rest report a short file themselves.
    return true;
}

QStringList PictureNameFilters()
{
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(suffix);
    return { QStringLiteral("圖片檔 (%1)").arg(patterns.join(QLatin1Char(' '))), QStringLiteral("所有檔案 (*)") };
}

TOwnPicture LoadOwnPicture(const QString& fileName) { return LoadOwnPicture(fileName, ClassicBox); }

TOwnPicture LoadOwnPicture(const QString& fileName, QSize box)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    auto fail = [&shown](const QString& why) {
        return TOwnPicture { {}, QStringLiteral("無法使用圖片「%1」：%2。").arg(shown, why), {} };
    };
    if (fileName.isEmpty())
        return { {}, QStringLiteral("沒有指定圖片檔。"), {} };
    const QFileInfo info(fileName);
    if (!info.exists())
        return fail(QStringLiteral("找不到檔案"));
    if (info.isDir())
        return fail(QStringLiteral("這是資料夾，不是檔案"));
    // Opening a FIFO or a device would wait for a writer that never comes.
    if (!info.isFile())
        return fail(QStringLiteral("不是一般檔案"));

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (format.isEmpty() || !reader.canRead())
        return fail(QStringLiteral("不是遊戲能讀取的圖片格式"));

    // Checked on the mapped file, so even a large one is not copied.
    const qint64 length = file.size();
    if (const uchar* bytes = length > 0 ? file.map(0, length) : nullptr) {
        const bool complete = PictureDataComplete(format, bytes, length);
        file.unmap(const_cast<uchar*>(bytes));
        if (!complete)
            return fail(QStringLiteral("檔案不完整，圖片被截斷了"));
    }

    const TAllocationLimit limit(DecodeLimitMB);
    const QSize stored = reader.size();
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    QSize fitted;
    if (upright.width() > 0 && upright.height() > 0) {
        try {
            fitted = FittedSize(upright.width(), upright.height(), box);
        } catch (const std::exception&) {
        }
        if (fitted.width() <= 0 || fitted.height() <= 0)
            return fail(QStringLiteral("%1 × %2 像素太窄，無法使用").arg(upright.width()).arg(upright.height()));
    }
    // Only pictures larger than the board are decoded scaled; the rest take
    // the same road as every other picture, pixel for pixel.
    const bool scaled = fitted.isValid() && fitted != upright && fitted.width() <= upright.width()
        && fitted.height() <= upright.height();
    if (scaled)
        reader.setScaledSize(turned ? fitted.transposed() : fitted);

    QImage image = reader.read();
    if (image.isNull()) {
        const qint64 bytes = qint64(stored.width()) * stored.height() * 4;
        if (stored.isValid() && bytes > qint64(DecodeLimitMB) * 1024 * 1024)
            return fail(QStringLiteral("%1 × %2 像素太大，無法讀取").arg(upright.width()).arg(upright.height()));
        return fail(reader.errorString());
    }
    // What the reader was asked for, upright: a large photo never more.
    const QSize asked = reader.scaledSize().isValid() ? reader.scaledSize() : stored;
    const QSize decoded = turned ? asked.transposed() : asked;
    if (scaled)
        return { OverWhite(image), {}, decoded };
    try {
        return { FitPicture(image, box), {}, decoded };
    } catch (const std::exception&) {
        return fail(QStringLiteral("%1 × %2 像素太窄，無法使用").arg(image.width()).arg(image.height()));
    }
}
