// The audio layer's per-frame cost: bringing 40 moving, filtered voices up to date, mixing a
// frame of them, restarting pooled voices, and synthesizing a gunshot with its tail.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/scene/Scene.h"

namespace {
constexpr int kVoices = 40;

// The buffer holds 110 whole cycles of the 110 Hz saw in its one second, so a looping voice wraps
// without a jump.
std::unique_ptr<AudioClip> Hum() {
    Synth::Buffer b(1.0f);
    Synth::AddTone(b, {.wave = Synth::Wave::Saw, .frequency = 110, .amplitude = 0.3f});
    return b.ToClip("hum");
}

/// A listener and `kVoices` looping, positioned, filtered sources on a loopback device.
struct Busy {
    Busy() {
        // The loopback device is in place before the first source plays.
        AudioSystem::UseDevice(CreateLoopbackDevice());
        scene.CreateNode("Ears")->AddComponent<AudioListener>();
        for (int i = 0; i < kVoices; ++i) {
            Node* n = scene.CreateNode("Voice");
            auto* s = n->AddComponent<AudioSource>();
            s->clip = clip.get();
            s->loop = true;
            s->spatialBlend = 0.85f;
            s->rolloffMode = AudioRolloffMode::Linear;
            s->minDistance = 3;
            s->maxDistance = 34;
            n->AddComponent<AudioLowPassFilter>()->cutoffFrequency = 22000;
            s->Play();
            sources.push_back(s);
        }
    }
    ~Busy() {
        // The sources hold a raw pointer to the clip, so the scene goes first, while clip and
        // audio system still exist.
        scene.Clear();
        AudioSystem::Close();
    }
    // Voices circle the origin at radius 8, between minDistance 3 and maxDistance 34, one radian
    // apart. At tick 1 voice 0 gets cutoff 900 and pitch 0.901; at tick 100 both wrap to 800 and
    // 0.9.
    void Move(int tick) {
        for (int i = 0; i < kVoices; ++i) {
            float a = 0.01f * tick + i;
            sources[i]->GetNode().SetPosition({8 * std::cos(a), 0, 8 * std::sin(a)});
            sources[i]->GetComponent<AudioLowPassFilter>()->cutoffFrequency = 800 + 100.0f * ((tick + i) % 100);
            sources[i]->pitch = 0.9f + 0.001f * ((tick + i) % 100);
        }
    }
    // Declared before the scene, so it is ready for the constructor and destroyed after the scene.
    std::unique_ptr<AudioClip> clip = Hum();
    Scene scene{"Bench"};
    std::vector<AudioSource*> sources;
};

void BM_UpdateFortyMovingVoices(benchmark::State& state) {
    Busy busy;
    int tick = 0;
    for (auto _ : state) {
        // A new tick changes position, cutoff and pitch of every voice, so no update finds a voice
        // unchanged.
        busy.Move(++tick);
        AudioSystem::Update();
    }
}
BENCHMARK(BM_UpdateFortyMovingVoices);

void BM_MixOneFrameOfFortyVoices(benchmark::State& state) {
    Busy busy;
    // One move and update outside the loop set the voices up; only mixing is timed.
    busy.Move(1);
    AudioSystem::Update();
    for (auto _ : state) AudioSystem::Advance(1.0 / 60.0);
}
BENCHMARK(BM_MixOneFrameOfFortyVoices)->Unit(benchmark::kMicrosecond);

void BM_RestartPooledVoice(benchmark::State& state) {
    Busy busy;
    size_t next = 0;
    for (auto _ : state) {
        busy.sources[next]->PlayDelayed(0.055f);
        // Goes round the sources in turn, 39 back to 0.
        next = (next + 1) % busy.sources.size();
    }
}
BENCHMARK(BM_RestartPooledVoice);

void BM_SynthesizeShotAndTail(benchmark::State& state) {
    int32_t seed = 1;
    for (auto _ : state) {
        // Each iteration gets different noise, yet every run repeats the same seeds from 1.
        Rng rng(seed++);
        Synth::Buffer shot(0.3f);
        Synth::AddNoise(shot, {.amplitude = 1}, rng);
        Synth::ApplyFilter(shot, {.frequency = 9000, .endFrequency = 700});
        Synth::ApplyEnvelope(shot, {.attack = 0.0005f, .decay = 0.12f, .curve = 7});
        Synth::Buffer tail(1.2f);
        // Noise fills only the first 0.05 s of 1.2; the reverb rings into the silence left after
        // it.
        Synth::AddNoise(tail, {.color = Synth::NoiseColor::Pink, .amplitude = 0.6f, .length = 0.05f}, rng);
        Synth::Reverb(tail, 0.85f, 0.5f, 1);
        Synth::Normalize(tail);
        benchmark::DoNotOptimize(shot.Samples().data());
        benchmark::DoNotOptimize(tail.Samples().data());
    }
}
BENCHMARK(BM_SynthesizeShotAndTail)->Unit(benchmark::kMillisecond);
}   // namespace
