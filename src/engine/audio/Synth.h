#pragma once
// A small synthesizer for building sounds in code: oscillators, noise, envelopes, filters, a
// few effects, and mixing into a buffer that becomes a clip. It is deterministic: the same
// calls with the same generator seed give the same samples on every run, so sound banks can
// be rebuilt from a seed instead of shipped.
//
// Times and lengths are seconds; a length below 0 runs to the end of the buffer. Everything
// adds into or works on a range of the buffer and leaves the rest alone. Stereo buffers get
// the same tone in both channels and independent noise in each.
//
//     Synth::Buffer shot(0.6f);
//     Rng rng(seed);
//     Synth::AddNoise(shot, {.color = Synth::NoiseColor::White, .amplitude = 0.9f}, rng);
//     Synth::ApplyFilter(shot, {.type = Synth::FilterType::LowPass, .frequency = 6000, .endFrequency = 800});
//     Synth::ApplyEnvelope(shot, {.attack = 0.001f, .decay = 0.25f, .curve = 6});
//     Synth::AddTone(shot, {.frequency = 90, .endFrequency = 40, .amplitude = 0.6f, .length = 0.12f});
//     Synth::Normalize(shot, 0.9f);
//     auto clip = shot.ToClip("shot");
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"

class AudioClip;

namespace Synth {
constexpr int kDefaultRate = 48000;

/// Interleaved float samples at a rate: 1 or 2 channels, full scale ±1.
class Buffer {
public:
    Buffer() = default;
    explicit Buffer(float seconds, int rate = kDefaultRate, int channels = 1);

    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    int Frames() const { return channels_ ? static_cast<int>(samples_.size() / channels_) : 0; }
    float Seconds() const { return rate_ ? static_cast<float>(Frames()) / rate_ : 0; }
    int FrameAt(float seconds) const;   ///< clamped to 0..Frames()
    float& At(int frame, int channel = 0) { return samples_[static_cast<size_t>(frame) * channels_ + channel]; }
    float At(int frame, int channel = 0) const { return samples_[static_cast<size_t>(frame) * channels_ + channel]; }
    std::vector<float>& Samples() { return samples_; }
    const std::vector<float>& Samples() const { return samples_; }
    float Peak() const;
    float Rms() const;

    /// A clip of these samples; 16-bit when `int16` (half the memory), else float.
    std::unique_ptr<AudioClip> ToClip(std::string name, bool int16 = false) const;

private:
    int rate_ = kDefaultRate, channels_ = 1;
    std::vector<float> samples_;
};

// sources

enum class Wave { Sine, Triangle, Saw, Square };

/// A periodic tone, gliding (in pitch, evenly) from `frequency` to `endFrequency`.
struct Tone {
    Wave wave = Wave::Sine;
    float frequency = 440;    ///< Hz at the start
    float endFrequency = 0;   ///< Hz at the end; ≤ 0 holds `frequency`
    float amplitude = 0.5f;
    float start = 0, length = -1;
    float duty = 0.5f;        ///< square waves: the part of each period that is high
    float vibratoHz = 0;      ///< pitch wobble rate
    float vibratoCents = 0;   ///< pitch wobble depth (100 cents a semitone)
    float phase = 0;          ///< 0..1 of a period at the start
};
void AddTone(Buffer& into, const Tone& tone);

enum class NoiseColor {
    White,   ///< flat
    Pink,    ///< −3 dB an octave: rain, hiss, ambience
    Brown,   ///< −6 dB an octave: rumble, wind
};
struct Noise {
    NoiseColor color = NoiseColor::White;
    float amplitude = 0.5f;   ///< peak, roughly
    float start = 0, length = -1;
};
void AddNoise(Buffer& into, const Noise& noise, Rng& rng);

// shaping

/// Rises from 0 to 1 over `attack`, holds 1 for `hold`, falls to `sustain` over `decay`, keeps
/// `sustain`, and falls to 0 over the last `release` of its length.
struct Envelope {
    float attack = 0.002f, hold = 0, decay = 0.2f, sustain = 0, release = 0;
    float curve = 4;                         ///< falls: 0 straight, higher drops faster at first
    float At(float t, float length) const;   ///< the level `t` s into an envelope `length` s long
};
/// Multiplies the range by the envelope (stretched over the range's length).
void ApplyEnvelope(Buffer& buffer, const Envelope& envelope, float start = 0, float length = -1);

enum class FilterType { LowPass, HighPass, BandPass, Peak };

/// A second-order (biquad) filter; `frequency` sweeps (evenly in pitch) to `endFrequency`.
struct Filter {
    FilterType type = FilterType::LowPass;
    float frequency = 1000;   ///< Hz: cut-off, or centre for band-pass and peak
    float endFrequency = 0;   ///< Hz at the end of the range; ≤ 0 holds `frequency`
    float q = 0.7071f;        ///< resonance; 0.7071 is flat (Butterworth)
    float gainDb = 0;         ///< peak filters only
    float start = 0, length = -1;
};
void ApplyFilter(Buffer& buffer, const Filter& filter);

/// One biquad section (the cookbook formulas), for code that filters sample by sample.
class Biquad {
public:
    void Set(FilterType type, float hz, float q, float rate, float gainDb = 0);
    float Process(float x);
    void Reset() { x1_ = x2_ = y1_ = y2_ = 0; }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// effects

void Gain(Buffer& buffer, float gain, float start = 0, float length = -1);
/// Soft saturation: tanh(amount·x) / tanh(amount); more `amount`, more grit.
void Drive(Buffer& buffer, float amount);
/// A feedback echo: repeats every `delay` s, each `feedback` as loud and darker by `damping` (0..1).
void Echo(Buffer& buffer, float delay, float feedback, float mix, float damping = 0.3f);
/// A small room: `size` 0..1 (longer tail), `damping` 0..1 (darker tail), `mix` of wet sound.
void Reverb(Buffer& buffer, float size, float damping, float mix);
void FadeIn(Buffer& buffer, float seconds);
void FadeOut(Buffer& buffer, float seconds);
/// Scales the whole buffer so its peak is `peak` (silence stays silent).
void Normalize(Buffer& buffer, float peak = 0.89f);

// mixing

/// Adds `from` into `into` starting `at` s, times `gain`; `pan` −1 left … 1 right when `into`
/// is stereo. Both at the same rate; what runs past the end is cut.
void Mix(Buffer& into, const Buffer& from, float at = 0, float gain = 1, float pan = 0);
/// Makes the buffer loop without a click: its last `crossfade` s are blended into its start
/// (the buffer gets that much shorter), so its end runs straight into its beginning.
void MakeLoopable(Buffer& buffer, float crossfade);
}   // namespace Synth
