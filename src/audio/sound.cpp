#include "audio/sound.h"

bool sndPlaySoundA(const QString& soundName, unsigned flags)
{
    Q_UNUSED(soundName);
    Q_UNUSED(flags);
    return false;
}
