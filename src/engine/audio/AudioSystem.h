#pragma once
// The process's audio: one device, its voices handed to playing sources, the listener, the
// master volume and the global pause. Built on first use.
//
// Usage rules:
//   - The application opens the device at start (AudioModule); without a sound card the game
//     runs silent on a silent loopback device, with one warning. Code that runs without the
//     application (tests) gets a silent device on first use, or installs its own with UseDevice.
//   - Sources and listeners bring the system up to date once per frame, after the after-update
//     pass (positions, gains, filters; voices that finished go back to the pool).
//   - A loopback device mixes only when asked: Advance(seconds) mixes that much and hands it to
//     the sink. The application advances it by the real frame time.
//   - Voices are few: when all are busy, a new sound takes the voice of the least important one
//     (highest priority number, the oldest among equals) unless every busy voice is more
//     important, in which case the new sound is not played.
#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/AudioDevice.h"

class AudioClip;
class AudioListener;
class AudioSource;
class Scene;

/// One sound on one voice; stale (and harmless) once the sound ended or lost its voice.
struct VoiceHandle {
    int voice = -1;
    uint32_t generation = 0;
    bool operator==(const VoiceHandle&) const = default;
};

/// What to play. The sound follows `owner` (its settings and node) unless `atPoint`.
struct PlayRequest {
    AudioSource* owner = nullptr;
    AudioClip* clip = nullptr;
    float delay = 0;   ///< s of real time
    float volumeScale = 1;
    bool oneShot = false;   ///< never loops; stopped with its owner
    bool atPoint = false;   ///< stays at `point` (with default 3D settings when no owner)
    glm::vec3 point{0};
    int priority = 128;
};

struct AudioStats {
    int voices = 0;        ///< the device's
    int busy = 0;          ///< playing or paused now
    int peak = 0;          ///< most busy at once since the device opened
    int64_t stolen = 0;    ///< sounds cut to free a voice
    int64_t dropped = 0;   ///< sounds not played for want of a voice
};

class AudioSystem {
public:
    // device
    /// Opens the sound card (`name` empty: the system default). Without one, logs one warning
    /// and runs on a silent device; returns whether a card was opened.
    static bool OpenOutput(const std::string& name = {});
    /// Replaces the device; every sound stops. Null leaves the system with no device at all.
    static void UseDevice(std::unique_ptr<AudioDevice> device);
    /// The device, a silent one made on first use when none was opened; null only if even that failed.
    static AudioDevice* Device();
    /// Changes whenever the device does (clips upload again).
    static uint32_t DeviceSerial();
    /// Stops every sound and closes the device (the next Device() makes a silent one).
    static void Close();

    // mixing to memory
    using Sink = std::function<void(std::span<const float> interleaved, int channels)>;
    static void SetSink(Sink sink);
    /// Loopback and silent devices: mixes `seconds` (in whole frames; the remainder carries over)
    /// and passes the blocks to the sink. Nothing for the output device.
    static void Advance(double seconds);

    /// Listener, sources and pool, once per frame (sources and listeners arrange it).
    static void Update();
    /// Makes `scene` bring the system up to date after its after-update pass.
    static void Attach(Scene& scene);

    // listener
    static void SetMasterVolume(float volume);   ///< 0..1, at once
    static float MasterVolume();
    /// Pauses every sound but those that ignore the listener's pause; resuming continues them.
    static void SetPaused(bool paused);
    static bool Paused();
    static void AddListener(AudioListener* listener);   ///< the latest enabled one hears
    static void RemoveListener(AudioListener* listener);
    static AudioListener* ActiveListener();

    // sounds
    static VoiceHandle Play(const PlayRequest& request);                          ///< stale handle when it cannot play
    static VoiceHandle Restart(VoiceHandle handle, const PlayRequest& request);   ///< on the same voice if still held
    static void Stop(VoiceHandle handle);
    static void SetUserPaused(VoiceHandle handle, bool paused);
    static VoiceState State(VoiceHandle handle);
    static bool Holds(VoiceHandle handle);   ///< the handle still names its sound
    static bool UserPaused(VoiceHandle handle);
    static double Offset(VoiceHandle handle);
    /// Pushes this sound's settings to its voice now rather than at the end of the frame.
    static void Refresh(VoiceHandle handle);

    static AudioStats Stats();
};
