#pragma once
// Checking a Standard MIDI File before it is handed to the synthesizer, which
// would accept anything and simply end at once on a file it cannot read.

#include <QByteArray>
#include <QString>

struct TMidiFileInfo {
    int Format = 0;        // 0 or 1
    int Tracks = 0;
    int NoteCount = 0;     // note-on events with a velocity
    double LengthMs = 0;   // from the first event to the last, tempo changes applied
};

// The most a music file may hold; MIDI tunes are a few hundred kilobytes at
// most, so anything past this is not one, whatever its first bytes say.
constexpr qint64 MaxMidiFileBytes = 16 * 1024 * 1024;

// Looks at the first bytes of a file of fileSize bytes (14 are enough) before
// anything else of it is read: false with the reason in words when it cannot
// be a MIDI file, or is one too large to play.
bool CheckMidiHeader(const QByteArray& head, qint64 fileSize, QString& reason);

// True when data is a complete, playable MIDI file; otherwise false with the
// reason in words.
bool CheckMidiFile(const QByteArray& data, TMidiFileInfo& info, QString& reason);
