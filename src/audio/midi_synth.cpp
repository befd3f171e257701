#include "audio/midi_synth.h"

#include "audio/audio_device.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStringList>

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <atomic>
#include <mutex>
#include <cstdio>
#include <vector>

namespace MidiSynth {

namespace {

const char* const DefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Everything below the line is shared with the audio thread and only touched
// with Lock held, except the atomics, which the user-interface thread
// may read at any time.
fluid_settings_t* Settings = nullptr;
fluid_synth_t* Synth = nullptr;
fluid_player_t* Player = nullptr; // the loaded tune's player; null when none
QByteArray TuneData;              // the loaded tune, for starting it over
quint64 Tune = 0;                 // serial number of the loaded tune
std::atomic<quint64> TuneRound { 0 };
bool Running = false; // rendering; false while paused or before the first start
std::atomic<bool> Ended { false };
std::atomic<int> Notes { 0 };
std::vector<Sint16> Scratch; // stereo frames for devices that are not stereo
int DeviceChannels = 2;
// ----

quint64 LastSerial = 0;
std::function<void(quint64, quint64)> FinishedHandler;
// Made on the user-interface thread and never freed: a finish posted in the
// last moments of the program still finds it.
std::atomic<QObject*> Relay { nullptr };

// Held by the renderer for each buffer and by every call here that touches
// the synthesizer or the tune's player, never while calling into the mixer.
std::mutex Lock;
using TLock = std::lock_guard<std::mutex>;

void Deliver(quint64 tune, quint64 round)
{
    if (FinishedHandler)
        FinishedHandler(tune, round);
}

// Every event the tune's player sends passes here on its way to the
// synthesizer, so that a tune that strikes no note can be told from one that
// plays.
int OnEvent(void*, fluid_midi_event_t* event)
{
    if (fluid_midi_event_get_type(event) == 0x90 && fluid_midi_event_get_velocity(event) > 0)
        Notes.fetch_add(1, std::memory_order_relaxed);
    return fluid_synth_handle_midi_event(Synth, event);
}

// The mixer's music slot; runs on the audio thread.
void Render(void*, Uint8* stream, int len)
{
    TLock lock(Lock);
    if (!Synth || !Running)
        return; // the mixer has already filled the stream with silence
    const int frameBytes = int(sizeof(Sint16)) * DeviceChannels;
    const int frames = len / frameBytes;
    auto* out = reinterpret_cast<Sint16*>(stream);
    if (DeviceChannels == 2) {
        fluid_synth_write_s16(Synth, frames, out, 0, 2, out, 1, 2);
    } else {
        if (Scratch.size() < size_t(frames) * 2)
            Scratch.resize(size_t(frames) * 2);
        fluid_synth_write_s16(Synth, frames, Scratch.data(), 0, 2, Scratch.data(), 1, 2);
        for (int i = 0; i < frames; ++i) {
            const Sint16 l = Scratch[size_t(i) * 2], r = Scratch[size_t(i) * 2 + 1];
            Sint16* frame = out + i * DeviceChannels;
            if (DeviceChannels == 1) {
                frame[0] = Sint16((int(l) + int(r)) / 2);
            } else {
                frame[0] = l;
                frame[1] = r;
            }
        }
    }
    if (Player && !Ended.load() && fluid_player_get_status(Player) == FLUID_PLAYER_DONE) {
        Ended.store(true);
        // The end is told on the user-interface thread; nothing of the
        // game's is touched from here.
        const quint64 tune = Tune, round = TuneRound.load();
        if (QObject* relay = Relay.load())
            QMetaObject::invokeMethod(relay, [tune, round] { Deliver(tune, round); }, Qt::QueuedConnection);
    }
}

// Only with Lock held.
void DropPlayer()
{
    if (Player) {
        fluid_player_stop(Player);
        delete_fluid_player(Player);
        Player = nullptr;
    }
}

// Only with Lock held. A fresh player at the tune's beginning; it
// does not advance until the renderer runs.
bool NewPlayer()
{
    DropPlayer();
    Player = new_fluid_player(Synth);
    if (!Player)
        return false;
    fluid_player_set_playback_callback(Player, OnEvent, nullptr);
    if (fluid_player_add_mem(Player, TuneData.constData(), size_t(TuneData.size())) != FLUID_OK
        || fluid_player_play(Player) != FLUID_OK) {
        DropPlayer();
        return false;
    }
    Ended.store(false);
    Notes.store(0);
    ++TuneRound;
    return true;
}

void Shutdown()
{
    Mix_HookMusic(nullptr, nullptr);
    {
        TLock lock(Lock);
        DropPlayer();
        Running = false;
        Tune = 0;
        TuneData.clear();
        if (Synth)
            delete_fluid_synth(Synth);
        Synth = nullptr;
        if (Settings)
            delete_fluid_settings(Settings);
        Settings = nullptr;
    }
}

// The soundfonts to try: the list in SDL_SOUNDFONTS when the user set one,
// else Debian's General MIDI font.
QStringList SoundFonts()
{
    const QByteArray env = qgetenv("SDL_SOUNDFONTS");
    if (env.isEmpty())
        return { QString::fromLatin1(DefaultSoundFont) };
    return QString::fromLocal8Bit(env).split(QRegularExpression(QStringLiteral("[:;]")), Qt::SkipEmptyParts);
}

bool Create(QString& why)
{
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&freq, &format, &channels) || format != AUDIO_S16SYS || channels < 1) {
        why = QStringLiteral("the audio device takes no 16-bit samples");
        return false;
    }
    // FluidSynth's chatter (instruments substituted, bank changes) means
    // nothing to a player; its errors still come through.
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);

    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", double(freq));
    // As loud as the mixer's own MIDI playback at full music volume, which
    // the game's tune was made for.
    fluid_settings_setnum(settings, "synth.gain", 1.0);
    // The player is driven by the samples rendered, never by a timer thread
    // of its own: a paused tune does not move on.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        why = QStringLiteral("the synthesizer cannot be started");
        return false;
    }
    const QStringList fonts = SoundFonts();
    bool loaded = false;
    for (const QString& font : fonts)
        if (QFileInfo(font).isFile() && fluid_synth_sfload(synth, QFile::encodeName(font).constData(), 1) != FLUID_FAILED) {
            loaded = true;
            break;
        }
    if (!loaded) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        why = QStringLiteral("no soundfont at ") + fonts.join(QLatin1Char(':'));
        return false;
    }

    if (!Relay.load())
        Relay.store(new QObject);
    {
        TLock lock(Lock);
        Settings = settings;
        Synth = synth;
        DeviceChannels = channels;
        Running = false;
    }
    Mix_HookMusic(Render, nullptr);
    Audio::AddShutdownHandler(Shutdown);
    return true;
}

} // namespace

bool Ready(QString& why)
{
    if (Synth)
        return true;
    // Tried again at every opening: the soundfont may have been installed
    // since, and a failed try costs little.
    if (!Audio::EnsureAudio()) {
        why = QStringLiteral("no audio device");
        return false;
    }
    return Create(why);
}

quint64 Load(const QByteArray& midiFile)
{
    QString why;
    if (!Ready(why))
        return 0;
    TLock lock(Lock);
    TuneData = midiFile;
    Running = false;
    // The old tune's notes stop at once, not after their release.
    fluid_synth_system_reset(Synth);
    if (!NewPlayer()) {
        Tune = 0;
        TuneData.clear();
        return 0;
    }
    Tune = ++LastSerial;
    return Tune;
}

void Unload(quint64 tune)
{
    if (!Synth || tune == 0)
        return;
    TLock lock(Lock);
    if (tune != Tune)
        return;
    DropPlayer();
    Running = false;
    Tune = 0;
    TuneData.clear();
    fluid_synth_system_reset(Synth);
}

bool Start(quint64 tune)
{
    if (!Synth || tune == 0)
        return false;
    TLock lock(Lock);
    if (tune != Tune)
        return false;
    if ((Ended.load() || !Player) && !NewPlayer())
        return false;
    Running = true;
    return true;
}

void Pause(quint64 tune)
{
    if (!Synth || tune == 0)
        return;
    TLock lock(Lock);
    if (tune == Tune)
        Running = false;
}

bool Sounding(quint64 tune)
{
    if (!Synth || tune == 0)
        return false;
    TLock lock(Lock);
    return tune == Tune && Player && Running && !Ended.load();
}

int NotesThisRound(quint64 tune)
{
    if (!Synth || tune == 0)
        return 0;
    TLock lock(Lock);
    return tune == Tune ? Notes.load() : 0;
}

quint64 Round(quint64 tune)
{
    if (!Synth || tune == 0)
        return 0;
    TLock lock(Lock);
    return tune == Tune ? TuneRound.load() : 0;
}

void SetFinishedHandler(std::function<void(quint64, quint64)> handler) { FinishedHandler = std::move(handler); }

} // namespace MidiSynth
