// The operator's share of a mission frame in the largest house: one shot ray through the
// house (the whole of a carbine round's work in the world), and one update of the operator
// walking with the trigger held: walk, aim, weapon with its rays, eye probe and light trim.
#include <benchmark/benchmark.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/actors/Ballistics.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/Layers.h"
#include "game/core/Spawner.h"
#include "game/presentation/InputHub.h"
#include "game/world/HouseLoader.h"
#include "game/world/MapRuntime.h"

namespace {
const char* kLargest = "MeridianOffices";

struct House {
    std::unique_ptr<BakedHouse> baked;
    Scene scene{"Bench", false};
    MapRuntime* map = nullptr;
    PlayerController* op = nullptr;
    InputHub* hub = nullptr;

    bool Build() {
        baked = HouseLoader::Read(HouseLoader::FileOf(kLargest));
        if (!baked) return false;
        map = HouseLoader::BuildScene(scene, *baked);
        scene.Activate();
        Game::Reset();
        hub = scene.CreateNode("Input")->AddComponent<InputHub>();
        hub->TouchActive = true;
        Game::Input = hub;
        Node* body = Spawner::Body(scene, {}, map->playerSpawn, map->playerYaw, Layers::Operator, 0.27f);
        op = body->AddComponent<PlayerController>();
        op->Init(map->playerYaw);
        op->ControlsEnabled = true;
        Game::Player = op;
        PhysicsWorld::Of(scene).SyncTransforms();
        return true;
    }
    ~House() {
        scene.Clear();
        Game::Reset();
    }
};

void ShotThroughTheHouse(benchmark::State& state) {
    House h;
    if (!h.Build()) {
        state.SkipWithError("no baked houses; build the houses target first");
        return;
    }
    glm::vec3 eye = h.map->playerSpawn + glm::vec3(0, 1.25f, 0);
    RaycastHit hit;
    int i = 0;
    for (auto _ : state) {
        float yaw = glm::radians(static_cast<float>(i++ % 360));
        benchmark::DoNotOptimize(Ballistics::Fire(h.scene, eye, eye, {std::sin(yaw), 0, std::cos(yaw)}, 30, true, hit));
    }
}
BENCHMARK(ShotThroughTheHouse)->Unit(benchmark::kMicrosecond);

void OperatorFrameFiring(benchmark::State& state) {
    House h;
    if (!h.Build()) {
        state.SkipWithError("no baked houses; build the houses target first");
        return;
    }
    h.hub->Move = {0.3f, 1};
    h.hub->Fire = true;
    for (auto _ : state) {
        Time::Advance(1.0f / 60);
        h.op->Mag = h.op->Gun->mag;   // never reloads: every interval shoots
        h.op->Update();
        if (glm::length(h.op->Position() - h.map->playerSpawn) > 3) h.op->GetNode().SetPosition(h.map->playerSpawn);
    }
    state.counters["shots"] = h.op->ShotsFired;
}
BENCHMARK(OperatorFrameFiring)->Unit(benchmark::kMicrosecond);
}   // namespace
