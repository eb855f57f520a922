// The operator's actions: the door camera's timing and report, the throwable selection, the
// breaching charge on a door, the reach rules for doors, and the shield after a revive.
#include <glm/geometric.hpp>

#include "ActorFixture.h"
#include "game/presentation/FxSystem.h"
#include "game/world/DoorController.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisionSystem.h"

namespace {
class ActionTest : public ActorFixture {
protected:
    ActionTest() {
        Node* sys = scene.CreateNode("Systems");
        map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
        Game::Map = map;
        Game::Vision = sys->AddComponent<VisionSystem>();
        Game::Fx = sys->AddComponent<FxSystem>();
        Game::Fx->Init(nullptr);
    }
    /// A closed door across +z whose leaf centre lies at `centre` (leaf along +x).
    DoorController* Door(glm::vec3 centre) {
        Node* n = scene.CreateNode("Door");
        n->SetPosition(centre - glm::vec3(0.43f, 0, 0));
        n->SetLocalEuler({0, 90, 0});
        n->SetLayerRecursive(Layers::DoorAtRest);
        auto* d = n->AddComponent<DoorController>();
        map->doors.push_back(d);
        return d;
    }
    /// A wall in the plan from a to b, seen by the sight queries from now on.
    void Wall(glm::vec2 a, glm::vec2 b) {
        map->visionSegments.push_back({a.x, a.y, b.x, b.y});
        Game::Vision->Init(map, nullptr, nullptr);
        Game::Vision->LateUpdate();
    }
    /// One press, seen by the operator's next actions.
    void Press(bool InputHub::*button) {
        hub->*button = true;
        op->Actions(true, 0);
        hub->*button = false;
    }
    int Reports() const { return static_cast<int>(Events("peek").size()); }

    MapRuntime* map = nullptr;
};
}   // namespace

TEST_F(ActionTest, APeekReportsOnlyAfterHalfASecondAndAlwaysAtItsEnd) {
    DoorController* d = Door({0, 0, 1});
    Press(&InputHub::PeekPressed);
    ASSERT_TRUE(op->Peeking());
    EXPECT_TRUE(d->Peeked);
    // the stick pushed beyond half after 0.3 s ends it, at 0.5 s: too short for a report
    StepFor(0.5f);
    hub->Move = {0, 0.8f};
    Step();
    EXPECT_FALSE(op->Peeking());
    EXPECT_EQ(Reports(), 0);
    // a push in the first 0.3 s does not end it, and the 2.6 s limit always reports
    hub->Move = {0, 0};
    Step();
    Press(&InputHub::PeekPressed);
    hub->Move = {0, 0.8f};
    StepFor(0.2f);
    hub->Move = {0, 0};
    EXPECT_TRUE(op->Peeking());
    StepFor(2.5f);
    EXPECT_FALSE(op->Peeking());
    ASSERT_EQ(Reports(), 1);
    EXPECT_EQ(op->PeekReport(), "NOTHING IN VIEW");
}

TEST_F(ActionTest, APeekFindsTheTrapOnlyWhileHalfFadedIn) {
    DoorController* d = Door({0, 0, 1});
    d->Arm();
    Press(&InputHub::PeekPressed);
    const float dt = 1.0f / 120;
    while (op->peekT + dt < 0.47f) Step(dt);
    EXPECT_FALSE(d->TrapKnown) << op->peekT;
    StepFor(0.02f, dt);
    EXPECT_TRUE(d->TrapKnown) << op->peekT;
    EXPECT_FALSE(op->CanDisarm());   // not while peeking
    EXPECT_EQ(op->PeekReport(), "TRAP ON THE DOOR");
    StepFor(2.2f);
    EXPECT_FALSE(op->Peeking());
    EXPECT_TRUE(op->CanDisarm());
    auto reports = Events("peek");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("\"trap\":true"), std::string::npos) << reports[0];
}

TEST_F(ActionTest, CuttingATrapTakesItsTimeAndAPushAborts) {
    DoorController* d = Door({0, 0, 1});
    d->Arm();
    d->RevealTrap();
    Press(&InputHub::UsePressed);
    ASSERT_TRUE(op->Disarming());
    StepFor(1.0f);
    hub->Move = {0, 1};   // walked off: the trap stays
    Step();
    EXPECT_FALSE(op->Disarming());
    EXPECT_TRUE(d->Trapped);
    hub->Move = {0, 0};
    op->GetNode().SetPosition({0, 0, 0});
    op->velocity = glm::vec3(0);
    Step();
    Press(&InputHub::UsePressed);
    StepFor(1.55f);
    EXPECT_TRUE(d->Trapped);
    StepFor(0.1f);
    EXPECT_FALSE(d->Trapped);
    EXPECT_FALSE(op->Disarming());
}

TEST_F(ActionTest, TheLastFlashbangGivesWayToSmokeNeverFrags) {
    op->throwables = {1, 2, 1};
    Press(&InputHub::ThrowPressed);
    EXPECT_EQ(op->Left(ThrowKind::Flash), 0);
    EXPECT_EQ(op->Selected, ThrowKind::Smoke);
    EXPECT_GE(op->throwT, 0);
    // the next-throwable button does pick the frags
    Press(&InputHub::NextThrow);
    EXPECT_EQ(op->Selected, ThrowKind::Frag);
    // the throw leaves the hand at 0.46 of its 0.62 s
    StepFor(0.62f * 0.44f);
    EXPECT_EQ(op->Throws, 0);
    StepFor(0.62f * 0.04f);
    EXPECT_EQ(op->Throws, 1);
    ASSERT_EQ(Game::Fx->grenades.size(), 1u);
    EXPECT_EQ(Game::Fx->grenades[0].kind, ThrowKind::Flash);
}

TEST_F(ActionTest, WithNothingLeftTheThrowButtonDoesNothing) {
    op->throwables = {0, 0, 0};
    op->Selected = ThrowKind::Smoke;
    EXPECT_EQ(op->NextKind(ThrowKind::Smoke, true), ThrowKind::Smoke);
    Press(&InputHub::ThrowPressed);
    EXPECT_LT(op->throwT, 0);
    Press(&InputHub::NextThrow);
    EXPECT_EQ(op->Selected, ThrowKind::Smoke);
    StepFor(1);
    EXPECT_EQ(op->Throws, 0);
    EXPECT_TRUE(Game::Fx->grenades.empty());
}

TEST_F(ActionTest, OneChargeADoorAndNoneRefunded) {
    DoorController* d = Door({0, 0, 1});
    op->Actions(true, 0);
    ASSERT_TRUE(op->CanBreach());
    Press(&InputHub::BreachPressed);
    EXPECT_EQ(op->Charges(), 1);
    EXPECT_TRUE(Game::Fx->Charged(d));
    EXPECT_FALSE(op->CanBreach());
    Press(&InputHub::BreachPressed);
    EXPECT_EQ(op->Charges(), 1);
    EXPECT_EQ(Game::Fx->charges.size(), 1u);
    // it blows 1.5 s after planting; the spent charge stays spent
    StepFor(1.45f);
    EXPECT_FALSE(d->Breached);
    StepFor(0.1f);
    EXPECT_TRUE(d->Breached);
    EXPECT_EQ(op->Charges(), 1);
}

TEST_F(ActionTest, ADoorIsInReachUnder205MetresAndOnlyInSight) {
    DoorController* d = Door({0, 0, 2.049f});
    op->Actions(true, 0);
    EXPECT_EQ(op->NearDoor, d);
    d->GetNode().SetPosition(glm::vec3(0, 0, 2.05f) - glm::vec3(0.43f, 0, 0));
    op->Actions(true, 0);
    EXPECT_EQ(op->NearDoor, nullptr);
    // a closed door round a corner is out of use, however near
    d->GetNode().SetPosition(glm::vec3(1.2f, 0, 0.8f) - glm::vec3(0.43f, 0, 0));
    op->Actions(true, 0);
    EXPECT_EQ(op->NearDoor, d);
    Wall({0.5f, -1}, {0.5f, 3});
    op->Actions(true, 0);
    EXPECT_EQ(op->NearDoor, nullptr);
}

TEST_F(ActionTest, TwoHitsWithinTwoSecondsOfAReviveDoNothing) {
    HitInfo hit;
    hit.damage = 30;
    hit.direction = {0, 0, 1};
    op->Revive(50);
    op->TakeHit(hit);
    StepFor(1.9f);
    op->TakeHit(hit);
    EXPECT_EQ(op->Health, 50);
    StepFor(0.15f);
    op->TakeHit(hit);
    EXPECT_EQ(op->Health, 20);
}

TEST_F(ActionTest, AShoutTellsOnlyThreatsInSightWithinNineMetres) {
    Hostile({0, 0, 8.5f});    // heard
    Hostile({0, 0, -9.5f});   // too far
    Hostile({4, 0, 0});       // behind the wall
    Wall({2, -1}, {2, 1});
    EXPECT_TRUE(op->CanShout());
    Press(&InputHub::ShoutPressed);
    auto lines = Events("action");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"heard\":1"), std::string::npos) << lines[0];
    // at most one shout per 1.2 s
    Press(&InputHub::ShoutPressed);
    EXPECT_EQ(Events("action").size(), 1u);
}
