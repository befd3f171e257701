// Writes the game's own sound effects and background tune into
// <resources>/data: six short WAV effects synthesised here and a General
// MIDI tune composed here.

#include "audio/midi_writer.h"
#include "audio/wave_file.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Synthesises six short sound effects as sample buffers at a fixed rate of 44100 per second, then
// writes each as a 16-bit PCM WAV file, and builds a 32-bar multi-track MIDI tune as one file in
// the same folder. Every effect is built by a function that sums oscillators, noise and simple
// filters under an envelope, then passes the buffer through Finish for a common peak level and end
// fade. The tune is written as bar strings of note names and eighth counts, which Split, Key and
// Chord parse into notes on five instrument tracks and a conductor track. The noise source starts
// from a fixed seed, so every run writes the same bytes.
constexpr int Rate = 44100;
constexpr double Pi = 3.14159265358979323846;

using TSamples = std::vector<double>;

// Rounds to the nearest sample, so 0.11 seconds gives 4851 zeroed samples.
TSamples Silence(double seconds) { return TSamples(size_t(std::lround(seconds * Rate)), 0.0); }

// A repeatable noise source, so that every run writes the same files.
struct TNoise {
    // A 13/17/5 xorshift; since the seed is not zero the state never becomes zero, and Next maps
    // it to the range from -1 up to just under 1.
    uint32_t State = 0x2545F491u;
    double Next()
    {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return double(State) / 2147483648.0 - 1.0;
    }
};

// A linear rise over attack seconds times an exponential decay that starts at time zero, so the
// peak lies below 1; with attack 0.006 and decay 0.03 it is about exp(-0.2), near 0.82.
double Envelope(double t, double attack, double decay)
{
    const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return a * std::exp(-t / decay);
}

// Brings the loudest sample to peak and fades the last milliseconds, so no
// effect ends in a click.
void Finish(TSamples& s, double peak)
{
    double max = 0;
    for (double v : s)
        max = std::max(max, std::abs(v));
    // An all-zero buffer gets gain 0 rather than a division by zero.
    const double gain = max > 0 ? peak / max : 0;
    // 0.004 * 44100 truncates to 176 samples; the last sample is scaled by 1/176 and the one 176
    // from the end by 1.
    const size_t fade = size_t(0.004 * Rate);
    for (size_t i = 0; i < s.size(); ++i) {
        double g = gain;
        if (i + fade > s.size())
            g *= double(s.size() - i) / double(fade);
        s[i] *= g;
    }
}

// A soft pick-up: a short rising blip.
TSamples Press()
{
    TSamples s = Silence(0.11);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / Rate;
        // The pitch climbs linearly from 420 Hz to 760 Hz over the 0.11 seconds.
        const double f = 420 + 340 * (t / 0.11);
        // The phase is accumulated sample by sample because the frequency changes; sin(2*pi*f*t)
        // with a moving f would sweep at the wrong rate.
        phase += 2 * Pi * f / Rate;
        s[i] = Envelope(t, 0.006, 0.03) * (std::sin(phase) + 0.18 * std::sin(2 * phase));
    }
    Finish(s, 0.70);
    return s;
}

// A drop: a falling thump with a soft tap at its start.
TSamples Release()
{
    TSamples s = Silence(0.17);
    TNoise noise;
    double phase = 0, low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / Rate;
        // The pitch falls from 360 Hz at the start towards 170 Hz with a 40 ms time constant.
        const double f = 170 + 190 * std::exp(-t / 0.04);
        phase += 2 * Pi * f / Rate;
        // A one-pole low-pass over the noise, giving a dull tap rather than hiss.
        low += 0.15 * (noise.Next() - low);
        s[i] = Envelope(t, 0.003, 0.045) * std::sin(phase) + 0.6 * Envelope(t, 0.0005, 0.006) * low;
    }
    Finish(s, 0.75);
    return s;
}

// A satisfying click-in: two quick clacks and a bright chime.
TSamples Fixed()
{
    TSamples s = Silence(0.40);
    TNoise noise;
    double prev = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / Rate;
        const double n = noise.Next();
        const double high = n - prev; // a crisp, high-passed clack
        prev = n;
        // Clacks at 0 and 22 ms; the second is at 0.7 of the first's level, and each dies within a
        // few milliseconds.
        double v = 0.5 * high * (Envelope(t, 0.0002, 0.002) + 0.7 * (t > 0.022 ? Envelope(t - 0.022, 0.0002, 0.002) : 0));
        if (t > 0.02) {
            const double u = t - 0.02;
            const double f = 1046.5;
            // The chime starts at 20 ms with a fundamental and weaker second and third harmonics.
            v += Envelope(u, 0.002, 0.09) * (std::sin(2 * Pi * f * u) + 0.35 * std::sin(2 * Pi * 2 * f * u) +
                                              0.12 * std::sin(2 * Pi * 3 * f * u));
            // A second tone at 1568 Hz joins 50 ms after the chime begins, at 70 ms in all; before
            // then it contributes zero.
            v += 0.5 * Envelope(u - 0.05 > 0 ? u - 0.05 : 0, 0.002, 0.1) * (u > 0.05 ? std::sin(2 * Pi * 1568 * u) : 0);
        }
        s[i] = v;
    }
    Finish(s, 0.75);
    return s;
}

// A dull buzz: a low, muffled saw with a slight flutter.
TSamples Error()
{
    TSamples s = Silence(0.30);
    double low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / Rate;
        double v = 0;
        // A band-limited saw: 14 harmonics of 98 Hz with amplitude 1/k.
        for (int k = 1; k <= 14; ++k)
            v += std::sin(2 * Pi * 98 * k * t) / k;
        // A one-pole low-pass that muffles the saw's upper harmonics.
        low += 0.12 * (v - low);
        // Rises over 8 ms and falls linearly to zero over the last 50 ms, reaching exactly zero at
        // 0.30 seconds.
        const double env = std::min(1.0, t / 0.008) * std::min(1.0, (0.30 - t) / 0.05);
        // A 24 Hz tremolo swinging the level between 0.7 and 1.0.
        s[i] = env * (0.85 + 0.15 * std::sin(2 * Pi * 24 * t)) * low;
    }
    Finish(s, 0.65);
    return s;
}

// A quick swish: noise through a resonant band that sweeps upwards.
TSamples Rotate()
{
    const double length = 0.18;
    TSamples s = Silence(length);
    TNoise noise;
    double band = 0, lowOut = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / Rate;
        // The band centre rises exponentially from 900 Hz at the start to 3800 Hz at the end.
        const double centre = 900 * std::pow(3800.0 / 900.0, t / length);
        // A two-integrator state-variable filter: f sets the band centre and q the damping, and
        // band is its band-pass output.
        const double f = 2 * std::sin(Pi * centre / Rate);
        const double q = 0.35;
        const double high = noise.Next() - lowOut - q * band;
        band += f * high;
        lowOut += f * band;
        // Sine squared is zero at both ends, so the swish swells and fades without clicks.
        const double env = std::pow(std::sin(Pi * t / length), 2);
        s[i] = env * band;
    }
    Finish(s, 0.6);
    return s;
}

// A short brass-like fanfare: a rising call and a held major chord.
TSamples Win()
{
    struct TNote {
        double Start, Length, Freq, Level;
    };
    // Converts a MIDI key to Hz, with key 69 at 440 Hz and 12 keys per octave.
    auto hz = [](int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); };
    const std::vector<TNote> notes = {
        { 0.00, 0.14, hz(67), 0.8 }, { 0.15, 0.14, hz(72), 0.8 }, { 0.30, 0.14, hz(76), 0.85 },
        { 0.45, 0.26, hz(79), 0.9 }, { 0.73, 0.12, hz(76), 0.75 }, { 0.87, 0.75, hz(79), 1.0 },
        { 0.87, 0.75, hz(76), 0.55 }, { 0.87, 0.75, hz(72), 0.55 }, { 0.87, 0.75, hz(60), 0.45 },
    };
    // The closing chord starts at 0.87 and lasts 0.75 plus an 0.08 tail, ending at exactly 1.70
    // seconds.
    TSamples s = Silence(1.70);
    for (const TNote& n : notes) {
        const size_t first = size_t(n.Start * Rate);
        const size_t count = size_t((n.Length + 0.08) * Rate);
        for (size_t i = 0; i < count && first + i < s.size(); ++i) {
            const double t = double(i) / Rate;
            const double attack = std::min(1.0, t / 0.015);
            // After the note's length each note decays with a 25 ms time constant over its 0.08 s
            // tail.
            const double release = t < n.Length ? 1.0 : std::exp(-(t - n.Length) / 0.025);
            const double vibrato = 1 + (t > 0.2 ? 0.004 * std::sin(2 * Pi * 5.5 * t) : 0);
            // Brightness falls from 1.0 towards 0.55, so the upper harmonics, weighted by bright
            // to the power k-1, fade first.
            const double bright = 0.55 + 0.45 * std::exp(-t / 0.12);
            double v = 0;
            for (int k = 1; k <= 8; ++k)
                v += std::pow(bright, k - 1) * std::sin(2 * Pi * n.Freq * k * vibrato * t) / k;
            // Notes are summed, so overlapping chord tones add; Finish then rescales the total to
            // the peak.
            s[first + i] += n.Level * attack * release * v;
        }
    }
    Finish(s, 0.8);
    return s;
}

// ---- The tune ---------------------------------------------------------------

constexpr int Ppq = 480;
// With 480 ticks per quarter, an eighth is 240 ticks and a 4/4 bar 1920.
constexpr int Eighth = Ppq / 2;
constexpr int Bar = 4 * Ppq;

// Parses names such as E5 or F#4 into MIDI keys: 12*(octave+1) plus the pitch class, so C5 gives
// 72 and F#4 gives 66; the letter must be A to G in upper case.
int Key(const std::string& name)
{
    static const int steps[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
    int pc = steps[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#')
        ++pc, ++i;
    else if (name[i] == 'b')
        --pc, ++i;
    const int octave = std::stoi(name.substr(i));
    return 12 * (octave + 1) + pc;
}

struct TChord {
    int Root; // pitch class
    bool Minor;
};

// Only the letter and an optional m are read, so Dm gives root 2 and minor.
TChord Chord(const std::string& name)
{
    static const int steps[] = { 9, 11, 0, 2, 4, 5, 7 };
    return { steps[name[0] - 'A'], name.size() > 1 && name[1] == 'm' };
}

// Splits on spaces, skipping runs of them; an empty or all-space string gives no words.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t j = i;
        while (j < text.size() && text[j] != ' ')
            ++j;
        if (j > i)
            words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

QByteArray Music()
{
    // Thirty-two bars in C major at 100 beats a minute: a theme, a second
    // strain, the theme again over strings, and a closing strain that comes
    // to rest on the tonic, so the repeat follows without a jump.
    const std::vector<std::string> harmony = {
        "C", "Am", "F", "G", "C", "Am", "Dm G", "C",
        "F", "G", "Em", "Am", "Dm", "Em", "F", "G",
        "C", "Am", "F", "G", "C", "Am", "Dm G", "C",
        "Am", "F", "C", "G", "Am", "F", "G", "C",
    };
    // Each bar holds words of note/eighths or r/eighths, and the eighths in every bar sum to 8.
    const std::vector<std::string> themeA = {
        "E5/3 D5/1 C5/2 G4/2", "A4/3 B4/1 C5/2 E5/2", "F5/3 E5/1 D5/2 C5/2", "D5/6 r/2",
        "E5/3 D5/1 C5/2 E5/2", "A5/3 G5/1 E5/2 C5/2", "D5/2 F5/2 E5/2 D5/2", "C5/6 r/2",
    };
    std::vector<std::string> melody = themeA;
    for (const char* bar : { "C6/3 A5/1 F5/2 A5/2", "B5/3 G5/1 D5/2 G5/2", "G5/3 E5/1 B4/2 E5/2", "A5/4 E5/2 C5/2",
                             "F5/3 E5/1 D5/2 F5/2", "E5/3 D5/1 B4/2 E5/2", "A5/2 G5/2 F5/2 E5/2", "D5/4 B4/2 G4/2" })
        melody.push_back(bar);
    melody.insert(melody.end(), themeA.begin(), themeA.end());
    for (const char* bar : { "E5/2 A5/2 G5/2 E5/2", "F5/3 E5/1 C5/4", "G5/3 E5/1 C5/2 E5/2", "D5/6 r/2",
                             "C5/2 E5/2 A5/2 G5/2", "F5/2 A5/2 C6/2 A5/2", "G5/3 F5/1 D5/2 B4/2", "C5/8" })
        melody.push_back(bar);

    // The loop indexes melody by the same bar number as harmony, so the two lists must both hold
    // 32 bars.
    const int bars = int(harmony.size());
    const int lastBar = bars - 1;
    // Channel 9 is the General MIDI percussion channel.
    enum { Lead, Keys, Bass, Strings, Drums = 9 };

    TMidiTrack conductor, lead, keys, bass, strings, drums;
    conductor.Meta(0, 0x03, "Quiltra theme");
    conductor.Meta(0, 0x58, QByteArray("\x04\x02\x18\x08", 4));
    conductor.Tempo(0, 100);

    auto setup = [](TMidiTrack& t, int channel, int program, int volume, int pan, const char* name) {
        t.Meta(0, 0x03, name);
        if (program >= 0)
            t.Program(0, channel, program);
        t.Control(0, channel, 7, volume);
        t.Control(0, channel, 10, pan);
        t.Control(0, channel, 91, 48); // reverb
        t.Control(0, channel, 93, 0);  // no chorus
    };
    setup(lead, Lead, 73, 100, 70, "Flute");
    setup(keys, Keys, 0, 78, 48, "Piano");
    setup(bass, Bass, 32, 100, 64, "Bass");
    setup(strings, Strings, 48, 64, 84, "Strings");
    setup(drums, Drums, -1, 62, 64, "Drums");

    for (int b = 0; b < bars; ++b) {
        const uint32_t start = uint32_t(b * Bar);
        const bool last = b == lastBar;
        // Bars 30 and 31 subtract 14 from most velocities.
        const int fade = b >= lastBar - 1 ? 14 : 0; // the last two bars grow quieter

        // Melody.
        uint32_t at = start;
        bool first = true;
        for (const std::string& word : Split(melody[size_t(b)])) {
            const size_t slash = word.find('/');
            // The length is the count after the slash times an eighth, so /3 gives 720 ticks.
            const uint32_t length = uint32_t(std::stoi(word.substr(slash + 1)) * Eighth);
            const std::string name = word.substr(0, slash);
            if (name != "r")
                lead.Note(at, last ? length : length * 15 / 16, Lead, Key(name), (first ? 92 : 82) - fade);
            first = false;
            at += length;
        }

        // Harmony: one chord for the bar or one for each half.
        const std::vector<std::string> chords = Split(harmony[size_t(b)]);
        // One chord spans 1920 ticks; a two-chord bar such as "Dm G" gives each 960.
        const uint32_t span = uint32_t(Bar / chords.size());
        for (size_t c = 0; c < chords.size(); ++c) {
            const TChord chord = Chord(chords[c]);
            const uint32_t from = start + uint32_t(c) * span;
            const int third = chord.Minor ? 3 : 4;
            const int root3 = 48 + chord.Root;
            if (last) {
                for (int k : { root3, root3 + 7, root3 + 12 + third })
                    keys.Note(from, Bar, Keys, k, 40);
            } else {
                // An eighth-note arpeggio of root, fifth, the third an octave up and the fifth
                // again; C gives 48, 55, 64, 55.
                const int pattern[] = { root3, root3 + 7, root3 + 12 + third, root3 + 7 };
                for (uint32_t e = 0; e < span / Eighth; ++e)
                    keys.Note(from + e * Eighth, Eighth, Keys, pattern[e % 4], (e % 2 ? 36 : 46) - fade);
            }

            // Keeps the bass root between 36 and 44, so C gives 36, G gives 43 and A drops from 45
            // to 33.
            int low = 36 + chord.Root;
            if (low > 44)
                low -= 12;
            if (last) {
                bass.Note(from, Bar, Bass, low, 80);
            } else if (span == uint32_t(Bar)) {
                // A full-bar chord plays the root for a half note, then the fifth and the octave
                // on beats three and four, each cut 20 ticks short.
                bass.Note(from, 2 * Ppq - 20, Bass, low, 88 - fade);
                bass.Note(from + 2 * Ppq, Ppq - 20, Bass, low + 7, 76 - fade);
                bass.Note(from + 3 * Ppq, Ppq - 20, Bass, low + 12, 72 - fade);
            } else {
                bass.Note(from, Ppq - 20, Bass, low, 88);
                bass.Note(from + Ppq, Ppq - 20, Bass, low + 7, 76);
            }

            if (b >= 8) {
                // Triad tones from 60 folded below 68; A minor gives 57, 60 and 64.
                for (int k : { 60 + chord.Root, 60 + (chord.Root + third) % 12, 60 + (chord.Root + 7) % 12 })
                    strings.Note(from, span - 10, Strings, k > 67 ? k - 12 : k, 44 - fade);
            }
        }

        // Light percussion: hi-hat from the start, kick and side stick from
        // the second strain on, a single soft kick under the last chord.
        if (last) {
            drums.Note(start, Eighth, Drums, 36, 40);
            // Skips the hi-hat and backbeat below, leaving only the single kick.
            continue;
        }
        // Eighth-note hi-hats, the off-beats softer.
        for (int e = 0; e < 8; ++e)
            drums.Note(start + uint32_t(e * Eighth), Eighth / 2, Drums, 42, (e % 2 ? 22 : 32) - fade);
        if (b >= 8) {
            drums.Note(start, Eighth, Drums, 36, 54 - fade);
            drums.Note(start + 2 * Ppq, Eighth, Drums, 36, 44 - fade);
            drums.Note(start + Ppq, Eighth, Drums, 37, 34 - fade);
            drums.Note(start + 3 * Ppq, Eighth, Drums, 37, 34 - fade);
        }
    }
    // Every track ends at bar 32's end, 61440 ticks, so all tracks have the same length for the
    // repeat.
    for (TMidiTrack* t : { &conductor, &lead, &keys, &bass, &strings, &drums })
        t->EndAt(uint32_t(bars * Bar));
    return MakeMidiFile(1, Ppq, { conductor, lead, keys, bass, strings, drums });
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed open or a short write both count as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "gen_sounds: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // Without a folder argument the tool exits with status 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_sounds <resources folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/data");
    QDir().mkpath(folder);
    const struct {
        const char* Name;
        TSamples (*Make)();
    } effects[] = {
        { "press.wav", Press }, { "release.wav", Release }, { "fixed.wav", Fixed },
        { "error.wav", Error }, { "rotate.wav", Rotate },   { "win.wav", Win },
    };
    bool ok = true;
    for (const auto& e : effects)
        ok &= Write(folder + QLatin1Char('/') + QLatin1String(e.Name), MakeWaveFile(ToPcm16(e.Make()), Rate));
    ok &= Write(folder + QStringLiteral("/music.mid"), Music());
    return ok ? 0 : 1;
}
