#pragma once
// What the effect channel is doing, for the tests and for anyone who has to
// know whether an effect still sounds.

#include <QString>
#include <functional>

namespace Audio {

// An effect is sounding on the one effect channel.
bool EffectSounding();
// The file of the last effect started, empty when it was the built-in beep.
QString LastEffectFile();
// The last effect started was the built-in beep (empty name, missing or
// undecodable file).
bool LastEffectWasBeep();
// Why the file named by the last effect request gave the beep: the same
// message that was written to the error stream; empty when it played, when
// the name was empty and when the file is missing (the designed beep).
QString LastEffectError();
// How many effects (beeps included) have been started in this run.
int EffectsStarted();
// Hears every request to play an effect (name and flags) before it is played.
void SetEffectListener(std::function<void(const QString& name, unsigned flags)> listener);

} // namespace Audio
