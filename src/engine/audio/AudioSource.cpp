/*
 * Turns a component's settings into play requests and keeps the handles of the voices it gets, one
 * for the main clip and a list for one-shots. AudioSystem reads the public fields through the
 * owner pointer while a sound lasts, so changing a field needs no call here.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

float RolloffGain(AudioRolloffMode mode, float distance, float minDistance, float maxDistance) {
    // The floor keeps the division at the end away from zero, and the next line keeps the range
    // from turning inside out.
    minDistance = std::max(minDistance, 1e-3f);
    maxDistance = std::max(maxDistance, minDistance);
    if (!(distance > minDistance)) return 1.0f;   // NaN too
    float d = std::min(distance, maxDistance);
    // With min 1 and max 11, a distance of 6 gives 1 - 5/10 = 0.5. An empty range drops straight
    // to 0 past min.
    if (mode == AudioRolloffMode::Linear)
        return maxDistance > minDistance ? 1.0f - (d - minDistance) / (maxDistance - minDistance) : 0.0f;
    return minDistance / d;
}

// A busy slot points back at its source, so the voices are given up before the source goes.
AudioSource::~AudioSource() { Stop(); }

void AudioSource::OnEnable() { AudioSystem::Attach(GetScene()); }

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() { Begin(0); }

void AudioSource::PlayDelayed(float seconds) { Begin(std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f); }

void AudioSource::Begin(float delay) {
    // Returning here leaves a sound that is already playing untouched.
    if (!clip || !ActiveAndEnabled()) return;
    PlayRequest r;
    r.owner = this;
    r.clip = clip;
    r.delay = delay;
    r.priority = priority;
    // The new handle must replace the old one, which goes stale on a restart. If no voice was
    // found, the stored handle is stale and later calls on it do nothing.
    main_ = AudioSystem::Restart(main_, r);
}

void AudioSource::Stop() {
    AudioSystem::Stop(main_);
    main_ = {};
    for (auto h : oneShots_) AudioSystem::Stop(h);
    oneShots_.clear();
}

void AudioSource::Pause() {
    AudioSystem::SetUserPaused(main_, true);
    for (auto h : oneShots_) AudioSystem::SetUserPaused(h, true);
}

void AudioSource::UnPause() {
    AudioSystem::SetUserPaused(main_, false);
    for (auto h : oneShots_) AudioSystem::SetUserPaused(h, false);
}

bool AudioSource::IsPlaying() const {
    return AudioSystem::State(main_) != VoiceState::Stopped && !AudioSystem::UserPaused(main_);
}

float AudioSource::Time() const { return static_cast<float>(AudioSystem::Offset(main_)); }

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!oneShot || !ActiveAndEnabled()) return;
    // Finished shots are dropped before adding one, so the list does not grow with every shot ever
    // played.
    PruneOneShots();
    PlayRequest r;
    r.owner = this;
    r.clip = oneShot;
    r.volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f;
    r.oneShot = true;
    r.priority = priority;
    VoiceHandle h = AudioSystem::Play(r);
    if (AudioSystem::Holds(h)) oneShots_.push_back(h);
}

void AudioSource::PlayClipAtPoint(AudioClip* clip, glm::vec3 position, float volume) {
    // With no owner and no handle kept, no source can stop this sound; it ends by itself or loses
    // its voice.
    PlayRequest r;
    r.clip = clip;
    r.volumeScale = std::isfinite(volume) ? std::max(0.0f, volume) : 1.0f;
    r.oneShot = true;
    r.atPoint = true;
    r.point = position;
    AudioSystem::Play(r);
}

void AudioSource::PruneOneShots() {
    std::erase_if(oneShots_, [](VoiceHandle h) { return AudioSystem::State(h) == VoiceState::Stopped; });
}
