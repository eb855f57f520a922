// The audio director's per-frame cost with its whole pool busy, the cost of a gunshot with
// its tail, and building every sound bank at start-up.
#include <benchmark/benchmark.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/PlayerController.h"
#include "game/assets/SoundBank.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/presentation/AudioDirector.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisionSystem.h"

namespace {
/// A house of a few walls with two music points, the operator, twelve hostiles (three in a
/// fight) and the director with the game's banks; every voice and ring busy.
struct Mission {
    Mission() {
        AudioSystem::UseDevice(CreateLoopbackDevice());
        SoundBanks::Fill(assets);
        Game::Reset();
        map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
        for (int i = 0; i < 40; ++i) map->visionSegments.push_back({i * 0.5f, -10.0f, i * 0.5f + 0.4f, 10.0f});
        map->music = {{-4, 0, 3}, {12, 0, -2}};
        Game::Map = map;
        Game::Vision = scene.CreateNode("Vision")->AddComponent<VisionSystem>();
        Game::Vision->Init(map, nullptr, nullptr);
        Game::Player = scene.CreateNode("Operator")->AddComponent<PlayerController>();
        for (int i = 0; i < 12; ++i) {
            auto* e = scene.CreateNode("Hostile")->AddComponent<EnemyBrain>();
            if (i % 4 == 0) e->state = EnemyBrain::State::Engage;
            Game::Enemies.push_back(e);
        }
        director = scene.CreateNode("Audio")->AddComponent<AudioDirector>();
        director->Init(&assets);
        Game::Audio = director;
        Time::unscaledDeltaTime = 1.0f / 60;
        for (int i = 0; i < AudioDirector::Voices; ++i)
            director->Play(SoundId::FragBlast, {static_cast<float>(i % 7) * 3, 0, static_cast<float>(i / 7) * 3}, 1);
        for (uint64_t owner = 1; owner <= AudioDirector::Rings; ++owner)
            director->PlayShot(false, {static_cast<float>(owner), 0, 4}, owner, 1, 1, false);
        director->Deafen(0.4f);
        AudioSystem::Update();
    }
    ~Mission() {
        scene.Clear();
        Game::Reset();
        AudioSystem::Close();
    }
    Scene scene{"Bench"};
    GameAssets assets;
    MapRuntime* map = nullptr;
    AudioDirector* director = nullptr;
};

void BM_DirectorUpdate(benchmark::State& state) {
    Mission m;
    for (auto _ : state) m.director->Update();
    state.counters["busy"] = AudioSystem::Stats().busy;
}
BENCHMARK(BM_DirectorUpdate)->Unit(benchmark::kMicrosecond);

/// The director's update and the audio system bringing every busy voice up to date.
void BM_DirectorFrame(benchmark::State& state) {
    Mission m;
    for (auto _ : state) {
        m.director->Update();
        AudioSystem::Update();
    }
    state.counters["busy"] = AudioSystem::Stats().busy;
}
BENCHMARK(BM_DirectorFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayShotWithTail(benchmark::State& state) {
    Mission m;
    uint64_t owner = 1;
    for (auto _ : state) {
        m.director->PlayShot(owner % 3 == 0, {2, 0, 3}, owner % 9, 1, 1, owner % 5 == 0);
        ++owner;
    }
}
BENCHMARK(BM_PlayShotWithTail)->Unit(benchmark::kMicrosecond);

void BM_BuildSoundBanks(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SoundBanks::Build());
}
BENCHMARK(BM_BuildSoundBanks)->Unit(benchmark::kMillisecond)->Iterations(3);
}   // namespace
