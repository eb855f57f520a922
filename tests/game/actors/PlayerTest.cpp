/*
 * Puts one operator through scripted stick, trigger and button input and checks how he moves,
 * aims, shoots, reloads and picks throwables. A case writes its input to hub and its starting
 * state to op, then either steps whole frames or calls a single operator method such as Weapon,
 * ApplyAssist or Actions to look at one decision alone. Results are read from the operator's own
 * fields and from trace events counted by name. Targets are placed by bearing and distance from
 * the origin, so those cases rely on the operator standing there and facing yaw 0.
 */
#include <fmt/format.h>

#include <glm/geometric.hpp>

#include "ActorFixture.h"
#include "engine/core/Smoothing.h"
#include "engine/render/Light.h"
#include "game/presentation/CameraRig.h"

namespace {
// Yaw is in degrees from +z towards +x: (0, 0, 1) gives 0, (1, 0, 0) gives 90, and the result lies
// between -180 and 180. Height is ignored.
float YawOf(glm::vec3 v) { return glm::degrees(std::atan2(v.x, v.z)); }
// The inverse of YawOf for flat directions. The result has length 1, so multiplying it by a
// distance gives a point that far from the origin.
glm::vec3 FromYaw(float yaw) { return {std::sin(glm::radians(yaw)), 0, std::cos(glm::radians(yaw))}; }
}   // namespace

class PlayerTest : public ActorFixture {
protected:
    int Count(const std::string& ev) const { return static_cast<int>(Events(ev).size()); }
};

TEST_F(PlayerTest, StickSpeedsFollowTheWalkAndRunCurve) {
    Equip(GunOf(GunKind::Smg));   // a gun that moves faster than 1
    struct Case {
        float stick, speed;
    };
    for (auto [stick, speed] : {Case{0.5f, 0.513f}, {0.85f, 1.2f}, {1.0f, 1.75f}}) {
        // Position and velocity are reset for each row so that no speed carries over from the row
        // before.
        op->GetNode().SetPosition({0, 0, 0});
        op->velocity = glm::vec3(0);
        hub->Move = {0, stick};
        StepFor(1.0f);
        EXPECT_NEAR(glm::length(op->Velocity()), speed * op->Gun->speed, 0.01f) << stick;
        // the walk goes along the camera's flat forward and the body stays on the floor
        EXPECT_NEAR(glm::dot(glm::normalize(op->Velocity()), CameraRig::FixedForwardFlat()), 1, 1e-4f);
        EXPECT_EQ(op->Position().y, 0);
    }
    // aiming slows the walk to 82 %
    hub->AimActive = true;
    StepFor(1.0f);
    // The stick is still fully forward from the last row, so the base speed is 1.75 and aiming
    // brings it to 1.435 before the gun's own factor.
    EXPECT_NEAR(glm::length(op->Velocity()), 1.75f * op->Gun->speed * 0.82f, 0.01f);
}

TEST_F(PlayerTest, AccelerationAndBrakingHaveTheirRates) {
    hub->Move = {0, 1};
    // A single long frame makes the rate visible: 12 times 0.1 s is 1.2 m/s, still below the top
    // speed of 1.75, so the limit does not hide it.
    Step(0.1f);
    EXPECT_NEAR(glm::length(op->Velocity()), 1.2f, 1e-3f);   // 12 m/s²
    StepFor(1.0f);
    hub->Move = {0, 0};
    // One braking frame takes 17 times 0.05 s, or 0.85 m/s, off the full 1.75 and leaves 0.9.
    Step(0.05f);
    EXPECT_NEAR(glm::length(op->Velocity()), 1.75f - 0.85f, 1e-3f);   // 17 m/s²
}

TEST_F(PlayerTest, HoldingFireNeverTurnsTowardsTheTravel) {
    op->Mag = op->Reserve = 0;   // the trigger only clicks
    glm::vec3 right = CameraRig::FixedForwardFlat();
    // Swapping x and z and negating the new z turns a flat vector by +90 degrees of yaw: (0, 0, 1)
    // becomes (1, 0, 0).
    right = {right.z, 0, -right.x};
    hub->Move = {1, 0};
    hub->Fire = true;
    StepFor(2.0f);
    EXPECT_NEAR(op->AimYaw(), 0, 0.01f);
    // with every aim input let go for more than 0.55 s the operator faces where he walks
    hub->Fire = false;
    StepFor(2.0f);
    EXPECT_NEAR(Smooth::DeltaAngle(op->AimYaw(), YawOf(right)), 0, 0.5f);
}

TEST_F(PlayerTest, AssistPullsOnlyWithinSeventeenDegreesAndItsRange) {
    struct Case {
        float bearing, distance;
        bool pulled;
    };
    // The rows sit just either side of each limit: 16.9 and 17.5 degrees, 0.35 and 0.45 m, 15.9
    // and 16.5 m.
    for (auto [bearing, distance, pulled] : {Case{10, 5, true},
                                             {-16.9f, 5, true},
                                             {17.5f, 5, false},
                                             {10, 0.35f, false},
                                             {10, 0.45f, true},
                                             {10, 15.9f, true},
                                             {10, 16.5f, false}}) {
        Game::Enemies.clear();
        EnemyBrain* e = Hostile(FromYaw(bearing) * distance);
        float yaw = op->ApplyAssist(0);
        // The pull covers 70 % of the angle to the target, so a hostile at 10 degrees turns a
        // wanted yaw of 0 into 7, and one at -16.9 into about -11.8.
        EXPECT_NEAR(yaw, pulled ? 0.7f * bearing : 0, 0.05f) << bearing << " at " << distance;
        e->SeenByPlayer = false;   // unseen hostiles never pull
        EXPECT_EQ(op->ApplyAssist(0), 0) << bearing << " at " << distance;
        e->GetNode().SetActive(false);
    }
}

TEST_F(PlayerTest, TheAimStickMapsStraightToTheCameraBearingWithoutATarget) {
    hub->AimActive = true;
    hub->Aim = {1, 0};
    StepFor(0.6f);
    glm::vec3 right = CameraRig::FixedForwardFlat();
    EXPECT_NEAR(Smooth::DeltaAngle(op->AimYaw(), YawOf({right.z, 0, -right.x})), 0, 0.05f);
}

TEST_F(PlayerTest, AutoFireWaitsForTheTargetAndSparesAHostageInTheLine) {
    Settings::SetAutoFire(true);
    EnemyBrain* e = Hostile({0, 0, 8});
    e->health = 1e6f;
    struct Case {
        float bearing, distance;
        bool fires;
    };
    // The hostile stands 8 m straight ahead. A hostage 5 degrees off still blocks the shot at 9.5
    // m, behind the target, but not at 10.5 m; at 6 m he blocks it at 11 degrees but not at 13. A
    // hostage on the operator's own spot, where a bearing means nothing, blocks it too.
    for (auto [bearing, distance, fires] :
         {Case{5, 9.5f, false}, {11, 6, false}, {5, 10.5f, true}, {13, 6, true}, {0, 0, false}}) {
        Game::Hostages.clear();
        HostageBrain* h = Hostage(FromYaw(bearing) * distance);
        EXPECT_EQ(op->HostileUnderAim(), fires) << bearing << " at " << distance;
        h->health = 0;   // a dead hostage guards nothing
        EXPECT_TRUE(op->HostileUnderAim());
    }
    Game::Hostages.clear();
    // on target: nothing during the first 0.12 s, then the trigger pulls itself
    Step();
    // At 60 frames a second the step before and this 0.1 s make about 0.117 s, just short of the
    // delay. The next 0.05 s carries it past.
    StepFor(0.1f);
    EXPECT_EQ(op->ShotsFired, 0);
    StepFor(0.05f);
    EXPECT_GE(op->ShotsFired, 1);
    // with the setting off it never fires
    Settings::SetAutoFire(false);
    int fired = op->ShotsFired;
    StepFor(0.5f);
    EXPECT_EQ(op->ShotsFired, fired);
}

TEST_F(PlayerTest, AnEmptyMagazineReloadsOnTheTriggerAndAnEmptyGunClicks) {
    op->Mag = 0;
    op->Reserve = 10;
    hub->Fire = true;
    Step();
    EXPECT_TRUE(op->Reloading());
    hub->Fire = false;
    StepFor(op->Gun->reload + 0.05f);
    // The reserve holds only ten rounds, so the reload moves those ten and leaves the reserve at
    // zero.
    EXPECT_EQ(op->Mag, 10);
    EXPECT_EQ(op->Reserve, 0);

    op->Mag = 0;
    // A burst left unfinished must be cancelled by the dry click, or it would go on pulling the
    // trigger of an empty gun.
    op->tapBurst = 3;
    hub->Fire = true;
    Trace::OpenMemory();
    StepFor(1.0f);   // clicks at 0, 0.3, 0.6 and 0.9 s
    EXPECT_EQ(Count("dry"), 4);
    EXPECT_EQ(op->tapBurst, 0);
    EXPECT_FALSE(op->Reloading());
}

TEST_F(PlayerTest, ATapFiresTheGunsBurst) {
    Step();
    hub->TapFire = true;
    // Called directly, so exactly one trigger decision is made: the first round leaves at once and
    // the rest of the burst is queued in tapBurst. A burst of 3 would show one shot fired and two
    // waiting.
    op->Weapon(true, 1.0f / 60);
    EXPECT_EQ(op->ShotsFired, 1);
    EXPECT_EQ(op->tapBurst, op->Gun->burst - 1);
    StepFor(1.0f);
    EXPECT_EQ(op->ShotsFired, op->Gun->burst);
    EXPECT_EQ(op->Mag, op->Gun->mag - op->Gun->burst);
}

TEST_F(PlayerTest, AShotgunShotCountsOneHitHoweverManyPelletsStrike) {
    Equip(GunOf(GunKind::Shotgun));
    EnemyBrain* e = Hostile({0, 0, 3});
    e->health = 1e6f;
    Step();
    hub->TapFire = true;
    op->Weapon(true, 1.0f / 60);
    EXPECT_EQ(op->ShotsFired, 1);
    // Hits are counted per shot and not per pellet, while the trace below records more than one
    // hit for the same shot.
    EXPECT_EQ(op->ShotsHit, 1);
    EXPECT_GT(Count("hit"), 1);
    EXPECT_LT(e->health, 1e6f - 17);
}

TEST_F(PlayerTest, ShotsKillHostilesThroughTheirDamagePath) {
    EnemyBrain* e = Hostile({0, 0, 6});
    hub->Fire = true;
    StepFor(0.5f);
    EXPECT_FALSE(e->Alive());
    EXPECT_EQ(e->state, EnemyBrain::State::Dead);
    // Health runs 100, 62, 24 and then below zero, so two hits cannot be enough.
    EXPECT_GE(op->ShotsHit, 3);                // 38 per round against 100 health
    EXPECT_GT(op->ShotsFired, op->ShotsHit);   // later rounds strike the dead body as a surface
}

TEST_F(PlayerTest, AddAmmoStopsAtTheCap) {
    int cap = op->Gun->MaxReserve();
    op->Reserve = cap - 5;
    // Only five of the thirty rounds fit, yet the call returns true because some were taken. At
    // the cap it returns false and changes nothing.
    EXPECT_TRUE(op->AddAmmo(30));
    EXPECT_EQ(op->Reserve, cap);
    EXPECT_FALSE(op->AddAmmo(30));
    EXPECT_EQ(op->Reserve, cap);
}

TEST_F(PlayerTest, BloomGrowsPerShotAndWidensTheNextShot) {
    Equip(GunOf(GunKind::Shotgun));
    Step();
    op->tapBurst = 5;
    // A time step of zero keeps the bloom from draining, so the exact growth per shot can be
    // compared.
    op->Weapon(true, 0);
    EXPECT_NEAR(op->bloom, 0.32f * op->Gun->kick, 1e-5f);
    op->nextShot = 0;   // a second shot at once sees the whole bloom
    op->Weapon(true, 0);
    EXPECT_NEAR(op->bloom, std::min(2 * 0.32f * op->Gun->kick, 1.6f), 1e-5f);
    auto shots = Events("shot");
    ASSERT_EQ(shots.size(), 2u);
    // The second shot's spread uses the bloom left by the first, before its own is added. With a
    // kick of 1 that is 0.32, which widens the gun's spread by 0.544. Three decimals match the
    // text in the trace.
    std::string wide = fmt::format("\"spread\":{:.3f}", op->Gun->spread + 1.7f * 0.32f * op->Gun->kick);
    EXPECT_NE(shots[1].find(wide), std::string::npos) << shots[1];
    // and it drains between shots
    op->tapBurst = 0;
    StepFor(0.6f);
    EXPECT_EQ(op->bloom, 0);
}

TEST_F(PlayerTest, WithoutControlsTheBodyStopsButAReloadFinishes) {
    op->Mag = 0;
    hub->ReloadPressed = true;
    op->Weapon(true, 0);
    ASSERT_TRUE(op->Reloading());
    op->ControlsEnabled = false;
    hub->Move = {0, 1};
    hub->Fire = true;
    // The reload began while controls were on and its timer keeps running without them, whereas
    // the held stick and trigger have no effect.
    StepFor(op->Gun->reload + 0.1f);
    EXPECT_EQ(op->Mag, op->Gun->mag);
    EXPECT_EQ(op->ShotsFired, 0);
    EXPECT_EQ(glm::length(op->Velocity()), 0);
}

TEST_F(PlayerTest, NextKindSkipsFragsUnlessAsked) {
    op->throwables = {0, 2, 1};
    // The counts are indexed by kind: flash 0, fragmentation 1, smoke 2. Flash is empty here, so
    // the search passes over fragmentation to smoke unless fragmentation is allowed.
    EXPECT_EQ(op->NextKind(ThrowKind::Flash, false), ThrowKind::Smoke);
    EXPECT_EQ(op->NextKind(ThrowKind::Flash, true), ThrowKind::Frag);
    op->throwables = {0, 0, 0};
    // With nothing left of any kind the current choice is returned unchanged.
    EXPECT_EQ(op->NextKind(ThrowKind::Smoke, true), ThrowKind::Smoke);
}

TEST_F(PlayerTest, FootstepNoiseGrowsWithTheActualSpeed) {
    struct Case {
        float stick, radius;
    };
    // The radius is 1.4 m up to a speed of 0.75 m/s and then grows by 4.8 m for each further m/s.
    // Half stick walks at 0.513 and stays at the minimum; stick 0.93 gives about 1.493 m/s and so
    // about 4.97 m; full stick gives 1.75 m/s and 6.2 m.
    for (auto [stick, radius] :
         {Case{0.5f, 1.4f}, {0.93f, 1.4f + 4.8f * (1.2f + 0.08f / 0.15f * 0.55f - 0.75f)}, {1.0f, 6.2f}}) {
        op->velocity = glm::vec3(0);
        hub->Move = {0, stick};
        StepFor(1.0f);
        EXPECT_NEAR(op->stepNoiseRadius, radius, 0.02f) << stick;
    }
    // against a wall the body stands still, and so does its noise, whatever the stick says
    Wall(op->Position() + CameraRig::FixedForwardFlat() * 0.5f, {3, 2, 0.2f}, SurfaceKind::Plaster);
    Node& wall = *scene.FindNode("Wall");
    wall.SetRotation(glm::angleAxis(glm::radians(-33.0f), glm::vec3(0, 1, 0)));
    StepFor(1.0f);
    EXPECT_NEAR(op->stepNoiseRadius, 1.4f, 1e-4f);
}

TEST_F(PlayerTest, TheWeaponLightDimsAgainstANearWallAndTheEyeStaysOutOfIt) {
    Light* light = scene.CreateNode("Flashlight")->AddComponent<Light>();
    op->flashlight = light;
    StepFor(1.0f);
    EXPECT_NEAR(light->intensity, PlayerController::FlashlightPower, 0.01f);
    EXPECT_NEAR(op->EyePos().z, 0.22f, 1e-4f);
    Wall({0, 1, 0.35f}, {3, 3, 0.2f}, SurfaceKind::Plaster);   // its face at 0.25 m
    StepFor(1.0f);
    EXPECT_NEAR(light->intensity, 0.16f * PlayerController::FlashlightPower, 0.05f);
    // The eye normally sits 0.22 m ahead of the body. With the wall's face at 0.25 m it is drawn
    // back to 0.15, which keeps it 0.1 m clear.
    EXPECT_NEAR(op->EyePos().z, 0.15f, 1e-3f);
}

TEST_F(PlayerTest, ThrowablePressesReachTheOperator) {
    hub->SelectThrow = 2;
    op->Actions(true, 0);
    EXPECT_EQ(op->Selected, ThrowKind::Smoke);
    op->throwables = {2, 2, 0};
    hub->SelectThrow = 2;   // none left of that kind: the choice stays
    hub->NextThrow = false;
    op->Selected = ThrowKind::Flash;
    op->Actions(true, 0);
    EXPECT_EQ(op->Selected, ThrowKind::Flash);
    // A value of -1 selects no kind directly, which leaves the decision to the next-throwable
    // press.
    hub->SelectThrow = -1;
    hub->NextThrow = true;   // the next-throwable press may pick fragmentation grenades
    op->Actions(true, 0);
    EXPECT_EQ(op->Selected, ThrowKind::Frag);
    op->Actions(false, 0);   // without controls nothing is read
    EXPECT_EQ(op->Selected, ThrowKind::Frag);
}
