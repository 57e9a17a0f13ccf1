#include "content/generator/song.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace contentgen {

namespace {

struct Note {
    int semitone;  // from A4; the tune stays on the C major pentatonic scale
    double beats;
};

// C5 D5 E5 G5 A5 C6 D6 as offsets from A4; F only in the bass.
constexpr int C5 = 3, D5 = 5, E5 = 7, F5 = 8, G5 = 10, A5 = 12, C6 = 15, D6 = 17;

// Two four-bar phrases: the first rises and rests on D, the answer climbs
// higher and comes home to C.
constexpr Note kMelody[] = {
    {E5, 1}, {G5, 1}, {A5, 1}, {C6, 1},  // C
    {A5, 2}, {G5, 1}, {E5, 1},           // Am
    {G5, 1}, {E5, 1}, {D5, 1}, {E5, 1},  // Em
    {D5, 4},                             // G
    {E5, 1}, {G5, 1}, {A5, 1}, {D6, 1},  // C
    {C6, 2}, {A5, 1}, {G5, 1},           // F
    {A5, 1}, {G5, 1}, {E5, 1}, {D5, 1},  // G
    {C5, 4},                             // C
};

// One sustained low note per bar of four beats, the chords named above.
constexpr int kBass[] = {C5 - 24, A5 - 36, E5 - 24, G5 - 36, C5 - 24, F5 - 36, G5 - 36, C5 - 24};

constexpr double kBeatSeconds = 0.2;
// Long enough for the last note and its bass to ring out.
constexpr double kTailSeconds = 0.6;

// The C major note a third below, so the harmony never leaves the key.
int thirdBelow(int semitone) {
    constexpr bool inKey[12] = {true,  false, true, true,  false, true,
                                false, true,  true, false, true,  false};  // from A
    const int minor = semitone - 3;
    return inKey[((minor % 12) + 12) % 12] ? minor : semitone - 4;
}

double frequency(int semitone) {
    return 440.0 * std::pow(2.0, semitone / 12.0);
}

// Soft attack, then an exponential decay that a short release brings to zero
// so notes never click.
double envelope(double t, double length, double decay) {
    const double attack = 0.02;
    const double release = 0.05;
    if (t < 0 || t >= length) return 0;
    double e = t < attack ? t / attack : std::exp(-(t - attack) * decay);
    if (t > length - release) e *= (length - t) / release;
    return e;
}

void addTone(std::vector<double>& mix, double start, double length, int semitone, double gain,
             double decay) {
    const double f = frequency(semitone);
    const auto first = static_cast<std::size_t>(start * kSongRate);
    const auto count = static_cast<std::size_t>(length * kSongRate);
    for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / kSongRate;
        const double phase = 2 * std::numbers::pi * f * t;
        const double voice =
            std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
        mix[first + i] += gain * envelope(t, length, decay) * voice;
    }
}

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> titleSongWav() {
    double beats = 0;
    for (const Note& n : kMelody) beats += n.beats;
    const double seconds = beats * kBeatSeconds + kTailSeconds;
    std::vector<double> mix(static_cast<std::size_t>(seconds * kSongRate), 0.0);

    double at = 0;
    for (const Note& n : kMelody) {
        const double length = n.beats * kBeatSeconds + 0.35;  // lets notes ring into the next
        addTone(mix, at, length, n.semitone, 1.0, 2.5);
        // A soft third below, on long notes only, so the tune stays clear.
        if (n.beats >= 2) addTone(mix, at, length, thirdBelow(n.semitone), 0.35, 2.5);
        at += n.beats * kBeatSeconds;
    }
    for (std::size_t bar = 0; bar < std::size(kBass); ++bar)
        addTone(mix, bar * 4 * kBeatSeconds, 4 * kBeatSeconds + 0.4, kBass[bar], 0.45, 1.2);

    double peak = 0;
    for (double s : mix) peak = std::max(peak, std::abs(s));
    const double scale = peak > 0 ? 0.5 * 32767 / peak : 0;

    const auto dataBytes = static_cast<std::uint32_t>(mix.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : {'R', 'I', 'F', 'F'}) out.push_back(c);
    put32(out, 36 + dataBytes);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(c);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kSongRate);
    put32(out, kSongRate * 2);
    put16(out, 2);
    put16(out, 16);
    for (char c : {'d', 'a', 't', 'a'}) out.push_back(c);
    put32(out, dataBytes);
    for (double s : mix)
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * scale))));
    return out;
}

}  // namespace contentgen
