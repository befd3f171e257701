#pragma once
// The one audio device that the effects and the music share. It is opened on
// first use; a machine without a usable sound card gets SDL's silent "dummy"
// driver instead, so that the game plays on without sound and without a box.

#include <functional>

namespace Audio {

// Opens the mixer once. False only when not even the silent driver could be
// opened; callers then simply stay quiet.
bool EnsureAudio();

// True when the mixer runs on the silent stand-in driver.
bool IsSilentDevice();

// Runs before the device is closed at the end of the program, in reverse
// order of registration, so that music and chunks are freed first.
void AddShutdownHandler(std::function<void()> handler);

// Frees everything and closes the device; EnsureAudio may open it again.
void ShutdownAudio();

} // namespace Audio
