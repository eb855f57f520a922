// Both audio backends on OpenAL Soft: the sound card, and the loopback device that mixes into
// memory. What they share is all of it but the way the ALC device is opened and who drives
// the mix.
//
// How the device's promises map onto OpenAL:
//   - distances and roll-off are worked out by AudioSystem: the context runs with no distance
//     model and no Doppler; every source is listener-relative at unit distance in its
//     direction, and the spread is the source radius that covers that angle;
//   - a delayed start queues a buffer of silence of the delay's length ahead of the clip, so
//     the clip begins on the exact sample on any backend; a delayed loop queues a few copies
//     of the clip and turns looping on once the silence has played;
//   - the low-pass filter is the EFX one: a high shelf at 5 kHz whose gain there is gainHF
//     (and gainHF² above). LowPassGainHF sets gainHF to what a second-order low-pass at the
//     cut-off loses at 5 kHz; for cut-offs below about 3 kHz that puts the shelf's −3 dB point
//     at the cut-off and falls 12 dB an octave beyond it, like the low-pass it stands for.
#ifndef __EMSCRIPTEN__   // the browser build mixes with MixerDevice
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kMaxPitch = 8.0f;
constexpr float kShelfReferenceHz = 5000.0f;   // the EFX low-pass reference frequency
constexpr float kMinGainHF = 0.001f;           // the mixer clamps below this
// At 48 kHz a chunk is about 21 ms, which bounds how long Render can run past the end of a silence
// before Update sees it.
constexpr int kRenderChunk = 1024;             // frames mixed between book-keeping passes
constexpr float kLoopCoverSeconds = 0.5f;      // copies of a short clip queued behind a delay
constexpr int kMaxLoopCopies = 16;
constexpr double kMaxDelaySeconds = 60.0;

// Entry points fetched at run time. Ok asks for all four, so the filters are used as a set or not
// at all.
struct Efx {
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;
    bool Ok() const { return genFilters && deleteFilters && filteri && filterf; }
};

// A non-zero buffer marks the slot as in use. The generation outlives the clip, so handles to an
// earlier clip fail once the slot is filled again.
struct ClipSlot {
    ALuint buffer = 0;
    uint32_t generation = 0;
    ALenum format = 0;
    int channels = 0, rate = 0, frames = 0, bytesPerFrame = 0;
};

// Each voice owns its source, its filter (0 without EFX) and a buffer for its own silence. The
// clip's buffer belongs to the ClipSlot and may be queued on several voices.
struct Voice {
    ALuint source = 0, filter = 0, silence = 0;
    ClipHandle clip;
    // Length of the queued silence in frames at the clip's rate, which Offset subtracts while the
    // silence is still in the queue.
    int silenceFrames = 0;
    bool silenceQueued = false;   // the delay is still ahead of (or in) the mix
    bool wantLoop = false;        // what the params asked for, applied once the delay is past
    bool armed = false;           // started paused: queued but never played
    // The parameters last sent to the source. Source settings survive Stop and Start, so SetParams
    // can compare against these and send just the differences.
    VoiceParams applied;
    bool appliedValid = false;
};

class OpenAlDevice final : public AudioDevice {
public:
    // Takes over the device and context and frees them in the destructor. The context is made
    // current first because the al calls after it act on the current context.
    OpenAlDevice(AudioDeviceKind kind, ALCdevice* device, ALCcontext* context, std::string name, int channels,
                 int voices)
        : kind_(kind), device_(device), context_(context), name_(std::move(name)), channels_(channels) {
        alcMakeContextCurrent(context_);
        ALCint rate = 0;
        alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
        rate_ = rate > 0 ? rate : 48000;
        alDistanceModel(AL_NONE);
        alDopplerFactor(0.0f);
        alListenerf(AL_GAIN, 1.0f);
        floatClips_ = alIsExtensionPresent("AL_EXT_FLOAT32");
        radius_ = alIsExtensionPresent("AL_EXT_SOURCE_RADIUS");
        if (alcIsExtensionPresent(device_, "ALC_EXT_EFX")) {
            efx_.genFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
            efx_.deleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
            efx_.filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
            efx_.filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
        }
        if (!efx_.Ok()) QB_WARN("Audio", "the mixer has no EFX filters; low-pass filters only scale the gain");
        if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) {
            pauseDevice_ = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device_, "alcDevicePauseSOFT"));
            resumeDevice_ = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
        }
        // render_ stays null for a sound card, which makes Render return 0 there.
        if (kind_ != AudioDeviceKind::Output)
            render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device_, "alcRenderSamplesSOFT"));

        alGetError();
        for (int i = 0; i < voices; ++i) {
            Voice v;
            alGenSources(1, &v.source);
            // Sources can run out before the requested count is reached. The device then works
            // with those it got, and VoiceCount reports that smaller number.
            if (alGetError() != AL_NO_ERROR) break;
            alGenBuffers(1, &v.silence);
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(v.source, AL_POSITION, 0, 0, 0);
            if (efx_.Ok()) {
                efx_.genFilters(1, &v.filter);
                efx_.filteri(v.filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            }
            voices_.push_back(v);
        }
        // Room for the silence before a delayed start (a second of 16-bit stereo at 48 kHz):
        // the delays that sound travel gives never make a shot allocate.
        scratch_.reserve(48000 * 4);
        alGetError();
    }

    // OpenAL refuses to delete a buffer still attached to a source, so each source is stopped and
    // emptied before the buffers go. The context is released before it is destroyed, and the
    // device closes last.
    ~OpenAlDevice() override {
        Current();
        for (auto& v : voices_) {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
            alDeleteBuffers(1, &v.silence);
            if (v.filter) efx_.deleteFilters(1, &v.filter);
        }
        for (auto& c : clips_)
            if (c.buffer) alDeleteBuffers(1, &c.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    AudioDeviceKind Kind() const override { return kind_; }
    const std::string& Name() const override { return name_; }
    int SampleRate() const override { return rate_; }
    int Channels() const override { return channels_; }

    ClipHandle CreateClip(std::span<const float> pcm, int channels, int rate) override {
        if (!CheckClip(pcm.size(), channels, rate)) return {};
        if (floatClips_)
            return Upload(pcm.data(), pcm.size() * sizeof(float),
                          channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32, channels, rate,
                          static_cast<int>(pcm.size()) / channels, channels * 4);
        // Without float support the samples go up as 16-bit. The clamp keeps loud samples from
        // wrapping to the opposite sign: 1.5 becomes 32767, and 0.5 becomes 16384.
        std::vector<int16_t> shorts(pcm.size());
        for (size_t i = 0; i < pcm.size(); ++i)
            shorts[i] = static_cast<int16_t>(std::lround(std::clamp(pcm[i], -1.0f, 1.0f) * 32767.0f));
        return CreateClip(shorts, channels, rate);
    }

    ClipHandle CreateClip(std::span<const int16_t> pcm, int channels, int rate) override {
        if (!CheckClip(pcm.size(), channels, rate)) return {};
        return Upload(pcm.data(), pcm.size() * sizeof(int16_t), channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                      channels, rate, static_cast<int>(pcm.size()) / channels, channels * 2);
    }

    void DestroyClip(ClipHandle clip) override {
        ClipSlot* slot = Slot(clip);
        if (!slot) return;
        Current();
        // A voice that has played to its end still holds the clip's handle and buffer until it is
        // stopped, so this loop detaches finished voices as well as sounding ones. Deleting the
        // buffer would fail otherwise.
        for (int i = 0; i < VoiceCount(); ++i)
            if (voices_[i].clip == clip) Stop(i);
        alDeleteBuffers(1, &slot->buffer);
        slot->buffer = 0;
        freeClips_.push_back(clip.index);
    }

    int VoiceCount() const override { return static_cast<int>(voices_.size()); }

    // Stops the voice before checking the clip, so a stale handle still ends the old sound. A
    // delayed start reads the pitch and loop flag of the last SetParams, which should therefore
    // come before it.
    void Start(int voice, const VoiceStart& start) override {
        if (!ValidVoice(voice)) return;
        Current();
        Stop(voice);
        const ClipSlot* clip = Slot(start.clip);
        if (!clip) return;
        Voice& v = voices_[voice];
        v.clip = start.clip;
        float pitch = std::max(v.applied.pitch, 1e-3f);
        // The silence is played at the voice's pitch like the clip, so its length is scaled to
        // match: 0.5 s ahead of a 44.1 kHz clip at pitch 2 needs 44,100 frames, which pass in half
        // a second.
        double delayFrames = std::min<double>(start.delay, kMaxDelaySeconds) * clip->rate * pitch;
        v.silenceFrames = start.delay > 0 ? static_cast<int>(std::lround(delayFrames)) : 0;
        if (v.silenceFrames > 0) {
            scratch_.assign(static_cast<size_t>(v.silenceFrames) * clip->bytesPerFrame, 0);
            // The silence takes the clip's format and rate because buffers queued on one source
            // must share them. Zero bytes are silence in both the 16-bit and the float format.
            alBufferData(v.silence, clip->format, scratch_.data(), static_cast<ALsizei>(scratch_.size()), clip->rate);
            int copies = 1;
            if (v.wantLoop)
                copies = std::clamp(static_cast<int>(std::ceil(kLoopCoverSeconds * clip->rate / clip->frames)), 2,
                                    kMaxLoopCopies);
            ALuint queue[1 + kMaxLoopCopies];
            queue[0] = v.silence;
            for (int i = 1; i <= copies; ++i) queue[i] = clip->buffer;
            // Looping repeats the whole queue, so switching it on now would repeat the silence
            // too.
            alSourcei(v.source, AL_LOOPING, AL_FALSE);
            alSourceQueueBuffers(v.source, 1 + copies, queue);
            v.silenceQueued = true;
        } else {
            alSourcei(v.source, AL_BUFFER, static_cast<ALint>(clip->buffer));
            alSourcei(v.source, AL_LOOPING, v.wantLoop ? AL_TRUE : AL_FALSE);
        }
        // The source has not played yet, and OpenAL ignores a pause in that state, so the flag
        // holds the start back until SetPaused releases it.
        if (start.paused)
            v.armed = true;
        else
            alSourcePlay(v.source);
        alGetError();
    }

    // The source must be stopped before its buffer can be changed; setting buffer 0 also empties
    // the queue. The applied parameters and wantLoop are kept for the next Start.
    void Stop(int voice) override {
        if (!ValidVoice(voice)) return;
        Current();
        Voice& v = voices_[voice];
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.clip = {};
        v.silenceQueued = v.armed = false;
        v.silenceFrames = 0;
    }

    void SetPaused(int voice, bool paused) override {
        if (!ValidVoice(voice)) return;
        Current();
        Voice& v = voices_[voice];
        if (v.armed) {
            if (!paused) {
                v.armed = false;
                alSourcePlay(v.source);
            }
            return;
        }
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // Both calls check the state first: alSourcePlay on a playing source starts it over, and
        // on a stopped one it would replay a finished sound.
        if (paused && state == AL_PLAYING) alSourcePause(v.source);
        if (!paused && state == AL_PAUSED) alSourcePlay(v.source);
    }

    VoiceState State(int voice) override {
        if (!ValidVoice(voice)) return VoiceState::Stopped;
        Current();
        Voice& v = voices_[voice];
        // The handle tells a voice in use from an empty one, but it is not cleared when a sound
        // ends by itself, so the source's own state decides the rest.
        if (!v.clip.Valid()) return VoiceState::Stopped;
        if (v.armed) return VoiceState::Paused;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return VoiceState::Playing;
        if (state == AL_PAUSED) return VoiceState::Paused;
        return VoiceState::Stopped;
    }

    double Offset(int voice) override {
        if (!ValidVoice(voice)) return 0;
        Current();
        Voice& v = voices_[voice];
        const ClipSlot* clip = Slot(v.clip);
        if (!clip || v.armed) return 0;
        ALint offset = 0;
        alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
        // The offset runs over the whole queue. With 1000 frames of silence and a 4000-frame clip,
        // 6500 becomes 5500 and then frame 1500 of the second copy. After Update removes the
        // silence, it counts from the clip alone.
        if (v.silenceQueued) offset -= v.silenceFrames;
        if (offset <= 0) return 0;
        return static_cast<double>(offset % clip->frames) / clip->rate;
    }

    void SetParams(int voice, const VoiceParams& p) override {
        if (!ValidVoice(voice)) return;
        Voice& v = voices_[voice];
        if (v.appliedValid && v.applied == p) return;
        Current();
        // This is a reference, so v.applied may be overwritten only after the last comparison
        // below.
        const VoiceParams& old = v.applied;
        bool all = !v.appliedValid;
        // With EFX the filter carries lowPassGain; without it the value is folded into the source
        // gain, so the overall level still follows.
        float gain = std::max(0.0f, p.gain) * (efx_.Ok() ? 1.0f : std::max(0.0f, p.lowPassGain));
        if (all || p.gain != old.gain || p.lowPassGain != old.lowPassGain) alSourcef(v.source, AL_GAIN, gain);
        if (all || p.pitch != old.pitch) alSourcef(v.source, AL_PITCH, std::clamp(p.pitch, 0.0f, kMaxPitch));
        if (all || p.direction != old.direction || p.spread != old.spread) ApplyDirection(v, p.direction, p.spread);
        if (all || p.loop != old.loop) {
            v.wantLoop = p.loop;
            // While the silence is queued the wish is only noted in wantLoop, and Update applies
            // it once the silence is gone.
            if (!v.silenceQueued) alSourcei(v.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        }
        if (efx_.Ok() && (all || p.lowPassGain != old.lowPassGain || p.lowPassGainHF != old.lowPassGainHF)) {
            float g = std::clamp(p.lowPassGain, 0.0f, 1.0f), hf = std::clamp(p.lowPassGainHF, 0.0f, 1.0f);
            if (g >= 1.0f && hf >= 1.0f) {
                alSourcei(v.source, AL_DIRECT_FILTER, AL_FILTER_NULL);
            } else {
                // Both values must be set before the filter is attached: the source keeps a copy,
                // so later changes to the filter object alone would not be heard.
                efx_.filterf(v.filter, AL_LOWPASS_GAIN, g);
                efx_.filterf(v.filter, AL_LOWPASS_GAINHF, hf);
                alSourcei(v.source, AL_DIRECT_FILTER, static_cast<ALint>(v.filter));   // copies the filter
            }
        }
        v.applied = p;
        v.appliedValid = true;
        alGetError();
    }

    void SetMasterGain(float gain) override {
        if (gain == masterGain_) return;
        Current();
        masterGain_ = gain;
        alListenerf(AL_GAIN, std::max(0.0f, gain));
    }

    void SetDevicePaused(bool paused) override {
        if (paused == devicePaused_) return;
        devicePaused_ = paused;
        // A sound card is halted through the driver, whereas a rendered device needs just the
        // flag, as Render then writes silence and leaves the mix where it was.
        if (kind_ == AudioDeviceKind::Output) {
            if (paused && pauseDevice_) pauseDevice_(device_);
            if (!paused && resumeDevice_) resumeDevice_(device_);
        }
    }

    float LowPassGainHF(float cutoffHz) const override {
        // The result is 1 from 20 kHz up and for NaN, which lets SetParams drop the filter if the
        // gain is full too. A cut-off of 1000 Hz gives a ratio of 5 and 1 / sqrt(626), about 0.04.
        if (!(cutoffHz < 20000.0f)) return 1.0f;
        // Lose at the shelf's reference what a second-order low-pass at the cut-off loses there.
        float ratio = kShelfReferenceHz / std::max(cutoffHz, 1.0f);
        return std::max(kMinGainHF, 1.0f / std::sqrt(1.0f + ratio * ratio * ratio * ratio));
    }

    // Has to run regularly while delayed loops are waiting: if their queued copies run out first,
    // the source stops. Render calls it for itself before each chunk.
    void Update() override {
        Current();
        for (auto& v : voices_) {
            if (!v.silenceQueued || v.armed) continue;
            ALint processed = 0;
            alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
            if (processed < 1) continue;
            ALuint done = 0;
            // The silence is first in the queue, so taking one buffer removes exactly that. What
            // remains is copies of the clip, and looping over them repeats the clip without a gap.
            alSourceUnqueueBuffers(v.source, 1, &done);
            v.silenceQueued = false;
            if (v.wantLoop) alSourcei(v.source, AL_LOOPING, AL_TRUE);
        }
        alGetError();
    }

    int Render(std::span<float> out) override {
        if (!render_ || channels_ <= 0) return 0;
        int frames = static_cast<int>(out.size() / channels_);
        if (devicePaused_) {
            std::fill(out.begin(), out.begin() + static_cast<ptrdiff_t>(frames) * channels_, 0.0f);
            return frames;
        }
        for (int done = 0; done < frames;) {
            // A request for 2500 frames is mixed as 1024, 1024 and 452, with the queues tended
            // before each part.
            int n = std::min(kRenderChunk, frames - done);
            Update();
            render_(device_, out.data() + static_cast<size_t>(done) * channels_, n);
            done += n;
        }
        return frames;
    }

private:
    // The current context is shared by the whole process, so another device may have replaced it
    // since the last call; al calls would then reach that device's objects.
    void Current() const {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }
    bool ValidVoice(int voice) const { return voice >= 0 && voice < VoiceCount(); }
    ClipSlot* Slot(ClipHandle h) {
        if (!h.Valid() || h.index >= clips_.size()) return nullptr;
        ClipSlot& s = clips_[h.index];
        // Between destruction and reuse the slot still has the old generation, so the zero buffer
        // is what turns the old handle away.
        return s.buffer && s.generation == h.generation ? &s : nullptr;
    }

    ClipHandle Upload(const void* data, size_t bytes, ALenum format, int channels, int rate, int frames,
                      int bytesPerFrame) {
        Current();
        // Clears errors left by earlier calls, so the check below reports on this upload alone. A
        // refused clip takes no slot.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, format, data, static_cast<ALsizei>(bytes), rate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            QB_WARN("Audio", "the mixer refused a clip of {} frames at {} Hz", frames, rate);
            return {};
        }
        uint32_t index;
        if (!freeClips_.empty()) {
            index = freeClips_.back();
            freeClips_.pop_back();
        } else {
            index = static_cast<uint32_t>(clips_.size());
            clips_.emplace_back();
        }
        ClipSlot& s = clips_[index];
        // Read before the slot is overwritten as a whole. A new slot's first clip gets generation
        // 1, and the next clip in the same slot gets 2.
        uint32_t generation = s.generation + 1;
        s = {buffer, generation, format, channels, rate, frames, bytesPerFrame};
        return {index, generation};
    }

    void ApplyDirection(Voice& v, glm::vec3 d, float spread) {
        float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A direction without length is taken as straight ahead, which avoids dividing by zero.
        if (len < 1e-6f) d = {0, 0, 1}, len = 1;
        // Listener frame (+z ahead) to OpenAL's (−z ahead), at unit distance.
        alSource3f(v.source, AL_POSITION, d.x / len, d.y / len, -d.z / len);
        if (!radius_) return;
        // The mixer spreads a source of radius r seen from distance 1 over 2·asin(r) radians,
        // and over 2π − π/r once the listener is inside it.
        spread = std::clamp(spread, 0.0f, 2 * kPi);
        // Inverts the two formulas above. A spread of pi / 2 gives radius 0.707, both branches
        // meet at radius 1 for pi, and 3 pi / 2 gives 2. Near a full circle the radius would grow
        // without bound, so it is capped at 10,000.
        float r = spread <= kPi ? std::sin(spread / 2) : std::min(1e4f, kPi / std::max(2 * kPi - spread, 1e-4f));
        alSourcef(v.source, AL_SOURCE_RADIUS, r);
    }

    AudioDeviceKind kind_;
    ALCdevice* device_;
    ALCcontext* context_;
    std::string name_;
    int channels_;
    int rate_ = 48000;
    bool floatClips_ = false, radius_ = false;
    Efx efx_;
    LPALCDEVICEPAUSESOFT pauseDevice_ = nullptr;
    LPALCDEVICERESUMESOFT resumeDevice_ = nullptr;
    LPALCRENDERSAMPLESSOFT render_ = nullptr;
    bool devicePaused_ = false;
    float masterGain_ = 1;
    std::vector<Voice> voices_;
    std::vector<ClipSlot> clips_;
    std::vector<uint32_t> freeClips_;
    // Holds the zeros for delayed starts and keeps its capacity between them.
    std::vector<uint8_t> scratch_;
};
}   // namespace

// An empty name opens the system's default device. Until the OpenAlDevice takes over, each failure
// has to close what was opened before it.
std::unique_ptr<AudioDevice> CreateOpenAlDevice(const std::string& name, int voices) {
    ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!device) return nullptr;
    // The rate is a request that the driver may not meet, which is why the constructor reads back
    // the real one.
    const ALCint attrs[] = {ALC_FREQUENCY, 48000, 0};
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    const ALCchar* label = nullptr;
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
        label = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    if (!label) label = alcGetString(device, ALC_DEVICE_SPECIFIER);
    return std::make_unique<OpenAlDevice>(AudioDeviceKind::Output, device, context, label ? label : "output", 2,
                                          std::max(1, voices));
}

std::unique_ptr<AudioDevice> CreateLoopbackDevice(const LoopbackSettings& settings) {
    // The extension is looked up with a null device because none is open yet at this point.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    if (!open || !supported) return nullptr;
    ALCdevice* device = open(nullptr);
    if (!device) return nullptr;
    int channels = settings.channels == 1 ? 1 : 2;
    int rate = std::clamp(settings.sampleRate, 8000, 192000);
    ALCenum layout = channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
    // The layout and rate are tested before the context is made, since a loopback device can mix
    // only in formats it supports.
    if (!supported(device, rate, layout, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        return nullptr;
    }
    // Key and value pairs ended by a zero. The sample type has to be float because Render hands
    // the mixer a float buffer, and the channel layout must match the count given to OpenAlDevice,
    // which sizes that buffer by it.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            layout,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            rate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT,
                            settings.limiter ? ALC_TRUE : ALC_FALSE,
                            0};
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    auto kind = settings.silent ? AudioDeviceKind::Silent : AudioDeviceKind::Loopback;
    return std::make_unique<OpenAlDevice>(kind, device, context, settings.silent ? "silent" : "loopback", channels,
                                          std::max(1, settings.voices));
}
#endif   // __EMSCRIPTEN__
