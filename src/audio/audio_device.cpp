#include "audio/audio_device.h"

#include <QCoreApplication>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <vector>

namespace Audio {

namespace {

enum class TState { Closed, Open, Failed };

TState State = TState::Closed;
bool Silent = false;
bool PostRoutineAdded = false;

std::vector<std::function<void()>>& ShutdownHandlers()
{
    static std::vector<std::function<void()>> handlers;
    return handlers;
}

bool OpenMixer()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    // Effects and music are mixed at one rate; the device may pick another
    // rate or channel count, SDL converts.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void RunShutdownAtExit() { ShutdownAudio(); }

} // namespace

bool EnsureAudio()
{
    if (State == TState::Open)
        return true;
    if (State == TState::Failed)
        return false;

    // Ctrl+C and kill must reach the game, not SDL's quit event queue,
    // which nobody reads here.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A cut-off WAV is a broken file: the beep stands in for it rather than
    // whatever part of it survived.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");

    if (OpenMixer()) {
        const char* driver = SDL_GetCurrentAudioDriver();
        Silent = driver && SDL_strcmp(driver, "dummy") == 0;
    } else {
        const QByteArray reason(SDL_GetError());
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!OpenMixer()) {
            std::fprintf(stderr, "Quiltra: no audio device (%s); playing without sound\n", reason.constData());
            State = TState::Failed;
            return false;
        }
        std::fprintf(stderr, "Quiltra: no audio device (%s); playing silently\n", reason.constData());
        Silent = true;
    }
    Mix_Init(MIX_INIT_MID);
    // One channel: a new effect always cuts off the one still sounding.
    Mix_AllocateChannels(1);
    State = TState::Open;
    if (!PostRoutineAdded && QCoreApplication::instance()) {
        qAddPostRoutine(RunShutdownAtExit);
        PostRoutineAdded = true;
    }
    return true;
}

bool IsSilentDevice() { return Silent; }

void AddShutdownHandler(std::function<void()> handler) { ShutdownHandlers().push_back(std::move(handler)); }

void ShutdownAudio()
{
    if (State != TState::Open)
        return;
    auto& handlers = ShutdownHandlers();
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        (*it)();
    handlers.clear();
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    State = TState::Closed;
    Silent = false;
}

} // namespace Audio
