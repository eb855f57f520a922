/*
 * Sums generated tones and noise into a buffer of float samples, then reshapes those samples in
 * place with envelopes, filters and effects. Times in seconds go through RangeOf or FrameAt, which
 * clamp them to frames that exist, so the sample loops index without further checks. Oscillator
 * phase, filter memory and delay lines are locals of each call, so calls affect one another only
 * through the samples and the caller's Rng. The order of calls shapes the result: Normalize, for
 * one, scales by the peak it finds at that moment, and a source added afterwards can exceed it.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Assert.h"

namespace Synth {
namespace {
constexpr double kTwoPi = 6.283185307179586;

struct Range {
    int begin = 0, end = 0;
    int Count() const { return end - begin; }
};

// Gives a half-open frame range: at 48000 Hz, start 0.5 and length 0.25 give 24000 to 36000, or
// less if the buffer ends sooner. The max makes the range empty when a NaN length turns the end
// into frame 0.
Range RangeOf(const Buffer& b, float start, float length) {
    int begin = b.FrameAt(start);
    int end = length < 0 ? b.Frames() : b.FrameAt(start + length);
    return {begin, std::max(begin, end)};
}

/// Where `u` (0..1) of the way from `a` to `b` lies, evenly in pitch.
double Glide(double a, double b, double u) { return b > 0 && a > 0 ? a * std::pow(b / a, u) : a; }

/// Smooths the step of a naive saw or square at phase `t` (0..1) with increment `dt` (polyBLEP).
double Blep(double t, double dt) {
    // Just after the wrap the correction climbs from -1 to 0, and just before it from 0 to 1. A
    // saw is -1 at phase 0, so subtracting -1 puts it at 0, the middle of its jump. With dt at 0
    // neither branch runs, so nothing is divided by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double WaveAt(Wave wave, double phase, double dt, double duty) {
    switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    case Wave::Triangle: return 1.0 - 4.0 * std::fabs(phase - 0.5);
    case Wave::Saw: return 2.0 * phase - 1.0 - Blep(phase, dt);
    case Wave::Square: {
        double v = phase < duty ? 1.0 : -1.0;
        v += Blep(phase, dt);
        // Shifts the phase so the falling edge at `duty` lies at 0: with duty 0.25, phase 0.2
        // becomes 0.95 and 0.3 becomes 0.05. Blep can then smooth this edge like the rising one,
        // with the opposite sign.
        double falling = phase - duty + (phase < duty ? 1.0 : 0.0);
        return v - Blep(falling, dt);
    }
    }
    return 0;
}

/// A falling shape from 1 (x = 1) to 0 (x = 0), steeper at first as `curve` grows.
double Fall(double x, double curve) {
    // At curve 0 the formula below would be 0 / 0, so tiny and negative curves take the straight
    // line. With curve 4, x = 0.5 gives about 0.12.
    if (curve <= 1e-3) return x;
    return (std::exp(curve * x) - 1.0) / (std::exp(curve) - 1.0);
}

/// Uniform in [−1, 1).
double White(Rng& rng) { return rng.NextDouble() * 2.0 - 1.0; }

/// A delay line for the effects.
struct Line {
    std::vector<float> data;
    size_t at = 0;
    explicit Line(size_t n) : data(std::max<size_t>(n, 1), 0.0f) {}
    // Call this before Write in each frame: the slot still holds the value from data.size() frames
    // ago, which Write then replaces.
    float Read() const { return data[at]; }
    void Write(float v) {
        data[at] = v;
        at = (at + 1) % data.size();
    }
};
}   // namespace

Buffer::Buffer(float seconds, int rate, int channels) {
    QB_ASSERT(rate > 0 && (channels == 1 || channels == 2), "a synth buffer wants a rate and 1 or 2 channels");
    rate_ = rate > 0 ? rate : kDefaultRate;
    channels_ = channels == 2 ? 2 : 1;
    // NaN or infinite seconds give an empty buffer; the cap of 3600 s is applied before the
    // conversion to size_t.
    double frames = std::isfinite(seconds) ? std::max(0.0, std::round(static_cast<double>(seconds) * rate_)) : 0.0;
    samples_.assign(static_cast<size_t>(std::min(frames, 3600.0 * rate_)) * channels_, 0.0f);
}

int Buffer::FrameAt(float seconds) const {
    // Written as a negation so that NaN also gives frame 0. The minimum is taken in double before
    // the cast, so a huge time cannot overflow int. The result may equal Frames(), one past the
    // last frame, which suits an exclusive end.
    if (!(seconds > 0)) return 0;
    return static_cast<int>(std::min<double>(std::round(static_cast<double>(seconds) * rate_), Frames()));
}

float Buffer::Peak() const {
    float p = 0;
    for (float v : samples_) p = std::max(p, std::fabs(v));
    return p;
}

float Buffer::Rms() const {
    double sum = 0;
    for (float v : samples_) sum += static_cast<double>(v) * v;
    return samples_.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / samples_.size()));
}

std::unique_ptr<AudioClip> Buffer::ToClip(std::string name, bool int16) const {
    if (!int16) return AudioClip::FromFloat(std::move(name), samples_, channels_, rate_);
    // Samples are clamped before scaling, since 1.5 would come to about 49150 and not fit in 16
    // bits. The float path above passes them on unclamped.
    std::vector<int16_t> shorts(samples_.size());
    for (size_t i = 0; i < samples_.size(); ++i)
        shorts[i] = static_cast<int16_t>(std::lround(std::clamp(samples_[i], -1.0f, 1.0f) * 32767.0f));
    return AudioClip::FromInt16(std::move(name), std::move(shorts), channels_, rate_);
}

void AddTone(Buffer& into, const Tone& t) {
    Range r = RangeOf(into, t.start, t.length);
    if (r.Count() <= 0) return;
    const double rate = into.Rate();
    // The phase is accumulated frame by frame, not computed from the time, so the wave stays
    // continuous while a glide or vibrato changes the pitch.
    double phase = t.phase - std::floor(t.phase);
    double endHz = t.endFrequency > 0 ? t.endFrequency : t.frequency;
    for (int i = 0; i < r.Count(); ++i) {
        double u = r.Count() > 1 ? static_cast<double>(i) / (r.Count() - 1) : 0.0;
        double hz = Glide(t.frequency, endHz, u);
        // Cents are 1200ths of an octave: a depth of 100 swings the pitch between about 0.944 and
        // 1.059 times `hz`.
        if (t.vibratoHz > 0 && t.vibratoCents != 0)
            hz *= std::pow(2.0, t.vibratoCents / 1200.0 * std::sin(kTwoPi * t.vibratoHz * i / rate));
        // Half a period per frame is the highest pitch the rate can carry, so higher ones are held
        // there.
        double dt = std::clamp(hz / rate, 0.0, 0.5);
        float v = static_cast<float>(t.amplitude * WaveAt(t.wave, phase, dt, std::clamp<double>(t.duty, 0.01, 0.99)));
        for (int c = 0; c < into.Channels(); ++c) into.At(r.begin + i, c) += v;
        phase += dt;
        phase -= std::floor(phase);
    }
}

void AddNoise(Buffer& into, const Noise& n, Rng& rng) {
    Range r = RangeOf(into, n.start, n.length);
    for (int c = 0; c < into.Channels(); ++c) {
        // The filter memories start afresh for each channel, which keeps the channels independent.
        // One number is drawn per frame and channel whatever the colour, so changing the colour
        // does not shift the random sequence for later calls.
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, brown = 0;
        for (int i = r.begin; i < r.end; ++i) {
            double w = White(rng), v = w;
            switch (n.color) {
            case NoiseColor::White: break;
            case NoiseColor::Pink:   // Kellett's filter: −3 dB an octave within 0.05 dB above 10 Hz
                b0 = 0.99886 * b0 + w * 0.0555179;
                b1 = 0.99332 * b1 + w * 0.0750759;
                b2 = 0.96900 * b2 + w * 0.1538520;
                b3 = 0.86650 * b3 + w * 0.3104856;
                b4 = 0.55000 * b4 + w * 0.5329522;
                b5 = -0.7616 * b5 - w * 0.0168980;
                v = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362) * 0.11;
                // Set after the sum, so `b6` contributes the white sample of the previous frame.
                b6 = w * 0.115926;
                break;
            case NoiseColor::Brown:   // leaky integration of white noise
                brown = (brown + 0.02 * w) / 1.02;
                v = brown * 3.5;
                break;
            }
            into.At(i, c) += static_cast<float>(n.amplitude * v);
        }
    }
}

float Envelope::At(float t, float length) const {
    if (t < 0 || t > length) return 0;
    double level;
    double a = std::max(0.0f, attack), h = std::max(0.0f, hold), d = std::max(0.0f, decay);
    double s = std::clamp(sustain, 0.0f, 1.0f);
    // Zero-length stages are skipped by these comparisons, so neither `a` nor `d` is a divisor
    // when it is 0.
    if (t < a) {
        level = t / a;
    } else if (t < a + h) {
        level = 1;
    } else if (t < a + h + d) {
        // With sustain 0.2 and curve 4, halfway through the decay the level is 0.2 + 0.8 * 0.12,
        // about 0.3.
        level = s + (1 - s) * Fall(1.0 - (t - a - h) / d, curve);
    } else {
        level = s;
    }
    double rel = std::max(0.0f, release);
    // The release scales the level reached so far, so it starts without a jump even in the middle
    // of the decay. If it is longer than the envelope it is already under way at t = 0.
    if (rel > 0 && t > length - rel) level *= Fall((length - t) / rel, curve);
    return static_cast<float>(level);
}

void ApplyEnvelope(Buffer& b, const Envelope& e, float start, float length) {
    Range r = RangeOf(b, start, length);
    // Measured from the frames really in the range, so a release still finishes at the end when
    // the buffer cuts the requested length short.
    float span = static_cast<float>(r.Count()) / b.Rate();
    for (int i = r.begin; i < r.end; ++i) {
        float g = e.At(static_cast<float>(i - r.begin) / b.Rate(), span);
        for (int c = 0; c < b.Channels(); ++c) b.At(i, c) *= g;
    }
}

// Replaces the coefficients but keeps the remembered inputs and outputs, so a sweep can call it
// mid-stream without restarting the filter.
void Biquad::Set(FilterType type, float hz, float q, float rate, float gainDb) {
    double f = std::clamp<double>(hz, 1.0, 0.49 * rate);
    double w0 = kTwoPi * f / rate, cw = std::cos(w0), sw = std::sin(w0);
    double alpha = sw / (2.0 * std::max(q, 0.05f));
    // The peak filter is boosted by A in the numerator and again in the denominator, so its gain
    // at the centre is A squared: 12 dB gives A near 2 and a gain near 4.
    double A = std::pow(10.0, gainDb / 40.0);
    double b0, b1, b2, a0, a1, a2;
    switch (type) {
    case FilterType::LowPass:
        b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case FilterType::HighPass:
        b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case FilterType::BandPass:   // 0 dB at the centre
        b0 = alpha, b1 = 0, b2 = -alpha;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case FilterType::Peak:
    default:
        b0 = 1 + alpha * A, b1 = -2 * cw, b2 = 1 - alpha * A;
        a0 = 1 + alpha / A, a1 = -2 * cw, a2 = 1 - alpha / A;
        break;
    }
    b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

float Biquad::Process(float x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_, x1_ = x;
    y2_ = y1_, y1_ = y;
    return static_cast<float>(y);
}

void ApplyFilter(Buffer& b, const Filter& f) {
    Range r = RangeOf(b, f.start, f.length);
    double endHz = f.endFrequency > 0 ? f.endFrequency : f.frequency;
    constexpr int kStep = 16;   // frames between coefficient updates of a sweep
    for (int c = 0; c < b.Channels(); ++c) {
        Biquad q;
        for (int i = 0; i < r.Count(); ++i) {
            // Frame 0 passes this test, so the coefficients are set before the first Process.
            // Later updates are spaced out because each costs a power, a sine and a cosine.
            if (i % kStep == 0) {
                double u = r.Count() > 1 ? static_cast<double>(i) / (r.Count() - 1) : 0.0;
                q.Set(f.type, static_cast<float>(Glide(f.frequency, endHz, u)), f.q, static_cast<float>(b.Rate()),
                      f.gainDb);
            }
            float& s = b.At(r.begin + i, c);
            s = q.Process(s);
        }
    }
}

void Gain(Buffer& b, float gain, float start, float length) {
    Range r = RangeOf(b, start, length);
    for (int i = r.begin; i < r.end; ++i)
        for (int c = 0; c < b.Channels(); ++c) b.At(i, c) *= gain;
}

void Drive(Buffer& b, float amount) {
    if (!(amount > 1e-3f)) return;
    // Keeps full scale at full scale: with amount 2, a sample of 1 stays 1 while 0.5 rises to
    // about 0.79.
    double norm = 1.0 / std::tanh(static_cast<double>(amount));
    for (float& v : b.Samples()) v = static_cast<float>(std::tanh(amount * static_cast<double>(v)) * norm);
}

void Echo(Buffer& b, float delay, float feedback, float mix, float damping) {
    auto n = static_cast<size_t>(std::max(1.0, std::round(static_cast<double>(delay) * b.Rate())));
    feedback = std::clamp(feedback, 0.0f, 0.95f);
    damping = std::clamp(damping, 0.0f, 1.0f);
    for (int c = 0; c < b.Channels(); ++c) {
        Line line(n);
        float low = 0;
        for (int i = 0; i < b.Frames(); ++i) {
            float& s = b.At(i, c);
            // A one-pole low-pass inside the feedback loop, so each repeat is filtered once more
            // than the last. Damping 0 leaves repeats as they are; damping 1 holds `low` at 0 and
            // silences them.
            low += (line.Read() - low) * (1 - damping);
            float y = s + feedback * low;
            line.Write(y);
            // `y` already includes the dry sample, so a mix of 1 still keeps the original sound.
            s = (1 - mix) * s + mix * y;
        }
    }
}

void Reverb(Buffer& b, float size, float damping, float mix) {
    // Four damped combs in parallel, then two all-passes in series (the classic room), with
    // delays tuned at 44.1 kHz and scaled to the buffer's rate; the right channel's are longer
    // by a few frames so stereo tails spread.
    static const int kCombs[4] = {1557, 1617, 1491, 1422};
    static const int kPasses[2] = {556, 225};
    double scale = b.Rate() / 44100.0;
    // Runs from 0.7 to 0.98; staying below 1 is what makes the comb tails die out.
    float feedback = 0.7f + 0.28f * std::clamp(size, 0.0f, 1.0f);
    damping = std::clamp(damping, 0.0f, 1.0f);
    for (int c = 0; c < b.Channels(); ++c) {
        std::vector<Line> combs, passes;
        // At 48000 Hz the first comb is 1694 frames long on the left and 1719 on the right.
        for (int d : kCombs) combs.emplace_back(static_cast<size_t>((d + 23 * c) * scale));
        for (int d : kPasses) passes.emplace_back(static_cast<size_t>((d + 23 * c) * scale));
        float low[4] = {0, 0, 0, 0};
        for (int i = 0; i < b.Frames(); ++i) {
            float& s = b.At(i, c);
            float in = s * 0.25f, wet = 0;
            for (int k = 0; k < 4; ++k) {
                float out = combs[k].Read();
                low[k] = out * (1 - damping) + low[k] * damping;
                combs[k].Write(in + low[k] * feedback);
                wet += out;
            }
            for (auto& p : passes) {
                float delayed = p.Read();
                float out = delayed - wet * 0.5f;
                p.Write(wet + delayed * 0.5f);
                wet = out;
            }
            s = (1 - mix) * s + mix * wet;
        }
    }
}

void FadeIn(Buffer& b, float seconds) {
    // A count of 0 skips the loop, so `i / n` has no zero divisor. Frame 0 becomes silent and
    // frame `n` is the first left unchanged.
    int n = b.FrameAt(seconds);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < b.Channels(); ++c) b.At(i, c) *= static_cast<float>(i) / n;
}

void FadeOut(Buffer& b, float seconds) {
    int n = b.FrameAt(seconds), frames = b.Frames();
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < b.Channels(); ++c) b.At(frames - 1 - i, c) *= static_cast<float>(i) / n;
}

void Normalize(Buffer& b, float peak) {
    float p = b.Peak();
    // Dividing by a peak at or near 0 would give an endless or enormous gain.
    if (p > 1e-9f) Gain(b, peak / p);
}

void Mix(Buffer& into, const Buffer& from, float at, float gain, float pan) {
    QB_ASSERT(into.Rate() == from.Rate(), "mixing buffers of different rates");
    if (into.Rate() != from.Rate()) return;
    int offset = into.FrameAt(at);
    int n = std::min(from.Frames(), into.Frames() - offset);
    // A balance: at the centre both channels are whole; towards a side the far one fades out
    // (on a sine law) and the near one stays whole.
    double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kTwoPi / 8.0;
    // At pan 0.5 `left` is about 0.54 and `right` about 1.31, which the min below holds at 1.
    float left = static_cast<float>(std::cos(angle) * std::sqrt(2.0)),
          right = static_cast<float>(std::sin(angle) * std::sqrt(2.0));
    for (int i = 0; i < n; ++i) {
        if (into.Channels() == 1) {
            float v = from.At(i, 0);
            if (from.Channels() == 2) v = 0.5f * (v + from.At(i, 1));
            into.At(offset + i) += gain * v;
        } else {
            // A mono source has only channel 0, so both sides read the same sample.
            float l = from.At(i, 0), r = from.At(i, from.Channels() - 1);
            into.At(offset + i, 0) += gain * l * std::min(1.0f, left);
            into.At(offset + i, 1) += gain * r * std::min(1.0f, right);
        }
    }
}

void MakeLoopable(Buffer& b, float crossfade) {
    // At most half the buffer, so the head being rewritten never overlaps the tail being read.
    int frames = b.Frames(), x = std::min(b.FrameAt(crossfade), frames / 2);
    if (x <= 0) return;
    int keep = frames - x;
    for (int i = 0; i < x; ++i) {
        double u = (i + 0.5) / x;
        float in = static_cast<float>(std::sin(u * kTwoPi / 4)), out = static_cast<float>(std::cos(u * kTwoPi / 4));
        // With 1000 frames and a crossfade of 100, frame 0 becomes almost wholly old frame 900,
        // which followed frame 899, the new last one. The squares of the two weights add up to 1,
        // which holds the power of unrelated sounds steady.
        for (int c = 0; c < b.Channels(); ++c) b.At(i, c) = b.At(i, c) * in + b.At(keep + i, c) * out;
    }
    b.Samples().resize(static_cast<size_t>(keep) * b.Channels());
}
}   // namespace Synth
