#pragma once
// Plays every sound of a scene by SoundId, and runs the background layers and the mix: slow
// motion, the deafened state after blasts, and the overall listener volume. One per scene;
// the mission and lobby bootstraps create it and call Init with the asset record.
//
// The listener's gain and pause are the whole mix's; the director, the settings and the
// mission flow set them here. Sounds whose bank is missing play nothing: until the asset
// record carries sound banks every call is silent.
#include <cstdint>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "game/presentation/SoundId.h"

struct GameAssets;

class AudioDirector final : public Component {
public:
    void Update() override;

    void Init(GameAssets* assets);
    void Play(SoundId id, glm::vec3 pos, float volume);
    void PlayUi(SoundId id, float volume);
    void PlayShot(bool player, glm::vec3 pos, uint64_t owner, float pitch, float volume, bool suppressed);
    void Footstep(glm::vec3 pos, float volume);
    void Deafen(float amount);   ///< deafen = max(deafen, clamp01(1.2 × amount))
    void SlowMo(bool on);

    /// The listener's master gain, 0..1.
    static void SetMasterVolume(float volume);
    static float MasterVolume();
    /// Pauses or resumes every sound.
    static void SetPaused(bool paused);
    static bool Paused();

    float deafen = 0;    ///< 0..1, decays by 0.2 a second
    bool slow = false;   ///< slow motion: new sounds pitched to 0.72

private:
    GameAssets* assets = nullptr;
};
