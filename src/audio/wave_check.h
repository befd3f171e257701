#pragma once
// A sound effect file read and checked before the audio library sees it. The
// library trusts a WAV file's declared chunk sizes and allocates what they
// say, and on some files that are not sounds at all it keeps a descriptor
// open; so every effect is read here, at most its own size, checked chunk by
// chunk against the bytes that are really there, and handed over from
// memory. Widget-free and library-free.

#include <QByteArray>
#include <QString>
#include <cstdint>

// Larger files are no sound effects; they are refused before being read.
inline constexpr qint64 MaxEffectFileBytes = 64LL * 1024 * 1024;

// What the header of a WAV file says of its sound.
struct TWaveFormat {
    int FormatTag = 0;     // 1 PCM, 3 float, 0xFFFE extensible, others compressed
    int Channels = 0;
    int SampleRate = 0;
    int BitsPerSample = 0;
    qint64 DataBytes = 0;  // the data chunk's size, within the file
};

// Whether bytes are a RIFF WAVE file whose every chunk lies within them,
// with a usable format chunk ahead of a non-empty data chunk. On failure
// reason says why, in the player's words.
bool CheckWaveBytes(const QByteArray& bytes, TWaveFormat& format, QString& reason);

// The frames of sound the data chunk holds, at most: what decoding it can
// give, whatever the coding.
qint64 WaveFrames(const TWaveFormat& format);

struct TWaveFile {
    QByteArray Bytes;    // the whole file when it may be played
    TWaveFormat Format;
    QString Error;       // names the file and says why it cannot be used
    bool Ok() const { return Error.isEmpty(); }
};

// Reads and checks a sound effect file. Never raises and holds no descriptor
// after it returns: a missing file, a folder, a FIFO or device, a file too
// large and one that is no WAV or is cut short all give an Error.
TWaveFile ReadWaveFile(const QString& fileName);

// The message for a sound file that cannot be used.
QString SoundFileErrorText(const QString& fileName, const QString& reason);
