// Booby traps in a running mission: sprung by the operator (fuse, blast, counted), lost when a
// hostile opens the door, set off at once by a breaching charge (not counted), and the trap
// blast's reach and direction.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/Renderer.h"
#include "game/core/MissionFixture.h"
#include "game/core/Settings.h"
#include "game/core/Trace.h"
#include "game/presentation/FxSystem.h"

namespace {
class TrapMission : public MissionFixture {
protected:
    void SetUp() override {
        UseRound(Situation::Standard);
        Play();
        // the house's hostiles would join in; these cases are about the door alone
        for (EnemyBrain* e : Game::Enemies) e->Surrender();
        Settle();
        door = map->doors[1];   // between the hall and the kitchen
        door->Arm();
        hall = door->Doorway() - door->ClosedRight() * 0.8f;   // the hall side, 0.8 m off the door
        if (map->RoomAt(hall) != 2) hall = door->Doorway() + door->ClosedRight() * 0.8f;
        Game::Player->GetNode().SetPosition(hall);
        Game::Player->Health = 100;
    }
    DoorController* door = nullptr;
    glm::vec3 hall{0};
};

float TrapDamageAt(float d, float scale) { return 75 * (1 - d / 3.2f) * scale; }
}   // namespace

TEST_F(TrapMission, OpenedByTheOperatorItBlowsAfterItsFuseAndCounts) {
    door->Open(Game::Player->Position(), false);
    EXPECT_FALSE(door->Trapped);
    EXPECT_NEAR(door->trapFuse, 0.6f, 1e-5f);
    EXPECT_EQ(flow().TrapsSprung(), 1);
    EXPECT_NE(hud().calloutText->Text().find("TRAP!"), std::string::npos);
    StepFor(0.5f);
    EXPECT_FLOAT_EQ(Game::Player->Health, 100) << "nothing before the fuse runs out";
    StepFor(0.2f);
    float d = glm::length(glm::vec2(hall.x, hall.z) - glm::vec2(door->Doorway().x, door->Doorway().z));
    EXPECT_NEAR(Game::Player->Health, 100 - TrapDamageAt(d, Settings::EnemyDamageScale()), 0.01f);
    EXPECT_LT(door->trapFuse, 0);
    float after = Game::Player->Health;
    StepFor(1);
    EXPECT_FLOAT_EQ(Game::Player->Health, after) << "the trap fires once";
}

TEST_F(TrapMission, OpenedByAHostileItIsGoneWithoutABlast) {
    door->Open(Game::Player->Position() + door->ClosedRight() * 1.6f, false);   // someone else opened it
    EXPECT_FALSE(door->Trapped);
    EXPECT_FALSE(door->TrapKnown);
    EXPECT_LT(door->trapFuse, 0);
    StepFor(2);
    EXPECT_FLOAT_EQ(Game::Player->Health, 100);
    EXPECT_EQ(flow().TrapsSprung(), 0);
}

TEST_F(TrapMission, BlownByAChargeItGoesOffAtOnceWithoutCountingAsSprung) {
    Trace::OpenMemory();
    HostageBrain* h = Game::Hostages[0];
    float before = h->health;
    door->RevealTrap();
    EXPECT_TRUE(door->TrapKnown);
    Game::Fx->PlantCharge(door, Game::Player->Position());
    EXPECT_TRUE(Game::Fx->Charged(door));
    StepFor(1.4f);
    EXPECT_TRUE(door->Trapped) << "the charge is still beeping";
    StepFor(0.2f);
    EXPECT_FALSE(Game::Fx->Charged(door));
    EXPECT_TRUE(door->Breached);
    EXPECT_FALSE(door->Trapped);
    EXPECT_LT(door->trapFuse, 0) << "no fuse: it went off with the charge";
    EXPECT_FLOAT_EQ(Game::Player->Health, 85) << "15 from the charge at 0.8 m; the trap fired away from him";
    EXPECT_EQ(flow().TrapsSprung(), 0);
    EXPECT_NE(hud().calloutText->Text().find("TRAP DETONATED"), std::string::npos);
    EXPECT_FLOAT_EQ(h->health, before) << "the hostage is far from this door";
    bool found = false;
    for (const auto& line : Trace::Lines()) found |= line.find("\"detonated\"") != std::string::npos;
    EXPECT_TRUE(found) << "the trace records the trap going off";
    Trace::Close();
}

TEST_F(TrapMission, DirectedTrapBlastSparesWhatStandsBehindIt) {
    // the trap fires once the leaf has swung out of the doorway
    door->Disarm();
    door->Open(hall, true);
    StepFor(1.5f);
    glm::vec3 p = door->Doorway();
    glm::vec3 side = door->ClosedRight();
    for (auto [offset, hurt] : {std::pair{0.5f, true}, {-0.15f, true}, {-0.3f, false}}) {
        Game::Player->Health = 100;
        Game::Player->GetNode().SetPosition(p + side * offset);
        Game::Fx->TrapBlast(p, side);
        EXPECT_EQ(Game::Player->Health < 100, hurt) << offset;
    }
    // all round, the same spot behind is hit
    Game::Player->Health = 100;
    Game::Fx->TrapBlast(p, glm::vec3(0));
    EXPECT_LT(Game::Player->Health, 100);
}

TEST_F(TrapMission, AChargeBeepsFasterAndBlowsAfterOneAndAHalfSeconds) {
    door->Disarm();
    Game::Fx->PlantCharge(door, Game::Player->Position());
    ASSERT_EQ(Game::Fx->charges.size(), 1u);
    MeshRenderer* led = Game::Fx->charges[0].led;
    bool lit = led->Enabled();
    std::vector<float> toggles;
    float t = 0;
    const float dt = 1.0f / 120;
    while (!Game::Fx->charges.empty() && t < 3) {
        Step(dt);
        t += dt;
        if (Game::Fx->charges.empty()) break;
        if (led->Enabled() != lit) {
            lit = led->Enabled();
            toggles.push_back(t);
        }
    }
    EXPECT_NEAR(t, 1.5f, 2 * dt) << "the fuse";
    EXPECT_TRUE(door->Breached);
    ASSERT_GE(toggles.size(), 5u);
    EXPECT_LE(toggles[0], dt + 1e-4f) << "the first beep at once";
    EXPECT_NEAR(toggles[1] - toggles[0], 0.38f, 2 * dt);
    for (size_t i = 2; i < toggles.size(); ++i)
        EXPECT_LE(toggles[i] - toggles[i - 1], toggles[i - 1] - toggles[i - 2] + 1e-3f) << "beeps only quicken";
    EXPECT_GE(toggles.back() - toggles[toggles.size() - 2], 0.1f - 2 * dt);
    EXPECT_TRUE(flow().BulletTime()) << "he blew it 0.8 m away, in sight of it";
}
