#include "audio/mediaplayer.h"

#include "audio/midi_file.h"
#include "audio/midi_synth.h"
#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>

namespace {

// Rounds in a row that end without striking a single note before the tune
// is given up on. Only a file that plays nothing gets there; the music
// switch gives it a fresh chance.
constexpr int QuickEndLimit = 2;

QSet<TMediaPlayer*> Players;

QString OpenError(const QString& file, const QString& reason)
{
    return QStringLiteral("無法開啟音樂檔「%1」：%2。").arg(file, reason);
}

void SayOnce(bool& said, const QByteArray& line)
{
    if (said)
        return;
    said = true;
    std::fprintf(stderr, "Quiltra: %s\n", line.constData());
}

} // namespace

// Hands the synthesizer's finish, already on the user-interface thread, to
// the player whose tune it was.
struct TMusicRelay {
    static void Finished(quint64 tune, quint64 round)
    {
        for (TMediaPlayer* player : std::as_const(Players))
            if (player->FTune == tune) {
                player->MusicEnded(round);
                return;
            }
    }
};

TMediaPlayer::TMediaPlayer(QObject* parent) : QObject(parent)
{
    Players.insert(this);
    MidiSynth::SetFinishedHandler(TMusicRelay::Finished);
}

TMediaPlayer::~TMediaPlayer()
{
    Close();
    Players.remove(this);
}

QString TMediaPlayer::NoFileOpenText() { return QStringLiteral("沒有開啟的音樂裝置。"); }

void TMediaPlayer::Open()
{
    Close();
    const QString name = FileName;
    if (name.isEmpty())
        throw EMCIDeviceError(OpenError(name, QStringLiteral("沒有指定檔案")));
    QFile file(name);
    if (!QFileInfo(name).isFile())
        throw EMCIDeviceError(OpenError(name, QStringLiteral("找不到檔案")));
    if (!file.open(QIODevice::ReadOnly))
        throw EMCIDeviceError(OpenError(name, file.errorString()));
    // The first bytes and the size decide before the rest is read: a huge
    // file chosen by mistake is never loaded.
    QString reason;
    QByteArray data = file.read(14);
    if (!CheckMidiHeader(data, file.size(), reason))
        throw EMCIDeviceError(OpenError(name, reason));
    data += file.read(MaxMidiFileBytes);
    TMidiFileInfo info;
    if (!CheckMidiFile(data, info, reason))
        throw EMCIDeviceError(OpenError(name, reason));

    FData = std::move(data);
    FLengthMs = info.LengthMs;
    FOpen = true;
    FMode = mpStopped;
    FSilent = false;
    FAtEnd = false;
    FPlayedMs = 0;
    FQuickEnds = 0;

    QString why;
    if (!MidiSynth::Ready(why)) {
        static bool said = false;
        SayOnce(said, "the music stays silent: " + why.toLocal8Bit());
        FSilent = true;
    } else if (!LoadTune()) {
        Close();
        throw EMCIDeviceError(OpenError(name, QStringLiteral("合成器無法載入這首曲子")));
    }
}

bool TMediaPlayer::LoadTune()
{
    FTune = MidiSynth::Load(FData);
    FRound = MidiSynth::Round(FTune);
    FAtEnd = false;
    FPlayedMs = 0;
    return FTune != 0;
}

void TMediaPlayer::Close()
{
    MidiSynth::Unload(FTune);
    FTune = 0;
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
    FAtEnd = false;
}

void TMediaPlayer::PostNotice()
{
    QMetaObject::invokeMethod(this, [this] { emit Notify(); }, Qt::QueuedConnection);
}

void TMediaPlayer::Play()
{
    if (!FOpen)
        throw EMCIDeviceError(NoFileOpenText());
    if (FSilent)
        return;

    if (FMode == mpPlaying) {
        // Already sounding: the new notice supersedes the old one.
        if (FNoticePending)
            PostNotice();
        FNoticePending = true;
        return;
    }

    // Another player's tune took the synthesizer: ours starts over.
    if (MidiSynth::Round(FTune) == 0 && !LoadTune())
        return;

    if (FAtEnd) {
        if (!AutoRewind)
            return;
        if (FQuickEnds >= QuickEndLimit) {
            static bool said = false;
            SayOnce(said, "the music file " + QFile::encodeName(FileName) + " plays no note; not playing it again");
            return;
        }
    }
    if (!MidiSynth::Start(FTune))
        return; // refused: the tune stays silent
    const quint64 round = MidiSynth::Round(FTune);
    if (FAtEnd || round != FRound) {
        // Started over, also when its end had not been told yet.
        FAtEnd = false;
        FPlayedMs = 0;
    }
    FRound = round;
    FMode = mpPlaying;
    FSince.start();
    FNoticePending = true;
}

void TMediaPlayer::Stop()
{
    if (!FOpen)
        throw EMCIDeviceError(NoFileOpenText());
    // The switch gives a tune that was given up on a fresh chance.
    FQuickEnds = 0;
    if (FMode == mpPlaying) {
        MidiSynth::Pause(FTune);
        FPlayedMs += FSince.elapsed();
        FMode = mpStopped;
    }
    if (FNoticePending) {
        FNoticePending = false;
        PostNotice();
    }
}

void TMediaPlayer::MusicEnded(quint64 round)
{
    if (round != FRound)
        return; // the end of a round that was already replaced
    const bool wasPlaying = FMode == mpPlaying;
    FAtEnd = true;
    FMode = mpStopped;
    FPlayedMs = qint64(FLengthMs);
    if (wasPlaying) {
        if (MidiSynth::NotesThisRound(FTune) == 0)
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

bool TMediaPlayer::Sounding() const { return FOpen && FMode == mpPlaying && MidiSynth::Sounding(FTune); }
