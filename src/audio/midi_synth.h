#pragma once
// The one MIDI synthesizer of the program. It is made once, with its
// soundfont, the first time a tune is loaded, and lives until the audio
// device closes at the end of the program; tunes come and go as players
// inside it. It renders into the mixer's music slot on the audio thread;
// every call here is made on the user-interface thread and holds the
// renderer's lock for whatever the audio thread also touches, so nothing is
// ever freed under the renderer's feet.

#include <QByteArray>
#include <QString>
#include <functional>

namespace MidiSynth {

// Makes the synthesizer if it is not there yet. False, with the reason in
// words, when it cannot sound (no audio device, no soundfont).
bool Ready(QString& why);

// Puts the tune in place of the one loaded, stopped at its start; the old one
// falls silent at once. Returns the tune's serial number, 0 when the
// synthesizer refused it.
quint64 Load(const QByteArray& midiFile);
// Silences and drops the tune with that serial number, if it is still loaded.
void Unload(quint64 tune);

// Starts or resumes the tune from where it stands; a tune that had played to
// its end starts over from its beginning. False when the tune is no longer
// loaded.
bool Start(quint64 tune);
// Halts the tune where it is.
void Pause(quint64 tune);

// The tune is loaded and sounding, neither paused nor played out.
bool Sounding(quint64 tune);
// Notes the tune has struck since it last started from its beginning.
int NotesThisRound(quint64 tune);

// Told on the user-interface thread, once for every time a tune plays to its
// end, with that tune's serial number and the round that ended.
void SetFinishedHandler(std::function<void(quint64 tune, quint64 round)> handler);
// The round of the tune: counts its starts from the beginning.
quint64 Round(quint64 tune);

} // namespace MidiSynth
