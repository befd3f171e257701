#include "audio/sound.h"

#include "audio/audio_device.h"
#include "audio/effects.h"
#include "audio/wave_check.h"
#include "audio/wave_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtMath>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int EffectChannel = 0;

Mix_Chunk* BeepChunk = nullptr;    // kept for the whole run
Mix_Chunk* CurrentChunk = nullptr; // the last file played, freed when replaced
QString LastFile;
bool LastWasBeep = false;
int Started = 0;
bool ShutdownRegistered = false;

// A short soft two-tone chime, made here so that the game never depends on a
// file for it.
QByteArray BeepWave()
{
    constexpr int rate = 22050;
    constexpr double seconds = 0.16;
    const int n = int(rate * seconds);
    std::vector<double> s(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double f = t < 0.07 ? 880.0 : 660.0;
        const double attack = std::min(1.0, t / 0.004);
        const double release = std::min(1.0, (seconds - t) / 0.03);
        s[size_t(i)] = 0.45 * attack * release * std::sin(2 * M_PI * f * t);
    }
    return MakeWaveFile(ToPcm16(s), rate);
}

void FreeChunks()
{
    Mix_HaltChannel(EffectChannel);
    if (CurrentChunk)
        Mix_FreeChunk(CurrentChunk);
    CurrentChunk = nullptr;
    if (BeepChunk)
        Mix_FreeChunk(BeepChunk);
    BeepChunk = nullptr;
    ShutdownRegistered = false;
}

Mix_Chunk* Beep()
{
    if (!BeepChunk) {
        static const QByteArray wave = BeepWave();
        BeepChunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wave.constData(), int(wave.size())), 1);
    }
    return BeepChunk;
}

// Decoded at the device's format a sound may take many times its file's size
// (8-bit mono at 8 kHz to float stereo at 48 kHz is 48 times); beyond this no
// effect is decoded.
constexpr qint64 MaxDecodedBytes = 64LL * 1024 * 1024;

QString LastError;
QSet<QString> Told;

// Says once per file name and reason, on the error stream, why a named file
// gave the beep: in the middle of a game an error box at every press would be
// worse than the beep itself.
void TellOnce(const QString& message)
{
    LastError = message;
    if (Told.contains(message))
        return;
    Told.insert(message);
    std::fprintf(stderr, "Quiltra: %s\n", message.toLocal8Bit().constData());
}

// The file's sound, or null when it cannot be found, read or decoded. The
// file is read and checked here and handed over from memory, so the library
// never opens it and never allocates on the strength of a size the file does
// not hold. A missing file is the designed beep and says nothing.
Mix_Chunk* LoadEffect(const QString& name)
{
    LastError.clear();
    if (name.isEmpty() || !QFileInfo::exists(name))
        return nullptr;
    const TWaveFile wave = ReadWaveFile(name);
    if (!wave.Ok()) {
        TellOnce(wave.Error);
        return nullptr;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) && freq > 0 && channels > 0) {
        const qint64 frames = WaveFrames(wave.Format);
        // Resampling to the device's rate, with a frame of slack.
        const qint64 deviceFrames = frames / wave.Format.SampleRate * freq
            + (frames % wave.Format.SampleRate) * freq / wave.Format.SampleRate + 1;
        const qint64 frameBytes = qint64(SDL_AUDIO_BITSIZE(format) / 8) * channels;
        if (deviceFrames > MaxDecodedBytes / frameBytes) {
            TellOnce(SoundFileErrorText(name, QStringLiteral("聲音太長，不能當作音效")));
            return nullptr;
        }
    }
    SDL_RWops* memory = SDL_RWFromConstMem(wave.Bytes.constData(), int(wave.Bytes.size()));
    Mix_Chunk* chunk = memory ? Mix_LoadWAV_RW(memory, 1) : nullptr;
    if (!chunk) {
        TellOnce(SoundFileErrorText(name, QStringLiteral("無法解碼 (%1)").arg(QString::fromLocal8Bit(SDL_GetError()))));
        return nullptr;
    }
    if (chunk->alen == 0) {
        // A header without samples would end before anyone hears it.
        Mix_FreeChunk(chunk);
        TellOnce(SoundFileErrorText(name, QStringLiteral("檔案裡沒有聲音")));
        return nullptr;
    }
    return chunk;
}

// Length of a chunk at the device's format, in milliseconds.
Uint32 ChunkMs(const Mix_Chunk* chunk)
{
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&freq, &format, &channels) || freq <= 0 || channels <= 0)
        return 0;
    const Uint32 frameBytes = Uint32(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    return Uint32(uint64_t(chunk->alen) / frameBytes * 1000 / Uint32(freq));
}

} // namespace

namespace {
std::function<void(const QString&, unsigned)> Listener;
} // namespace

bool sndPlaySoundA(const QString& soundName, unsigned flags)
{
    if (Listener)
        Listener(soundName, flags);
    LastError.clear();
    if (!Audio::EnsureAudio())
        return false;
    if (!ShutdownRegistered) {
        Audio::AddShutdownHandler(FreeChunks);
        ShutdownRegistered = true;
    }

    // Whatever still sounds is cut off before its chunk may be freed.
    Mix_HaltChannel(EffectChannel);
    if (CurrentChunk) {
        Mix_FreeChunk(CurrentChunk);
        CurrentChunk = nullptr;
    }

    Mix_Chunk* chunk = LoadEffect(soundName);
    const bool found = chunk != nullptr;
    if (found) {
        CurrentChunk = chunk;
        LastFile = soundName;
    } else {
        chunk = Beep();
        LastFile.clear();
    }
    LastWasBeep = !found;
    ++Started;
    if (!chunk || Mix_PlayChannel(EffectChannel, chunk, 0) < 0)
        return false;

    if ((flags & SND_ASYNC) == 0) {
        // Held here until the sound is over; the limit only guards against a
        // device that stopped pulling samples.
        const Uint32 limit = SDL_GetTicks() + ChunkMs(chunk) + 2000;
        while (Mix_Playing(EffectChannel) && !SDL_TICKS_PASSED(SDL_GetTicks(), limit))
            SDL_Delay(5);
    }
    return found;
}

namespace Audio {

bool EffectSounding() { return CurrentChunk || BeepChunk ? Mix_Playing(EffectChannel) != 0 : false; }
QString LastEffectFile() { return LastFile; }
bool LastEffectWasBeep() { return LastWasBeep; }
QString LastEffectError() { return LastError; }
int EffectsStarted() { return Started; }
void SetEffectListener(std::function<void(const QString&, unsigned)> listener) { Listener = std::move(listener); }

} // namespace Audio
