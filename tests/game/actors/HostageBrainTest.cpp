// Hostages in the baked fixture house: still and trembling, secured, executed, and who is
// blamed when one dies.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "HostileHouse.h"
#include "engine/physics/CharacterController.h"
#include "game/actors/Ballistics.h"
#include "game/actors/CharacterMotor.h"

namespace {
// Live has to come before the rest, since it starts the mission whose hostiles Quiet switches off
// and whose first hostage h points to.
class Hostage : public HostileHouse {
protected:
    void SetUp() override {
        Live();
        Quiet();
        h = Game::Hostages[0];
    }
    HostageBrain* h = nullptr;
};
}   // namespace

TEST_F(Hostage, KneelsTremblingAndNeverMovesTurnsOrHears) {
    glm::vec3 start = h->Position();
    ASSERT_NE(h->motor, nullptr);
    EXPECT_EQ(h->motor->Pose, BodyPose::Kneel);
    EXPECT_TRUE(h->motor->HandsUp);
    float most = 0;
    // 120 frames are two seconds at 60 a second. The gunshot sounds half a second in and 1 m away,
    // so a hostage that reacted to noise would have 90 frames in which to turn or move.
    for (int i = 0; i < 120; ++i) {
        if (i == 30) Game::Noise(h->Position() + glm::vec3(1, 0, 0), 16, NoiseKind::Gunshot);
        Step();
        most = std::max(most, std::fabs(h->motor->AimYaw - h->yaw));
    }
    EXPECT_LE(most, 1.3f + 1e-4f);
    EXPECT_GT(most, 1.0f) << "the hands-up tremble";
    EXPECT_EQ(h->Position(), start);
    EXPECT_FLOAT_EQ(h->yaw, 90);
}

TEST_F(Hostage, AHostileShotPassesThroughAHostageAndStrikesTheOperator) {
    // shooter, hostage (1, 9) and operator in one line along x in the back room
    PlaceOperator({5, 0, 9});
    RaycastHit hit;
    glm::vec3 eye{0.4f, 1.25f, 9};
    // The false argument marks the shot as hostile. Its 30 damage must show up on the operator,
    // 100 down to 70, while the hostage nearer the muzzle keeps his full 60.
    EXPECT_TRUE(Ballistics::Fire(scene, eye, eye, {1, 0, 0}, 30, false, hit));
    EXPECT_FLOAT_EQ(h->health, 60) << "hostile shots pass the actor layer";
    EXPECT_FLOAT_EQ(Game::Player->Health, 70);
}

TEST_F(Hostage, TheOperatorsKillIsReportedAsHis) {
    RaycastHit hit;
    glm::vec3 eye{3, 0.8f, 9};   // a kneeling hostage stands 1.2 m tall
    // At 25 a round his health runs 60, 35, 10 and then below zero, so the third round kills. The
    // Alive check stops the firing at that point.
    for (int i = 0; i < 3 && h->Alive(); ++i) Ballistics::Fire(scene, eye, eye, {-1, 0, 0}, 25, true, hit);
    EXPECT_FALSE(h->Alive());
    EXPECT_EQ(flow().HostagesLost(), 1);
    EXPECT_EQ(hud().bannerSub->Text(), "Check your fire.");
    EXPECT_EQ(Count(R"("event":"lost","byPlayer":true,"clock":false)"), 1);
    EXPECT_FALSE(h->motor->Enabled()) << "the body went limp";
}

TEST_F(Hostage, ExecutingASecuredHostageDoesNothingButShootingOneStillKillsIt) {
    h->Secure();
    EXPECT_TRUE(h->Secured());
    EXPECT_FALSE(h->motor->HandsUp);
    EXPECT_EQ(flow().HostagesSafe(), 1);
    h->Secure();
    EXPECT_EQ(flow().HostagesSafe(), 1) << "secured once";
    int shots = Count(R"("ev":"hostile")");
    h->Execute();
    EXPECT_TRUE(h->Alive());
    EXPECT_FALSE(h->executed);
    EXPECT_EQ(Count(R"("ev":"hostile")"), shots) << "no gunshot for the hostiles to hear";
    HitInfo hit;
    // One more than his full health of 60, so this single hit kills and shows that being secured
    // gives no protection from damage.
    hit.damage = 61;
    hit.direction = {1, 0, 0};
    hit.fromPlayer = false;
    h->TakeHit(hit);
    EXPECT_FALSE(h->Alive());
    EXPECT_EQ(flow().HostagesLost(), 1);
}

TEST_F(Hostage, ASecuredHostageIsSteppedPastButStillStruckByTheOperatorsShots) {
    // the operator walks west along z = 9 straight into the kneeling hostage at (1, 9)
    auto walkWest = [&] {
        PlaceOperator({2.2f, 0, 9});
        Step();
        // Thirty moves of 5 cm add up to 1.5 m, so an unhindered walk ends near x = 0.7, below the
        // 0.9 asked for once he is secured.
        for (int i = 0; i < 30; ++i) Game::Player->controller->Move({-0.05f, 0, 0});
        return Game::Player->Position().x;
    };
    EXPECT_GT(walkWest(), 1.5f) << "an unsecured hostage is in the way";
    h->Secure();
    EXPECT_LT(walkWest(), 0.9f) << "a secured one is not: kneeling in a hallway he would close it";
    RaycastHit hit;
    glm::vec3 eye{3, 0.8f, 9};
    Ballistics::Fire(scene, eye, eye, {-1, 0, 0}, 25, true, hit);
    EXPECT_FLOAT_EQ(h->health, 35) << "the operator's shot still strikes him";
}
