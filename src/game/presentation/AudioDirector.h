#pragma once
// Plays every sound of a scene by SoundId. A sound takes the oldest of a fixed pool of voices
// (cutting it if it still plays); positioned sounds behind walls are muffled, slow motion
// pitches new sounds down, and the deafened state after blasts closes a low-pass over the
// whole mix. Gunshot tails ring on one voice per shooter, so one shooter's tails cut each
// other instead of stealing the pool. Background layers: ambience, a tension loop that swells
// when hostiles fight, a tinnitus ring after blasts, and music from the house's music points
// that dies with the power.
//
// One per scene: the mission and lobby bootstraps create it and call Init with the asset
// record. The listener's gain and pause are the whole mix's; the director, the settings and
// the mission flow set them here. Sounds whose bank is missing or empty play nothing.
#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "game/presentation/SoundId.h"

struct GameAssets;
class AudioClip;
class AudioSource;
class AudioLowPassFilter;
class SoundBank;

class AudioDirector final : public Component {
public:
    static constexpr int Voices = 28;
    static constexpr int Rings = 6;
    static constexpr float TailDelay = 0.055f;   ///< s between a shot and its tail
    static constexpr float MusicVolume = 0.3f;

    /// An audio source and the low-pass filter on its node.
    struct Voice {
        AudioSource* src = nullptr;
        AudioLowPassFilter* lpf = nullptr;
    };
    /// One shooter's tail voice.
    struct Ring {
        Voice voice;
        uint64_t owner = 0;   ///< the shooter's id; 0 none
        int run = 0;          ///< shots in the current rapid run
        double last = -10;    ///< game time of the last shot
    };

    void Update() override;

    void Init(GameAssets* assets);
    /// A positioned sound.
    void Play(SoundId id, glm::vec3 pos, float volume);
    /// A sound that is not positioned (plain stereo).
    void PlayUi(SoundId id, float volume);
    /// A gunshot and its tail; `player` takes the operator's banks, `owner` names the shooter.
    void PlayShot(bool player, glm::vec3 pos, uint64_t owner, float pitch, float volume, bool suppressed);
    /// A step on the floor of the room at `pos`.
    void Footstep(glm::vec3 pos, float volume);
    void Deafen(float amount);   ///< deafen = max(deafen, clamp01(1.2 × amount))
    void SlowMo(bool on);

    /// The listener's master gain, 0..1.
    static void SetMasterVolume(float volume);
    static float MasterVolume();
    /// Pauses or resumes every sound.
    static void SetPaused(bool paused);
    static bool Paused();

    /// The ring for a shooter: its own, else the first idle for a second, else the next in turn.
    Ring& RingFor(uint64_t owner);
    /// The master low-pass cut-off for a deafened state and slow motion, Hz.
    static float MasterCutoff(float deafen, bool slow);

    // the pool
    std::array<Voice, Voices> voices{};
    int next = 0;
    std::array<Ring, Rings> rings{};
    int nextRing = 0;
    std::array<SoundBank*, static_cast<size_t>(SoundId::Count)> banks{};
    // background layers
    AudioSource* ambience = nullptr;
    AudioSource* tension = nullptr;
    AudioSource* ringing = nullptr;
    std::vector<Voice> music;   ///< one per music point of the house
    float musicPower = 1;       ///< 0..1: falls when the power is cut
    // the mix
    AudioLowPassFilter* master = nullptr;
    Node* listener = nullptr;
    float deafen = 0;    ///< 0..1, decays by 0.2 a second
    bool slow = false;   ///< slow motion: new sounds pitched to 0.72
    float tensionTarget = 0.12f;

private:
    void Emit(SoundBank& bank, glm::vec3 pos, float volume, float pitch, bool flat, float dull);
    void Emit(SoundBank& bank, AudioClip* clip, Voice& voice, glm::vec3 pos, float volume, float pitch, bool flat,
              float delay, float dull);
    SoundBank* Bank(SoundId id) const;
    Voice MakeVoice(const char* name);
    AudioSource* MakeLoop(AudioClip* clip, float volume);
    void UpdateMusic(float dt);
    bool Occluded(glm::vec3 pos) const;
};
