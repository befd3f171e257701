#pragma once
// Playing a sound effect file. Asynchronous play cuts off whatever effect is
// still sounding; synchronous play returns when the sound has ended. A name
// that is empty or whose file cannot be played sounds the default beep.

#include <QString>

constexpr unsigned SND_SYNC = 0x0000;
constexpr unsigned SND_ASYNC = 0x0001;

bool sndPlaySoundA(const QString& soundName, unsigned flags);
