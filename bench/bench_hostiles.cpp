// The hostiles' share of a mission frame in the largest house with every one of them in the
// fight at once: twelve hostiles plus a reinforcement wave of three, all engaged with the
// operator standing in the middle of the house. One iteration is one frame of every hostile's
// update: perception samples (sight through the vision system), hearing the noises their own
// shots make, chase paths and side-steps from the path finder, bursts with their rays, reloads.
// Target: at most 0.3 ms a frame in a release build.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <glm/geometric.hpp>

#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/storage/SettingsStore.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameBootstrap.h"
#include "game/core/GameFlow.h"
#include "game/core/Round.h"
#include "game/core/Settings.h"
#include "game/core/Spawner.h"
#include "game/world/HouseLoader.h"
#include "game/world/MapRuntime.h"

namespace {
const char* kLargest = "MeridianOffices";

struct Fight {
    std::unique_ptr<BakedHouse> baked;
    Scene scene{"Bench"};
    MapRuntime* map = nullptr;
    std::string data;

    void Frame() {
        Time::Advance(1.0f / 60);
        while (Time::fixedDeltaTime > 0 && Time::fixedTimeAccumulator >= Time::fixedDeltaTime) {
            scene.FixedStep(Time::fixedDeltaTime);
            Time::fixedTimeAccumulator -= Time::fixedDeltaTime;
        }
        scene.RunUpdate();
        scene.RunSequences();
        scene.RunLateUpdate();
        scene.RunAfterLateUpdate();
        scene.FlushDestroyed();
    }
    /// Every hostile that is not fighting is drawn into it: a harmless hit from the operator.
    static void Engage() {
        for (EnemyBrain* e : Game::Enemies) {
            if (!e->Threat() || e->Engaged()) continue;
            HitInfo wake;
            wake.fromPlayer = true;
            wake.direction = {0, 0, 1};
            if (e->Stunned()) e->stunTimer = 0;
            e->TakeHit(wake);
        }
    }

    bool Build() {
        data = (std::filesystem::temp_directory_path() / "qb-bench-hostiles").string();
        std::filesystem::create_directories(data);
        setenv("QB_DATA_DIR", data.c_str(), 1);
        setenv("QB_CONFIG_DIR", data.c_str(), 1);
        SettingsStore::Reload();
        Settings::SetAutoFire(false);
        baked = HouseLoader::Read(HouseLoader::FileOf(kLargest));
        if (!baked) return false;
        Time::Reset();
        Node* root = HouseLoader::BuildGeometry(scene, *baked);
        map = HouseLoader::BuildMap(scene, *root, *baked);
        Round r;
        r.map = map->mapId;
        r.seed = 99;
        Round::SetCurrent(r);
        Camera* camera = scene.CreateNode("Main Camera")->AddComponent<Camera>();
        camera->main = true;
        Node* node = scene.CreateNode("Bootstrap");
        node->SetActive(false);
        node->AddComponent<GameBootstrap>()->mainCamera = camera;
        node->SetActive(true);
        if (!Game::Flow) return false;
        Game::Flow->Deploy();
        for (int i = 0; i < 75; ++i) Frame();
        if (!Game::Flow->Playing()) return false;
        // the operator in the middle of the largest indoor room, standing his ground
        size_t best = 0;
        float area = 0;
        for (size_t i = 1; i < map->rooms.size(); ++i) {
            float a = 0;
            for (const auto& rect : map->rooms[i].rects) a += rect.Area();
            if (!map->rooms[i].outdoor && a > area) area = a, best = i;
        }
        glm::vec2 c = map->rooms[best].center;
        glm::vec3 middle = GameFlow::Open(*map, {c.x, 0, c.y});
        Game::Player->GetNode().SetPosition(middle);
        Game::Player->Health = 1e9f;
        // up to twelve, then a wave of three coming in
        Rng g(5);
        for (int k = 0; Game::Enemies.size() < 12 && k < 200; ++k) {
            glm::vec3 at = GameFlow::Open(*map, middle + glm::vec3(g.Range(-6.0f, 6.0f), 0, g.Range(-6.0f, 6.0f)));
            EnemySpawn s;
            s.pos = at;
            s.yaw = g.Range(0.0f, 360.0f);
            s.kind = static_cast<EnemyKind>(g.Next(3));
            Spawner::SpawnEnemy(s, Game::Assets, static_cast<int>(Game::Enemies.size()));
        }
        for (int i = 0; i < 3; ++i) {
            EnemySpawn s;
            s.pos = GameFlow::Open(*map, map->reinforce.empty() ? middle : map->reinforce[i % map->reinforce.size()]);
            s.kind = static_cast<EnemyKind>(i % 3);
            Spawner::SpawnReinforcement(s, Game::Assets, middle);
        }
        Engage();
        PhysicsWorld::Of(scene).SyncTransforms();
        return true;
    }
    ~Fight() {
        scene.Clear();
        Game::Reset();
        Round::ClearCurrent();
        unsetenv("QB_DATA_DIR");
        unsetenv("QB_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
};

void HostilesEngagedFrame(benchmark::State& state) {
    Fight f;
    if (!f.Build()) {
        state.SkipWithError("no baked houses or no mission; build the houses target first");
        return;
    }
    size_t engaged = 0, seeing = 0, rounds = 0;
    for (auto _ : state) {
        Time::Advance(1.0f / 60);
        f.scene.FixedStep(Time::fixedDeltaTime);   // the world moves under them
        Fight::Engage();
        Game::Player->Health = 1e9f;
        auto t0 = std::chrono::steady_clock::now();
        for (EnemyBrain* e : Game::Enemies) e->Update();
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        for (EnemyBrain* e : Game::Enemies) {
            engaged += e->Engaged();
            seeing += e->SeesPlayer();
            rounds += static_cast<size_t>(e->ClipSize() - e->magLeft);
        }
    }
    state.counters["hostiles"] = static_cast<double>(Game::Enemies.size());
    auto perFrame = [&](size_t n) { return static_cast<double>(n) / static_cast<double>(state.iterations()); };
    state.counters["engaged"] = perFrame(engaged);
    state.counters["seeing"] = perFrame(seeing);   // in sight of the operator: aiming and shooting
    state.counters["spent"] = perFrame(rounds);    // rounds out of the magazines, averaged
}
BENCHMARK(HostilesEngagedFrame)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(2.0);
}   // namespace
