// The "audio" sample: a synthesized engine hum circles the listener once every four seconds
// (left, behind, right, ahead) while knocks, chirps and gunshots with delayed tails pop up
// around it; every few seconds the whole mix dips behind a low-pass, as after a blast.
//     sandbox --scene audio
//     sandbox --headless --no-gpu --scene audio --frames 300 --fixed-dt 0.0166667 --audio-out audio.wav
#include <cmath>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Time.h"
#include "sandbox/Sample.h"

namespace {
// The circle is centred on the origin, so with the listener there the distance stays constant and
// only the direction changes.
constexpr float kOrbitRadius = 6;   // m
constexpr float kOrbitSeconds = 4;
constexpr float kEventSeconds = 0.45f;

// Two tones, 82 Hz and 123 Hz, lie over pink noise. Filtering and loop preparation come before
// Normalize, because both can change the level it sets.
std::unique_ptr<AudioClip> Hum(Rng& rng) {
    Synth::Buffer b(2.0f);
    Synth::AddTone(b,
                   {.wave = Synth::Wave::Saw, .frequency = 82, .amplitude = 0.35f, .vibratoHz = 5, .vibratoCents = 12});
    Synth::AddTone(b, {.wave = Synth::Wave::Square, .frequency = 123, .amplitude = 0.15f, .duty = 0.3f});
    Synth::AddNoise(b, {.color = Synth::NoiseColor::Pink, .amplitude = 0.2f}, rng);
    Synth::ApplyFilter(b, {.frequency = 1400, .q = 1.2f});
    Synth::MakeLoopable(b, 0.1f);
    Synth::Normalize(b, 0.7f);
    return b.ToClip("hum");
}

// A noise burst of 0.08 s gives the impact, and a tone falling an octave from 190 to 95 Hz gives
// the body. Both end before the 0.25 s buffer does.
std::unique_ptr<AudioClip> Knock(Rng& rng) {
    Synth::Buffer b(0.25f);
    Synth::AddNoise(b, {.color = Synth::NoiseColor::Brown, .amplitude = 0.9f, .length = 0.08f}, rng);
    Synth::AddTone(b, {.frequency = 190, .endFrequency = 95, .amplitude = 0.7f, .length = 0.2f});
    Synth::ApplyFilter(b, {.type = Synth::FilterType::BandPass, .frequency = 300, .q = 1.5f});
    Synth::ApplyEnvelope(b, {.attack = 0.001f, .decay = 0.2f, .curve = 6});
    Synth::Normalize(b, 0.9f);
    return b.ToClip("knock");
}

// Uses no noise, hence no generator. The tone climbs an octave, from 1300 to 2600 Hz.
std::unique_ptr<AudioClip> Chirp() {
    Synth::Buffer b(0.12f);
    Synth::AddTone(b, {.frequency = 1300, .endFrequency = 2600, .amplitude = 0.5f});
    Synth::ApplyEnvelope(b, {.attack = 0.005f, .decay = 0.1f, .curve = 3});
    return b.ToClip("chirp");
}

// The falling filter runs before the low tone is added, so it shapes the noise alone. The envelope
// and the drive then act on both together.
std::unique_ptr<AudioClip> Shot(Rng& rng) {
    Synth::Buffer b(0.3f);
    Synth::AddNoise(b, {.amplitude = 1.0f}, rng);
    Synth::ApplyFilter(b, {.frequency = 9000, .endFrequency = 700});
    Synth::AddTone(b, {.frequency = 110, .endFrequency = 45, .amplitude = 0.8f, .length = 0.1f});
    Synth::ApplyEnvelope(b, {.attack = 0.0005f, .decay = 0.12f, .curve = 7});
    Synth::Drive(b, 2.5f);
    Synth::Normalize(b, 0.95f);
    return b.ToClip("shot");
}

// The noise lasts just 0.05 s of the 1.2 s buffer; what follows it comes from the reverb. The fade
// brings the end down so that the clip doesn't stop abruptly.
std::unique_ptr<AudioClip> Tail(Rng& rng) {
    Synth::Buffer b(1.2f);
    Synth::AddNoise(b, {.color = Synth::NoiseColor::Pink, .amplitude = 0.6f, .length = 0.05f}, rng);
    Synth::Reverb(b, 0.85f, 0.5f, 1.0f);
    Synth::ApplyFilter(b, {.frequency = 3000, .endFrequency = 600});
    Synth::FadeOut(b, 0.3f);
    Synth::Normalize(b, 0.5f);
    return b.ToClip("tail");
}

/// Owns the sounds, moves the hum and sets off the events.
class AudioTour final : public Component {
public:
    void Awake() override {
        // This local generator hides the member of the same name. It feeds the noise in the clips,
        // while the member, seeded with 7, places the events in Update.
        Rng rng(20240611);
        hum = Hum(rng);
        knock = Knock(rng);
        chirp = Chirp();
        shot = Shot(rng);
        tail = Tail(rng);

        Node* engine = GetScene().CreateNode("Hum", NodePtr());
        humSource = engine->AddComponent<AudioSource>();
        humSource->clip = hum.get();
        humSource->loop = true;
        humSource->spatialBlend = 1;
        humSource->rolloffMode = AudioRolloffMode::Linear;
        humSource->minDistance = 2;
        humSource->maxDistance = 25;
        humSource->volume = 0.8f;
        humSource->Play();

        Node* gun = GetScene().CreateNode("Gun", NodePtr());
        // This source gets no clip of its own, since shots reach it through PlayOneShot. The tail
        // source below needs one because PlayDelayed plays the assigned clip.
        gunSource = gun->AddComponent<AudioSource>();
        gunSource->spatialBlend = 0.8f;
        gunSource->rolloffMode = AudioRolloffMode::Linear;
        gunSource->minDistance = 3;
        gunSource->maxDistance = 34;
        gunSource->spread = 60;
        Node* echo = GetScene().CreateNode("GunTail", NodePtr());
        tailSource = echo->AddComponent<AudioSource>();
        tailSource->clip = tail.get();
        tailSource->spatialBlend = 0.8f;
        tailSource->rolloffMode = AudioRolloffMode::Linear;
        tailSource->minDistance = 3;
        tailSource->maxDistance = 34;

        ui = GetScene().CreateNode("Ui", NodePtr())->AddComponent<AudioSource>();
        ui->ignoreListenerPause = true;
        QB_INFO("Sandbox", "audio: a hum circles the listener every {} s; knocks, chirps and shots around it",
                kOrbitSeconds);
    }

    void Update() override {
        float dt = Time::unscaledDeltaTime;
        elapsed += dt;
        // One turn is 2π in four seconds. After 1 s the angle is π/2, which puts the hum at (0, 0,
        // -6), behind the listener.
        float angle = elapsed / kOrbitSeconds * 6.2831853f;
        // Starts on the listener's left and turns through behind, right and ahead.
        humSource->GetNode().SetPosition({-kOrbitRadius * std::cos(angle), 0, -kOrbitRadius * std::sin(angle)});

        // The mix dips behind a low-pass for a second every five.
        if (auto* ears = AudioSystem::ActiveListener())
            if (auto* f = ears->GetComponent<AudioLowPassFilter>()) {
                // The window from 3.5 to 4.5 s of each five-second phase lasts one second. Outside
                // it the 22000 Hz cutoff lies above hearing, so the filter has no audible effect.
                float phase = std::fmod(elapsed, 5.0f);
                f->cutoffFrequency = phase > 3.5f && phase < 4.5f ? 500.0f : 22000.0f;
            }

        untilEvent -= dt;
        if (untilEvent > 0) return;
        // Adding the interval instead of assigning it keeps the overshoot, so the average rate
        // holds at any frame rate. One event at most fires per frame; after a long frame the timer
        // stays negative and the next frames catch up.
        untilEvent += kEventSeconds;
        // Drawn for the chirp too, which ignores it, so the generator advances equally for each
        // event.
        glm::vec3 spot{rng.Range(-10.0f, 10.0f), 0, rng.Range(-10.0f, 10.0f)};
        // The counter cycles through the three kinds, so each returns every 1.35 s.
        switch (events++ % 3) {
        case 0: AudioSource::PlayClipAtPoint(knock.get(), spot, 0.9f); break;
        case 1: ui->PlayOneShot(chirp.get(), 0.4f); break;
        case 2:
            gunSource->GetNode().SetPosition(spot);
            tailSource->GetNode().SetPosition(spot);
            gunSource->PlayOneShot(shot.get(), 0.8f);
            // The tail starts 55 ms after the shot and ends about 1.26 s after it, just before the
            // next shot at 1.35 s.
            tailSource->PlayDelayed(0.055f);
            break;
        }
    }

    // The clips are owned here while the sources hold plain pointers to them, so they have to
    // outlive playback.
    std::unique_ptr<AudioClip> hum, knock, chirp, shot, tail;
    AudioSource* humSource = nullptr;
    AudioSource* gunSource = nullptr;
    AudioSource* tailSource = nullptr;
    AudioSource* ui = nullptr;
    Rng rng{7};
    float elapsed = 0, untilEvent = 0.3f;
    int events = 0;
};
}   // namespace

QB_SAMPLE(audio) {
    Node* ears = scene.CreateNode("Ears");
    ears->AddComponent<AudioListener>();
    // The filter must share the listener's node: AudioTour looks it up there in each Update and
    // skips the dip if it finds none.
    ears->AddComponent<AudioLowPassFilter>()->cutoffFrequency = 22000;
    scene.CreateNode("AudioTour")->AddComponent<AudioTour>();
}
