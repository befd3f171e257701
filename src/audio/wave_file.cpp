/*
 * Builds a mono 16-bit PCM WAV in memory: a 44-byte header, then samples written little-endian by
 * Put16 and Put32. ToPcm16 turns floating samples into the integers this takes.
 */
#include "audio/wave_file.h"

#include <algorithm>
#include <cmath>

namespace {

void Put32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

void Put16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

} // namespace

QByteArray MakeWaveFile(const std::vector<int16_t>& samples, int sampleRate)
{
    // Two bytes per sample: 22050 samples make 44100 data bytes and a RIFF size of 36 + 44100.
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    QByteArray out;
    out.reserve(int(44 + dataBytes));
    out.append("RIFF", 4);
    Put32(out, 36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, uint32_t(sampleRate));
    // Bytes per second are the rate times two bytes per mono frame, matching the block size of 2
    // below.
    Put32(out, uint32_t(sampleRate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.append("data", 4);
    Put32(out, dataBytes);
    for (int16_t s : samples)
        Put16(out, uint16_t(s));
    return out;
}

std::vector<int16_t> ToPcm16(const std::vector<double>& samples)
{
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.0, 1.0) * 32767.0));
    return pcm;
}
