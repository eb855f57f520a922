// Throwables and explosives: throw speeds, landing, the frag's falloff and stun ring with walls
// protecting, the flashbang's whiteout by angle, the directed trap, and the charge's fuse.
#include <glm/geometric.hpp>

#include "ActorFixture.h"
#include "engine/render/Renderer.h"
#include "game/presentation/FxSystem.h"
#include "game/presentation/PostFx.h"
#include "game/world/DoorController.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisionSystem.h"

namespace {
/// Records the last hit it took.
class Target final : public IDamageable {
public:
    // Keeps a copy of the hit and leaves the caller's untouched, so a test can read the damage
    // after the call returns.
    void TakeHit(HitInfo& hit) override {
        last = hit;
        ++hits;
    }
    bool Alive() const override { return true; }
    HitInfo last;
    int hits = 0;
};

// The scene holds the map, vision and effects components, and the Game globals only point at them.
// gtest builds a new fixture for each test, so a wall added in one test doesn't reach the next.
class ThrowTest : public ActorFixture {
protected:
    ThrowTest() {
        Node* sys = scene.CreateNode("Systems");
        map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
        Game::Map = map;
        Game::Vision = sys->AddComponent<VisionSystem>();
        fx = sys->AddComponent<FxSystem>();
        fx->Init(nullptr);
        Game::Fx = fx;
    }
    // Both vectors hold x and z in plan. The segment goes into the map first, since Init and
    // LateUpdate then bring the vision system up to date with it.
    void Wall(glm::vec2 a, glm::vec2 b) {
        map->visionSegments.push_back({a.x, a.y, b.x, b.y});
        Game::Vision->Init(map, nullptr, nullptr);
        Game::Vision->LateUpdate();
    }
    // Counts the knocks of all grenades together, so a silent landing shows as an unchanged count.
    int Bounces() const { return static_cast<int>(Events("grenade").size()); }

    MapRuntime* map = nullptr;
    FxSystem* fx = nullptr;
};
}   // namespace

TEST_F(ThrowTest, ThrowSpeedsRunFromAWeakLobToAFullThrow) {
    EXPECT_FLOAT_EQ(FxSystem::ThrowSpeed(0), 3.2f);
    EXPECT_FLOAT_EQ(FxSystem::ThrowSpeed(1), 12.5f);
    // 7.385 lies 45% of the way between the two ends: 3.2 + 0.45 × 9.3.
    EXPECT_NEAR(FxSystem::ThrowSpeed(PlayerController::QuickThrow), 7.385f, 1e-4f);
    EXPECT_FLOAT_EQ(FxSystem::ThrowSpeed(-0.5f), 3.2f);
    EXPECT_FLOAT_EQ(FxSystem::ThrowSpeed(3), 12.5f);
    // the throw guide lands where the grenade will
    std::vector<glm::vec3> arc;
    glm::vec3 landing = op->PredictThrow({0, 1}, 0.5f, arc);
    ASSERT_GT(arc.size(), 10u);
    EXPECT_NEAR(landing.y, 0.02f, 1e-4f);
    float reach = glm::length(glm::vec2(landing.x, landing.z));
    EXPECT_GT(reach, 5.0f);
    EXPECT_LT(reach, 8.0f);
}

TEST_F(ThrowTest, OnlyAFastLandingKnocksASecondTime) {
    fx->Throw(ThrowKind::Smoke, {0, 0.06f, 0}, {0, 0, 1}, 0);
    // Setting the velocity by hand makes the throw's own speed irrelevant. From 0.06 m, falling at
    // 2 m/s for 0.02 s covers 4 cm, which takes it past the 0.05 m resting height.
    fx->grenades[0].vel = {0.5f, -2.0f, 0};
    fx->StepGrenades(0.02f);
    EXPECT_EQ(Bounces(), 1);
    EXPECT_FALSE(fx->grenades[0].resting);
    EXPECT_GT(fx->grenades[0].vel.y, 0);
    // a slow one just settles, silently
    fx->Throw(ThrowKind::Smoke, {3, 0.055f, 0}, {0, 0, 1}, 0);
    fx->grenades[1].vel = {0.1f, -0.4f, 0};
    fx->StepGrenades(0.02f);
    EXPECT_EQ(Bounces(), 1);
    EXPECT_TRUE(fx->grenades[1].resting);
    EXPECT_NEAR(fx->grenades[1].t->Position().y, 0.05f, 1e-5f);
}

TEST_F(ThrowTest, FragFallsOffQuadraticallyAndAWallStopsIt) {
    struct Case {
        float d, damage;
        bool hit;
    };
    // The damage fits 240 × ((5.5 − d) / 3.3)², held at 240 up to 2.2 m. At 3.85 m that is 240 ×
    // 0.5² = 60. At 5.4 m about 0.2 is left, which still counts as a hit.
    for (auto [d, damage, hit] : {Case{1.0f, 240, true}, {2.2f, 240, true}, {3.85f, 60, true}, {5.4f, 0.2f, true},
                                  {5.5f, 0, false}, {7, 0, false}}) {
        Target t;
        EXPECT_EQ(FxSystem::Shrapnel(t, {d, 0, 0}, {0, 0, 0}), hit) << d;
        if (hit) {
            EXPECT_NEAR(t.last.damage, damage, 0.5f) << d;
        }
        EXPECT_EQ(t.hits, hit ? 1 : 0) << d;
    }
    // Added after the loop, because a wall at x = 1 would shield the farther cases too. In the
    // open, a target at 2 m takes the full 240.
    Wall({1, -1}, {1, 1});
    Target behind;
    EXPECT_FALSE(FxSystem::Shrapnel(behind, {2, 0, 0}, {0, 0, 0}));
    EXPECT_EQ(behind.hits, 0);
}

TEST_F(ThrowTest, BeyondTheShrapnelAHostileIsOnlyStunned) {
    op->GetNode().SetPosition({0, 0, -20});
    // 6 m is past the 5.5 m shrapnel limit but within the stun ring, 7.5 m is outside both, and at
    // 3.85 m the blast takes 60 of 100 health.
    EnemyBrain* ring = Hostile({6, 0, 0});
    EnemyBrain* out = Hostile({-7.5f, 0, 0});
    EnemyBrain* hit = Hostile({0, 0, 3.85f});
    fx->DetonateFrag({0, 0, 0});
    EXPECT_EQ(ring->health, 100);
    EXPECT_TRUE(ring->Stunned());
    EXPECT_NEAR(ring->stunTimer, 1.2f, 1e-4f);
    EXPECT_FALSE(out->Stunned());
    EXPECT_EQ(out->health, 100);
    EXPECT_NEAR(hit->health, 40, 0.5f);
}

TEST_F(ThrowTest, AFlashbangBehindTheOperatorWhitesOutAt45Percent) {
    auto* post = scene.CreateNode("Post")->AddComponent<PostFx>();
    Game::Post = post;
    // the operator faces +z; the bang 3 m in front, then 3 m behind
    fx->Detonate({0, 0, 3});
    float front = post->white;
    // The white falls off linearly towards 7.15 m: a bang 3 m in front gives about 0.58, and one 3
    // m behind 0.45 of that, about 0.26.
    EXPECT_NEAR(front, 1 - 3 / 7.15f, 1e-4f);
    post->white = 0;
    fx->Detonate({0, 0, -3});
    EXPECT_NEAR(post->white, 0.45f * front, 1e-4f);
    // out of reach: nothing
    post->white = 0;
    fx->Detonate({0, 0, 7.2f});
    EXPECT_EQ(post->white, 0);
    // a flashbang stuns 4.5 s at its centre, 2.475 s at its edge, and hurts no one
    EnemyBrain* centre = Hostile({0.01f, 0, 10});
    EnemyBrain* edge = Hostile({6.49f, 0, 10});
    fx->Detonate({0, 0, 10});
    EXPECT_NEAR(centre->stunTimer, 4.5f, 0.01f);
    EXPECT_NEAR(edge->stunTimer, 2.475f, 0.01f);
    EXPECT_EQ(centre->health, 100);
    EXPECT_EQ(op->Health, 100);
}

TEST_F(ThrowTest, ADirectedTrapSparesWhatStandsBehindIt) {
    Target front, side, behind;
    glm::vec3 p{0, 0, 0}, dir{1, 0, 0};
    EXPECT_TRUE(FxSystem::TrapHit(front, {1.6f, 0, 0}, p, dir, 1));
    EXPECT_NEAR(front.last.damage, 37.5f, 1e-3f);
    // The cut lies about 0.2 m behind the trap, measured along dir: −0.19 is still caught, −0.21
    // is not.
    EXPECT_TRUE(FxSystem::TrapHit(side, {-0.19f, 0, 1}, p, dir, 1));
    EXPECT_FALSE(FxSystem::TrapHit(behind, {-0.21f, 0, 0}, p, dir, 1));
    EXPECT_EQ(behind.hits, 0);
    // all round, it reaches behind too, and the operator's share is scaled
    EXPECT_TRUE(FxSystem::TrapHit(behind, {-1.6f, 0, 0}, p, glm::vec3(0), 0.5f));
    EXPECT_NEAR(behind.last.damage, 18.75f, 1e-3f);
}

TEST_F(ThrowTest, AChargeBeepsFasterAndBlowsAfterOneAndAHalfSeconds) {
    Node* n = scene.CreateNode("Door");
    n->SetPosition({-0.43f, 0, 1});
    n->SetLocalEuler({0, 90, 0});
    n->SetLayerRecursive(Layers::DoorAtRest);
    auto* door = n->AddComponent<DoorController>();
    map->doors.push_back(door);
    fx->PlantCharge(door, {0, 0, 0});
    ASSERT_EQ(fx->charges.size(), 1u);
    const float dt = 0.01f;
    std::vector<float> beeps;
    float t = 0;
    // Read before the first step, so the flip made by that step counts as the first beep.
    bool ledWas = fx->charges[0].led->Enabled();
    while (!fx->charges.empty() && t < 3) {
        fx->StepCharges(dt);
        t += dt;
        // A blown charge leaves the list, so charges[0] must not be read after that.
        if (fx->charges.empty()) break;
        bool led = fx->charges[0].led->Enabled();
        if (led != ledWas) beeps.push_back(t);
        ledWas = led;
    }
    // The tolerance of a step and a half lets rounding in the summed steps shift the blow by one
    // step.
    EXPECT_NEAR(t, 1.5f, dt * 1.5f);
    EXPECT_TRUE(door->Breached);
    ASSERT_GE(beeps.size(), 6u);
    EXPECT_NEAR(beeps[0], dt, 1e-4f);                 // at once
    EXPECT_NEAR(beeps[1] - beeps[0], 0.38f, 0.02f);   // then 0.38 s
    float last = beeps[beeps.size() - 1] - beeps[beeps.size() - 2];
    EXPECT_LT(last, 0.16f);
    EXPECT_GE(last, 0.1f - 1e-3f);
}
