/*
 * Builds Standard MIDI Files in memory. TMidiTrack collects timed events in any order, each with a
 * sort key. Chunk sorts a copy of them into an "MTrk" chunk with delta times and closes it with
 * End of Track. MakeMidiFile writes the header and joins the tracks' chunks.
 */
#include "audio/midi_writer.h"

#include <algorithm>
#include <cmath>

namespace {

void PutVlq(QByteArray& out, uint32_t value)
{
    uint8_t bytes[5];
    int n = 0;
    // The 7-bit groups are gathered low first, then written high first with the continuation bit
    // on all but the last. For example, 200 becomes 0x81 0x48, and 0 becomes a single 0x00.
    do {
        bytes[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value);
    while (n > 1)
        out.append(char(bytes[--n] | 0x80));
    out.append(char(bytes[0]));
}

void PutBe32(QByteArray& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xFF));
}

} // namespace

void TMidiTrack::Add(uint32_t tick, int order, std::vector<uint8_t> bytes)
{
    FEvents.push_back({ tick, order, std::move(bytes) });
}

void TMidiTrack::Note(uint32_t tick, uint32_t length, int channel, int key, int velocity)
{
    Add(tick, 1, { uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity) });
    // The note-off gets order 0, so a note ending at the tick where another starts is released
    // first.
    Add(tick + length, 0, { uint8_t(0x80 | channel), uint8_t(key), 0 });
}

void TMidiTrack::Program(uint32_t tick, int channel, int program)
{
    Add(tick, 1, { uint8_t(0xC0 | channel), uint8_t(program) });
}

void TMidiTrack::Control(uint32_t tick, int channel, int controller, int value)
{
    Add(tick, 1, { uint8_t(0xB0 | channel), uint8_t(controller), uint8_t(value) });
}

void TMidiTrack::Tempo(uint32_t tick, double beatsPerMinute)
{
    // The tempo is stored as microseconds per quarter note, rounded. For example, 120 beats per
    // minute gives 500000, written as 0x07 0xA1 0x20.
    const uint32_t us = uint32_t(std::lround(60000000.0 / beatsPerMinute));
    Add(tick, 1, { 0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us) });
}

void TMidiTrack::Meta(uint32_t tick, uint8_t type, const QByteArray& data)
{
    std::vector<uint8_t> bytes { 0xFF, type };
    QByteArray length;
    PutVlq(length, uint32_t(data.size()));
    bytes.insert(bytes.end(), length.begin(), length.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    Add(tick, 1, std::move(bytes));
}

QByteArray TMidiTrack::Chunk() const
{
    // Events are sorted on a copy so Chunk can stay const. A stable sort keeps events with equal
    // tick and order in the order they were added.
    std::vector<TEvent> events = FEvents;
    std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
    });
    QByteArray body;
    uint32_t now = 0;
    for (const TEvent& e : events) {
        PutVlq(body, e.Tick - now);
        now = e.Tick;
        body.append(reinterpret_cast<const char*>(e.Bytes.data()), qsizetype(e.Bytes.size()));
    }
    // End of Track falls at the later of the last event and the tick set by EndAt.
    PutVlq(body, std::max(FEnd, now) - now);
    body.append("\xFF\x2F\x00", 3);

    QByteArray chunk("MTrk");
    PutBe32(chunk, uint32_t(body.size()));
    return chunk + body;
}

QByteArray MakeMidiFile(int format, int ticksPerQuarter, const std::vector<TMidiTrack>& tracks)
{
    QByteArray out("MThd");
    PutBe32(out, 6);
    out.append(char(0));
    out.append(char(format));
    // The track count and the division are written as 16-bit big-endian values.
    out.append(char(tracks.size() >> 8));
    out.append(char(tracks.size() & 0xFF));
    out.append(char(ticksPerQuarter >> 8));
    out.append(char(ticksPerQuarter & 0xFF));
    for (const TMidiTrack& t : tracks)
        out += t.Chunk();
    return out;
}
