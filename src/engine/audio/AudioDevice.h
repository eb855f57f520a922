#pragma once
// engine/audio/AudioDevice.h — the mixer behind the audio components. No OpenAL type leaks out.
//
// Both backends mix with OpenAL Soft and its EFX filters:
//   - the output device plays through the system's sound card (a mixer thread, real time);
//   - the loopback device (ALC_SOFT_loopback) mixes only when asked, into memory, at a chosen
//     rate: tests read it, `--audio-out` writes it to a WAV, and a silent one stands in when
//     the machine has no sound card.
// A device owns a fixed set of voices (0 .. VoiceCount()-1). A voice plays one clip, with its
// own gain, pitch, direction, spread, loop flag and low-pass filter; AudioSystem hands voices
// to sources. Clips are buffers the device holds, named by handles.
//
// Conventions: directions are in the listener's frame (+x right, +y up, +z ahead); a zero
// direction is centred. Mono clips are panned by direction; stereo clips play their two
// channels as they are. The master gain scales the whole mix.
#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <string>

struct ClipHandle {
    uint32_t index = 0, generation = 0;   ///< zero is none
    bool Valid() const { return generation != 0; }
    bool operator==(const ClipHandle&) const = default;
};

enum class AudioDeviceKind {
    Output,     ///< the sound card
    Loopback,   ///< mixes into memory when rendered (tests, --audio-out)
    Silent,     ///< mixes into memory and throws it away: no sound card
};

enum class VoiceState { Stopped, Playing, Paused };

/// How a voice starts. Its pitch and loop flag are the ones last set with SetParams.
struct VoiceStart {
    ClipHandle clip;
    float delay = 0;       ///< s of real time before the clip begins (exact while the pitch holds)
    bool paused = false;   ///< armed but held: SetPaused(voice, false) starts it
};

/// What a voice sounds like; set every frame, applied when it changed.
struct VoiceParams {
    float gain = 1;                 ///< linear, before the master gain
    float pitch = 1;                ///< playback rate; 0.5 is an octave down
    glm::vec3 direction{0, 0, 0};   ///< listener frame; only its direction counts, zero is centred
    float spread = 0;               ///< radians the sound covers: 0 a point, 2π all around
    float lowPassGain = 1;          ///< broadband gain of the filter
    float lowPassGainHF = 1;        ///< high-frequency gain of the filter (1: no filter)
    bool loop = false;
    bool operator==(const VoiceParams&) const = default;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    virtual AudioDeviceKind Kind() const = 0;
    virtual const std::string& Name() const = 0;
    virtual int SampleRate() const = 0;   ///< Hz of the mix
    virtual int Channels() const = 0;     ///< of the mix: 1 or 2

    // clips
    /// Interleaved PCM, 1 or 2 channels, at `rate` Hz; none (zero handle) if it is refused.
    virtual ClipHandle CreateClip(std::span<const float> pcm, int channels, int rate) = 0;
    virtual ClipHandle CreateClip(std::span<const int16_t> pcm, int channels, int rate) = 0;
    /// Stops the voices that play it, then frees it.
    virtual void DestroyClip(ClipHandle clip) = 0;

    // voices
    virtual int VoiceCount() const = 0;
    /// Stops the voice and starts it on `start.clip`; a clip that is gone leaves it stopped.
    /// Set the voice's params first: the clip starts with them.
    virtual void Start(int voice, const VoiceStart& start) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetPaused(int voice, bool paused) = 0;
    virtual VoiceState State(int voice) = 0;   ///< Playing includes the delay before the clip
    virtual double Offset(int voice) = 0;      ///< s into the clip; 0 during the delay
    virtual void SetParams(int voice, const VoiceParams& params) = 0;

    // the whole mix
    virtual void SetMasterGain(float gain) = 0;
    virtual void SetDevicePaused(bool paused) = 0;   ///< the application left the foreground
    /// The filter's high-frequency gain that puts its −3 dB point at `cutoffHz`.
    virtual float LowPassGainHF(float cutoffHz) const = 0;
    /// Book-keeping between mixes (delayed loops); called every frame and by Render.
    virtual void Update() = 0;
    /// Loopback and silent devices: mixes `out.size() / Channels()` frames into `out`
    /// (interleaved float). Returns the frames mixed; the output device mixes on its own (0).
    virtual int Render(std::span<float> out) = 0;

protected:
    /// Whether a clip of `samples` interleaved samples can be played; one warning when not.
    /// Every backend accepts and refuses the same clips.
    static bool CheckClip(size_t samples, int channels, int rate);
};

struct LoopbackSettings {
    int sampleRate = 48000;
    int channels = 2;   ///< 1 or 2
    int voices = 64;
    bool limiter = false;   ///< soft-limit peaks above full scale (WAV output)
    bool silent = false;    ///< the stand-in for a missing sound card
};

/// The system's sound card (`name` empty: the default one); null when it cannot be opened.
std::unique_ptr<AudioDevice> CreateOpenAlDevice(const std::string& name = {}, int voices = 64);
/// A device that mixes into memory; null only when OpenAL itself is unusable.
std::unique_ptr<AudioDevice> CreateLoopbackDevice(const LoopbackSettings& settings = {});
