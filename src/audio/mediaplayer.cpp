#include "audio/mediaplayer.h"

#include "audio/audio_device.h"
#include "audio/midi_file.h"
#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdio>

namespace {

const char* const DefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// A play from the start ends "at once" when it ends within AtOnceMs of
// playing time, or within EmptyTailMs for a tune of less than EmptyTuneMs of
// music: FluidSynth holds even an empty tune for a release tail of two to
// three seconds. That many such ends in a row and the tune is not started
// again, so a tune that cannot really play never cycles through the notice.
constexpr qint64 AtOnceMs = 2000;
constexpr qint64 EmptyTailMs = 5000;
constexpr double EmptyTuneMs = 500;
constexpr int QuickEndLimit = 2;

// Bumped whenever the game itself starts, replaces or frees the mixer's tune,
// so that a finish reported for an older one is recognised as stale.
std::atomic<quint64> Generation { 0 };
std::atomic<QObject*> Relay { nullptr };
TMediaPlayer* MixerOwner = nullptr;
QSet<TMediaPlayer*> Players;
bool HookInstalled = false;

QString OpenError(const QString& file, const QString& reason)
{
    return QStringLiteral("Cannot open the music file \"%1\": %2.").arg(file, reason);
}

void SayOnce(bool& said, const QByteArray& line)
{
    if (said)
        return;
    said = true;
    std::fprintf(stderr, "Quiltra: %s\n", line.constData());
}

// The soundfont that FluidSynth is to use: the list in SDL_SOUNDFONTS when
// the user set one, else Debian's General MIDI font. False when none exists.
bool SoundFontReady(QString& missing)
{
    const QByteArray env = qgetenv("SDL_SOUNDFONTS");
    QStringList paths;
    if (!env.isEmpty())
        paths = QString::fromLocal8Bit(env).split(QRegularExpression(QStringLiteral("[:;]")), Qt::SkipEmptyParts);
    else
        paths << QString::fromLatin1(DefaultSoundFont);
    for (const QString& path : paths)
        if (QFileInfo(path).isFile()) {
            if (env.isEmpty())
                Mix_SetSoundFonts(DefaultSoundFont);
            return true;
        }
    missing = paths.join(QLatin1Char(':'));
    return false;
}

} // namespace

// Carries the mixer's finish, which comes on the audio thread (or inside a
// halt), over to the user-interface thread.
struct TMusicRelay {
    static void Finished()
    {
        QObject* relay = Relay.load();
        if (!relay)
            return;
        const quint64 generation = Generation.load();
        QMetaObject::invokeMethod(relay, [generation] { Deliver(generation); }, Qt::QueuedConnection);
    }

    static void Deliver(quint64 generation)
    {
        if (generation != Generation.load() || !MixerOwner)
            return;
        MixerOwner->MusicEnded();
    }

    static void Shutdown()
    {
        for (TMediaPlayer* player : std::as_const(Players)) {
            player->FreeMusic();
            if (player->FOpen)
                player->FSilent = true;
        }
        Mix_HookMusicFinished(nullptr);
        HookInstalled = false;
    }

    static void Install()
    {
        if (!Relay.load())
            Relay.store(new QObject); // lives as long as the program
        if (!HookInstalled) {
            Mix_HookMusicFinished(Finished);
            Audio::AddShutdownHandler(Shutdown);
            HookInstalled = true;
        }
    }
};

TMediaPlayer::TMediaPlayer(QObject* parent) : QObject(parent) { Players.insert(this); }

TMediaPlayer::~TMediaPlayer()
{
    Close();
    Players.remove(this);
}

void TMediaPlayer::Open()
{
    Close();
    const QString name = FileName;
    if (name.isEmpty())
        throw EMCIDeviceError(OpenError(name, QStringLiteral("no file name is given")));
    QFile file(name);
    if (!QFileInfo(name).isFile())
        throw EMCIDeviceError(OpenError(name, QStringLiteral("the file cannot be found")));
    if (!file.open(QIODevice::ReadOnly))
        throw EMCIDeviceError(OpenError(name, file.errorString()));
    QByteArray data = file.readAll();
    TMidiFileInfo info;
    QString reason;
    if (!CheckMidiFile(data, info, reason))
        throw EMCIDeviceError(OpenError(name, reason));

    FData = std::move(data);
    FLengthMs = info.LengthMs;
    FOpen = true;
    FMode = mpStopped;
    FSilent = false;
    FAtEnd = false;
    FStarted = false;
    FPlayedMs = 0;
    FQuickEnds = 0;

    static bool saidNoFont = false;
    QString missing;
    if (!Audio::EnsureAudio()) {
        FSilent = true;
    } else if (!SoundFontReady(missing)) {
        SayOnce(saidNoFont, "no soundfont at " + QFile::encodeName(missing) + "; the music stays silent");
        FSilent = true;
    } else {
        TMusicRelay::Install();
        if (!LoadMusic()) {
            const QString error = QString::fromUtf8(SDL_GetError());
            Close();
            throw EMCIDeviceError(OpenError(name, error));
        }
    }
}

bool TMediaPlayer::LoadMusic()
{
    SDL_RWops* rw = SDL_RWFromConstMem(FData.constData(), int(FData.size()));
    FMusic = rw ? Mix_LoadMUSType_RW(rw, MUS_MID, 1) : nullptr;
    FStarted = false;
    return FMusic != nullptr;
}

void TMediaPlayer::FreeMusic()
{
    if (!FMusic)
        return;
    if (MixerOwner == this) {
        ++Generation;
        MixerOwner = nullptr;
    }
    // Freeing halts it without calling the finish hook.
    Mix_FreeMusic(FMusic);
    FMusic = nullptr;
    FStarted = false;
}

void TMediaPlayer::Close()
{
    FreeMusic();
    if (FNoticePending) {
        // The play in progress is aborted; its notice still comes.
        FNoticePending = false;
        PostNotice();
    }
    FOpen = false;
    FSilent = false;
    FMode = mpNotReady;
    FData.clear();
    FLengthMs = 0;
    FPlayedMs = 0;
}

void TMediaPlayer::PostNotice()
{
    QMetaObject::invokeMethod(this, [this] { emit Notify(); }, Qt::QueuedConnection);
}

void TMediaPlayer::Play()
{
    if (!FOpen)
        throw EMCIDeviceError(QStringLiteral("No MCI device open."));
    if (FSilent)
        return;

    if (FMode == mpPlaying) {
        // Already sounding: the new notice supersedes the old one.
        if (FNoticePending)
            PostNotice();
        FNoticePending = true;
        return;
    }

    // The tune may have ended (or been pushed out of the mixer) before its
    // finish was delivered.
    if (FStarted && (MixerOwner != this || !Mix_PlayingMusic()))
        FAtEnd = true;

    if (FAtEnd) {
        if (!AutoRewind)
            return;
        if (FQuickEnds >= QuickEndLimit) {
            static bool said = false;
            SayOnce(said, "the music file " + QFile::encodeName(FileName) + " ends as soon as it starts; not playing it again");
            return;
        }
        // A MIDI tune cannot be rewound in the mixer: start over from a
        // fresh copy.
        FreeMusic();
        if (!LoadMusic())
            return;
        FAtEnd = false;
        FPlayedMs = 0;
    }

    if (!FStarted || MixerOwner != this) {
        if (MixerOwner && MixerOwner != this)
            MixerOwner->FreeMusic(); // one tune at a time in the mixer
        ++Generation;
        if (Mix_PlayMusic(FMusic, 0) != 0)
            return; // refused: the tune stays silent
        MixerOwner = this;
        FStarted = true;
        FPlayedMs = 0;
    } else {
        Mix_ResumeMusic();
    }
    FMode = mpPlaying;
    FSince.start();
    FNoticePending = true;
}

void TMediaPlayer::Stop()
{
    if (!FOpen)
        throw EMCIDeviceError(QStringLiteral("No MCI device open."));
    if (FMode == mpPlaying) {
        if (MixerOwner == this)
            Mix_PauseMusic();
        FPlayedMs += FSince.elapsed();
        FMode = mpStopped;
    }
    if (FNoticePending) {
        FNoticePending = false;
        PostNotice();
    }
}

void TMediaPlayer::MusicEnded()
{
    const bool wasPlaying = FMode == mpPlaying;
    const qint64 played = FPlayedMs + (wasPlaying ? FSince.elapsed() : 0);
    FAtEnd = true;
    FMode = mpStopped;
    FPlayedMs = qint64(FLengthMs);
    if (wasPlaying) {
        if (played < AtOnceMs || (FLengthMs < EmptyTuneMs && played < EmptyTailMs))
            ++FQuickEnds;
        else
            FQuickEnds = 0;
    }
    if (FNoticePending) {
        FNoticePending = false;
        emit Notify();
    }
}

TMPModes TMediaPlayer::Mode() const { return FOpen ? FMode : mpNotReady; }

int TMediaPlayer::Position() const
{
    if (!FOpen)
        return 0;
    qint64 ms = FPlayedMs + (FMode == mpPlaying ? FSince.elapsed() : 0);
    return int(std::min<qint64>(ms, qint64(FLengthMs)));
}

int TMediaPlayer::Length() const { return FOpen ? int(FLengthMs) : 0; }
