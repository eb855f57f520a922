/*
 * Keeps AudioSystem's listener list in step with this component, which joins when enabled and
 * leaves when disabled or destroyed, and forwards volume and pause to the system-wide mix.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

AudioListener::~AudioListener() { AudioSystem::RemoveListener(this); }

void AudioListener::OnEnable() {
    AudioSystem::AddListener(this);
    AudioSystem::Attach(GetScene());
}

void AudioListener::OnDisable() { AudioSystem::RemoveListener(this); }

void AudioListener::SetVolume(float volume) { AudioSystem::SetMasterVolume(volume); }
float AudioListener::Volume() { return AudioSystem::MasterVolume(); }
void AudioListener::SetPaused(bool paused) { AudioSystem::SetPaused(paused); }
bool AudioListener::Paused() { return AudioSystem::Paused(); }
