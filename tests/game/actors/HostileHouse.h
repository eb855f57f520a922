#pragma once
// A mission in the small baked house tests/fixtures/houses/hostile_house.json, started the way a
// mission scene starts, with every hostile's brain live. Plan (x right, z up; metres):
//
//   z=10 +-------------------------------------+
//        |  H         BACK ROOM (4)   A   [tv] |    H hostage (1, 9)
//   z=7  +--D2--+------------------------------+    A ambusher (9, 8.5), pistol
//        |      |                              |
//        | HALL D1          DEN (3)     P      |    P patroller (9, 4.5), rifle
//        | (2)  |                              |
//   z=2  +--D0--+------------[win]-------------+
//        |      S        YARD (1)              |    S the operator (3, 1)
//   z=0  +-------------------------------------+
//        x=0    6 (the hall–den wall)          12
//
// D0 (3, 2) leads outside; D1 (6, 4.5) joins hall and den; D2 (2, 7) hall and back room.
#include <string>

#include "HouseBaker.h"
#include "engine/core/Random.h"
#include "game/core/MissionFixture.h"
#include "game/core/Settings.h"
#include "game/core/Spawner.h"
#include "game/core/Trace.h"
#include "game/world/HouseBehaviours.h"
#include "game/world/HouseLoader.h"

class HostileHouse : public MissionFixture {
protected:
    HostileHouse() {
        scene.Clear();   // not the code-built house of the flow cases
        Game::Reset();
        HouseBehaviours::Reset();
        Diagnostics d;
        house = HouseBaker::BakeFile(std::string(QB_TEST_DIR) + "/fixtures/houses/hostile_house.json", d);
        EXPECT_TRUE(d.Ok()) << (d.errors.empty() ? "" : d.errors.front());
        Node* root = HouseLoader::BuildGeometry(scene, house);
        map = HouseLoader::BuildMap(scene, *root, house);
        map->mapId = "fixture";
        Settings::SetAutoFire(false);   // the operator never shoots on his own
        Rng::Shared().Seed(11);
        Trace::OpenMemory();
    }
    ~HostileHouse() override {
        Trace::Close();
        HouseBehaviours::Reset();
    }
    /// The mission playing with the authored hostiles live.
    void Live() {
        UseRound(Situation::Standard);
        Start();
        flow().Deploy();
        StepFor(1.2f);
        ASSERT_TRUE(flow().Playing());
    }
    /// A hostile of `kind` standing at `at`, facing `yaw`, appended to the mission's hostiles.
    EnemyBrain* Spawn(glm::vec3 at, float yaw, EnemyKind kind = EnemyKind::Rifle, EnemyPost post = EnemyPost::Stand) {
        EnemySpawn s;
        s.pos = at;
        s.yaw = yaw;
        s.kind = kind;
        s.post = post;
        return Spawner::SpawnEnemy(s, Game::Assets, static_cast<int>(Game::Enemies.size()));
    }
    /// Switches the authored hostiles off, leaving the house to the hostiles a case spawns.
    void Quiet() {
        for (EnemyBrain* e : Game::Enemies) e->SetEnabled(false);
    }
    void PlaceOperator(glm::vec3 at) { Game::Player->GetNode().SetPosition(at); }
    /// Hostile bullets pass the operator (he stands off the layer they strike).
    void Untouchable() { Game::Player->GetNode().SetLayerRecursive(0); }
    static int Count(const std::string& needle) {
        int n = 0;
        for (const auto& l : Trace::Lines()) n += l.find(needle) != std::string::npos;
        return n;
    }
    DoorController* Door(int i) { return map->doors[static_cast<size_t>(i)]; }

    BakedHouse house;
};
