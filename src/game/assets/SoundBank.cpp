#include "game/assets/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "engine/core/Random.h"
#include "game/core/GameAssets.h"

// Every sound is built in layers: a transient (a click or a crack), a body (a resonant thump,
// modes of a struck object, or a band of noise under an envelope) and a tail (filtered noise or
// a small room). Each clip is then levelled to its family's loudness (the loudest 20 ms), has a
// few milliseconds of fade at both ends and loses any DC; loops are built one period past their
// start so that their end runs into their beginning without a seam.

using namespace Synth;

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr int kRate = kDefaultRate;
constexpr int kLoopRate = kDefaultRate / 2;   // loops hold nothing above 10 kHz

// ---------------------------------------------------------------------------------------------
// building blocks

/// sin(2π·phase) for a phase in [0, 1), from a table (cheap enough for every sample of a loop).
double TableSine(double phase) {
    static const std::vector<float> table = [] {
        std::vector<float> v(4097);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(i) / 4096));
        return v;
    }();
    double x = phase * 4096;
    auto i = std::min<size_t>(static_cast<size_t>(x), 4095);
    double f = x - static_cast<double>(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

/// Multiplies `length` s from `start` by a rise over `attack` and the envelope's fall over
/// the rest (the same shape as Envelope with `curve`), computed by recurrence.
void ApplyFall(Buffer& b, float start, float length, float attack, float curve) {
    int begin = b.FrameAt(start), end = b.FrameAt(start + length);
    int rise = std::max(1, b.FrameAt(start + attack) - begin), fall = std::max(1, end - begin - rise);
    double c = std::max(1e-3, static_cast<double>(curve)), top = std::exp(c) - 1;
    double e = std::exp(c), k = std::exp(-c / fall);   // e^(c·x) with x falling from 1 to 0
    for (int i = begin; i < end; ++i) {
        double g;
        if (i - begin < rise) {
            g = static_cast<double>(i - begin) / rise;
        } else {
            g = (e - 1) / top;
            e *= k;
        }
        for (int ch = 0; ch < b.Channels(); ++ch) b.At(i, ch) *= static_cast<float>(g);
    }
}

/// A band of noise under an exponential fall, added into `into` at `at` s.
struct Burst {
    float at = 0, length = 0.1f;
    NoiseColor color = NoiseColor::White;
    FilterType type = FilterType::LowPass;
    float hz = 4000, endHz = 0, q = 0.7071f;
    float amplitude = 1;
    float attack = 0.0005f;
    float curve = 5;
};
void AddBurst(Buffer& into, Rng& rng, const Burst& s) {
    Buffer b(s.length, into.Rate());
    AddNoise(b, {.color = s.color, .amplitude = 1}, rng);
    ApplyFilter(b, {.type = s.type, .frequency = s.hz, .endFrequency = s.endHz, .q = s.q});
    ApplyFall(b, 0, b.Seconds(), s.attack, s.curve);
    Mix(into, b, s.at, s.amplitude);
}

/// A steady tone (no glide), as AddTone but cheaper for long loops: a table sine, a
/// band-limited saw and a plain triangle, with vibrato from a rotating phasor.
void AddSteady(Buffer& into, const Tone& t) {
    int begin = into.FrameAt(t.start), end = t.length < 0 ? into.Frames() : into.FrameAt(t.start + t.length);
    const double rate = into.Rate();
    double depth = t.vibratoCents != 0 ? std::pow(2.0, t.vibratoCents / 1200.0) - 1 : 0;
    double lc = std::cos(kTwoPi * t.vibratoHz / rate), ls = std::sin(kTwoPi * t.vibratoHz / rate), lx = 1, ly = 0;
    double phase = t.phase - std::floor(t.phase);
    for (int i = begin; i < end; ++i) {
        double dt = std::clamp(t.frequency * (1 + depth * ly) / rate, 0.0, 0.5);
        double v = 0;
        switch (t.wave) {
        case Wave::Sine: v = TableSine(phase); break;
        case Wave::Triangle: v = 1.0 - 4.0 * std::fabs(phase - 0.5); break;
        case Wave::Saw:
        case Wave::Square: {   // the saw's step smoothed over one sample either side (polyBLEP)
            v = 2.0 * phase - 1.0;
            if (phase < dt) {
                double x = phase / dt;
                v -= x + x - x * x - 1.0;
            } else if (phase > 1.0 - dt) {
                double x = (phase - 1.0) / dt;
                v -= x * x + x + x + 1.0;
            }
            if (t.wave == Wave::Square) v = v > 0 ? 1 : -1;
            break;
        }
        }
        float out = static_cast<float>(t.amplitude * v);
        for (int c = 0; c < into.Channels(); ++c) into.At(i, c) += out;
        phase += dt;
        phase -= std::floor(phase);
        double nx = lx * lc - ly * ls;
        ly = lx * ls + ly * lc;
        lx = nx;
    }
}

/// A falling sine (a thump or a boom), gliding evenly in pitch from `hz` to `endHz`.
void AddThump(Buffer& into, float at, float length, float hz, float endHz, float amplitude, float curve = 5) {
    Buffer b(length, into.Rate());
    int n = b.Frames();
    double f = static_cast<double>(hz) / into.Rate();
    double glide = n > 1 ? std::pow(static_cast<double>(endHz) / hz, 1.0 / (n - 1)) : 1.0, phase = 0;
    for (int i = 0; i < n; ++i) {
        b.At(i) = static_cast<float>(TableSine(phase));
        phase += f;
        phase -= std::floor(phase);
        f *= glide;
    }
    ApplyFall(b, 0, b.Seconds(), 0.0015f, curve);
    Mix(into, b, at, amplitude);
}

/// One mode of a struck object: a sine that dies away over `decay` s (to 1/e).
struct Mode {
    float hz, decay, amplitude;
};
/// The modes of one strike at `at`, each detuned by up to ± `detune` and started at a random phase.
void AddModes(Buffer& into, Rng& rng, float at, std::initializer_list<Mode> modes, float gain = 1,
              float detune = 0.02f) {
    int begin = into.FrameAt(at);
    for (const Mode& m : modes) {
        double hz = m.hz * (1 + detune * (2 * rng.NextDouble() - 1));
        double phase = rng.NextDouble();
        int n = std::min(into.Frames() - begin, static_cast<int>(m.decay * 7 * kRate));
        double fall = std::exp(-1.0 / (m.decay * kRate));
        double w = kTwoPi * hz / kRate, attack = 0.0008 * kRate;
        // A decaying phasor: each sample turns it by w and shrinks it by `fall`.
        double re = std::cos(kTwoPi * phase) * m.amplitude * gain, im = std::sin(kTwoPi * phase) * m.amplitude * gain;
        const double c = std::cos(w) * fall, s = std::sin(w) * fall;
        for (int i = 0; i < n; ++i) {
            float v = static_cast<float>(im * std::min(1.0, i / attack));
            for (int ch = 0; ch < into.Channels(); ++ch) into.At(begin + i, ch) += v;
            double r = re * c - im * s;
            im = re * s + im * c;
            re = r;
        }
    }
}

/// A short, bright tick: a few samples of band-passed noise.
void AddClick(Buffer& into, Rng& rng, float at, float hz, float amplitude, float length = 0.006f, float q = 1.2f) {
    AddBurst(into, rng,
             {.at = at,
              .length = length,
              .type = FilterType::BandPass,
              .hz = hz,
              .q = q,
              .amplitude = amplitude,
              .attack = 0.0002f,
              .curve = 6});
}

/// The loudest 20 ms of a buffer, as RMS.
float Loudness(const Buffer& b) {
    const int window = kRate / 50, hop = window / 4, n = b.Frames(), ch = b.Channels();
    std::vector<double> sums(static_cast<size_t>(n) + 1, 0.0);   // running sum of squares
    for (int i = 0; i < n; ++i) {
        double e = 0;
        for (int c = 0; c < ch; ++c) e += static_cast<double>(b.At(i, c)) * b.At(i, c);
        sums[i + 1] = sums[i] + e;
    }
    double loudest = 0;
    for (int start = 0; start < std::max(1, n - window + 1); start += hop) {
        int end = std::min(n, start + window);
        loudest = std::max(loudest, (sums[end] - sums[start]) / std::max(1, (end - start) * ch));
    }
    return static_cast<float>(std::sqrt(std::max(0.0, loudest)));
}

/// Rounds off peaks above `knee` so that nothing passes `ceiling` (a transient keeps its bite,
/// the body its level).
void SoftLimit(Buffer& b, float knee, float ceiling) {
    float room = ceiling - knee;
    for (float& v : b.Samples()) {
        float a = std::fabs(v);
        if (a > knee) v = std::copysign(knee + room * std::tanh((a - knee) / room), v);
    }
}

/// Levels a one-shot to its family's loudness with a ceiling on its peak, and makes its ends clean.
void Finish(Buffer& b, float loudness, float fadeOut = 0.012f, float ceiling = 0.97f) {
    ApplyFilter(b, {.type = FilterType::HighPass, .frequency = 28});
    for (int pass = 0; pass < 2; ++pass) {   // limiting lowers the loudness a little: level again
        float level = Loudness(b);
        if (level > 1e-9f) Gain(b, loudness / level);
        SoftLimit(b, 0.75f * ceiling, ceiling);
    }
    FadeIn(b, 0.0015f);
    FadeOut(b, std::min(fadeOut, b.Seconds() * 0.3f));
}

// ---------------------------------------------------------------------------------------------
// a voice: a glottal pulse through three formants

struct Vowel {
    float f1, f2, f3;
};
constexpr Vowel kA{730, 1090, 2440}, kE{530, 1840, 2480}, kI{300, 2200, 2950}, kO{570, 840, 2410}, kU{440, 1020, 2240},
    kUh{520, 1190, 2390};

struct Syllable {
    float at = 0, length = 0.25f;
    float pitch = 120, peak = 150, end = 100;   ///< Hz at the start, a third in, the end
    Vowel from = kA, to = kA;
    float breath = 0.15f;   ///< noise in the source
    float rasp = 0.1f;      ///< roughness: pitch jitter and pulse noise
    float amplitude = 1;
    float attack = 0.025f, release = 0.07f;
};

void Speak(Buffer& into, Rng& rng, const Syllable& s) {
    const int n = into.FrameAt(s.at + s.length) - into.FrameAt(s.at);
    if (n <= 0) return;
    const int begin = into.FrameAt(s.at);
    Biquad formant[3];
    const float gains[3] = {1.0f, 0.55f, 0.28f};
    double phase = 0, wobble = 0, lastFlow = 0;
    for (int i = 0; i < n; ++i) {
        double u = static_cast<double>(i) / n;
        if (i % 64 == 0) {
            const float* a = &s.from.f1;
            const float* b = &s.to.f1;
            for (int k = 0; k < 3; ++k) {
                double hz = a[k] + (b[k] - a[k]) * std::min(1.0, u * 1.6);
                formant[k].Set(FilterType::BandPass, static_cast<float>(hz), static_cast<float>(hz / (70 + 30 * k)),
                               static_cast<float>(kRate));
            }
            wobble = s.rasp * 0.06 * (2 * rng.NextDouble() - 1);
        }
        double f =
            u < 0.33 ? s.pitch + (s.peak - s.pitch) * (u / 0.33) : s.peak + (s.end - s.peak) * ((u - 0.33) / 0.67);
        phase += f * (1 + wobble) / kRate;
        phase -= std::floor(phase);
        // The glottis: a flow that opens slowly and snaps shut (the snap carries the harmonics),
        // heard through the lips as its change (+6 dB an octave), plus breath.
        double flow = phase < 0.4    ? 0.5 * (1 - std::cos(M_PI * phase / 0.4))
                      : phase < 0.56 ? std::cos(M_PI * (phase - 0.4) / 0.32)
                                     : 0.0;
        double pulse = (flow - lastFlow) * 8;
        lastFlow = flow;
        double src = pulse * (1 + s.rasp * (2 * rng.NextDouble() - 1)) + s.breath * (2 * rng.NextDouble() - 1);
        double out = 0;
        for (int k = 0; k < 3; ++k) out += gains[k] * formant[k].Process(static_cast<float>(src));
        double t = static_cast<double>(i) / kRate, left = static_cast<double>(n - i) / kRate;
        double env = std::min({1.0, t / s.attack, left / s.release});
        float v = static_cast<float>(out * env * s.amplitude);
        for (int c = 0; c < into.Channels(); ++c) into.At(begin + i, c) += v;
    }
}

/// Through a small radio: a narrow band, driven hard.
void Radio(Buffer& b, float drive = 3) {
    ApplyFilter(b, {.type = FilterType::HighPass, .frequency = 420, .q = 0.9f});
    ApplyFilter(b, {.type = FilterType::LowPass, .frequency = 2900, .q = 0.9f});
    Normalize(b, 0.8f);
    Drive(b, drive);
}

// ---------------------------------------------------------------------------------------------
// the sounds, by family

using Recipe = std::function<Buffer(Rng&, int variant)>;

Buffer Gunshot(Rng& rng, int v, bool hostile) {
    // The operator's carbine: a hard, bright crack and a tight punch. The hostiles' rifle: a
    // rougher, lower report with more boom and a longer body.
    float pitch = 1 + 0.05f * (v - 1);
    Buffer b(hostile ? 0.42f : 0.34f);
    AddBurst(
        b, rng,
        {.length = 0.004f, .type = FilterType::HighPass, .hz = 2500, .amplitude = 2.2f, .attack = 0.0001f, .curve = 3});
    AddBurst(b, rng,
             {.length = hostile ? 0.22f : 0.16f,
              .hz = (hostile ? 5200 : 7800) * pitch,
              .endHz = 420,
              .q = 0.8f,
              .amplitude = 1.5f,
              .attack = 0.0003f,
              .curve = hostile ? 6.0f : 8.0f});
    AddThump(b, 0, hostile ? 0.09f : 0.06f, (hostile ? 130 : 160) * pitch, hostile ? 50 : 65, hostile ? 0.8f : 0.5f, 6);
    AddBurst(b, rng,
             {.at = 0.002f,
              .length = 0.05f,
              .type = FilterType::BandPass,
              .hz = hostile ? 900.0f : 1400.0f,
              .q = 1.2f,
              .amplitude = 1.0f,
              .curve = 6});
    // the action cycling, small under the report
    AddClick(b, rng, hostile ? 0.062f : 0.048f, 3200, 0.18f, 0.008f);
    AddModes(b, rng, hostile ? 0.064f : 0.05f, {{2300, 0.012f, 0.05f}, {4100, 0.008f, 0.03f}});
    Drive(b, hostile ? 3.2f : 2.6f);
    ApplyFilter(b, {.type = FilterType::LowPass, .frequency = hostile ? 9000.0f : 12000.0f, .endFrequency = 3000});
    Finish(b, 0.42f, 0.04f);
    return b;
}

Buffer ShotTail(Rng& rng, int v, bool hostile) {
    // The house answering the shot: a few early reflections off the nearest walls, then a dense
    // wash that darkens as it dies, over the low rumble of the rooms. The second clip (rapid
    // fire) is shorter, so a burst does not pile up into a roar.
    bool rapid = v == 1;
    float length = rapid ? 0.7f : (hostile ? 1.35f : 1.15f);
    Buffer b(length);
    const float reflections[5] = {0.0f, 0.013f, 0.027f, 0.041f, 0.062f};
    for (int i = 0; i < 5; ++i)
        AddBurst(b, rng,
                 {.at = reflections[i],
                  .length = 0.03f,
                  .hz = (hostile ? 3400.0f : 4400.0f) / (1 + 0.25f * i),
                  .amplitude = 0.8f / (1 + 0.5f * i),
                  .attack = 0.001f,
                  .curve = 5});
    Buffer wash(length);
    AddNoise(wash, {.color = NoiseColor::Pink, .amplitude = 1}, rng);
    ApplyFilter(wash, {.frequency = hostile ? 3000.0f : 3800.0f, .endFrequency = 350, .q = 0.6f});
    ApplyFall(wash, 0, length, 0.02f, rapid ? 6.0f : 5.0f);
    Mix(b, wash, 0.0f, 0.9f);
    AddBurst(b, rng,
             {.length = length * 0.8f,
              .color = NoiseColor::Brown,
              .hz = 180,
              .endHz = 60,
              .amplitude = 0.9f,
              .attack = 0.03f,
              .curve = 4});
    Reverb(b, 0.5f, 0.5f, 0.25f);
    Finish(b, 0.15f, 0.2f);
    return b;
}

Buffer DryFire(Rng& rng, int v) {
    Buffer b(0.12f);
    AddClick(b, rng, 0.0f, 2600 + 300 * v, 0.6f, 0.005f, 2);
    AddModes(b, rng, 0.0f, {{3100, 0.01f, 0.25f}, {5200, 0.006f, 0.15f}});
    AddClick(b, rng, 0.022f, 3800, 1.0f, 0.006f, 1.8f);   // the hammer falling on nothing
    AddModes(b, rng, 0.022f, {{1850, 0.018f, 0.35f}, {4400, 0.01f, 0.2f}, {6900, 0.006f, 0.1f}});
    Finish(b, 0.2f);
    return b;
}

Buffer MagOut(Rng& rng, int) {
    Buffer b(0.42f);
    AddClick(b, rng, 0.0f, 2800, 0.8f);   // the release button
    AddModes(b, rng, 0.0f, {{2100, 0.012f, 0.3f}});
    // the magazine sliding out of the well
    AddBurst(b, rng,
             {.at = 0.03f,
              .length = 0.14f,
              .type = FilterType::BandPass,
              .hz = 1800,
              .endHz = 2600,
              .q = 2,
              .amplitude = 0.55f,
              .attack = 0.03f,
              .curve = 1});
    AddModes(b, rng, 0.16f, {{640, 0.03f, 0.4f}, {1320, 0.02f, 0.25f}, {2750, 0.012f, 0.15f}});
    AddBurst(b, rng, {.at = 0.16f, .length = 0.05f, .hz = 1200, .amplitude = 0.6f, .curve = 6});
    Finish(b, 0.2f, 0.05f);
    return b;
}

Buffer MagIn(Rng& rng, int) {
    Buffer b(0.36f);
    AddBurst(b, rng,
             {.length = 0.09f,
              .type = FilterType::BandPass,
              .hz = 2200,
              .endHz = 1500,
              .q = 2,
              .amplitude = 0.45f,
              .attack = 0.02f,
              .curve = 1});
    // seated: a solid clack with the metal of the well ringing
    AddClick(b, rng, 0.1f, 1600, 1.2f, 0.01f, 0.9f);
    AddThump(b, 0.1f, 0.06f, 240, 140, 0.6f);
    AddModes(b, rng, 0.1f, {{1180, 0.03f, 0.45f}, {2710, 0.02f, 0.3f}, {4630, 0.012f, 0.15f}});
    AddClick(b, rng, 0.135f, 4200, 0.5f);   // the catch
    Finish(b, 0.22f, 0.04f);
    return b;
}

Buffer BoltRack(Rng& rng, int) {
    Buffer b(0.5f);
    // pulled back against the spring: a rising rasp, then the stop
    AddBurst(b, rng,
             {.length = 0.11f,
              .type = FilterType::BandPass,
              .hz = 1500,
              .endHz = 3200,
              .q = 3,
              .amplitude = 0.5f,
              .attack = 0.04f,
              .curve = 1});
    AddClick(b, rng, 0.11f, 2400, 0.8f, 0.008f);
    AddModes(b, rng, 0.11f, {{1450, 0.02f, 0.3f}, {3300, 0.012f, 0.2f}});
    // let go: it slams forward
    AddBurst(b, rng,
             {.at = 0.2f,
              .length = 0.04f,
              .type = FilterType::BandPass,
              .hz = 2600,
              .endHz = 1800,
              .q = 2,
              .amplitude = 0.4f,
              .attack = 0.01f,
              .curve = 1});
    AddClick(b, rng, 0.24f, 1900, 1.4f, 0.012f, 0.8f);
    AddThump(b, 0.24f, 0.07f, 200, 110, 0.7f);
    AddModes(b, rng, 0.24f, {{960, 0.05f, 0.45f}, {2280, 0.035f, 0.35f}, {3870, 0.02f, 0.25f}, {6120, 0.01f, 0.1f}});
    Finish(b, 0.24f, 0.06f);
    return b;
}

Buffer Casing(Rng& rng, int v) {
    // Brass on a hard floor: a high ping, two smaller bounces and a roll.
    Buffer b(0.45f);
    float base = 3600 + 450 * v;
    float at = 0, level = 1;
    for (int bounce = 0; bounce < 3 + v % 2; ++bounce) {
        AddClick(b, rng, at, 6000, 0.3f * level, 0.002f);
        AddModes(b, rng, at, {{base, 0.05f, 0.5f}, {base * 2.76f, 0.03f, 0.3f}, {base * 5.4f, 0.015f, 0.15f}}, level,
                 0.01f);
        at += 0.07f + 0.06f * level * static_cast<float>(rng.NextDouble());
        level *= 0.45f;
    }
    Finish(b, 0.14f, 0.08f);
    return b;
}

Buffer DoorOpen(Rng& rng, int v) {
    // The latch, then the hinge creaking as the leaf swings, and the air it moves.
    Buffer b(0.95f);
    AddClick(b, rng, 0.0f, 2200, 0.9f, 0.008f);
    AddModes(b, rng, 0.0f, {{1650, 0.03f, 0.3f}, {3900, 0.015f, 0.15f}});
    AddClick(b, rng, 0.05f, 1500, 0.5f, 0.01f);
    Buffer creak(0.6f);
    float hz = v ? 310.0f : 240.0f;
    AddTone(creak, {.wave = Wave::Saw,
                    .frequency = hz,
                    .endFrequency = hz * 1.5f,
                    .amplitude = 0.5f,
                    .vibratoHz = 9,
                    .vibratoCents = 60});
    AddTone(creak, {.wave = Wave::Square,
                    .frequency = hz * 0.5f,
                    .endFrequency = hz * 0.8f,
                    .amplitude = 0.2f,
                    .duty = 0.2f,
                    .vibratoHz = 13,
                    .vibratoCents = 90});
    ApplyFilter(creak, {.type = FilterType::BandPass, .frequency = 1300, .endFrequency = 1700, .q = 2.5f});
    ApplyEnvelope(creak, {.attack = 0.12f, .hold = 0.2f, .decay = 0.28f, .curve = 2});
    Mix(b, creak, 0.1f, 0.9f);
    AddBurst(b, rng,
             {.at = 0.1f,
              .length = 0.7f,
              .color = NoiseColor::Pink,
              .hz = 500,
              .endHz = 220,
              .amplitude = 0.25f,
              .attack = 0.25f,
              .curve = 2});
    AddThump(b, 0.78f, 0.12f, 120, 80, 0.25f);   // it comes to rest
    Reverb(b, 0.4f, 0.5f, 0.18f);
    Finish(b, 0.22f, 0.1f);
    return b;
}

Buffer DoorKick(Rng& rng, int v) {
    // A boot through wood: the hit, the frame splintering, the leaf slamming into the wall.
    Buffer b(1.1f);
    AddThump(b, 0, 0.16f, 95 + 10 * v, 45, 1.0f, 6);
    AddBurst(b, rng, {.length = 0.12f, .hz = 3200, .endHz = 600, .amplitude = 1.4f, .curve = 6});
    AddModes(b, rng, 0, {{190, 0.06f, 0.8f}, {410, 0.045f, 0.6f}, {870, 0.03f, 0.45f}, {1540, 0.02f, 0.3f}});
    for (int i = 0; i < 14; ++i) {   // the frame splintering
        float at = 0.01f + 0.13f * static_cast<float>(rng.NextDouble());
        AddClick(b, rng, at, 1200 + 2400 * static_cast<float>(rng.NextDouble()),
                 0.6f * static_cast<float>(rng.NextDouble()), 0.01f, 2);
    }
    float slam = 0.24f + 0.05f * v;
    AddThump(b, slam, 0.18f, 130, 70, 1.0f);
    AddBurst(b, rng, {.at = slam, .length = 0.1f, .hz = 1800, .endHz = 300, .amplitude = 0.8f, .curve = 6});
    AddModes(b, rng, slam, {{240, 0.08f, 0.4f}, {560, 0.05f, 0.3f}});
    Drive(b, 1.8f);
    Reverb(b, 0.6f, 0.5f, 0.25f);
    Finish(b, 0.42f, 0.15f);
    return b;
}

Buffer GlassBreak(Rng& rng, int v) {
    // The pane cracks, bursts, and its shards fall and tinkle for most of a second.
    Buffer b(1.3f);
    AddBurst(b, rng, {.length = 0.008f, .type = FilterType::HighPass, .hz = 3000, .amplitude = 1.4f, .curve = 3});
    AddBurst(b, rng,
             {.length = 0.35f, .type = FilterType::HighPass, .hz = 2500, .endHz = 4500, .amplitude = 0.8f, .curve = 5});
    AddModes(b, rng, 0, {{1850, 0.06f, 0.3f}, {3120, 0.05f, 0.25f}}, 1, 0.05f);
    for (int i = 0; i < 42; ++i) {
        double u = rng.NextDouble();
        float at = 0.01f + static_cast<float>(u * u) * (0.9f + 0.1f * v);
        float hz = 2400 + 6500 * static_cast<float>(rng.NextDouble());
        float level = 0.35f * (1 - 0.7f * static_cast<float>(u)) * (0.3f + static_cast<float>(rng.NextDouble()));
        AddModes(b, rng, at, {{hz, 0.018f, level}, {hz * 1.73f, 0.01f, level * 0.5f}}, 1, 0.03f);
        AddClick(b, rng, at, hz, level * 0.6f, 0.002f);
    }
    Reverb(b, 0.35f, 0.3f, 0.15f);
    Finish(b, 0.3f, 0.15f);
    return b;
}

Buffer BodyHit(Rng& rng, int v) {
    // A bullet into a body: a wet slap over a dull, heavy thud, with the flesh's mid-range smack.
    Buffer b(0.26f);
    AddThump(b, 0, 0.08f, 110 - 10 * v, 55, 0.7f, 6);
    AddBurst(b, rng, {.length = 0.1f, .hz = 1100, .endHz = 280, .q = 1.1f, .amplitude = 1.2f, .curve = 5});
    AddBurst(b, rng,
             {.at = 0.003f,
              .length = 0.05f,
              .color = NoiseColor::Pink,
              .type = FilterType::BandPass,
              .hz = 520,
              .q = 1.4f,
              .amplitude = 1.0f,
              .curve = 5});
    AddBurst(b, rng,
             {.length = 0.03f,
              .type = FilterType::BandPass,
              .hz = 1700.0f + 300.0f * v,
              .q = 0.9f,
              .amplitude = 0.7f,
              .curve = 6});
    Drive(b, 1.5f);
    Finish(b, 0.3f, 0.05f);
    return b;
}

Buffer Impact(Rng& rng, int v, SoundId surface) {
    Buffer b(0.5f);
    float j = 1 + 0.06f * (v - 1);
    AddBurst(b, rng, {.length = 0.003f, .type = FilterType::HighPass, .hz = 3500, .amplitude = 0.9f, .curve = 3});
    switch (surface) {
    case SoundId::ImpactPlaster:   // a dry crunch and a puff of grit
        AddBurst(b, rng,
                 {.length = 0.09f,
                  .type = FilterType::BandPass,
                  .hz = 1300 * j,
                  .endHz = 700,
                  .q = 0.8f,
                  .amplitude = 1.2f,
                  .curve = 5});
        AddThump(b, 0, 0.05f, 170 * j, 90, 0.5f);
        for (int i = 0; i < 8; ++i)
            AddClick(b, rng, 0.01f + 0.16f * static_cast<float>(rng.NextDouble()),
                     2500 + 3000 * static_cast<float>(rng.NextDouble()), 0.25f * static_cast<float>(rng.NextDouble()),
                     0.003f, 2);
        AddBurst(b, rng,
                 {.at = 0.02f,
                  .length = 0.25f,
                  .color = NoiseColor::Pink,
                  .type = FilterType::BandPass,
                  .hz = 3000,
                  .q = 0.7f,
                  .amplitude = 0.2f,
                  .attack = 0.01f,
                  .curve = 3});
        break;
    case SoundId::ImpactWood:   // a hollow knock with a splinter
        AddModes(b, rng, 0, {{380 * j, 0.05f, 0.9f}, {830 * j, 0.035f, 0.6f}, {1620 * j, 0.02f, 0.3f}});
        AddBurst(
            b, rng,
            {.length = 0.04f, .type = FilterType::BandPass, .hz = 2200 * j, .q = 1.2f, .amplitude = 0.9f, .curve = 6});
        AddClick(b, rng, 0.012f, 3400, 0.4f, 0.004f);
        break;
    case SoundId::ImpactTile:   // a hard crack and a short ceramic ring, chips skittering
        AddBurst(b, rng, {.length = 0.03f, .type = FilterType::HighPass, .hz = 1800, .amplitude = 1.3f, .curve = 6});
        AddModes(b, rng, 0, {{2240 * j, 0.04f, 0.5f}, {3610 * j, 0.03f, 0.35f}, {5870 * j, 0.02f, 0.2f}});
        for (int i = 0; i < 4; ++i)
            AddModes(b, rng, 0.04f + 0.12f * static_cast<float>(rng.NextDouble()),
                     {{4000 + 3000 * static_cast<float>(rng.NextDouble()), 0.01f, 0.12f}});
        break;
    case SoundId::ImpactMetal:   // a ringing ping, and sometimes the whine of a ricochet
        AddModes(
            b, rng, 0,
            {{1780 * j, 0.12f, 0.6f}, {2960 * j, 0.09f, 0.45f}, {4410 * j, 0.06f, 0.3f}, {6930 * j, 0.03f, 0.15f}});
        AddBurst(b, rng, {.length = 0.015f, .type = FilterType::HighPass, .hz = 2500, .amplitude = 1.0f, .curve = 5});
        if (v != 1) {
            Buffer whine(0.3f);
            AddTone(whine, {.frequency = 3400 * j, .endFrequency = 1700, .amplitude = 0.25f});
            ApplyEnvelope(whine, {.attack = 0.02f, .decay = 0.28f, .curve = 2});
            Mix(b, whine, 0.03f);
        }
        break;
    default:   // fabric: a soft, muffled thup
        AddBurst(b, rng,
                 {.length = 0.07f,
                  .color = NoiseColor::Pink,
                  .hz = 650 * j,
                  .endHz = 250,
                  .amplitude = 1.2f,
                  .attack = 0.002f,
                  .curve = 4});
        AddThump(b, 0, 0.06f, 130 * j, 80, 0.7f);
        break;
    }
    Finish(b, surface == SoundId::ImpactFabric ? 0.18f : 0.25f, 0.06f);
    return b;
}

Buffer Step(Rng& rng, int v, SoundId floor) {
    // Heel, then the ball of the foot a few tens of milliseconds later, on each floor's material.
    Buffer b(0.3f);
    float j = 1 + 0.05f * (v - 1.5f);
    float toe = 0.045f + 0.01f * v;
    switch (floor) {
    case SoundId::StepWood:   // a hollow board that answers, and a faint creak on some steps
        AddThump(b, 0, 0.07f, 120 * j, 80, 0.9f);
        AddModes(b, rng, 0, {{210 * j, 0.028f, 0.6f}, {470 * j, 0.018f, 0.35f}, {1080 * j, 0.01f, 0.15f}});
        AddBurst(b, rng, {.length = 0.03f, .hz = 2000, .amplitude = 0.4f, .curve = 6});
        AddModes(b, rng, toe, {{250 * j, 0.022f, 0.35f}, {520 * j, 0.015f, 0.2f}});
        AddBurst(b, rng, {.at = toe, .length = 0.03f, .hz = 1600, .amplitude = 0.25f, .curve = 6});
        if (v == 2) {
            Buffer creak(0.12f);
            AddTone(creak, {.wave = Wave::Saw,
                            .frequency = 380,
                            .endFrequency = 430,
                            .amplitude = 0.12f,
                            .vibratoHz = 30,
                            .vibratoCents = 80});
            ApplyFilter(creak, {.type = FilterType::BandPass, .frequency = 1200, .q = 3});
            ApplyEnvelope(creak, {.attack = 0.03f, .decay = 0.09f, .curve = 2});
            Mix(b, creak, 0.07f);
        }
        break;
    case SoundId::StepTile:   // a hard heel click with a bright, short ring
        AddBurst(
            b, rng,
            {.length = 0.012f, .type = FilterType::BandPass, .hz = 3200 * j, .q = 1.1f, .amplitude = 1.3f, .curve = 6});
        AddModes(b, rng, 0, {{1900 * j, 0.02f, 0.3f}, {3300 * j, 0.012f, 0.2f}});
        AddThump(b, 0, 0.04f, 160 * j, 100, 0.5f);
        AddBurst(b, rng,
                 {.at = toe,
                  .length = 0.01f,
                  .type = FilterType::BandPass,
                  .hz = 2700 * j,
                  .q = 1.1f,
                  .amplitude = 0.6f,
                  .curve = 6});
        // the hard room answering: a short, bright wash
        AddBurst(b, rng,
                 {.at = 0.004f,
                  .length = 0.09f,
                  .color = NoiseColor::Pink,
                  .type = FilterType::BandPass,
                  .hz = 3000,
                  .q = 0.6f,
                  .amplitude = 0.12f,
                  .attack = 0.006f,
                  .curve = 4});
        break;
    case SoundId::StepCarpet:   // muffled, soft, a brush of fibres
        AddBurst(b, rng,
                 {.length = 0.09f,
                  .color = NoiseColor::Pink,
                  .hz = 420 * j,
                  .endHz = 200,
                  .amplitude = 1.2f,
                  .attack = 0.006f,
                  .curve = 3});
        AddThump(b, 0, 0.06f, 90 * j, 60, 0.6f);
        AddBurst(b, rng,
                 {.at = toe,
                  .length = 0.08f,
                  .type = FilterType::BandPass,
                  .hz = 2400,
                  .q = 0.8f,
                  .amplitude = 0.12f,
                  .attack = 0.02f,
                  .curve = 2});
        break;
    case SoundId::StepConcrete:   // a dead thump and a gritty scuff
        AddThump(b, 0, 0.05f, 140 * j, 90, 0.7f);
        AddBurst(
            b, rng,
            {.length = 0.03f, .type = FilterType::BandPass, .hz = 1400 * j, .q = 0.9f, .amplitude = 0.9f, .curve = 6});
        AddBurst(b, rng,
                 {.at = 0.02f,
                  .length = 0.09f,
                  .type = FilterType::BandPass,
                  .hz = 2600 * j,
                  .endHz = 1900,
                  .q = 1.4f,
                  .amplitude = 0.35f,
                  .attack = 0.015f,
                  .curve = 2});
        for (int i = 0; i < 5; ++i)
            AddClick(b, rng, 0.02f + 0.08f * static_cast<float>(rng.NextDouble()), 3500, 0.15f, 0.002f, 2);
        break;
    default:   // grass: a swish of blades and the soft earth under it
        AddBurst(b, rng,
                 {.length = 0.2f,
                  .type = FilterType::BandPass,
                  .hz = 3600 * j,
                  .endHz = 2800,
                  .q = 0.7f,
                  .amplitude = 0.7f,
                  .attack = 0.03f,
                  .curve = 2});
        for (int i = 0; i < 14; ++i)
            AddClick(b, rng, 0.01f + 0.17f * static_cast<float>(rng.NextDouble()),
                     2500 + 4000 * static_cast<float>(rng.NextDouble()), 0.25f * static_cast<float>(rng.NextDouble()),
                     0.003f, 2);
        AddThump(b, 0.01f, 0.05f, 80 * j, 55, 0.5f);
        break;
    }
    Finish(b, 0.18f, 0.04f);
    return b;
}

Buffer Explosion(Rng& rng, int v, bool frag) {
    // The flash-bang: an enormous, bright crack. The fragmentation grenade: a deep blast, the
    // rumble of the house, and debris raining down.
    float length = frag ? 2.6f : 2.0f;
    Buffer b(length);
    AddBurst(b, rng,
             {.length = 0.012f,
              .type = FilterType::HighPass,
              .hz = frag ? 1200.0f : 2000.0f,
              .amplitude = 2.5f,
              .attack = 0.0001f,
              .curve = 3});
    AddBurst(b, rng,
             {.length = frag ? 0.5f : 0.3f,
              .hz = frag ? 4000.0f : 9000.0f,
              .endHz = frag ? 180.0f : 600.0f,
              .amplitude = 2.0f,
              .attack = 0.0005f,
              .curve = 5});
    AddThump(b, 0, frag ? 0.7f : 0.35f, frag ? 75.0f : 95.0f, frag ? 26.0f : 40.0f, frag ? 2.2f : 1.4f, 3);
    AddBurst(b, rng,
             {.at = 0.01f,
              .length = length * 0.8f,
              .color = NoiseColor::Brown,
              .hz = frag ? 260.0f : 400.0f,
              .endHz = 70,
              .amplitude = frag ? 1.5f : 0.8f,
              .attack = 0.03f,
              .curve = 4});
    if (frag)
        for (int i = 0; i < 30; ++i) {
            double u = rng.NextDouble();
            float at = 0.25f + static_cast<float>(u) * 1.4f;
            AddClick(b, rng, at, 1200 + 3000 * static_cast<float>(rng.NextDouble()),
                     0.35f * (1 - 0.7f * static_cast<float>(u)) * static_cast<float>(rng.NextDouble()), 0.01f, 1.5f);
        }
    Drive(b, frag ? 2.4f : 3.0f);
    Reverb(b, 0.85f, 0.55f, 0.35f + 0.05f * v);
    ApplyFall(b, 0, length, 0.0005f, 2.5f);
    Finish(b, 0.45f, 0.4f);
    return b;
}

Buffer PinPull(Rng& rng, int) {
    // The ring's scrape, the pin springing free, and the spoon's metallic ping.
    Buffer b(0.5f);
    AddBurst(b, rng,
             {.length = 0.07f,
              .type = FilterType::BandPass,
              .hz = 3000,
              .endHz = 4500,
              .q = 3,
              .amplitude = 0.5f,
              .attack = 0.02f,
              .curve = 1});
    AddClick(b, rng, 0.075f, 5200, 0.9f, 0.004f);
    AddModes(b, rng, 0.075f, {{2650, 0.09f, 0.45f}, {4120, 0.06f, 0.3f}, {7300, 0.03f, 0.15f}});
    AddClick(b, rng, 0.17f, 3600, 0.6f, 0.005f);
    AddModes(b, rng, 0.17f, {{1870, 0.12f, 0.35f}, {5020, 0.05f, 0.2f}});
    Finish(b, 0.2f, 0.1f);
    return b;
}

Buffer GrenadeBounce(Rng& rng, int v) {
    // A heavy metal body on the floor: a clunk, a smaller rattle as it settles.
    Buffer b(0.4f);
    float j = 1 + 0.07f * (v - 1);
    AddThump(b, 0, 0.06f, 180 * j, 110, 0.8f);
    AddModes(b, rng, 0, {{880 * j, 0.05f, 0.6f}, {1930 * j, 0.035f, 0.4f}, {3110 * j, 0.02f, 0.25f}});
    AddClick(b, rng, 0, 2500, 0.6f, 0.006f);
    AddModes(b, rng, 0.11f + 0.02f * v, {{910 * j, 0.03f, 0.25f}, {2010 * j, 0.02f, 0.15f}});
    AddClick(b, rng, 0.11f + 0.02f * v, 2800, 0.25f, 0.004f);
    Finish(b, 0.24f, 0.06f);
    return b;
}

Buffer EnemyAlert(Rng& rng, int v) {
    // A hostile yelling as he opens up: "Hey!", "Ah—!", "Oi!" in a rough male voice.
    Buffer b(0.55f);
    static const Vowel from[3] = {kE, kA, kO}, to[3] = {kI, kUh, kI};
    Speak(b, rng,
          {.length = 0.4f + 0.05f * v,
           .pitch = 140.0f + 15 * v,
           .peak = 205.0f + 20 * v,
           .end = 150,
           .from = from[v % 3],
           .to = to[v % 3],
           .breath = 0.3f,
           .rasp = 0.3f,
           .attack = 0.02f});
    AddBurst(b, rng,
             {.length = 0.06f,
              .type = FilterType::BandPass,
              .hz = 2600,
              .q = 1,
              .amplitude = 0.05f,
              .attack = 0.01f,
              .curve = 2});
    Drive(b, 1.6f);
    Reverb(b, 0.3f, 0.5f, 0.1f);
    Finish(b, 0.25f, 0.08f);
    return b;
}

Buffer Effort(Rng& rng, int v) {
    // A grunt: a short, pressed "hngh" from the chest, with breath on both sides.
    Buffer b(0.45f);
    AddBurst(b, rng,
             {.length = 0.08f,
              .color = NoiseColor::Pink,
              .type = FilterType::BandPass,
              .hz = 1400,
              .q = 0.8f,
              .amplitude = 0.08f,
              .attack = 0.03f,
              .curve = 2});
    Speak(b, rng,
          {.at = 0.04f,
           .length = 0.24f + 0.03f * v,
           .pitch = 105.0f + 8 * v,
           .peak = 125.0f + 8 * v,
           .end = 85,
           .from = kUh,
           .to = kU,
           .breath = 0.35f,
           .rasp = 0.35f,
           .attack = 0.015f,
           .release = 0.09f});
    AddBurst(b, rng,
             {.at = 0.27f + 0.03f * v,
              .length = 0.14f,
              .color = NoiseColor::Pink,
              .type = FilterType::BandPass,
              .hz = 1100,
              .q = 0.8f,
              .amplitude = 0.12f,
              .attack = 0.01f,
              .curve = 3});
    Finish(b, 0.22f, 0.06f);
    return b;
}

Buffer Secure(Rng& rng, int) {
    // Handcuffs: the bow swinging through the ratchet, tooth by tooth, then locking.
    Buffer b(0.55f);
    for (int i = 0; i < 11; ++i) {
        float at = 0.02f + i * 0.022f * (1 + 0.04f * i);
        AddClick(b, rng, at, 4200, 0.45f, 0.003f, 2);
        AddModes(b, rng, at, {{2950, 0.012f, 0.15f}, {5600, 0.006f, 0.08f}});
    }
    AddClick(b, rng, 0.36f, 2300, 1.2f, 0.01f, 1);
    AddModes(b, rng, 0.36f, {{1480, 0.06f, 0.5f}, {3350, 0.04f, 0.35f}, {5210, 0.02f, 0.2f}});
    Finish(b, 0.22f, 0.06f);
    return b;
}

/// A radio call: the key-up chirp, a clipped voice, and the squelch when it lets go.
Buffer RadioCall(Rng& rng, bool house) {
    float length = house ? 1.6f : 0.95f;
    // "Room clear." / "House is clear, all units.": the voice, squeezed through the radio.
    struct Word {
        float at, length, pitch, peak, end;
        Vowel from, to;
    };
    std::vector<Word> words = {{0.08f, 0.16f, 118, 128, 112, kU, kU}, {0.26f, 0.28f, 124, 134, 96, kE, kA}};
    if (house)
        words = {{0.08f, 0.2f, 122, 134, 118, kA, kU},
                 {0.3f, 0.1f, 120, 126, 118, kI, kI},
                 {0.42f, 0.3f, 128, 140, 108, kE, kA},
                 {0.8f, 0.14f, 116, 122, 112, kO, kO},
                 {0.96f, 0.26f, 122, 128, 94, kU, kI}};
    Buffer voice(length);
    for (const Word& w : words)
        Speak(voice, rng,
              {.at = w.at,
               .length = w.length,
               .pitch = w.pitch,
               .peak = w.peak,
               .end = w.end,
               .from = w.from,
               .to = w.to,
               .breath = 0.25f,
               .rasp = 0.15f,
               .attack = 0.012f,
               .release = 0.03f});
    Radio(voice, 4);
    // The key-up chirp, a bed of hiss while the key is held, and the squelch as it lets go.
    Buffer b(length);
    float off = words.back().at + words.back().length + 0.04f;
    AddSteady(b, {.frequency = 1450, .amplitude = 0.22f, .start = 0, .length = 0.05f});
    AddBurst(b, rng,
             {.length = off, .color = NoiseColor::Pink, .hz = 5000, .amplitude = 0.05f, .attack = 0.01f, .curve = 0});
    AddBurst(b, rng, {.at = off, .length = 0.12f, .hz = 6000, .amplitude = 0.35f, .attack = 0.002f, .curve = 1});
    Radio(b, 1.5f);
    Gain(b, 0.3f);
    Mix(b, voice);
    if (house) {
        // a short rising figure underneath: the job is done
        const float notes[3] = {523.25f, 659.25f, 783.99f};
        Buffer tune(0.9f);
        for (int i = 0; i < 3; ++i) {
            Buffer note(0.5f);
            AddSteady(note, {.wave = Wave::Triangle, .frequency = notes[i], .amplitude = 0.3f});
            AddSteady(note, {.frequency = notes[i] * 2, .amplitude = 0.08f});
            ApplyEnvelope(note, {.attack = 0.01f, .decay = 0.45f, .curve = 3});
            Mix(tune, note, 0.12f * i);
        }
        Reverb(tune, 0.5f, 0.4f, 0.25f);
        Mix(b, tune, off + 0.1f, 0.9f);
    }
    Finish(b, 0.2f, 0.08f);
    return b;
}

Buffer UiTap(Rng& rng, int) {
    Buffer b(0.09f);
    AddClick(b, rng, 0, 5000, 0.4f, 0.002f);
    AddTone(b, {.frequency = 1760, .endFrequency = 1500, .amplitude = 0.5f, .length = 0.06f});
    AddTone(b, {.frequency = 3520, .amplitude = 0.12f, .length = 0.03f});
    ApplyEnvelope(b, {.attack = 0.001f, .decay = 0.06f, .curve = 5});
    Finish(b, 0.14f, 0.02f);
    return b;
}

Buffer UiConfirm(Rng&, int) {
    // Two rising notes, bright and clean.
    Buffer b(0.5f);
    const float notes[2] = {659.25f, 987.77f};
    for (int i = 0; i < 2; ++i) {
        Buffer note(0.36f);
        AddSteady(note, {.frequency = notes[i], .amplitude = 0.5f});
        AddSteady(note, {.wave = Wave::Triangle, .frequency = notes[i] * 2, .amplitude = 0.12f});
        AddSteady(note, {.frequency = notes[i] * 3, .amplitude = 0.05f});
        ApplyEnvelope(note, {.attack = 0.004f, .decay = 0.34f, .curve = 4});
        Mix(b, note, 0.08f * i);
    }
    Reverb(b, 0.35f, 0.4f, 0.15f);
    Finish(b, 0.16f, 0.05f);
    return b;
}

Buffer Stinger(Rng& rng, int) {
    // A low, dissonant hit: the moment something goes wrong.
    Buffer b(1.6f);
    const float chord[4] = {73.42f, 77.78f, 110.0f, 146.83f};   // D, E flat, A, D
    for (float hz : chord) {
        AddSteady(b, {.wave = Wave::Saw, .frequency = hz, .amplitude = 0.22f, .vibratoHz = 5, .vibratoCents = 8});
    }
    ApplyFilter(b, {.frequency = 2200, .endFrequency = 260, .q = 1.4f});
    ApplyEnvelope(b, {.attack = 0.006f, .decay = 1.5f, .curve = 3});
    AddThump(b, 0, 0.5f, 70, 32, 1.0f, 3);
    AddBurst(b, rng,
             {.length = 0.6f,
              .color = NoiseColor::Pink,
              .hz = 3000,
              .endHz = 300,
              .amplitude = 0.3f,
              .attack = 0.002f,
              .curve = 4});
    Reverb(b, 0.8f, 0.5f, 0.3f);
    Finish(b, 0.26f, 0.3f);
    return b;
}

Buffer SmokeHiss(Rng& rng, int) {
    // The fuse pops, then the canister hisses out its smoke, sputtering, for a few seconds.
    float length = 3.0f;
    Buffer b(length);
    AddThump(b, 0, 0.08f, 160, 90, 0.8f);
    AddClick(b, rng, 0, 1800, 0.8f, 0.02f, 1);
    Buffer hiss(length - 0.05f);
    AddNoise(hiss, {.amplitude = 1}, rng);
    ApplyFilter(hiss, {.type = FilterType::HighPass, .frequency = 1800});
    ApplyFilter(hiss, {.type = FilterType::Peak, .frequency = 4200, .endFrequency = 3300, .q = 1.5f, .gainDb = 8});
    for (int i = 0; i < hiss.Frames(); ++i) {
        double t = static_cast<double>(i) / kRate;
        hiss.At(i) *= static_cast<float>(0.8 + 0.2 * std::sin(kTwoPi * 7.3 * t) * std::sin(kTwoPi * 1.1 * t));
    }
    ApplyFall(hiss, 0, hiss.Seconds(), 0.15f, 1.2f);
    Mix(b, hiss, 0.05f, 0.5f);
    Finish(b, 0.18f, 0.4f);
    return b;
}

Buffer Shout(Rng& rng, int v) {
    // The operator's command, loud and clipped: "Police — down!" / "Get down — now!"
    Buffer b(0.9f);
    struct Word {
        float at, length, pitch, peak, end;
        Vowel from, to;
    };
    const Word a[2] = {{0.0f, 0.2f, 150, 178, 160, kO, kI}, {0.28f, 0.38f, 170, 205, 130, kA, kU}};
    const Word c[2] = {{0.0f, 0.14f, 155, 172, 165, kE, kE}, {0.2f, 0.42f, 175, 215, 135, kA, kO}};
    for (const Word& w : v ? c : a)
        Speak(b, rng,
              {.at = w.at,
               .length = w.length,
               .pitch = w.pitch,
               .peak = w.peak,
               .end = w.end,
               .from = w.from,
               .to = w.to,
               .breath = 0.25f,
               .rasp = 0.22f,
               .attack = 0.015f,
               .release = 0.05f});
    Drive(b, 1.8f);
    Reverb(b, 0.45f, 0.45f, 0.14f);
    Finish(b, 0.3f, 0.08f);
    return b;
}

// ---------------------------------------------------------------------------------------------
// loops

/// One steady period of a pattern, cut from `from` s of a rendering that runs a cross-fade past
/// it (the rendering starts early enough that the tails of what came before ring into the
/// period); the cross-fade is blended into the period's start, so that it joins its own
/// beginning without a seam.
Buffer Period(const Buffer& rendered, float from, float period, float crossfade) {
    int begin = rendered.FrameAt(from), frames = rendered.FrameAt(from + period + crossfade) - begin;
    Buffer out(static_cast<float>(frames) / rendered.Rate(), rendered.Rate(), rendered.Channels());
    for (int i = 0; i < out.Frames(); ++i)
        for (int c = 0; c < rendered.Channels(); ++c) out.At(i, c) = rendered.At(begin + i, c);
    MakeLoopable(out, crossfade);
    return out;
}

Buffer AmbienceLoop(Rng& rng) {
    // An empty house at night: a low room tone, the hum of the mains, air moving outside.
    Buffer b(9.0f, kLoopRate, 2);
    AddNoise(b, {.color = NoiseColor::Brown, .amplitude = 0.5f}, rng);
    ApplyFilter(b, {.frequency = 260});
    Buffer air(9.0f, kLoopRate, 2);
    AddNoise(air, {.color = NoiseColor::Pink, .amplitude = 0.12f}, rng);
    ApplyFilter(air, {.type = FilterType::BandPass, .frequency = 700, .q = 0.6f});
    for (int i = 0; i < air.Frames(); ++i) {
        double t = static_cast<double>(i) / kLoopRate;
        float swell = static_cast<float>(0.55 + 0.45 * std::sin(kTwoPi * t / 9.0 * 2 + 0.7));
        for (int c = 0; c < 2; ++c) air.At(i, c) *= swell;
    }
    Mix(b, air);
    AddSteady(b, {.frequency = 50, .amplitude = 0.02f});
    AddSteady(b, {.frequency = 100, .amplitude = 0.012f});
    AddSteady(b, {.frequency = 150, .amplitude = 0.006f});
    ApplyFilter(b, {.type = FilterType::HighPass, .frequency = 25});
    MakeLoopable(b, 1.0f);
    Normalize(b, 0.5f);
    return b;
}

Buffer TensionLoop(Rng& rng) {
    // A low drone over a heartbeat pulse, 8 s (16 beats at 120 a minute), rendered from a
    // second before the period so that the beats before it ring in.
    const float period = 8, beat = 0.5f, fade = 0.1f, pre = 1;
    Buffer b(pre + period + fade, kLoopRate, 2);
    for (float hz : {55.0f, 82.41f, 110.0f})
        AddSteady(b, {.wave = Wave::Saw,
                      .frequency = hz,
                      .amplitude = 0.12f,
                      .vibratoHz = 1.0f / period * 2,
                      .vibratoCents = 6});
    ApplyFilter(b, {.frequency = 420, .q = 1.2f});
    for (int i = 0; i < b.Frames(); ++i) {   // the drone breathes twice a period
        double t = static_cast<double>(i) / kLoopRate - pre;
        float g = static_cast<float>(0.7 + 0.3 * std::sin(kTwoPi * t * 2 / period));
        for (int c = 0; c < 2; ++c) b.At(i, c) *= g;
    }
    Buffer lub(0.3f, kLoopRate, 2), tick(0.08f, kLoopRate, 2);
    AddThump(lub, 0, 0.3f, 62, 42, 0.7f, 5);
    for (int k = -2; k * beat < period + fade; ++k) {
        float at = pre + k * beat;
        Mix(b, lub, at, 1);
        Mix(b, lub, at + 0.16f, 0.55f);
        if ((k + 16) % 4 == 2) {   // a ticking high figure on the off-beats
            std::fill(tick.Samples().begin(), tick.Samples().end(), 0.0f);
            AddNoise(tick, {.amplitude = 0.15f}, rng);
            ApplyFilter(tick, {.type = FilterType::BandPass, .frequency = 5200, .q = 2});
            ApplyFall(tick, 0, tick.Seconds(), 0.001f, 5);
            Mix(b, tick, at + beat / 2, 1, (k + 16) % 8 == 2 ? -0.5f : 0.5f);
        }
    }
    Buffer loop = Period(b, pre, period, fade);
    Normalize(loop, 0.35f);   // at its full 0.55 in a fight it sits well under the gunfire
    return loop;
}

Buffer RingLoop(Rng& rng) {
    // Tinnitus: a thin, beating tone high up, with a breath of hiss. Whole cycles in 4 s.
    Buffer b(5.0f, kLoopRate, 2);
    AddSteady(b, {.frequency = 3600, .amplitude = 0.3f});
    AddSteady(b, {.frequency = 3602.5f, .amplitude = 0.22f});
    AddSteady(b, {.frequency = 7200, .amplitude = 0.03f});
    Buffer hiss(5.0f, kLoopRate, 2);
    AddNoise(hiss, {.amplitude = 0.05f}, rng);
    ApplyFilter(hiss, {.type = FilterType::BandPass, .frequency = 6000, .q = 1.5f});
    Mix(b, hiss);
    MakeLoopable(b, 1.0f);
    Normalize(b, 0.5f);
    return b;
}

Buffer MusicLoop(Rng& rng) {
    // A radio left playing: a slow groove, bass, chords and a soft kit, 8 s (4 bars at 120),
    // through a small speaker. Mono: it plays from a point in the house.
    const float period = 8, beat = 0.5f, fade = 0.1f, origin = 3 * 4 * beat;   // rendered from bar 3 on
    Buffer b(2 * period + fade - origin, kLoopRate);
    const float roots[4] = {110.0f, 87.31f, 130.81f, 98.0f};   // A, F, C, G
    // Bars 3 to 8: the last bar of the first period rings into the second, whose first bar
    // is played again for the cross-fade.
    for (int rep = 0, bar = 3; rep * 4 + bar <= 8; bar == 3 ? (++rep, bar = 0) : ++bar) {
        float at = rep * period + bar * 4 * beat - origin;
        float root = roots[bar];
        for (int k = 0; k < 4; ++k) {   // bass on every beat, an octave jump on the off-beat
            Buffer note(0.45f, kLoopRate);
            AddSteady(note, {.wave = Wave::Triangle, .frequency = root / 2 * (k % 2 ? 2 : 1), .amplitude = 0.5f});
            ApplyEnvelope(note, {.attack = 0.005f, .decay = 0.4f, .sustain = 0.0f, .curve = 3});
            Mix(b, note, at + k * beat, 0.8f);
        }
        Buffer chord(4 * beat, kLoopRate);
        for (float ratio : {1.0f, 1.2599f, 1.4983f})   // a major triad, voiced an octave up
            AddSteady(chord, {.wave = Wave::Saw,
                              .frequency = root * 2 * ratio,
                              .amplitude = 0.07f,
                              .vibratoHz = 4.5f,
                              .vibratoCents = 7});
        ApplyFilter(chord, {.frequency = 1600, .q = 0.9f});
        ApplyEnvelope(chord, {.attack = 0.06f, .decay = 1.9f, .sustain = 0.3f, .curve = 2});
        Mix(b, chord, at, 0.9f);
        for (int k = 0; k < 8; ++k) {
            float t = at + k * beat / 2;
            Buffer hat(0.05f, kLoopRate);
            AddNoise(hat, {.amplitude = 0.2f}, rng);
            ApplyFilter(hat, {.type = FilterType::HighPass, .frequency = 7000});
            ApplyEnvelope(hat, {.attack = 0.001f, .decay = 0.045f, .curve = 6});
            Mix(b, hat, t, k % 2 ? 0.5f : 0.8f);
            if (k % 4 == 0) AddThump(b, t, 0.2f, 110, 45, 0.9f, 4);
            if (k % 4 == 2) {
                Buffer snare(0.18f, kLoopRate);
                AddNoise(snare, {.amplitude = 0.5f}, rng);
                ApplyFilter(snare, {.type = FilterType::BandPass, .frequency = 2200, .q = 0.8f});
                AddSteady(snare, {.frequency = 190, .amplitude = 0.3f});
                ApplyEnvelope(snare, {.attack = 0.001f, .decay = 0.17f, .curve = 5});
                Mix(b, snare, t);
            }
        }
    }
    Radio(b, 1.6f);
    Buffer loop = Period(b, period - origin, period, fade);
    Normalize(loop, 0.6f);
    return loop;
}

// ---------------------------------------------------------------------------------------------
// the table

struct Entry {
    SoundId id;
    int variants;
    float volume, pitchJitter, maxDistance;
    Recipe make;
};

// The banks' volumes leave the mix headroom: a burst at arm's length over a blast, a kicked door
// and the loops peaks under full scale.
std::vector<Entry> Table() {
    using S = SoundId;
    auto impact = [](S s) { return [s](Rng& r, int v) { return Impact(r, v, s); }; };
    auto step = [](S s) { return [s](Rng& r, int v) { return Step(r, v, s); }; };
    return {
        {S::ShotPlayer, 3, 0.5f, 0.03f, 60, [](Rng& r, int v) { return Gunshot(r, v, false); }},
        {S::ShotEnemy, 3, 0.5f, 0.04f, 60, [](Rng& r, int v) { return Gunshot(r, v, true); }},
        {S::DryFire, 2, 0.75f, 0.03f, 14, DryFire},
        {S::MagOut, 1, 0.75f, 0.04f, 14, MagOut},
        {S::MagIn, 1, 0.75f, 0.04f, 14, MagIn},
        {S::BoltRack, 1, 0.75f, 0.03f, 16, BoltRack},
        {S::Casing, 3, 0.75f, 0.08f, 12, Casing},
        {S::DoorOpen, 2, 0.75f, 0.05f, 26, DoorOpen},
        {S::DoorKick, 2, 0.55f, 0.05f, 40, DoorKick},
        {S::GlassBreak, 2, 0.65f, 0.05f, 34, GlassBreak},
        {S::BodyHit, 3, 0.75f, 0.06f, 24, BodyHit},
        {S::ImpactPlaster, 3, 0.75f, 0.08f, 26, impact(S::ImpactPlaster)},
        {S::ImpactWood, 3, 0.75f, 0.08f, 26, impact(S::ImpactWood)},
        {S::ImpactTile, 3, 0.75f, 0.08f, 26, impact(S::ImpactTile)},
        {S::ImpactMetal, 3, 0.75f, 0.06f, 30, impact(S::ImpactMetal)},
        {S::ImpactFabric, 3, 0.75f, 0.08f, 18, impact(S::ImpactFabric)},
        {S::StepWood, 4, 0.75f, 0.07f, 18, step(S::StepWood)},
        {S::StepTile, 4, 0.75f, 0.07f, 18, step(S::StepTile)},
        {S::StepCarpet, 4, 0.75f, 0.07f, 14, step(S::StepCarpet)},
        {S::StepConcrete, 4, 0.75f, 0.07f, 18, step(S::StepConcrete)},
        {S::StepGrass, 4, 0.75f, 0.07f, 16, step(S::StepGrass)},
        {S::Flashbang, 2, 0.55f, 0.03f, 70, [](Rng& r, int v) { return Explosion(r, v, false); }},
        {S::PinPull, 1, 0.75f, 0.04f, 14, PinPull},
        {S::GrenadeBounce, 3, 0.75f, 0.06f, 20, GrenadeBounce},
        {S::EnemyAlert, 3, 0.75f, 0.05f, 30, EnemyAlert},
        {S::Effort, 3, 0.75f, 0.05f, 20, Effort},
        {S::Secure, 1, 0.75f, 0.04f, 18, Secure},
        {S::RadioClear, 1, 0.75f, 0.0f, 34, [](Rng& r, int) { return RadioCall(r, false); }},
        {S::RadioHouseClear, 1, 0.75f, 0.0f, 34, [](Rng& r, int) { return RadioCall(r, true); }},
        {S::UiTap, 1, 0.75f, 0.02f, 20, UiTap},
        {S::UiConfirm, 1, 0.75f, 0.0f, 34, UiConfirm},
        {S::Stinger, 1, 0.75f, 0.0f, 34, Stinger},
        {S::ShotTailPlayer, 2, 0.5f, 0.03f, 60, [](Rng& r, int v) { return ShotTail(r, v, false); }},
        {S::ShotTailEnemy, 2, 0.5f, 0.04f, 60, [](Rng& r, int v) { return ShotTail(r, v, true); }},
        {S::FragBlast, 2, 0.55f, 0.03f, 70, [](Rng& r, int v) { return Explosion(r, v, true); }},
        {S::SmokeHiss, 1, 0.75f, 0.03f, 30, SmokeHiss},
        {S::Shout, 2, 0.75f, 0.03f, 30, Shout},
    };
}

constexpr const char* kNames[] = {
    "ShotPlayer",      "ShotEnemy",    "DryFire",       "MagOut",     "MagIn",          "BoltRack",      "Casing",
    "DoorOpen",        "DoorKick",     "GlassBreak",    "BodyHit",    "ImpactPlaster",  "ImpactWood",    "ImpactTile",
    "ImpactMetal",     "ImpactFabric", "StepWood",      "StepTile",   "StepCarpet",     "StepConcrete",  "StepGrass",
    "Flashbang",       "PinPull",      "GrenadeBounce", "EnemyAlert", "Effort",         "Secure",        "RadioClear",
    "RadioHouseClear", "UiTap",        "UiConfirm",     "Stinger",    "ShotTailPlayer", "ShotTailEnemy", "FragBlast",
    "SmokeHiss",       "Shout",
};
static_assert(std::size(kNames) == static_cast<size_t>(SoundId::Count));
}   // namespace

std::vector<const AudioClip*> SoundLibrary::All() const {
    std::vector<const AudioClip*> out;
    for (auto& c : clips) out.push_back(c.get());
    return out;
}

const char* SoundBanks::Name(SoundId id) {
    auto i = static_cast<size_t>(id);
    return i < std::size(kNames) ? kNames[i] : "?";
}

std::unique_ptr<SoundLibrary> SoundBanks::Build(int32_t seed) {
    auto lib = std::make_unique<SoundLibrary>();
    lib->banks.resize(static_cast<size_t>(SoundId::Count));
    auto keep = [&](const Buffer& b, const std::string& name) {
        lib->clips.push_back(b.ToClip(name, true));
        return lib->clips.back().get();
    };
    for (const Entry& e : Table()) {
        auto bank = std::make_unique<SoundBank>();
        bank->id = e.id;
        bank->volume = e.volume;
        bank->pitchJitter = e.pitchJitter;
        bank->maxDistance = e.maxDistance;
        for (int v = 0; v < e.variants; ++v) {
            // Each clip has its own generator, so changing one sound leaves every other as it was.
            Rng rng(seed + static_cast<int32_t>(e.id) * 1009 + v * 7919);
            if (AudioClip* clip = keep(e.make(rng, v), std::string(Name(e.id)) + "." + std::to_string(v)))
                bank->clips.push_back(clip);
        }
        lib->banks[static_cast<size_t>(e.id)] = std::move(bank);
    }
    Rng a(seed + 90001), t(seed + 90002), r(seed + 90003), m(seed + 90004);
    lib->ambienceLoop = keep(AmbienceLoop(a), "loop.ambience");
    lib->tensionLoop = keep(TensionLoop(t), "loop.tension");
    lib->ringLoop = keep(RingLoop(r), "loop.ringing");
    lib->musicLoop = keep(MusicLoop(m), "loop.music");
    return lib;
}

void SoundBanks::Fill(GameAssets& assets) {
    std::shared_ptr<SoundLibrary> lib = Build();
    assets.sounds.clear();
    for (auto& bank : lib->banks)
        if (bank) assets.sounds.push_back(bank.get());
    assets.ambienceLoop = lib->ambienceLoop;
    assets.tensionLoop = lib->tensionLoop;
    assets.ringLoop = lib->ringLoop;
    assets.musicLoop = lib->musicLoop;
    assets.soundLibrary = std::move(lib);
}
