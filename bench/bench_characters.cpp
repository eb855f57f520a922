// Character costs: one frame of posing for sixteen armed figures (the motor's solve plus the
// skinning of their bodies), and physics steps while twelve ragdolls fall at once, then once
// they have frozen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CharacterRig.h"
#include "game/actors/Ragdoll.h"
#include "game/assets/CharacterAssets.h"
#include "game/core/GameAssets.h"
#include "game/core/Layers.h"
#include "game/core/Spawner.h"

namespace {
GameAssets& Assets() {
    static GameAssets a = [] {
        GameAssets g;
        CharacterAssets::Build(g);
        return g;
    }();
    return a;
}

/// The operator and hostiles of a busy mission, each with its gun, in a row.
std::vector<CharacterMotor*> Cast(Scene& scene, int count) {
    GameAssets& a = Assets();
    std::vector<CharacterMotor*> motors;
    for (int i = 0; i < count; ++i) {
        const ModelTemplate& model = i == 0 ? a.operatorPrefab : a.hostilePrefabs[static_cast<size_t>(i % 5)];
        Node* n = model(scene);
        n->SetPosition({1.5f * static_cast<float>(i % 4), 0, 1.5f * static_cast<float>(i / 4)});
        auto* rig = n->GetComponent<CharacterRig>();
        Spawner::AttachWeapon(*rig, i % 3 == 1 ? &a.pistol : &a.rifle, i != 0);
        auto* m = n->AddComponent<CharacterMotor>();
        m->AimYaw = 30.0f * static_cast<float>(i);
        m->Bind(rig);
        motors.push_back(m);
    }
    return motors;
}

// One frame for sixteen figures: each walks and turns, the motor solves, the body is skinned.
void BM_PoseSixteenCharacters(benchmark::State& state) {
    Scene scene{"Bench"};
    auto motors = Cast(scene, 16);
    const float dt = 1.0f / 60;
    float t = 0;
    for (auto _ : state) {
        t += dt;
        for (size_t i = 0; i < motors.size(); ++i) {
            CharacterMotor* m = motors[i];
            float a = t * 0.8f + static_cast<float>(i);
            glm::vec3 v{std::sin(a) * 1.6f, 0, std::cos(a) * 1.6f};
            Node& root = m->GetNode();
            root.SetPosition(root.Position() + v * dt);
            m->Velocity = v;
            m->AimYaw = glm::degrees(a);
            m->Solve(dt);
            m->rig->skin->Skin();
        }
    }
    int vertices = 0;
    for (CharacterMotor* m : motors) vertices += m->rig->skin->sharedMesh->VertexCount();
    state.counters["characters"] = static_cast<double>(motors.size());
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_PoseSixteenCharacters)->Unit(benchmark::kMicrosecond);

// Physics steps of 0.02 s with twelve ragdolls: `frozen` 0 while they fall (the first second
// after the blow, fresh each round), 1 after they have settled; `substeps` the world's
// simulation steps per fixed step (1 is the world's own; more show what they would cost).
void BM_TwelveRagdollsStep(benchmark::State& state) {
    for (int a : {Layers::Debris, Layers::DoorMoving})
        for (int b : {Layers::Operator, Layers::Actors}) Physics::IgnoreLayerCollision(a, b);
    const bool frozen = state.range(0) != 0;
    const int stepsPerRound = 50;
    auto build = [](Scene& scene) {
        Node* floor = scene.CreateNode("Floor");
        floor->SetLayer(Layers::Level);
        floor->SetLocalPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>(glm::vec3(30, 1, 30));
        auto motors = Cast(scene, 12);
        for (size_t i = 0; i < motors.size(); ++i) {
            CharacterMotor* m = motors[i];
            m->Solve(1.0f / 60);
            m->SetEnabled(false);
            glm::vec3 dir{std::sin(static_cast<float>(i)), 0, std::cos(static_cast<float>(i))};
            Ragdoll::Activate(m->rig, dir * 34.0f + glm::vec3(0, 3, 0), m->rig->chest->Position(), nullptr);
        }
        return motors;
    };
    int64_t steps = 0;
    if (frozen) {
        Scene scene{"Bench"};
        auto motors = build(scene);
        PhysicsWorld& world = PhysicsWorld::Of(scene);
        for (int i = 0; i < 50; ++i) world.FixedStep(0.02f);
        for (CharacterMotor* m : motors) Ragdoll::Freeze(m->rig);
        scene.FlushDestroyed();
        for (auto _ : state) {
            world.FixedStep(0.02f);
            ++steps;
        }
    } else {
        for (auto _ : state) {
            state.PauseTiming();
            auto scene = std::make_unique<Scene>("Bench");
            build(*scene);
            PhysicsWorld& world = PhysicsWorld::Of(*scene);
            world.substeps = static_cast<int>(state.range(1));
            state.ResumeTiming();
            for (int i = 0; i < stepsPerRound; ++i) world.FixedStep(0.02f);
            steps += stepsPerRound;
            state.PauseTiming();
            scene.reset();
            state.ResumeTiming();
        }
    }
    state.counters["us_per_step"] =
        benchmark::Counter(static_cast<double>(steps) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bodies"] = 12 * 11;
    Physics::ResetLayerCollisions();
}
BENCHMARK(BM_TwelveRagdollsStep)
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({0, 4})
    ->Args({1, 1})
    ->ArgNames({"frozen", "substeps"})
    ->Unit(benchmark::kMillisecond);
}   // namespace
