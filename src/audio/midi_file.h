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

// True when data is a complete, playable MIDI file; otherwise false with the
// reason in words.
bool CheckMidiFile(const QByteArray& data, TMidiFileInfo& info, QString& reason);
