/*
 * Maps playing sounds onto the voices of one device, with slot i describing voice i. Play gets a
 * voice from Acquire, StartOn fills the slot and pushes its parameters, and the caller receives a
 * voice number and generation that name the sound. Update then recomputes the parameters from the
 * owner and the active listener, and frees voices that have ended. Everything shares one State
 * without a lock, so calls belong on a single thread.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr int kMixBlock = 4096;   // frames per block handed to the sink

/// What a busy voice plays for whom.
struct Slot {
    bool busy = false;
    // Starts at 1 so a default handle's 0 does not match, and goes up with each Release to make
    // earlier handles stale.
    uint32_t generation = 1;
    AudioSource* owner = nullptr;
    bool oneShot = false;
    bool atPoint = false;
    glm::vec3 point{0};
    float volumeScale = 1;
    int priority = 128;
    uint64_t serial = 0;   // start order, for the oldest among equals
    // The two pauses are kept apart so that lifting one does not undo the other; a voice runs only
    // when both are false.
    bool userPaused = false;
    bool listenerPaused = false;
};

struct State {
    std::unique_ptr<AudioDevice> device;
    // Set once a device has been chosen or tried, so Device() does not repeat a failed attempt or
    // override a deliberate null.
    bool triedDefault = false;
    uint32_t serial = 0;
    std::vector<Slot> slots;
    uint64_t starts = 0;
    AudioSystem::Sink sink;
    // Fraction of a frame left over by Advance, in frames.
    double carry = 0;
    std::vector<float> block;
    float masterVolume = 1;
    bool paused = false;
    std::vector<AudioListener*> listeners;
    AudioStats stats;
};

// Kept for the whole process: clips held by static stores may be released after main returns.
State& S() {
    static State* s = new State;
    return *s;
}

/// Brings the system up to date once its scene has run its after-update pass.
class AudioFrameHook final : public SceneService {
public:
    void AfterLateUpdate() override { AudioSystem::Update(); }
};

// Swaps the device and resets what belongs to its voices: slots, carry and counters. Master
// volume, pause, listeners and sink stay as they are. Null just closes the current device.
void Install(std::unique_ptr<AudioDevice> device) {
    auto& s = S();
    if (s.device)
        for (int i = 0; i < static_cast<int>(s.slots.size()); ++i) s.device->Stop(i);
    s.device.reset();   // the old context goes before a new one is made current
    s.device = std::move(device);
    // Filters compare this number with their cached one and ask the new device for its gain when
    // it differs.
    ++s.serial;
    s.slots.assign(s.device ? s.device->VoiceCount() : 0, Slot{});
    s.carry = 0;
    s.stats = AudioStats{};
    s.stats.voices = static_cast<int>(s.slots.size());
    if (s.device) {
        s.device->SetMasterGain(s.masterVolume);
    }
}

// Finds the slot a handle names, or null when the voice is out of range, free or reused. Once
// voice 3 at generation 1 is released, its slot moves to generation 2 and the handle {3, 1} no
// longer matches.
Slot* Held(VoiceHandle h) {
    auto& s = S();
    if (h.voice < 0 || h.voice >= static_cast<int>(s.slots.size())) return nullptr;
    Slot& slot = s.slots[h.voice];
    return slot.busy && slot.generation == h.generation ? &slot : nullptr;
}

// Clears the slot, owner pointer included, but not the device's voice: the callers stop that first
// or have seen it stopped.
void Release(int voice) {
    Slot& slot = S().slots[voice];
    slot = Slot{.generation = slot.generation + 1};
}

// A sound without an owner has no such setting and obeys the global pause.
bool IgnoresPause(const Slot& slot) { return slot.owner && slot.owner->ignoreListenerPause; }

/// A free voice, or the one to take from a less (or equally) important sound; -1 if none.
int Acquire(int priority) {
    auto& s = S();
    int victim = -1;
    for (int i = 0; i < static_cast<int>(s.slots.size()); ++i) {
        Slot& slot = s.slots[i];
        if (!slot.busy) return i;
        if (s.device->State(i) == VoiceState::Stopped) {   // finished since the last update
            Release(i);
            return i;
        }
        // Among busy sounds of priority 128 (serial 5), 200 (serial 9) and 200 (serial 7), the
        // last is chosen: highest number first, then earliest start.
        if (victim < 0 || slot.priority > s.slots[victim].priority ||
            (slot.priority == s.slots[victim].priority && slot.serial < s.slots[victim].serial))
            victim = i;
    }
    // A victim at 200 yields to a request at 200 or below, while one at 201 is dropped. The first
    // test covers a device with no voices.
    if (victim < 0 || s.slots[victim].priority < priority) {
        ++s.stats.dropped;
        return -1;
    }
    s.device->Stop(victim);
    Release(victim);
    ++s.stats.stolen;
    return victim;
}

// Where and how the scene is heard. The defaults are the world's origin, no rotation and no
// filtering, used when there is no listener.
struct Ears {
    glm::vec3 position{0};
    glm::quat inverse{1, 0, 0, 0};
    float gain = 1, gainHF = 1;
};

Ears CurrentEars(const AudioDevice& device) {
    Ears e;
    AudioListener* l = AudioSystem::ActiveListener();
    if (!l) return e;
    Node& node = l->GetNode();
    e.position = node.Position();
    // The inverse rotation takes world directions into the listener's own frame.
    e.inverse = glm::inverse(node.Rotation());
    if (auto* f = node.GetComponent<AudioLowPassFilter>(); f && f->ActiveAndEnabled()) {
        e.gain = std::clamp(f->gain, 0.0f, 1.0f);
        e.gainHF = f->GainHF(device);
    }
    return e;
}

// Works out one voice's parameters from its slot, its owner's current settings and the listener.
// Without an owner, the defaults below stand: full 3D, logarithmic from 1 to 500.
VoiceParams ParamsFor(const Slot& slot, const Ears& ears, const AudioDevice& device) {
    VoiceParams p;
    const AudioSource* src = slot.owner;
    float volume = slot.volumeScale, blend = 1, minD = 1, maxD = 500, spreadDeg = 0;
    auto mode = AudioRolloffMode::Logarithmic;
    glm::vec3 position = slot.point;
    if (src) {
        volume *= src->mute ? 0.0f : src->volume;
        blend = std::clamp(src->spatialBlend, 0.0f, 1.0f);
        mode = src->rolloffMode;
        minD = src->minDistance;
        maxD = src->maxDistance;
        spreadDeg = src->spread;
        // Out-of-range rates are clamped here so the delay's length is worked out at the rate that plays.
        p.pitch = std::isfinite(src->pitch) ? std::clamp(src->pitch, 0.0f, 8.0f) : 1.0f;
        p.loop = !slot.oneShot && src->loop;
        if (!slot.atPoint) position = src->GetNode().Position();
        if (auto* f = src->GetNode().GetComponent<AudioLowPassFilter>(); f && f->ActiveAndEnabled()) {
            p.lowPassGain = std::clamp(f->gain, 0.0f, 1.0f);
            p.lowPassGainHF = f->GainHF(device);
        }
    }
    // For a listener at the origin whose +z points along world +x, a sound at (3, 0, 0) becomes
    // (0, 0, 3), straight ahead.
    glm::vec3 rel = ears.inverse * (position - ears.position);
    float distance = std::sqrt(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
    float attenuation = RolloffGain(mode, distance, minD, maxD);
    // With volume 0.8, blend 0.5 and attenuation 0.25, the gain is 0.8 * (0.5 + 0.125) = 0.5.
    p.gain = std::max(0.0f, volume) * ((1 - blend) + blend * attenuation);
    float spread = std::clamp(spreadDeg, 0.0f, 360.0f) * kTwoPi / 360.0f;
    // Blend 1 keeps the source's own spread and blend 0 reaches the full circle; 90 degrees at
    // blend 0.5 gives 225 degrees, in radians.
    p.spread = spread + (kTwoPi - spread) * (1 - blend);
    // A sound on top of the listener has no meaningful direction, so it gets the zero vector.
    p.direction = distance > 1e-5f ? rel : glm::vec3(0);
    // The source's and the listener's filters add up by multiplying: 0.5 and 0.5 leave 0.25.
    p.lowPassGain *= ears.gain;
    p.lowPassGainHF *= ears.gainHF;
    return p;
}

/// Starts the request on `voice`, which the caller holds free.
VoiceHandle StartOn(int voice, const PlayRequest& r) {
    auto& s = S();
    ClipHandle clip = r.clip->Handle();
    // Leaving before the slot is marked busy keeps the voice free for the next sound.
    if (!clip.Valid()) return {};
    Slot& slot = s.slots[voice];
    slot.busy = true;
    slot.owner = r.owner;
    slot.oneShot = r.oneShot;
    slot.atPoint = r.atPoint;
    slot.point = r.point;
    slot.volumeScale = r.volumeScale;
    slot.priority = r.priority;
    slot.serial = ++s.starts;
    slot.userPaused = false;
    // A sound begun during the global pause starts held, and SetPaused(false) finds it by this
    // flag.
    slot.listenerPaused = s.paused && !IgnoresPause(slot);
    // Parameters go in before Start so the sound begins at the right level and place.
    s.device->SetParams(voice, ParamsFor(slot, CurrentEars(*s.device), *s.device));
    s.device->Start(voice, {clip, std::max(0.0f, r.delay), slot.listenerPaused});
    // The busy count rises only when a sound starts, so this is the one place the peak needs
    // checking.
    int busy = 0;
    for (auto& sl : s.slots) busy += sl.busy;
    s.stats.peak = std::max(s.stats.peak, busy);
    return {voice, slot.generation};
}
}   // namespace

bool AudioSystem::OpenOutput(const std::string& name) {
    auto& s = S();
    // The old device is closed before another is created, so the two do not overlap.
    Install(nullptr);
    if (auto device = CreateOpenAlDevice(name)) {
        QB_INFO("Audio", "sound output: {} at {} Hz, {} voices", device->Name(), device->SampleRate(),
                device->VoiceCount());
        Install(std::move(device));
        return true;
    }
    LoopbackSettings silent;
    silent.silent = true;
    silent.channels = 1;
    silent.sampleRate = 22050;
    auto device = CreateLoopbackDevice(silent);
    QB_WARN("Audio", "no sound output{}{}; the game runs silent", name.empty() ? "" : " named ", name);
    Install(std::move(device));
    // Holds even if the silent device could not be made, which keeps Device() from trying again on
    // each call.
    s.triedDefault = true;
    return false;
}

void AudioSystem::UseDevice(std::unique_ptr<AudioDevice> device) {
    S().triedDefault = true;
    Install(std::move(device));
}

AudioDevice* AudioSystem::Device() {
    auto& s = S();
    if (!s.device && !s.triedDefault) {
        s.triedDefault = true;
        LoopbackSettings silent;
        silent.silent = true;
        silent.channels = 1;
        silent.sampleRate = 22050;
        Install(CreateLoopbackDevice(silent));
    }
    return s.device.get();
}

uint32_t AudioSystem::DeviceSerial() { return S().serial; }

void AudioSystem::Close() {
    Install(nullptr);
    // Clearing the flag lets a later Device() make a silent device again.
    S().triedDefault = false;
}

void AudioSystem::SetSink(Sink sink) { S().sink = std::move(sink); }

void AudioSystem::Advance(double seconds) {
    auto& s = S();
    AudioDevice* device = s.device.get();
    // Written as a negation so NaN is turned away along with zero and negative times.
    if (!device || device->Kind() == AudioDeviceKind::Output || !(seconds > 0)) return;
    // At 22050 Hz a frame of 1/60 s is 367.5 frames: 367 are mixed now and the half carries over,
    // making 368 next time.
    s.carry += seconds * device->SampleRate();
    auto frames = static_cast<int64_t>(std::floor(s.carry));
    s.carry -= static_cast<double>(frames);
    int channels = device->Channels();
    s.block.resize(static_cast<size_t>(kMixBlock) * channels);
    // The buffer holds one block, so longer stretches are split: 12000 frames go out as 4096, 4096
    // and 3808.
    while (frames > 0) {
        int n = static_cast<int>(std::min<int64_t>(frames, kMixBlock));
        std::span<float> out(s.block.data(), static_cast<size_t>(n) * channels);
        // Rendered even without a sink, since mixing is what moves the sounds of a loopback or
        // silent device forward.
        device->Render(out);
        if (s.sink) s.sink(out, channels);
        frames -= n;
    }
}

void AudioSystem::Update() {
    auto& s = S();
    // Takes the device as it is, not through Device(), so a frame without any sound does not
    // create one.
    AudioDevice* device = s.device.get();
    if (!device) return;
    device->Update();
    device->SetMasterGain(s.masterVolume);
    // Worked out once so that all voices in this pass are heard from the same pose.
    Ears ears = CurrentEars(*device);
    int busy = 0;
    for (int i = 0; i < static_cast<int>(s.slots.size()); ++i) {
        Slot& slot = s.slots[i];
        if (!slot.busy) continue;
        // Ended sounds are freed before ParamsFor would read their owner.
        if (device->State(i) == VoiceState::Stopped) {
            Release(i);
            continue;
        }
        ++busy;
        device->SetParams(i, ParamsFor(slot, ears, *device));
    }
    s.stats.busy = busy;
}

void AudioSystem::Attach(Scene& scene) { scene.Service<AudioFrameHook>(); }

void AudioSystem::SetMasterVolume(float volume) {
    auto& s = S();
    // Kept even with no device open; Install hands it to the next one. NaN and infinity count as
    // full volume.
    s.masterVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    if (s.device) s.device->SetMasterGain(s.masterVolume);
}

float AudioSystem::MasterVolume() { return S().masterVolume; }

void AudioSystem::SetPaused(bool paused) {
    auto& s = S();
    if (s.paused == paused) return;
    s.paused = paused;
    // The flag is already stored, so sounds started on a later device still begin held.
    if (!s.device) return;
    for (int i = 0; i < static_cast<int>(s.slots.size()); ++i) {
        Slot& slot = s.slots[i];
        if (!slot.busy) continue;
        // Whether a sound ignores the pause is judged at this moment; resuming goes by the
        // recorded flag, even if the setting has changed since.
        if (paused && !IgnoresPause(slot)) {
            slot.listenerPaused = true;
            s.device->SetPaused(i, true);
        } else if (!paused && slot.listenerPaused) {
            slot.listenerPaused = false;
            // A sound its source has paused stays held until UnPause.
            if (!slot.userPaused) s.device->SetPaused(i, false);
        }
    }
}

bool AudioSystem::Paused() { return S().paused; }

void AudioSystem::AddListener(AudioListener* listener) {
    auto& l = S().listeners;
    // Removing first prevents duplicates and moves a listener enabled again to the end, where it
    // becomes the active one.
    std::erase(l, listener);
    l.push_back(listener);
}

void AudioSystem::RemoveListener(AudioListener* listener) { std::erase(S().listeners, listener); }

AudioListener* AudioSystem::ActiveListener() {
    auto& l = S().listeners;
    // When the last listener leaves, the one enabled before it takes over.
    return l.empty() ? nullptr : l.back();
}

VoiceHandle AudioSystem::Play(const PlayRequest& request) {
    if (!request.clip || !Device()) return {};
    // This may already cut a less or equally important sound to free its voice.
    int voice = Acquire(request.priority);
    if (voice < 0) return {};
    return StartOn(voice, request);
}

VoiceHandle AudioSystem::Restart(VoiceHandle handle, const PlayRequest& request) {
    if (!request.clip || !Device()) return {};
    // A sound that lost its voice has to compete for one like any new sound.
    if (!Held(handle)) return Play(request);
    S().device->Stop(handle.voice);
    // Reusing the voice skips Acquire, so no other sound is cut. The generation still goes up, so
    // the caller must keep the returned handle.
    Release(handle.voice);
    return StartOn(handle.voice, request);
}

void AudioSystem::Stop(VoiceHandle handle) {
    if (!Held(handle)) return;
    S().device->Stop(handle.voice);
    Release(handle.voice);
}

void AudioSystem::SetUserPaused(VoiceHandle handle, bool paused) {
    Slot* slot = Held(handle);
    if (!slot || slot->userPaused == paused) return;
    slot->userPaused = paused;
    if (paused)
        S().device->SetPaused(handle.voice, true);
    else if (!slot->listenerPaused)
        S().device->SetPaused(handle.voice, false);
}

VoiceState AudioSystem::State(VoiceHandle handle) {
    // A stale handle reads as stopped, so callers need not check it first.
    return Held(handle) ? S().device->State(handle.voice) : VoiceState::Stopped;
}

bool AudioSystem::Holds(VoiceHandle handle) { return Held(handle) != nullptr; }

bool AudioSystem::UserPaused(VoiceHandle handle) {
    Slot* slot = Held(handle);
    return slot && slot->userPaused;
}

double AudioSystem::Offset(VoiceHandle handle) { return Held(handle) ? S().device->Offset(handle.voice) : 0.0; }

void AudioSystem::Refresh(VoiceHandle handle) {
    Slot* slot = Held(handle);
    if (!slot) return;
    auto& s = S();
    s.device->SetParams(handle.voice, ParamsFor(*slot, CurrentEars(*s.device), *s.device));
}

AudioStats AudioSystem::Stats() {
    auto& s = S();
    AudioStats st = s.stats;
    // Recounted because the stored figure dates from the last Update and misses sounds started or
    // stopped since.
    st.busy = 0;
    for (auto& slot : s.slots) st.busy += slot.busy;
    return st;
}
