// The operator inside a started mission (the fixture house, deployed and in control).
#include "engine/core/Smoothing.h"
#include "game/core/MissionFixture.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/InputHub.h"

using PlayerMission = MissionFixture;

TEST_F(PlayerMission, BulletTimeTurnsTheAimAtRealSpeed) {
    UseRound(Situation::Standard);
    Play();
    PlayerController& op = *Game::Player;
    InputHub& hub = *Game::Input;
    for (EnemyBrain* e : Game::Enemies) e->SeenByPlayer = false;   // no assist, no automatic fire
    hub.TouchActive = true;                                        // the test holds the aim
    hub.AimActive = true;
    hub.Aim = {1, 0};
    glm::vec3 right = Game::Cam->RightFlat();
    float target = glm::degrees(std::atan2(right.x, right.z));
    flow().StartBulletTime(2);
    ASSERT_TRUE(flow().BulletTime());
    // 0.3 s of real time is only 0.09 s of game time, two smoothing times of 0.045 s: on game
    // time the aim would still be more than 10° off
    StepFor(0.3f);
    EXPECT_LT(std::fabs(Smooth::DeltaAngle(op.AimYaw(), target)), 1.0f);
}
