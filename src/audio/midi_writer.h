#pragma once
// Writing Standard MIDI Files: the tune generator and the tests compose
// their music with it.

#include <QByteArray>
#include <cstdint>
#include <vector>

class TMidiTrack {
public:
    void Note(uint32_t tick, uint32_t length, int channel, int key, int velocity);
    void Program(uint32_t tick, int channel, int program);
    void Control(uint32_t tick, int channel, int controller, int value);
    void Tempo(uint32_t tick, double beatsPerMinute);
    void Meta(uint32_t tick, uint8_t type, const QByteArray& data);
    // The track ends no earlier than this tick.
    void EndAt(uint32_t tick) { FEnd = std::max(FEnd, tick); }

    // The "MTrk" chunk: events in time order, note-offs before note-ons at
    // the same tick, closed by End of Track.
    QByteArray Chunk() const;

private:
    struct TEvent {
        uint32_t Tick;
        int Order; // 0 note-off, 1 anything else
        std::vector<uint8_t> Bytes;
    };
    void Add(uint32_t tick, int order, std::vector<uint8_t> bytes);
    std::vector<TEvent> FEvents;
    uint32_t FEnd = 0;
};

// A whole file of format 0 (one track) or 1, division in ticks per quarter.
QByteArray MakeMidiFile(int format, int ticksPerQuarter, const std::vector<TMidiTrack>& tracks);
