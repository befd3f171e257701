/*
 * Reads a sound effect file into memory and walks its RIFF chunks before anything plays it.
 * ReadWaveFile refuses an empty name, a missing path, anything that is not a regular file and
 * anything over the size limit, reads at most one byte past that limit, then hands the bytes to
 * CheckWaveBytes, which fills a TWaveFormat and stops at the first data chunk. Every refusal goes
 * through SoundFileErrorText, so Error always names the file, and a usable file leaves Error empty
 * with Bytes holding the file. WaveFrames turns a checked format into an upper bound on frames.
 */
#include "audio/wave_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// Little-endian reads; callers must already know that two or four bytes are there.
quint32 Le16(const uchar* p) { return quint32(p[0]) | (quint32(p[1]) << 8); }
quint32 Le32(const uchar* p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }

} // namespace

bool CheckWaveBytes(const QByteArray& bytes, TWaveFormat& format, QString& reason)
{
    // Cleared first, so a refused file leaves no fields from an earlier call.
    format = {};
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 n = bytes.size();
    // Twelve bytes: "RIFF", a four-byte size that is never read, then "WAVE".
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        reason = QStringLiteral("不是 WAV 音效檔");
        return false;
    }
    bool haveFormat = false;
    qint64 pos = 12;
    // Each chunk needs an eight-byte header; fewer than eight bytes left end the walk.
    while (pos + 8 <= n) {
        const uchar* chunk = d + pos;
        // Up to 2^32 - 1 held in 64 bits, so neither the size check nor the next position can
        // overflow.
        const qint64 length = Le32(chunk + 4);
        const qint64 body = pos + 8;
        // Every size is checked against what is there: the library would
        // allocate whatever a chunk declares.
        if (length > n - body) {
            reason = QStringLiteral("檔案不完整，宣告的 %1 位元組超出檔案本身").arg(length);
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) {
                reason = QStringLiteral("格式區塊太短");
                return false;
            }
            const uchar* f = d + body;
            format.FormatTag = int(Le16(f));
            format.Channels = int(Le16(f + 2));
            // The top bit is masked off so the value stays non-negative as an int; 0x80000000
            // becomes 0 and fails the check below.
            format.SampleRate = int(Le32(f + 4) & 0x7FFFFFFF);
            format.BitsPerSample = int(Le16(f + 14));
            if (format.Channels <= 0 || format.SampleRate <= 0 || format.BitsPerSample <= 0) {
                reason = QStringLiteral("格式區塊的聲道、取樣率或位元數不正確");
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                reason = QStringLiteral("聲音資料前沒有格式區塊");
                return false;
            }
            if (length == 0) {
                reason = QStringLiteral("檔案裡沒有聲音");
                return false;
            }
            format.DataBytes = length;
            return true;
        }
        // Odd lengths carry one pad byte: a 5-byte chunk at 12 puts the next header at 12 + 8 + 5
        // + 1 = 26.
        pos = body + length + (length & 1);
    }
    reason = haveFormat ? QStringLiteral("檔案不完整，沒有聲音資料") : QStringLiteral("檔案不完整，沒有格式區塊");
    return false;
}

qint64 WaveFrames(const TWaveFormat& format)
{
    // Compressed codings (ADPCM: 4 bits) give more frames per byte than
    // their block sizes suggest; bits per sample bounds them all.
    const qint64 bitsPerFrame = qint64(format.BitsPerSample) * format.Channels;
    if (bitsPerFrame <= 0)
        return 0;
    // Stereo 16-bit with 4000 data bytes gives 4000 * 8 / 32 = 1000 frames; 4-bit mono gives 8000.
    return format.DataBytes * 8 / bitsPerFrame;
}

TWaveFile ReadWaveFile(const QString& fileName)
{
    TWaveFile wave;
    // Bytes are dropped, so a refused file never carries its contents out.
    auto fail = [&](const QString& why) {
        wave.Bytes.clear();
        wave.Error = SoundFileErrorText(fileName, why);
        return wave;
    };
    if (fileName.isEmpty())
        return fail(QStringLiteral("沒有指定檔案"));
    const QFileInfo info(fileName);
    if (!info.exists())
        return fail(QStringLiteral("找不到檔案"));
    // A FIFO or a device would hold the game at the open.
    if (!info.isFile())
        return fail(QStringLiteral("不是一般檔案"));
    // Checked before opening, so an oversized file is never read.
    if (info.size() > MaxEffectFileBytes)
        return fail(QStringLiteral("檔案太大，音效檔最多 %1 MB").arg(MaxEffectFileBytes / (1024 * 1024)));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Never more than the limit, even if the file grew since it was looked at.
    wave.Bytes = file.read(MaxEffectFileBytes + 1);
    file.close();
    // Reading one byte past the limit is what shows that a file grew after it was sized.
    if (wave.Bytes.size() > MaxEffectFileBytes)
        return fail(QStringLiteral("檔案太大，音效檔最多 %1 MB").arg(MaxEffectFileBytes / (1024 * 1024)));
    QString reason;
    if (!CheckWaveBytes(wave.Bytes, wave.Format, reason))
        return fail(reason);
    return wave;
}

QString SoundFileErrorText(const QString& fileName, const QString& reason)
{
    // Separators follow the platform, as the player would type the path.
    return QStringLiteral("無法使用音效檔「%1」：%2。").arg(QDir::toNativeSeparators(fileName), reason);
}
