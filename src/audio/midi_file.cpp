/*
 * Checks a Standard MIDI File in two steps and measures its playing time. CheckMidiHeader looks
 * only at the 14-byte header against the file's size, so a caller can turn a file away before
 * reading the rest. CheckMidiFile runs the same header check, then walks every chunk. Each "MTrk"
 * chunk goes to ReadTrack, which counts sounding notes and gathers the last tick and the tempo
 * changes into state shared by all tracks. Those two are turned into milliseconds at the end.
 */
#include "audio/midi_file.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace {

// Big-endian reads; callers make sure the bytes exist, as the header check demands at least 14.
uint32_t Be32(const uchar* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uchar* p) { return uint16_t(p[0] << 8 | p[1]); }

// Reads a variable-length quantity of at most four bytes.
bool ReadVlq(const uchar*& p, const uchar* end, uint32_t& value)
{
    value = 0;
    // A fifth continuation byte, or data running out mid-quantity, counts as failure. For example,
    // 0x81 0x00 reads as 128.
    for (int i = 0; i < 4; ++i) {
        if (p >= end)
            return false;
        const uchar b = *p++;
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// Walks one track's events. Tempo changes go into tempos (tick -> microseconds
// per quarter note); the tick of the last event into endTick.
bool ReadTrack(const uchar* p, const uchar* end, int trackNo, std::map<uint64_t, uint32_t>& tempos,
               uint64_t& endTick, int& notes, QString& reason)
{
    uint64_t tick = 0;
    uchar running = 0;
    auto cut = [&] {
        reason = QStringLiteral("第 %1 軌不完整").arg(trackNo);
        return false;
    };
    while (p < end) {
        uint32_t delta = 0;
        if (!ReadVlq(p, end, delta))
            return cut();
        tick += delta;
        // A delta time must be followed by an event.
        if (p >= end)
            return cut();
        uchar status = *p;
        if (status & 0x80) {
            ++p;
        } else {
            // A data byte with no earlier channel status to reuse cannot be decoded.
            if (!running) {
                reason = QStringLiteral("第 %1 軌有缺少狀態位元組的資料").arg(trackNo);
                return false;
            }
            status = running;
        }

        if (status < 0xF0) {
            running = status;
            // Program change and channel pressure carry one data byte; every other channel message
            // carries two.
            const int size = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (end - p < size)
                return cut();
            for (int i = 0; i < size; ++i)
                if (p[i] & 0x80) {
                    reason = QStringLiteral("第 %1 軌有損壞的頻道訊息").arg(trackNo);
                    return false;
                }
            // A note-on with velocity 0 acts as a note-off, so it is not counted.
            if ((status & 0xF0) == 0x90 && p[1] != 0)
                ++notes;
            p += size;
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0; // system exclusive and meta events end running status
            uint32_t length = 0;
            // The length is checked against the bytes left before skipping, so p never passes end.
            if (!ReadVlq(p, end, length) || uint32_t(end - p) < length)
                return cut();
            p += length;
        } else if (status == 0xFF) {
            running = 0;
            if (p >= end)
                return cut();
            const uchar type = *p++;
            uint32_t length = 0;
            if (!ReadVlq(p, end, length) || uint32_t(end - p) < length)
                return cut();
            // Set Tempo holds three bytes of microseconds per quarter note. A later change at the
            // same tick, even from another track, replaces the earlier one.
            if (type == 0x51 && length == 3) {
                const uint32_t tempo = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                if (tempo > 0)
                    tempos[tick] = tempo;
            }
            p += length;
            if (type == 0x2F)
                break; // end of track; anything after it is never read
        } else {
            reason = QStringLiteral("第 %1 軌含有 MIDI 檔不該有的狀態位元組 0x%2")
                         .arg(trackNo)
                         .arg(int(status), 2, 16, QLatin1Char('0'));
            return false;
        }
        // endTick is the largest tick over all tracks, not the sum, since tracks of formats 0 and
        // 1 play together.
        endTick = std::max(endTick, tick);
    }
    return true;
}

} // namespace

bool CheckMidiHeader(const QByteArray& head, qint64 fileSize, QString& reason)
{
    if (fileSize <= 0 || head.isEmpty()) {
        reason = QStringLiteral("檔案是空的");
        return false;
    }
    const auto* begin = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() < 14 || fileSize < 14 || !head.startsWith("MThd")) {
        reason = QStringLiteral("不是 MIDI 檔");
        return false;
    }
    const uint32_t headerLength = Be32(begin + 4);
    // The header chunk must fit inside the file after its 8-byte chunk header.
    if (headerLength < 6 || qint64(headerLength) > fileSize - 8) {
        reason = QStringLiteral("MIDI 檔頭已損壞");
        return false;
    }
    const int format = Be16(begin + 8);
    const int tracks = Be16(begin + 10);
    const uint16_t division = Be16(begin + 12);
    if (format > 2) {
        reason = QStringLiteral("不認得的 MIDI 格式 %1").arg(format);
        return false;
    }
    if (format == 2) {
        // Independent sequences, one after another: the synthesizer plays
        // formats 0 and 1 only.
        reason = QStringLiteral("無法播放格式 2 的 MIDI 檔");
        return false;
    }
    if (tracks == 0) {
        reason = QStringLiteral("檔案裡沒有音軌");
        return false;
    }
    if (division == 0) {
        reason = QStringLiteral("MIDI 檔頭已損壞");
        return false;
    }
    // The size is rounded up in the message. For example, 17,000,000 bytes reads as 17 MB.
    if (fileSize > MaxMidiFileBytes) {
        reason = QStringLiteral("檔案太大，不會是 MIDI 曲子（%1 MB；曲子最多 %2 MB）")
                     .arg((fileSize + 1024 * 1024 - 1) / (1024 * 1024))
                     .arg(MaxMidiFileBytes / (1024 * 1024));
        return false;
    }
    return true;
}

bool CheckMidiFile(const QByteArray& data, TMidiFileInfo& info, QString& reason)
{
    info = {};
    // Passing data.size() as the file size lets the header check reject a short or oversized
    // buffer before any track is read.
    if (!CheckMidiHeader(data.left(14), data.size(), reason))
        return false;
    const auto* begin = reinterpret_cast<const uchar*>(data.constData());
    const uchar* end = begin + data.size();
    const uint32_t headerLength = Be32(begin + 4);
    const int format = Be16(begin + 8);
    const int tracks = Be16(begin + 10);
    const uint16_t division = Be16(begin + 12);

    std::map<uint64_t, uint32_t> tempos;
    uint64_t endTick = 0;
    int found = 0;
    int notes = 0;
    // The first chunk starts past the header chunk, whatever its declared length, so longer
    // headers are tolerated.
    const uchar* p = begin + 8 + headerLength;
    while (found < tracks) {
        if (end - p < 8) {
            reason = QStringLiteral("檔案應有 %2 軌，卻在第 %1 軌後就結束了").arg(found).arg(tracks);
            return false;
        }
        const uint32_t length = Be32(p + 4);
        // This cannot go negative, because at least 8 bytes are known to remain.
        if (length > uint32_t(end - p - 8)) {
            reason = QStringLiteral("有一個區塊超出檔案結尾");
            return false;
        }
        const bool isTrack = std::equal(p, p + 4, "MTrk");
        const uchar* body = p + 8;
        // p moves past the chunk before the kind is known, so a skipped chunk still advances the
        // loop.
        p = body + length;
        if (!isTrack)
            continue; // chunks of other kinds are skipped, as the format asks
        ++found;
        if (!ReadTrack(body, p, found, tempos, endTick, notes, reason))
            return false;
    }

    double ms = 0;
    // With the top bit set, the high byte is minus the frames per second. For example, 0xE728
    // gives 256−231 = 25 fps at 40 ticks a frame, which is one tick per millisecond.
    if (division & 0x8000) {
        const int fps = 256 - (division >> 8);
        const int perFrame = division & 0xFF;
        if (fps > 0 && perFrame > 0)
            ms = double(endTick) * 1000.0 / (fps * perFrame);
    } else {
        uint64_t tick = 0;
        // 500000 µs per quarter note (120 beats per minute) holds until the first Set Tempo. For
        // example, 960 ticks at division 480 with no changes gives 1000 ms.
        uint32_t tempo = 500000;
        for (auto [at, value] : tempos) {
            // Tempo changes at or after the last event do not affect the length.
            if (at >= endTick)
                break;
            ms += double(at - tick) * tempo / 1000.0 / division;
            tick = at;
            tempo = value;
        }
        ms += double(endTick - tick) * tempo / 1000.0 / division;
    }
    info.Format = format;
    info.Tracks = tracks;
    info.NoteCount = notes;
    info.LengthMs = ms;
    return true;
}
