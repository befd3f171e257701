#include "audio/mediaplayer.h"

#include "platform/errors.h"

TMediaPlayer::TMediaPlayer(QObject* parent) : QObject(parent) {}
TMediaPlayer::~TMediaPlayer() { Close(); }

void TMediaPlayer::Open()
{
    Close();
    FOpen = true;
}

void TMediaPlayer::Play()
{
    if (!FOpen)
        throw EMCIDeviceError(QStringLiteral("No MCI device open."));
}

void TMediaPlayer::Stop()
{
    if (!FOpen)
        throw EMCIDeviceError(QStringLiteral("No MCI device open."));
}

void TMediaPlayer::Close() { FOpen = false; }

TMPModes TMediaPlayer::Mode() const { return FOpen ? mpStopped : mpNotReady; }
