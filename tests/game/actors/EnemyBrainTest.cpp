// A hostile's rules one at a time, in the baked fixture house: sight, hearing, the ambusher's
// post, surrender and excessive force, the shotgun, the reload, the stun, the dropped magazine.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "HostileHouse.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CharacterRig.h"
#include "game/world/AmmoPickup.h"

namespace {
// Unit vector on the floor plane for a yaw in degrees, with 0 along +z and 90 along +x.
glm::vec3 Facing(float yaw) {
    float r = glm::radians(yaw);
    return {std::sin(r), 0, std::cos(r)};
}

class Hostile : public HostileHouse {
protected:
    void SetUp() override {
        Live();
        Quiet();
    }
};
}   // namespace

TEST_F(Hostile, SeesWithinArmsReachWhateverItFacesButNotThroughAWall) {
    struct Case {
        glm::vec3 hostile;
        float yaw;
        glm::vec3 op;
        bool sees;
        const char* what;
    };
    // The two cases straight behind at yaw 0 bracket the close range between 1.7 and 2.1 m. The
    // last one is nearer than either, so only the wall can keep the operator from being seen.
    const Case cases[] = {
        {{3, 0, 5}, 0, {3, 0, 3.3f}, true, "1.7 m behind it"},
        {{3, 0, 5}, 0, {3, 0, 2.9f}, false, "2.1 m behind it"},
        {{3, 0, 3}, 0, {3, 0, 6.5f}, true, "3.5 m ahead"},
        {{3, 0, 5}, 90, {1.4f, 0, 5}, true, "1.6 m to its left"},
        {{6.6f, 0, 3}, 90, {5.4f, 0, 3}, false, "1.2 m behind it, through the hall wall"},
    };
    for (const Case& c : cases) {
        EnemyBrain* e = Spawn(c.hostile, c.yaw);
        PlaceOperator(c.op);
        glm::vec3 to = c.op - c.hostile;
        EXPECT_EQ(e->CheckSight(to, glm::length(to)), c.sees) << c.what;
        // Hostiles of earlier cases stay in the scene; switched off, they do not take part in the
        // next one.
        e->SetEnabled(false);
    }
}

TEST_F(Hostile, AFootstepTurnsItToHoldButNeverSendsItToInvestigate) {
    EnemyBrain* e = Spawn({9, 0, 4.5f}, 0);
    glm::vec3 noise{9, 0, 2.6f};
    int investigated = 0;
    // Whether a door noise sends it off is drawn by chance, so the test counts over 60 tries. At
    // one in two, about 30 are expected with a spread of about 4, which leaves both bounds far
    // from an ordinary run.
    for (int i = 0; i < 60; ++i) {
        // HearNoise changes the state, so it is set again before each noise; otherwise the second
        // call would start from the result of the first.
        e->state = EnemyBrain::State::Idle;
        e->HearNoise(noise, 6, NoiseKind::Footstep);
        EXPECT_EQ(e->state, EnemyBrain::State::Hold);
        // The noise is 1.9 m away toward -z, which is yaw 180, while the hostile was spawned
        // facing 0.
        EXPECT_NEAR(e->yawTarget, 180, 1e-3f) << "it faces the noise";
        e->state = EnemyBrain::State::Patrol;
        e->HearNoise(noise, 6, NoiseKind::Door);
        investigated += e->state == EnemyBrain::State::Investigate;
    }
    EXPECT_GT(investigated, 15) << "a door noise that near sends it to look about half the time";
    EXPECT_LT(investigated, 50);
}

TEST_F(Hostile, AnAmbusherNeverLeavesItsSpot) {
    EnemyBrain* e = Spawn({10, 0, 8.5f}, 270, EnemyKind::Pistol, EnemyPost::Ambush);
    ASSERT_EQ(e->state, EnemyBrain::State::Hold);
    glm::vec3 start = e->Position();
    for (int i = 0; i < 40; ++i) {
        e->HearNoise({8.5f, 0, 8.5f}, 16, i % 2 ? NoiseKind::Gunshot : NoiseKind::Door);
        EXPECT_EQ(e->state, EnemyBrain::State::Hold);
    }
    // Holding its state is not enough: three seconds of running time would let it walk off if a
    // noise had left it a goal.
    StepFor(3);
    EXPECT_LT(glm::distance(e->Position(), start), 1e-3f);
    // Yaw may have left the range 0 to 360; adding two turns before fmod brings -90 to 630 and
    // then to 270.
    EXPECT_NEAR(std::fmod(e->yaw + 720, 360.0f), 270, 0.5f) << "it turned to the noise on its spot";
}

TEST_F(Hostile, ExcessiveForceIsReportedOnceAndTheHostileCanStillDie) {
    EnemyBrain* e = Spawn({3, 0, 5}, 0);
    e->Surrender();
    ASSERT_TRUE(e->Surrendered());
    HitInfo hit;
    hit.damage = 10;
    hit.direction = {0, 0, 1};
    hit.fromPlayer = true;
    // Three hits rather than one, because both the count and the log line must stay at one when
    // the offence is repeated.
    for (int i = 0; i < 3; ++i) e->TakeHit(hit);
    EXPECT_EQ(flow().ExcessiveForce(), 1);
    EXPECT_EQ(Count("excessive force"), 1);
    EXPECT_TRUE(e->Surrendered()) << "hurt, it stays surrendered";
    // Read just before the fatal hit, so the check covers this death and no earlier count.
    int down = flow().HostilesDown();
    hit.damage = 100;
    e->TakeHit(hit);
    EXPECT_EQ(e->state, EnemyBrain::State::Dead);
    EXPECT_EQ(flow().HostilesDown(), down + 1);
    EXPECT_EQ(flow().ExcessiveForce(), 1);
}

TEST_F(Hostile, ShotgunFiresSixRaysAtSevenDegreesAndEmptiesInFiveShots) {
    Settings::SetDifficulty(2);   // the shotgun's spread does not tighten with difficulty
    Untouchable();
    PlaceOperator({3, 0, 3});
    EnemyBrain* e = Spawn({3, 0, 6.1f}, 180, EnemyKind::Shotgun);   // 3.1 m, facing him
    e->exposure = 100;
    // Index of the first trace line not yet read. It is kept across frames, so each line is
    // counted once and in the frame that wrote it.
    size_t seen = 0;
    int shots = 0;
    float worst = 0;
    // Ends when the reload starts, or after twelve seconds of frames so that a hostile that does
    // not fire cannot hang the test.
    for (int frame = 0; frame < 60 * 12 && e->reloadTimer <= 0; ++frame) {
        Step();
        const auto& lines = Trace::Lines();
        int raysThisFrame = 0;
        bool shot = false;
        for (; seen < lines.size(); ++seen) {
            auto j = nlohmann::json::parse(lines[seen]);
            if (j["ev"] == "shot" && j["by"] == "hostile") shot = true;
            if ((j["ev"] != "miss" && j["ev"] != "impact") || j["by"] != "hostile") continue;
            ++raysThisFrame;
            // A pellet's end point has a different key in each event: a miss gives it as "to", an
            // impact as "at".
            const auto& end = j["ev"] == "miss" ? j["to"] : j["at"];
            glm::vec3 to{end[0].get<float>(), end[1].get<float>(), end[2].get<float>()};
            glm::vec3 d = to - (e->Position() + glm::vec3(0, 1.25f, 0));
            // Height is dropped, so the angle is the sideways spread alone. The clamp below is
            // needed because rounding can push the dot just past 1, where acos gives NaN.
            d.y = 0;
            float off = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(d), Facing(e->yaw)), -1.0f, 1.0f)));
            worst = std::max(worst, off);
        }
        if (shot) {
            ++shots;
            EXPECT_EQ(raysThisFrame, 6);
        }
    }
    EXPECT_EQ(shots, 5);
    EXPECT_EQ(e->magLeft, 0);
    EXPECT_GT(e->reloadTimer, 0) << "the sixth trigger pull starts a reload";
    EXPECT_LE(worst, 7.05f);
    EXPECT_GT(worst, 2.0f) << "the pellets do spread";
    // The setting outlives this test, and the surrender test expects its first chances at
    // difficulty 1 without setting it.
    Settings::SetDifficulty(1);
}

// shoutedAt is used as a number of shouts, not a time: three earlier ones give 0.5 + 3 × 0.12 =
// 0.86.
TEST_F(Hostile, EachEarlierShoutRaisesTheSurrenderChance) {
    EnemyBrain* e = Spawn({3, 0, 5}, 0);
    const float base = 0.5f;   // calm: awareness under 0.6
    for (int n = 0; n < 4; ++n) {
        e->shoutedAt = n;
        EXPECT_NEAR(e->ShoutChance(), base + 0.12f * static_cast<float>(n), 1e-5f) << n << " earlier shouts";
    }
    // The loop left this at 3, which would add 0.36 to each chance in the table.
    e->shoutedAt = 0;
    struct Case {
        EnemyBrain::State state;
        float awareness, health;
        EnemyKind kind;
        int difficulty;
        float chance;
    };
    // The last two rows show difficulty as a factor on the calm 0.5: 1.25 gives 0.625 and 0.7
    // gives 0.35. The fourth row changes health and kind together, so it fixes just their joint
    // effect, from 0.3 to 0.68.
    for (const Case& c : {Case{EnemyBrain::State::Engage, 1, 100, EnemyKind::Rifle, 1, 0.1f},
                          {EnemyBrain::State::Stunned, 1, 100, EnemyKind::Rifle, 1, 0.85f},
                          {EnemyBrain::State::Hold, 0.8f, 100, EnemyKind::Rifle, 1, 0.3f},
                          {EnemyBrain::State::Hold, 0.8f, 60, EnemyKind::Pistol, 1, 0.68f},
                          {EnemyBrain::State::Idle, 0, 100, EnemyKind::Rifle, 0, 0.625f},
                          {EnemyBrain::State::Idle, 0, 100, EnemyKind::Rifle, 2, 0.35f}}) {
        e->state = c.state;
        e->awareness = c.awareness;
        e->health = c.health;
        e->spawn.kind = c.kind;
        Settings::SetDifficulty(c.difficulty);
        EXPECT_NEAR(e->ShoutChance(), c.chance, 1e-5f) << EnemyBrain::StateName(c.state);
    }
    Settings::SetDifficulty(1);
    // every shout counts, heard or not
    e->state = EnemyBrain::State::Engage;
    e->health = 100;
    // Each shout may make it give up, which ends the loop through Threat, so one counted shout is
    // all that is certain.
    for (int i = 0; i < 3 && e->Threat(); ++i) e->Shouted(Game::Player->Position());
    EXPECT_GE(e->shoutedAt, 1);
}

TEST_F(Hostile, AReloadFinishesOutOfSight) {
    Untouchable();
    PlaceOperator({11.5f, 0, 2.5f});
    // The operator is 5 m along +x and 4 m toward -z from here, and atan2(5, -4) is 128.7 degrees.
    EnemyBrain* e = Spawn({6.5f, 0, 6.5f}, 128.7f);   // facing him across the den
    for (int i = 0; i < 120 && !e->Engaged(); ++i) Step();
    ASSERT_TRUE(e->Engaged());
    e->magLeft = 0;
    e->nextShot = 0;
    for (int i = 0; i < 60 && e->reloadTimer <= 0; ++i) Step();
    ASSERT_GT(e->reloadTimer, 0) << "an empty magazine starts a reload";
    // Moved away after the reload has begun, so the timer has to run down, refill the magazine and
    // end the pose without the operator in view.
    PlaceOperator({0.5f, 0, 0.5f});   // out in the yard, far off: never seen
    StepFor(2.4f);
    EXPECT_FALSE(e->SeesPlayer());
    EXPECT_EQ(e->magLeft, 26);
    EXPECT_LE(e->reloadTimer, 0);
    EXPECT_FLOAT_EQ(e->body.reloadPhase, -1);
    ASSERT_NE(e->motor, nullptr);
    EXPECT_FLOAT_EQ(e->motor->ReloadPhase, -1) << "the reload pose ends";
}

TEST_F(Hostile, ARecoveredStunGoesStraightToEngageWhereTheOperatorIsNow) {
    PlaceOperator({3, 0, 3});
    EnemyBrain* e = Spawn({3, 0, 6}, 0);   // its back to him
    // Set to 0 as a marker: entering the fight the usual way would put a reaction time here, so a
    // 0 after the stun shows that step was passed over.
    e->nextShot = 0;
    e->Stun(0.5f, {3, 0, 3});
    ASSERT_TRUE(e->Stunned());
    StepFor(0.25f);
    // Moved halfway through the stun, so lastKnown can match only if it is taken at recovery and
    // not from the point given to Stun. The two waits add up to 0.55 s, just past the 0.5 s stun.
    PlaceOperator({4.5f, 0, 3.5f});
    StepFor(0.3f);
    EXPECT_TRUE(e->Engaged());
    EXPECT_FLOAT_EQ(e->awareness, 1);
    EXPECT_NEAR(glm::distance(e->lastKnown, glm::vec3(4.5f, 0, 3.5f)), 0, 1e-4f);
    EXPECT_FLOAT_EQ(e->nextShot, 0) << "no new reaction time: EnterEngage did not run";
    EXPECT_EQ(Count(R"("from":"Stunned","to":"Engage")"), 1);
}

TEST_F(Hostile, DeathDropsAMagazineFlatBesideTheBody) {
    // a hostile killed next to a wall: the magazine lies 0.45 m to one side of the shot
    EnemyBrain* e = Spawn({6.4f, 0, 3.5f}, 0);
    HitInfo hit;
    hit.damage = 200;
    hit.direction = {0, 0, 1};
    hit.point = e->Position() + glm::vec3(0, 1, 0);
    hit.fromPlayer = true;
    e->TakeHit(hit);
    std::vector<AmmoPickup*> mags = scene.FindComponents<AmmoPickup>();
    ASSERT_EQ(mags.size(), 1u);
    glm::vec3 m = mags[0]->Position();
    EXPECT_FLOAT_EQ(m.y, 0.005f);
    // The shot runs along z, so to one side of it means along x. Either side is accepted, hence
    // the absolute value, and z must stay that of the body.
    EXPECT_NEAR(std::fabs(m.x - 6.4f), 0.45f, 1e-4f);
    EXPECT_NEAR(m.z, 3.5f, 1e-4f);
    // and a drop anywhere lands at that plan position, 0.005 m up
    AmmoPickup* p = AmmoPickup::Drop({2, 0.9f, 5}, Game::Assets);
    // The height of 0.9 passed in is replaced, while x and z are kept.
    EXPECT_EQ(p->Position(), glm::vec3(2, 0.005f, 5));
}

TEST_F(Hostile, AHitFlashesTheSkinForAMoment) {
    EnemyBrain* e = Spawn({3, 0, 5}, 0);
    ASSERT_NE(e->rig, nullptr);
    ASSERT_NE(e->rig->skin, nullptr);
    HitInfo hit;
    hit.damage = 10;
    hit.direction = {0, 0, 1};
    hit.fromPlayer = true;
    e->TakeHit(hit);
    EXPECT_TRUE(e->rig->skin->HasPropertyBlock());
    EXPECT_TRUE(e->Engaged()) << "the operator's hit draws it into the fight";
    // Steps just past the flash time; the hit of 10 leaves the hostile alive, so the block is gone
    // because the flash ended.
    StepFor(0.1f);
    EXPECT_FALSE(e->rig->skin->HasPropertyBlock()) << "the flash is over after 0.07 s";
}

// The same call with two goals: one it can walk to, and one with no path, where it must search on
// the spot and keep no goal it could not reach.
TEST_F(Hostile, AReinforcementWalksInOrSearchesWhereItStands) {
    EnemyBrain* in = Spawn({11, 0, 1}, 0);
    in->Reinforce({3, 0, 4.5f});
    EXPECT_EQ(in->state, EnemyBrain::State::Investigate);
    EXPECT_TRUE(in->hasGoal);
    EXPECT_EQ(in->body.raise, 1);
    EnemyBrain* lost = Spawn({3, 0, 5}, 0);
    lost->Reinforce({40, 0, 40});   // far outside the house: no path
    EXPECT_EQ(lost->state, EnemyBrain::State::Search);
    EXPECT_FALSE(lost->hasGoal);
}
