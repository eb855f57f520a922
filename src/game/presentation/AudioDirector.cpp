#include "game/presentation/AudioDirector.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/scene/Time.h"
#include "game/core/Settings.h"

void AudioDirector::SetMasterVolume(float volume) { AudioListener::SetVolume(std::clamp(volume, 0.0f, 1.0f)); }
float AudioDirector::MasterVolume() { return AudioListener::Volume(); }
void AudioDirector::SetPaused(bool paused) { AudioListener::SetPaused(paused); }
bool AudioDirector::Paused() { return AudioListener::Paused(); }

void AudioDirector::Init(GameAssets* record) { assets = record; }

void AudioDirector::Play(SoundId /*id*/, glm::vec3 /*pos*/, float /*volume*/) {}
void AudioDirector::PlayUi(SoundId /*id*/, float /*volume*/) {}
void AudioDirector::PlayShot(bool, glm::vec3, uint64_t, float, float, bool) {}
void AudioDirector::Footstep(glm::vec3 /*pos*/, float /*volume*/) {}

void AudioDirector::Deafen(float amount) { deafen = std::max(deafen, std::clamp(1.2f * amount, 0.0f, 1.0f)); }

void AudioDirector::SlowMo(bool on) {
    if (on && !slow) PlayUi(SoundId::Effort, 0.9f);
    slow = on;
}

void AudioDirector::Update() {
    float dt = Time::unscaledDeltaTime;
    deafen = std::max(0.0f, deafen - 0.2f * dt);
    SetMasterVolume(Settings::Sound() ? 1 - 0.45f * std::clamp(deafen, 0.0f, 1.0f) : 0.0f);
}
