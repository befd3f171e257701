#pragma once
// Writing 16-bit PCM WAV files in memory: the built-in beep and the effect
// generator both make their sounds this way.

#include <QByteArray>
#include <cstdint>
#include <vector>

// A mono 16-bit PCM RIFF/WAVE file of those samples.
QByteArray MakeWaveFile(const std::vector<int16_t>& samples, int sampleRate);

// Samples in -1..1 scaled to 16 bits, clamped.
std::vector<int16_t> ToPcm16(const std::vector<double>& samples);
