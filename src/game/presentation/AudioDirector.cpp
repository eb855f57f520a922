/*
 * Mixes a scene's sounds from a rotating pool of voices, a few per-shooter tail voices and
 * continuously running loops. Play, PlayUi and Footstep look up a bank and hand it to Emit, which
 * sets up every property of the chosen voice; PlayShot does so twice, for the shot and its delayed
 * tail. Update then shapes what is already running: it moves the listener, fades the tension and
 * the music, and applies deafness and slow motion to the master filter. Init must run before any
 * sound is played, because it creates the voices.
 */
#include "game/presentation/AudioDirector.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/PlayerController.h"
#include "game/assets/SoundBank.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/core/GameFlow.h"
#include "game/core/Settings.h"
#include "game/presentation/CameraRig.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisionSystem.h"

namespace {
constexpr float kOpen = 22000;   // Hz: a filter that lets everything through
constexpr float kSlowPitch = 0.72f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Stops exactly at the target instead of overshooting; the step must not be negative.
float MoveTowards(float v, float target, float step) {
    return v < target ? std::min(v + step, target) : std::max(v - step, target);
}
}   // namespace

void AudioDirector::SetMasterVolume(float volume) { AudioListener::SetVolume(std::clamp(volume, 0.0f, 1.0f)); }
float AudioDirector::MasterVolume() { return AudioListener::Volume(); }
void AudioDirector::SetPaused(bool paused) { AudioListener::SetPaused(paused); }
bool AudioDirector::Paused() { return AudioListener::Paused(); }

AudioDirector::Voice AudioDirector::MakeVoice(const char* name) {
    Node* n = GetScene().CreateNode(name, NodePtr());
    Voice v;
    v.src = n->AddComponent<AudioSource>();
    v.src->spatialBlend = 0.85f;
    v.src->rolloffMode = AudioRolloffMode::Linear;
    v.src->minDistance = 3;
    v.src->maxDistance = 34;
    v.src->spread = 60;
    v.lpf = n->AddComponent<AudioLowPassFilter>();
    v.lpf->cutoffFrequency = kOpen;
    return v;
}

// Returns a source even without a clip, so the layers can have their volume set without checking
// which assets exist.
AudioSource* AudioDirector::MakeLoop(AudioClip* clip, float volume) {
    Node* n = GetScene().CreateNode("Loop", NodePtr());
    auto* src = n->AddComponent<AudioSource>();
    src->clip = clip;
    src->loop = true;
    src->spatialBlend = 0;
    src->volume = volume;
    if (clip) src->Play();
    return src;
}

void AudioDirector::Init(GameAssets* assets) {
    banks.fill(nullptr);
    if (assets)
        for (SoundBank* bank : assets->sounds) {
            // A null bank is given the first index past the end, so the one range check below
            // rejects it together with unknown ids. If two banks share an id, the later one wins.
            auto index = bank ? static_cast<size_t>(bank->id) : banks.size();
            if (index < banks.size()) banks[index] = bank;
        }

    // Listeners already in the scene are removed so that the one created below is the only pair of
    // ears. Disabling comes first, so an old one is out of use even if its destruction takes
    // effect later.
    for (AudioListener* old : GetScene().FindComponents<AudioListener>()) {
        old->SetEnabled(false);
        GetScene().Destroy(old);
    }
    listener = GetScene().CreateNode("Ears", NodePtr());
    listener->AddComponent<AudioListener>();
    master = listener->AddComponent<AudioLowPassFilter>();
    master->cutoffFrequency = kOpen;

    for (auto& v : voices) v = MakeVoice("Voice");
    // A last shot at -10 makes every ring count as idle from game time 0.
    for (auto& r : rings) r = Ring{MakeVoice("Ring"), 0, 0, -10};
    next = nextRing = 0;

    ambience = MakeLoop(assets ? assets->ambienceLoop : nullptr, 0.34f);
    // Tension and ringing start at once but silent; from then on Update only moves their volume.
    tension = MakeLoop(assets ? assets->tensionLoop : nullptr, 0);
    ringing = MakeLoop(assets ? assets->ringLoop : nullptr, 0);

    music.clear();
    musicPower = 1;
    // Music points are read once, here, so the map has to be set before Init for the house to have
    // music.
    if (Game::Map && assets && assets->musicLoop)
        for (glm::vec3 point : Game::Map->music) {
            Node* n = GetScene().CreateNode("Music", NodePtr());
            n->SetPosition(point);
            Voice v;
            v.src = n->AddComponent<AudioSource>();
            v.src->clip = assets->musicLoop;
            v.src->loop = true;
            v.src->spatialBlend = 0.9f;
            v.src->rolloffMode = AudioRolloffMode::Linear;
            v.src->minDistance = 6;
            v.src->maxDistance = 30;
            v.src->volume = MusicVolume;
            v.lpf = n->AddComponent<AudioLowPassFilter>();
            v.lpf->cutoffFrequency = 16000;
            v.src->Play();
            music.push_back(v);
        }
}

// Treats a bank without clips like a missing one. Callers rely on this when they pick a random
// clip or subtract 1 from the clip count.
SoundBank* AudioDirector::Bank(SoundId id) const {
    auto index = static_cast<size_t>(id);
    SoundBank* bank = index < banks.size() ? banks[index] : nullptr;
    return bank && !bank->clips.empty() ? bank : nullptr;
}

bool AudioDirector::Occluded(glm::vec3 pos) const {
    // Without an operator or a vision system, as when no mission runs, nothing is muffled. The
    // test is made on the floor plan, x and z only, so height plays no part.
    if (!Game::Player || !Game::Vision) return false;
    glm::vec3 ear = Game::Player->Position();
    return !Game::Vision->LineOfSight({ear.x, ear.z}, {pos.x, pos.z});
}

void AudioDirector::Emit(SoundBank& bank, glm::vec3 pos, float volume, float pitch, bool flat, float dull) {
    // The cursor moves on with every sound, so the voice it points at is the one handed out
    // longest ago.
    Voice& voice = voices[next];
    next = (next + 1) % Voices;
    AudioClip* clip = bank.clips[Rng::Shared().Next(static_cast<int32_t>(bank.clips.size()))];
    Emit(bank, clip, voice, pos, volume, pitch, flat, 0, dull);
}

void AudioDirector::Emit(SoundBank& bank, AudioClip* clip, Voice& voice, glm::vec3 pos, float volume, float pitch,
                         bool flat, float delay, float dull) {
    AudioSource& src = *voice.src;
    src.Stop();
    src.clip = clip;
    // The bank's random jitter, the caller's pitch and slow motion multiply. Slow motion is read
    // once, at the start, so a sound already playing keeps its pitch when it changes.
    src.pitch = (1 + Rng::Shared().Range(-bank.pitchJitter, bank.pitchJitter)) * pitch * (slow ? kSlowPitch : 1);
    src.maxDistance = bank.maxDistance;
    float v = bank.volume * volume;
    if (flat) {
        src.spatialBlend = 0;
    } else {
        src.spatialBlend = 0.8f;
        src.GetNode().SetPosition(pos);
        if (Occluded(pos)) {
            // The lower cut-off wins: a suppressed shot drops from 1500 to 1300 Hz behind a wall,
            // while its tail stays at 900.
            dull = std::min(dull, 1300.0f);
            v *= 0.62f;
        }
    }
    // Voices are reused, so the filter is switched on or off each time. An open sound (22000 Hz)
    // bypasses it.
    voice.lpf->SetEnabled(dull < 20000);
    voice.lpf->cutoffFrequency = dull;
    src.volume = v;
    if (delay > 0)
        src.PlayDelayed(delay);
    else
        src.Play();
}

void AudioDirector::Play(SoundId id, glm::vec3 pos, float volume) {
    if (SoundBank* bank = Bank(id)) Emit(*bank, pos, volume, 1, false, kOpen);
}

void AudioDirector::PlayUi(SoundId id, float volume) {
    if (SoundBank* bank = Bank(id)) Emit(*bank, {0, 0, 0}, volume, 1, true, kOpen);
}

void AudioDirector::Footstep(glm::vec3 pos, float volume) {
    int floor = static_cast<int>(FloorSound::Wood);
    if (Game::Map) {
        int room = Game::Map->RoomAt(pos);
        if (room >= 0 && room < static_cast<int>(Game::Map->rooms.size()))
            floor = static_cast<int>(Game::Map->rooms[room].floor);
    }
    // Unknown floors fall back to 0, the wood step. The offset is added to StepWood, so the step
    // sounds must stay consecutive and in the order of the floor types.
    if (floor < 1 || floor > 4) floor = 0;
    Play(static_cast<SoundId>(static_cast<int>(SoundId::StepWood) + floor), pos, volume);
}

AudioDirector::Ring& AudioDirector::RingFor(uint64_t owner) {
    for (auto& r : rings)
        if (r.owner == owner) return r;
    double now = Time::time;
    Ring* ring = nullptr;
    for (auto& r : rings)
        if (now - r.last > 1) {
            ring = &r;
            break;
        }
    if (!ring) {
        // Every ring is in use, so they are taken in turn and another shooter's tail is cut.
        ring = &rings[nextRing];
        nextRing = (nextRing + 1) % Rings;
    }
    ring->owner = owner;
    // A ring taken from a busy shooter still carries a recent last shot; without this reset the
    // new owner would continue the other's run. PlayShot stamps the time right after.
    ring->run = 0;
    return *ring;
}

void AudioDirector::PlayShot(bool player, glm::vec3 pos, uint64_t owner, float pitch, float volume, bool suppressed) {
    if (SoundBank* shot = Bank(player ? SoundId::ShotPlayer : SoundId::ShotEnemy)) {
        if (suppressed)
            Emit(*shot, pos, volume * 0.42f, pitch * 1.06f, false, 1500);
        else
            Emit(*shot, pos, volume, pitch, false, kOpen);
    }
    SoundBank* tail = Bank(player ? SoundId::ShotTailPlayer : SoundId::ShotTailEnemy);
    if (!tail) return;
    Ring& r = RingFor(owner);
    double now = Time::time;
    // Shots less than 0.2 seconds apart extend the run: at 0, 0.1, 0.2 and 0.3 seconds the fourth
    // reaches run 4 and switches to the second tail clip. A longer gap starts again at 1.
    r.run = now - r.last < 0.2 ? r.run + 1 : 1;
    r.last = now;
    // Capped at the last clip, so a bank with a single tail uses it for long runs too.
    size_t index = std::min<size_t>(r.run > 3 ? 1 : 0, tail->clips.size() - 1);
    float v = suppressed ? volume * 0.42f * 0.45f : volume;
    Emit(*tail, tail->clips[index], r.voice, pos, v, pitch, false, TailDelay, suppressed ? 900.0f : kOpen);
}

// Taking the maximum keeps a weak blast from shortening a strong one. An amount of 0.5 sets 0.6,
// which wears off in 3 seconds.
void AudioDirector::Deafen(float amount) { deafen = std::max(deafen, Clamp01(1.2f * amount)); }

void AudioDirector::SlowMo(bool on) {
    // Played only on the change from off to on, and before the flag is set, so the effort sound
    // itself is not pitched down.
    if (on && !slow) PlayUi(SoundId::Effort, 0.9f);
    slow = on;
}

// Follows a smoothstep curve from 22000 Hz down to 380 Hz, reached at a deafness of about 0.77. At
// 0.5, d is 0.65 and e about 0.718, giving roughly 6470 Hz, or 2400 Hz in slow motion.
float AudioDirector::MasterCutoff(float deafened, bool slowed) {
    float d = Clamp01(1.3f * deafened);
    float e = d * d * (3 - 2 * d);
    float cutoff = 22000 - 21620 * e;
    return slowed ? std::min(cutoff, 2400.0f) : cutoff;
}

void AudioDirector::Update() {
    // Unscaled, so fades and recovery from deafness take the same real time in slow motion.
    float dt = Time::unscaledDeltaTime;
    // 1. the ears ride above the operator, facing the camera's fixed heading
    if (listener) {
        if (Game::Player) listener->SetPosition(Game::Player->Position() + glm::vec3(0, 2, 0));
        if (Game::Cam) listener->SetRotation(glm::angleAxis(glm::radians(CameraRig::Yaw), glm::vec3(0, 1, 0)));
    }
    // 2. tension
    bool fighting = false;
    for (EnemyBrain* e : Game::Enemies)
        if (e && e->Alive() && e->Engaged()) fighting = true;
    // A fight outweighs the mission state. From 0.2 to 0.55 the volume needs 0.7 seconds at the
    // rate below.
    tensionTarget = fighting ? 0.55f : Game::Flow && Game::Flow->Playing() ? 0.2f : 0.12f;
    if (tension) tension->volume = MoveTowards(tension->volume, tensionTarget, 0.5f * dt);
    // 3. deafened state
    deafen = std::max(0.0f, deafen - 0.2f * dt);
    if (master) master->cutoffFrequency = MasterCutoff(deafen, slow);
    if (ringing) ringing->volume = 0.42f * deafen;
    // 4. overall level
    SetMasterVolume(Settings::Sound() ? 1 - 0.45f * Clamp01(deafen) : 0.0f);
    // 5. music
    UpdateMusic(dt);
}

void AudioDirector::UpdateMusic(float dt) {
    if (music.empty()) return;
    bool cut = Game::Flow && Game::Flow->Dark() > 0.5f;
    // Losing power fades the music out over 0.7 seconds; getting it back takes 1.5.
    musicPower = cut ? MoveTowards(musicPower, 0, dt / 0.7f) : MoveTowards(musicPower, 1, dt / 1.5f);
    // The exponential makes the filter's glide independent of the frame rate; at 60 frames a
    // second it covers about 9.5 percent of the remaining distance per frame.
    float ease = 1 - std::exp(-6 * dt);
    // The pitch sinks with the power to 0.35 of normal, so the music winds down like a stopping
    // player instead of just fading.
    float pitch = (slow ? kSlowPitch : 1) * (0.35f + 0.65f * Clamp01(musicPower));
    for (Voice& v : music) {
        bool inSight = !Occluded(v.src->Position());
        float target = inSight ? 16000.0f : 650.0f;
        v.lpf->cutoffFrequency += (target - v.lpf->cutoffFrequency) * ease;
        // The volume switches at once when sight changes, while the filter above glides. Both
        // levels are scaled by the power, so a full cut is silent even in plain view.
        v.src->volume = (inSight ? MusicVolume : 0.21f) * musicPower;
        v.src->pitch = pitch;
    }
}
