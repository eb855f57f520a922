// The engine's own mixer. One lock guards the voices and clips: the output callback mixes
// under it, the game's thread changes them under it.
#include "engine/audio/MixerDevice.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#endif

namespace {
// The constants below set the bounds used later. The 60-second cap turns even an infinite delay
// into a finite frame count, 2,880,000 at 48 kHz.
constexpr float kPi = 3.14159265358979f;
constexpr float kMaxPitch = 8.0f;
constexpr float kShelfReferenceHz = 5000.0f;
constexpr float kMinGainHF = 0.001f;
constexpr double kMaxDelaySeconds = 60.0;

// A slot is reused after its clip is destroyed, so a handle is good only while live is set and the
// generations agree. frames counts sample groups, so 1000 stereo samples make 500 frames.
struct Clip {
    std::vector<float> pcm;   // interleaved
    int channels = 0, rate = 0, frames = 0;
    uint32_t generation = 0;
    bool live = false;
};

/// The shelf the OpenAL device's EFX low-pass is: RBJ high shelf, slope 1, gain A at f0 and
/// A² above it. Transposed direct form II, one state pair per channel.
struct Shelf {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1[2] = {0, 0}, z2[2] = {0, 0};
    bool active = false;
    float gainHF = -1;   // what the coefficients are for
    int rate = 0;

    // Recomputes the coefficients only when the gain or the rate has changed, which spares the
    // trigonometry on repeated SetParams calls. The filter state stays as it is, so a sounding
    // voice carries on through the change.
    void Set(float hf, int sampleRate) {
        if (hf == gainHF && sampleRate == rate) return;
        gainHF = hf, rate = sampleRate;
        // The floor keeps 1 / a finite when the requested gain is zero.
        float a = std::max(hf, kMinGainHF);
        // At an 8000 Hz output the 5 kHz reference lies above half the rate (5000 / 8000 = 0.625).
        // The cap at 0.49 keeps w0 below pi, where the filter is still defined.
        float w0 = 2 * kPi * std::min(kShelfReferenceHz / static_cast<float>(sampleRate), 0.49f);
        float cw = std::cos(w0), sw = std::sin(w0);
        // With slope 1 the first term drops out and rcpQ is the square root of 2, so alpha is
        // about 0.707 times sw.
        float rcpQ = std::sqrt((a + 1 / a) * (1 / 1.0f - 1) + 2);
        float alpha = sw / 2 * rcpQ;
        float sa2 = 2 * std::sqrt(a) * alpha;
        float n0 = a * ((a + 1) + (a - 1) * cw + sa2);
        float n1 = -2 * a * ((a - 1) + (a + 1) * cw);
        float n2 = a * ((a + 1) + (a - 1) * cw - sa2);
        float d0 = (a + 1) - (a - 1) * cw + sa2;
        float d1 = 2 * ((a - 1) - (a + 1) * cw);
        float d2 = (a + 1) - (a - 1) * cw - sa2;
        // Dividing by d0 makes the leading feedback coefficient 1, which Run relies on. With a =
        // 0.5 the gain is 1 at zero frequency and 0.25 at half the sample rate.
        b0 = n0 / d0, b1 = n1 / d0, b2 = n2 / d0, a1 = d1 / d0, a2 = d2 / d0;
    }
    // The order matters: y needs the old z1, and the new z1 needs the old z2. c picks the
    // channel's own state, 0 or 1.
    float Run(int c, float x) {
        float y = b0 * x + z1[c];
        z1[c] = b1 * x - a1 * y + z2[c];
        z2[c] = b2 * x - a2 * y;
        return y;
    }
    void Clear() { z1[0] = z1[1] = z2[0] = z2[1] = 0; }
};

// A voice with an empty clip handle is stopped. armed means started paused and not yet released,
// paused means held after that; either one keeps MixVoice from advancing the position or the
// delay.
struct Voice {
    ClipHandle clip;
    VoiceParams params;
    double position = 0;       // frames into the clip
    int64_t delayFrames = 0;   // output frames of silence still ahead
    bool paused = false, armed = false;
    Shelf shelf;
    float filterGain = 1, left = 0.7071f, right = 0.7071f;
};

class MixerDevice final : public AudioDevice {
public:
    MixerDevice(AudioDeviceKind kind, std::string name, int rate, int channels, int voices, bool limiter)
        : kind_(kind), name_(std::move(name)), rate_(rate), channels_(channels), limiter_(limiter) {
        voices_.resize(static_cast<size_t>(std::max(1, voices)));
        clips_.emplace_back();   // index 0 is none
    }
    // The callback uses the voices, clips and mutex, so the output must be closed before those
    // members are destroyed.
    ~MixerDevice() override { CloseOutput(); }

    AudioDeviceKind Kind() const override { return kind_; }
    const std::string& Name() const override { return name_; }
    int SampleRate() const override { return rate_; }
    int Channels() const override { return channels_; }

    ClipHandle CreateClip(std::span<const float> pcm, int channels, int rate) override {
        if (!CheckClip(pcm.size(), channels, rate)) return {};
        return Add(std::vector<float>(pcm.begin(), pcm.end()), channels, rate);
    }
    ClipHandle CreateClip(std::span<const int16_t> pcm, int channels, int rate) override {
        if (!CheckClip(pcm.size(), channels, rate)) return {};
        std::vector<float> f(pcm.size());
        // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
        for (size_t i = 0; i < pcm.size(); ++i) f[i] = pcm[i] / 32768.0f;
        return Add(std::move(f), channels, rate);
    }
    // Voices on this clip are stopped under the same lock, so the mix never meets freed samples. A
    // second call with the same handle finds no slot, and the index cannot enter the free list
    // twice.
    void DestroyClip(ClipHandle h) override {
        std::lock_guard lock(mutex_);
        Clip* c = Slot(h);
        if (!c) return;
        for (auto& v : voices_)
            if (v.clip == h) v.clip = {};
        c->pcm = {};
        c->live = false;
        free_.push_back(h.index);
    }

    int VoiceCount() const override { return static_cast<int>(voices_.size()); }

    // Restarts position, delay and filter state but keeps the parameters, pan and filter gain of
    // the last SetParams. A stale clip handle leaves the voice stopped, whatever it played before.
    void Start(int voice, const VoiceStart& start) override {
        if (!Valid(voice)) return;
        std::lock_guard lock(mutex_);
        Voice& v = voices_[voice];
        v.clip = Slot(start.clip) ? start.clip : ClipHandle{};
        v.position = 0;
        // The delay is counted in output frames, so pitch has no effect on it: 0.25 s at 48 kHz is
        // 12,000 frames.
        v.delayFrames = start.delay > 0 ? std::llround(std::min<double>(start.delay, kMaxDelaySeconds) * rate_) : 0;
        v.armed = start.paused;
        v.paused = false;
        v.shelf.Clear();
    }
    void Stop(int voice) override {
        if (!Valid(voice)) return;
        std::lock_guard lock(mutex_);
        voices_[voice].clip = {};
        voices_[voice].armed = voices_[voice].paused = false;
    }
    void SetPaused(int voice, bool paused) override {
        if (!Valid(voice)) return;
        std::lock_guard lock(mutex_);
        Voice& v = voices_[voice];
        if (!v.clip.Valid()) return;
        // An armed voice already counts as paused, so pausing it again changes nothing, and
        // unpausing just disarms it for the next mix to begin.
        if (v.armed) {
            if (!paused) v.armed = false;
            return;
        }
        v.paused = paused;
    }
    VoiceState State(int voice) override {
        if (!Valid(voice)) return VoiceState::Stopped;
        std::lock_guard lock(mutex_);
        const Voice& v = voices_[voice];
        if (!v.clip.Valid() || !Slot(v.clip)) return VoiceState::Stopped;
        return v.armed || v.paused ? VoiceState::Paused : VoiceState::Playing;
    }
    double Offset(int voice) override {
        if (!Valid(voice)) return 0;
        std::lock_guard lock(mutex_);
        const Voice& v = voices_[voice];
        const Clip* c = Slot(v.clip);
        if (!c || v.armed || v.delayFrames > 0) return 0;
        // MixVoice wraps the position at the start of the next frame, so between blocks it may lie
        // past the end. For a 1000-frame clip, position 1000.5 is reported as frame 0.5.
        return std::fmod(v.position, c->frames) / c->rate;
    }
    void SetParams(int voice, const VoiceParams& p) override {
        if (!Valid(voice)) return;
        std::lock_guard lock(mutex_);
        Voice& v = voices_[voice];
        v.params = p;
        float hf = std::clamp(p.lowPassGainHF, 0.0f, 1.0f);
        v.filterGain = std::clamp(p.lowPassGain, 0.0f, 1.0f);
        // At full high-frequency gain the shelf is bypassed; filterGain still applies, since
        // MixVoice multiplies it into the voice's gain.
        v.shelf.active = hf < 1.0f;
        if (v.shelf.active) v.shelf.Set(hf, rate_);
        Pan(v, p.direction, p.spread);
    }

    void SetMasterGain(float gain) override {
        std::lock_guard lock(mutex_);
        master_ = std::max(0.0f, gain);
    }
    void SetDevicePaused(bool paused) override {
        std::lock_guard lock(mutex_);
        devicePaused_ = paused;
#ifdef __EMSCRIPTEN__
        if (output_) SDL_PauseAudioDevice(output_, paused ? 1 : 0);
#endif
    }
    float LowPassGainHF(float cutoffHz) const override {
        // The negated test also sends a NaN cut-off to 1, meaning no filtering. A cut-off of 5000
        // Hz gives 0.707, and 2500 Hz gives 1 / sqrt(17), about 0.243.
        if (!(cutoffHz < 20000.0f)) return 1.0f;
        float ratio = kShelfReferenceHz / std::max(cutoffHz, 1.0f);
        return std::max(kMinGainHF, 1.0f / std::sqrt(1.0f + ratio * ratio * ratio * ratio));
    }
    void Update() override {}

    int Render(std::span<float> out) override {
        // The callback drives an output device; rendering here as well would move its voices on
        // twice.
        if (kind_ == AudioDeviceKind::Output) return 0;
        int frames = static_cast<int>(out.size() / channels_);
        Mix(out.data(), frames);
        return frames;
    }

    /// Mixes `frames` frames into `out` (interleaved, Channels() wide).
    void Mix(float* out, int frames) {
        std::lock_guard lock(mutex_);
        std::fill(out, out + static_cast<size_t>(frames) * channels_, 0.0f);
        // The buffer is cleared before this return, so a paused device yields silence while its
        // voices keep their positions and delays.
        if (devicePaused_) return;
        for (Voice& v : voices_) MixVoice(v, out, frames);
        for (size_t i = 0; i < static_cast<size_t>(frames) * channels_; ++i) {
            float s = out[i] * master_;
            // Below 0.9 samples pass unchanged. Above it the curve starts with slope 1, so there
            // is no corner, and bends towards 1: an input of 1.0 comes out as about 0.976.
            if (limiter_ && std::fabs(s) > 0.9f)
                s = std::copysign(0.9f + 0.1f * std::tanh((std::fabs(s) - 0.9f) * 10), s);
            out[i] = s;
        }
    }

#ifdef __EMSCRIPTEN__
    bool OpenOutput() {
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{}, have{};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 2048;
        want.callback = [](void* self, Uint8* stream, int bytes) {
            auto* d = static_cast<MixerDevice*>(self);
            d->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)) / d->channels_);
        };
        want.userdata = this;
        // SDL may change only the frequency; it converts the sample format and channel count
        // itself, so channels_ stays right and rate_ is taken from what was granted.
        output_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (!output_) return false;
        rate_ = have.freq;
        for (Voice& v : voices_)
            if (v.shelf.active) v.shelf.Set(std::clamp(v.params.lowPassGainHF, 0.0f, 1.0f), rate_);
        // SDL opens devices paused, so the callback first runs after this call, once rate_ and the
        // filters are settled.
        SDL_PauseAudioDevice(output_, 0);
        return true;
    }
#endif

private:
    void CloseOutput() {
#ifdef __EMSCRIPTEN__
        if (output_) SDL_CloseAudioDevice(output_);
        output_ = 0;
#endif
    }
    bool Valid(int voice) const { return voice >= 0 && voice < VoiceCount(); }
    // Callers hold mutex_, and the pointer is good only while they do, because Add may grow clips_
    // and move its elements.
    Clip* Slot(ClipHandle h) {
        if (!h.Valid() || h.index >= clips_.size()) return nullptr;
        Clip& c = clips_[h.index];
        return c.live && c.generation == h.generation ? &c : nullptr;
    }
    ClipHandle Add(std::vector<float> pcm, int channels, int rate) {
        std::lock_guard lock(mutex_);
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(clips_.size());
            clips_.emplace_back();
        }
        Clip& c = clips_[index];
        // The frame count must be taken before the samples are moved out of pcm.
        c.frames = static_cast<int>(pcm.size() / channels);
        c.pcm = std::move(pcm);
        c.channels = channels, c.rate = rate, c.live = true;
        ++c.generation;
        return {index, c.generation};
    }

    /// Constant-power panning across the listener's left-right axis; a wide source is pulled
    /// towards the centre, all the way at a full circle.
    void Pan(Voice& v, glm::vec3 d, float spread) {
        float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        float x = len < 1e-6f ? 0.0f : d.x / len;
        x *= 1.0f - std::clamp(spread, 0.0f, 2 * kPi) / (2 * kPi);
        float angle = (std::clamp(x, -1.0f, 1.0f) + 1) * kPi / 4;
        v.left = std::cos(angle), v.right = std::sin(angle);
    }

    void MixVoice(Voice& v, float* out, int frames) {
        Clip* c = Slot(v.clip);
        if (!c || v.armed || v.paused) return;
        const VoiceParams& p = v.params;
        float gain = std::max(0.0f, p.gain) * v.filterGain;
        // Clip frames advanced per output frame: a 44.1 kHz clip at pitch 2 into 48 kHz moves
        // 1.8375 frames each time.
        double step = std::clamp(p.pitch, 0.0f, kMaxPitch) * static_cast<double>(c->rate) / rate_;
        int i = 0;
        if (v.delayFrames > 0) {
            // With 700 frames of delay and blocks of 512, the first block is skipped whole and the
            // second starts at frame 188, so the start is exact to the frame.
            int wait = static_cast<int>(std::min<int64_t>(v.delayFrames, frames));
            v.delayFrames -= wait;
            i = wait;
        }
        const float* pcm = c->pcm.data();
        for (; i < frames; ++i) {
            // Checking before the read keeps f0 inside the clip. A finished voice drops its
            // handle, which State reports as stopped; a loop wraps with fmod because one step can
            // exceed a very short clip.
            if (v.position >= c->frames) {
                if (!p.loop) {
                    v.clip = {};
                    return;
                }
                v.position = std::fmod(v.position, c->frames);
            }
            int f0 = static_cast<int>(v.position);
            // The last frame blends into frame 0 when looping, which avoids a jump at the seam,
            // and otherwise into itself.
            int f1 = f0 + 1 < c->frames ? f0 + 1 : (p.loop ? 0 : f0);
            float t = static_cast<float>(v.position - f0);
            float l, r;
            if (c->channels == 1) {
                l = r = pcm[f0] + (pcm[f1] - pcm[f0]) * t;
            } else {
                l = pcm[2 * f0] + (pcm[2 * f1] - pcm[2 * f0]) * t;
                r = pcm[2 * f0 + 1] + (pcm[2 * f1 + 1] - pcm[2 * f0 + 1]) * t;
            }
            if (v.shelf.active) {
                l = v.shelf.Run(0, l);
                r = c->channels == 1 ? l : v.shelf.Run(1, r);
            }
            // Only mono clips on a stereo device are panned. Stereo clips keep their own two
            // sides, and a mono device takes their average.
            if (channels_ == 1) {
                out[i] += gain * (c->channels == 1 ? l : 0.5f * (l + r));
            } else if (c->channels == 1) {
                out[2 * i] += gain * v.left * l;
                out[2 * i + 1] += gain * v.right * l;
            } else {
                out[2 * i] += gain * l;
                out[2 * i + 1] += gain * r;
            }
            v.position += step;
        }
    }

    AudioDeviceKind kind_;
    std::string name_;
    int rate_, channels_;
    bool limiter_;
    std::mutex mutex_;
    std::vector<Voice> voices_;
    std::vector<Clip> clips_;
    std::vector<uint32_t> free_;
    float master_ = 1;
    bool devicePaused_ = false;
#ifdef __EMSCRIPTEN__
    SDL_AudioDeviceID output_ = 0;
#endif
};
}   // namespace

// A channel count other than 1 becomes stereo, which the mixing code depends on, as it handles one
// or two channels.
std::unique_ptr<AudioDevice> CreateMixerDevice(const LoopbackSettings& s) {
    auto kind = s.silent ? AudioDeviceKind::Silent : AudioDeviceKind::Loopback;
    return std::make_unique<MixerDevice>(kind, s.silent ? "silent" : "mixer", std::clamp(s.sampleRate, 8000, 192000),
                                         s.channels == 1 ? 1 : 2, s.voices, s.limiter);
}

#ifdef __EMSCRIPTEN__
std::unique_ptr<AudioDevice> CreateMixerOutputDevice(int voices) {
    auto device = std::make_unique<MixerDevice>(AudioDeviceKind::Output, "web audio", 48000, 2, voices, true);
    if (!device->OpenOutput()) return nullptr;
    return device;
}

// The browser build has no OpenAL: the engine's mixer stands behind both of the audio system's
// entry points.
std::unique_ptr<AudioDevice> CreateOpenAlDevice(const std::string&, int voices) {
    return CreateMixerOutputDevice(voices);
}
std::unique_ptr<AudioDevice> CreateLoopbackDevice(const LoopbackSettings& settings) {
    return CreateMixerDevice(settings);
}
#else
std::unique_ptr<AudioDevice> CreateMixerOutputDevice(int) { return nullptr; }
#endif
