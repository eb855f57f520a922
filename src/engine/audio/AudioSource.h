#pragma once
// A sound on a node: it plays a clip where the node is. Settings are public fields, read
// every frame while it plays (and at once by Play).
//
// Position and level: with `spatialBlend` 1 the sound comes from the node's direction as
// heard by the listener and fades with distance by `rolloffMode` between `minDistance` and
// `maxDistance`; with 0 it is plain stereo, centred and as loud anywhere; in between, the
// roll-off is mixed in by the blend and the sound widens towards all around. `spread` widens
// a positioned sound (degrees covered). Only mono clips take a direction; stereo clips keep
// their channels. A low-pass filter on the same node (AudioLowPassFilter) filters the sound.
//
// The source plays while its component is enabled and its node active: disabling it stops it.
#include <glm/vec3.hpp>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/scene/Component.h"

class AudioClip;

enum class AudioRolloffMode : int32_t {
    Logarithmic = 0,   ///< min/d: halves with each doubling of distance past min; constant past max
    Linear = 1,        ///< from 1 at min down to 0 at max
};

/// The distance gain of a roll-off model (1 inside `minDistance`).
float RolloffGain(AudioRolloffMode mode, float distance, float minDistance, float maxDistance);

class AudioSource final : public Component {
public:
    ~AudioSource() override;
    void OnEnable() override;
    void OnDisable() override;

    void Play();                       ///< the clip from its start; restarts a playing one
    void PlayDelayed(float seconds);   ///< the clip after `seconds` of real time
    void Stop();                       ///< the clip and every one-shot of this source
    void Pause();                      ///< holds the clip and one-shots where they are
    void UnPause();
    /// The clip is sounding or waiting out its delay (false when paused by Pause, true when
    /// held by the listener's pause).
    bool IsPlaying() const;
    float Time() const;   ///< s into the clip; 0 when not playing

    /// Plays `clip` once on another voice with this source's settings, over whatever it plays.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1);
    /// A fire-and-forget positioned sound (full 3D, logarithmic from 1 to 500 m).
    static void PlayClipAtPoint(AudioClip* clip, glm::vec3 position, float volume = 1);

    AudioClip* clip = nullptr;
    float volume = 1;   ///< 0..1
    float pitch = 1;    ///< playback rate: 2 an octave up; 0..8
    bool loop = false;
    bool mute = false;
    float spatialBlend = 0;   ///< 0 plain stereo … 1 positioned
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float minDistance = 1;              ///< m: full level inside
    float maxDistance = 500;            ///< m: linear roll-off reaches 0; logarithmic stops falling
    float spread = 0;                   ///< degrees a positioned sound covers, 0..360
    int priority = 128;                 ///< 0 most important … 256 least, for voices running out
    bool ignoreListenerPause = false;   ///< keeps playing through AudioSystem::SetPaused (UI sounds)

private:
    void Begin(float delay);
    void PruneOneShots();

    VoiceHandle main_;
    std::vector<VoiceHandle> oneShots_;
};
