#pragma once
// A mission started the way a mission scene starts: the fixture house is built in the test's
// scene, the round in force is chosen, and a GameBootstrap is created. Frames are stepped
// with the application's order and a chosen real time step.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FixtureHouse.h"
#include "engine/core/CommandLine.h"
#include "engine/render/Camera.h"
#include "engine/storage/SettingsStore.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameBootstrap.h"
#include "game/core/GameFlow.h"
#include "game/core/Round.h"
#include "game/core/SceneFlow.h"
#include "game/presentation/AndroidHaptics.h"
#include "game/presentation/Hud.h"
#include "game/progression/Loc.h"
#include "game/progression/Profile.h"
#include "support/AndroidSide.h"
#include "support/TestSupport.h"

/// The mission scene's camera and bootstrap, wired the way a scene is authored: the bootstrap's
/// creation sequence runs once its node is active, with the camera already set.
inline GameBootstrap* AddBootstrap(Scene& scene) {
    Camera* camera = scene.CreateNode("Main Camera")->AddComponent<Camera>();
    camera->main = true;
    Node* node = scene.CreateNode("Bootstrap");
    node->SetActive(false);
    auto* boot = node->AddComponent<GameBootstrap>();
    boot->mainCamera = camera;
    node->SetActive(true);
    return boot;
}

class MissionFixture : public SceneFixture {
protected:
    MissionFixture() {
        setenv("QB_DATA_DIR", data.Path().c_str(), 1);
        setenv("QB_CONFIG_DIR", data.Path().c_str(), 1);
        SettingsStore::Reload();
        Profile::Forget();
        Round::ClearCurrent();
        Loc::Use("en");
        CommandLine::Set(std::vector<std::string>{"quellbrook"});
        GameFlow::quickRestart = false;
        SceneFlow::FromLobby = false;
        AndroidHaptics::Install(&android);
        map = fixture::BuildHouse(scene);
    }
    ~MissionFixture() override {
        scene.Clear();
        Game::Reset();
        AndroidHaptics::Install(nullptr);
        Round::ClearCurrent();
        Profile::Forget();
        unsetenv("QB_DATA_DIR");
        unsetenv("QB_CONFIG_DIR");
        SettingsStore::Reload();
    }

    /// Makes the round in force: unshuffled (authored spawns, no traps) unless told otherwise.
    void UseRound(Situation situation, int32_t seed = 1234, bool shuffled = false) {
        Round r;
        r.map = "fixture";
        r.seed = seed;
        r.situation = situation;
        r.shuffled = shuffled;
        Round::SetCurrent(r);
    }
    /// The mission scene's start: the bootstrap builds everything and the title is up.
    void Start() { AddBootstrap(scene); }
    /// Start, deploy, and run the 1.1 s reveal: the operator is in control.
    void Play() {
        Start();
        flow().Deploy();
        StepFor(1.2f);
        ASSERT_TRUE(flow().Playing());
        Hush();
    }
    /// These cases are about the flow: the house's hostiles stand where they were put (their
    /// brains are off; they still hear, are hit and report), and any hostile's bullets pass the
    /// operator (he stands off the layer they strike). Hits handed to him still land.
    void Hush() {
        for (EnemyBrain* e : Game::Enemies) e->SetEnabled(false);
        if (Game::Player) Game::Player->GetNode().SetLayerRecursive(0);
    }

    GameFlow& flow() { return *Game::Flow; }
    Hud& hud() { return *Game::Hud; }
    static void Kill(EnemyBrain* e) {
        HitInfo hit;
        hit.damage = 1000;
        hit.fromPlayer = true;
        e->TakeHit(hit);
    }
    void KillAll() {
        for (EnemyBrain* e : Game::Enemies) Kill(e);
    }
    /// Lets a hit-stop run out (real time).
    void Settle() { StepFor(0.8f); }
    /// Swings every door of the house open, quietly, so that every room can be seen from the yard
    /// (nothing is seen through a closed door).
    void OpenDoors() {
        for (DoorController* d : map->doors)
            if (d && Game::Player) d->Open(Game::Player->Position(), true);
        StepFor(0.6f);
    }

    TempDir data;
    MapRuntime* map = nullptr;
    AndroidSide android;                                         ///< the phone the haptics vibrate
    std::vector<std::pair<int, int>>& pulses = android.pulses;   ///< (ms, amplitude) the device was asked for
};
