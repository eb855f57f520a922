#pragma once
// A room of the physics world with the operator in it, for the operator and ballistics tests:
// the input hub is registered and owned by the test (touch mode, so the held values stay as a
// test sets them), the operator stands at the origin facing +z, and walls, hostiles and
// hostages are placed by the test. Frames step in the application's order.
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Time.h"
#include "engine/storage/SettingsStore.h"
#include "game/actors/Ballistics.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/PlayerController.h"
#include "game/actors/SurfaceTag.h"
#include "game/core/Game.h"
#include "game/core/Layers.h"
#include "game/core/Settings.h"
#include "game/core/Spawner.h"
#include "game/core/Trace.h"
#include "game/presentation/InputHub.h"
#include "game/progression/Profile.h"
#include "support/TestSupport.h"

class ActorFixture : public SceneFixture {
protected:
    ActorFixture() {
        setenv("QB_DATA_DIR", data.Path().c_str(), 1);
        setenv("QB_CONFIG_DIR", data.Path().c_str(), 1);
        SettingsStore::Reload();
        Profile::Forget();
        Game::Reset();
        Rng::Shared().Seed(7);
        hub = scene.CreateNode("Bootstrap")->AddComponent<InputHub>();
        hub->TouchActive = true;   // the test holds Move, Aim, AimActive and Fire
        Game::Input = hub;
        Node* body = Spawner::Body(scene, {}, {0, 0, 0}, 0, Layers::Operator, 0.27f);
        body->SetName("Operator");
        op = body->AddComponent<PlayerController>();
        op->Init(0);
        op->ControlsEnabled = true;
        Game::Player = op;
        Trace::OpenMemory();
    }
    ~ActorFixture() override {
        Trace::Close();
        scene.Clear();
        Game::Reset();
        Profile::Forget();
        unsetenv("QB_DATA_DIR");
        unsetenv("QB_CONFIG_DIR");
        SettingsStore::Reload();
    }

    /// A solid box on the level layer, tagged with `kind` unless untagged.
    Node* Wall(glm::vec3 center, glm::vec3 size, SurfaceKind kind, bool tagged = true) {
        Node* n = scene.CreateNode("Wall");
        n->SetLayer(Layers::Level);
        n->SetPosition(center);
        n->AddComponent<BoxCollider>(size);
        if (tagged) n->AddComponent<SurfaceTag>()->kind = kind;
        return n;
    }
    /// A hostile standing at `p` with a body capsule, a threat seen by the player.
    EnemyBrain* Hostile(glm::vec3 p) {
        Node* n = Spawner::Body(scene, {}, p, 180, Layers::Actors, 0.3f);
        n->SetName("Hostile" + std::to_string(Game::Enemies.size()));
        auto* e = n->AddComponent<EnemyBrain>();
        EnemySpawn s;
        s.pos = p;
        s.yaw = 180;
        e->Setup(s);
        e->SeenByPlayer = true;
        Game::Enemies.push_back(e);
        return e;
    }
    HostageBrain* Hostage(glm::vec3 p) {
        Node* n = scene.CreateNode("Hostage");
        n->SetLayer(Layers::Actors);
        n->SetPosition(p);
        n->AddComponent<CapsuleCollider>(0.3f, 1.2f, glm::vec3(0, 0.6f, 0));
        auto* h = n->AddComponent<HostageBrain>();
        Game::Hostages.push_back(h);
        return h;
    }
    /// Lines of the memory trace whose event is `ev`.
    static std::vector<std::string> Events(const std::string& ev) {
        std::vector<std::string> out;
        for (const auto& l : Trace::Lines())
            if (l.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(l);
        return out;
    }
    /// The operator's gun by kind.
    static const GunDef& GunOf(GunKind kind) {
        for (const auto& g : Catalog::Guns())
            if (g.kind == kind) return g;
        return Catalog::Guns()[0];
    }
    void Equip(const GunDef& gun) {
        op->Gun = &gun;
        op->Mag = gun.mag;
        op->Reserve = gun.reserve;
    }

    TempDir data;
    InputHub* hub = nullptr;
    PlayerController* op = nullptr;
};
