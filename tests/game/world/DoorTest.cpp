// Doors: which way they swing, the kick's spring and stop, the physics layers, and breaching
// with its blast rules, in a bare scene with the operator, hostiles and hostages placed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/scene/Time.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/Layers.h"
#include "game/core/Settings.h"
#include "game/presentation/FxSystem.h"
#include "game/world/DoorController.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisionSystem.h"
#include "support/TestSupport.h"

namespace {
class DoorScene : public SceneFixture {
protected:
    DoorScene() {
        Game::Reset();
        Node* sys = scene.CreateNode("Systems");
        map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
        Game::Map = map;
        Game::Vision = sys->AddComponent<VisionSystem>();
        Game::Fx = sys->AddComponent<FxSystem>();
        Game::Fx->Init(nullptr);
        Node* op = scene.CreateNode("Operator");
        op->SetPosition({-30, 0, -30});
        Game::Player = op->AddComponent<PlayerController>();
        Game::Player->ControlsEnabled = true;
    }
    ~DoorScene() override {
        scene.Clear();
        Game::Reset();
    }
    /// A door with its hinge at `hinge`, its closed leaf heading `yaw` degrees.
    DoorController* Door(glm::vec3 hinge, float yaw) {
        Node* n = scene.CreateNode("Door");
        n->SetPosition(hinge);
        n->SetLocalEuler({0, yaw, 0});
        n->SetLayerRecursive(Layers::DoorAtRest);
        auto* d = n->AddComponent<DoorController>();
        map->doors.push_back(d);
        return d;
    }
    /// A wall in the plan from a to b (x, z), seen by the sight queries from the next frame on.
    void Wall(glm::vec2 a, glm::vec2 b) {
        map->visionSegments.push_back({a.x, a.y, b.x, b.y});
        Game::Vision->Init(map, nullptr, nullptr);
        Game::Vision->LateUpdate();
    }
    EnemyBrain* Hostile(glm::vec3 at) {
        Node* n = scene.CreateNode("Hostile");
        n->SetPosition(at);
        auto* e = n->AddComponent<EnemyBrain>();
        e->Setup(EnemySpawn{at, 0, EnemyKind::Rifle, EnemyPost::Stand, {}, 0});
        Game::Enemies.push_back(e);
        return e;
    }
    HostageBrain* Hostage(glm::vec3 at) {
        Node* n = scene.CreateNode("Hostage");
        n->SetPosition(at);
        auto* h = n->AddComponent<HostageBrain>();
        h->Setup(HostageSpawn{at, 0});
        Game::Hostages.push_back(h);
        return h;
    }
    void PlaceOperator(glm::vec3 at) { Game::Player->GetNode().SetPosition(at); }
    /// Runs frames until the door settles (at most `seconds`).
    void Settle(DoorController* d, float seconds = 4) {
        for (float t = 0; t < seconds && d->Moving; t += 1.0f / 60) Step();
    }

    MapRuntime* map = nullptr;
};
}   // namespace

TEST_F(DoorScene, OpensAwayFromTheOpenerFromEitherSide) {
    // the free edge ends up on the far side of the doorway from whoever opened the door
    for (float yaw : {0.0f, 90.0f, -33.0f, 180.0f, 241.0f}) {
        for (float side : {-1.0f, 1.0f}) {
            DoorController* d = Door({0, 0, 0}, yaw);
            glm::vec3 across = d->ClosedRight();
            glm::vec3 opener = d->Doorway() + across * (0.8f * side);
            d->Open(opener, true);
            EXPECT_EQ(d->GetNode().Layer(), Layers::DoorMoving);
            Settle(d);
            ASSERT_FALSE(d->Moving);
            EXPECT_NEAR(std::fabs(d->angle), 128, 0.5f);
            float edge = glm::dot(d->Center() - d->GetNode().Position(), across);
            EXPECT_LT(edge * side, -0.2f) << "yaw " << yaw << " side " << side;
            EXPECT_EQ(d->GetNode().Layer(), Layers::DoorMoving) << "an open door stays off the characters";
            scene.Destroy(&d->GetNode());
            map->doors.clear();
        }
    }
}

TEST_F(DoorScene, OpeningAnOpenDoorDoesNothingAndClosingWorksFromAnyAngle) {
    DoorController* d = Door({0, 0, 0}, 0);
    d->Open({1, 0, 0.4f}, true);
    StepFor(0.1f);
    float mid = d->angle;
    ASSERT_GT(std::fabs(mid), 6.0f);
    d->Open({-1, 0, 0.4f}, true);   // from the other side, while it swings
    EXPECT_FLOAT_EQ(std::copysign(1.0f, d->target), std::copysign(1.0f, mid));
    d->Close();
    Settle(d);
    EXPECT_FLOAT_EQ(d->angle, 0);
    EXPECT_TRUE(d->IsClosed());
    EXPECT_EQ(d->GetNode().Layer(), Layers::DoorAtRest) << "settled closed, it collides again";
    // and from fully open
    d->Open({1, 0, 0.4f}, true);
    Settle(d);
    d->Close();
    Settle(d);
    EXPECT_TRUE(d->IsClosed());
    EXPECT_EQ(d->GetNode().Layer(), Layers::DoorAtRest);
}

TEST_F(DoorScene, KickedLeafBouncesOffItsStopWithAThirdOfItsSpeed) {
    DoorController* d = Door({0, 0, 0}, 0);
    d->Kick({1, 0, 0.4f});
    EXPECT_TRUE(d->Breached);
    EXPECT_NEAR(std::fabs(d->target), 138, 1e-4f);
    int bounces = 0;
    for (int i = 0; i < 240 && d->Moving; ++i) {
        // the spring's own step, to know the speed the leaf reaches the stop with
        float dt = 1.0f / 60;
        float v = (d->velocity + dt * (d->target - d->angle) * d->stiffness) * std::exp(-d->damping * dt);
        bool overshoots = std::fabs(d->angle + dt * v) > 150;
        Step(dt);
        EXPECT_LE(std::fabs(d->angle), 150.0f);
        if (overshoots) {
            ++bounces;
            EXPECT_FLOAT_EQ(std::fabs(d->angle), 150);
            EXPECT_NEAR(d->velocity, -0.35f * v, 1e-2f);
        }
    }
    EXPECT_GE(bounces, 1) << "the kick overshoots into the stop";
    EXPECT_NEAR(std::fabs(d->angle), 138, 0.5f);
    // an ordinary open never reaches the stop
    DoorController* calm = Door({5, 0, 0}, 0);
    calm->Open({6, 0, 0.4f}, true);
    float most = 0;
    for (int i = 0; i < 240; ++i) {
        Step();
        most = std::max(most, std::fabs(calm->angle));
    }
    EXPECT_LT(most, 150.0f);
}

TEST_F(DoorScene, SegmentFollowsTheLeaf) {
    DoorController* d = Door({2, 0, 3}, 0);
    d->width = 0.9f;
    glm::vec4 s = d->Segment();
    EXPECT_NEAR(s.z, 2, 1e-5f);
    EXPECT_NEAR(s.w, 3.9f, 1e-5f);
    d->Open({3, 0, 3.4f}, true);
    Settle(d);
    s = d->Segment();
    glm::vec2 edge{s.z - s.x, s.w - s.y};
    EXPECT_NEAR(glm::length(edge), 0.9f, 1e-4f);
    EXPECT_NEAR(glm::degrees(std::atan2(edge.x, edge.y)), d->closedYaw + d->angle, 0.05f);
    // the sight queries see the leaf where it is now
    Game::Vision->Init(map, nullptr, nullptr);
    Game::Vision->LateUpdate();
    EXPECT_TRUE(Game::Vision->LineOfSight({1, 3.45f}, {3, 3.45f})) << "the doorway is open";
    d->Close();
    Settle(d);
    Game::Vision->LateUpdate();
    EXPECT_FALSE(Game::Vision->LineOfSight({1, 3.45f}, {3, 3.45f})) << "the closed leaf blocks";
}

TEST_F(DoorScene, KickStunsHostilesNearTheDoorOnly) {
    DoorController* d = Door({0, 0, 0}, 0);
    glm::vec3 c = d->Center();
    EnemyBrain* near = Hostile(c + glm::vec3(-2.3f, 0, 0));
    EnemyBrain* far = Hostile(c + glm::vec3(-2.6f, 0, 0));
    PlaceOperator(c + glm::vec3(0.8f, 0, 0));
    d->Kick(Game::Player->Position());
    EXPECT_TRUE(near->Stunned());
    EXPECT_NEAR(near->stunTimer, 2.4f, 1e-5f);
    EXPECT_FALSE(far->Stunned());
}

TEST_F(DoorScene, BlowHurtsTheOperatorOnlyWithinReach) {
    for (auto [dist, damage] : {std::pair{1.3f, 15.0f}, {1.5f, 0.0f}}) {
        DoorController* d = Door({0, 0, 0}, 0);
        PlaceOperator(d->Center() + glm::vec3(dist, 0, 0));
        Game::Player->Health = 100;
        d->Blow(Game::Player->Position());
        EXPECT_FLOAT_EQ(Game::Player->Health, 100 - damage) << dist << " m";
        EXPECT_TRUE(d->Breached);
        EXPECT_NEAR(std::fabs(d->target), 150, 1e-4f);
        scene.Destroy(&d->GetNode());
        map->doors.clear();
        Step();
    }
}

TEST_F(DoorScene, BlowWoundsAndStunsBehindTheDoorButNotBehindAWall) {
    DoorController* d = Door({0, 0, 0}, 0);   // leaf along +z at x = 0; the charge on the +x side
    glm::vec3 c = d->Center();
    PlaceOperator(c + glm::vec3(2.5f, 0, 0));
    EnemyBrain* point = Hostile(c + glm::vec3(-1.0f, 0, 0));      // 0.7 m from the blast point
    EnemyBrain* inRoom = Hostile(c + glm::vec3(-3.0f, 0, 0));     // 2.7 m, in the open
    EnemyBrain* shielded = Hostile(c + glm::vec3(-2.0f, 0, 3));   // behind a wall
    HostageBrain* atDoor = Hostage(c + glm::vec3(-1.0f, 0, 0.2f));
    Wall({-1, 2}, {-3, 2});
    d->Blow(Game::Player->Position());
    EXPECT_FLOAT_EQ(point->health, 30) << "70 damage within 1.2 m";
    EXPECT_TRUE(point->Stunned());
    EXPECT_NEAR(point->stunTimer, 3.2f, 1e-5f);
    EXPECT_FLOAT_EQ(inRoom->health, 100);
    EXPECT_TRUE(inRoom->Stunned());
    EXPECT_FLOAT_EQ(shielded->health, 100);
    EXPECT_FALSE(shielded->Stunned());
    EXPECT_FLOAT_EQ(atDoor->health, 30) << "30 damage to a hostage within 1.2 m";
}
