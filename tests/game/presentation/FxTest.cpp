// The visual effects: tracer streaks, decals on doors and their ring buffer, spent cases, the
// blood pool's spread, the smoke screen's puffs per cell, and the effect art being built.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleEmitter.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/core/Layers.h"
#include "game/presentation/FxSystem.h"
#include "game/world/MapRuntime.h"
#include "game/world/SmokeField.h"
#include "game/world/VisionSystem.h"
#include "support/TestSupport.h"

namespace {
// Puts an initialised FxSystem into a fresh scene and publishes it as Game::Fx. Tests fire one
// effect, advance it by hand with Step, and read the pools of slots and decal batches directly.
class FxTest : public SceneFixture {
protected:
    FxTest() {
        Game::Reset();
        // Effects draw from the shared generator, so a fixed seed makes each test repeat the same
        // sizes and directions.
        Rng::Shared().Seed(3);
        Node* sys = scene.CreateNode("Systems");
        fx = sys->AddComponent<FxSystem>();
        fx->Init(GameAssets::Load());
        Game::Fx = fx;
    }
    ~FxTest() override {
        // The scene goes first, while the Game globals its components may refer to are still set.
        scene.Clear();
        Game::Reset();
    }
    /// The side of decal `slot` of a batch (its first two corners span it).
    static float Side(const DecalBatch& b, int slot) {
        // Each decal owns four consecutive vertices: slot 3 starts at vertex 12, and its side runs
        // from 12 to 13.
        auto k = static_cast<size_t>(slot) * 4;
        return glm::distance(b.verts[k], b.verts[k + 1]);
    }
    // A bare node with a layer and no collider; it stands for the thing that was hit when Impact
    // chooses whether to leave a hole.
    Node* Surface(int layer) {
        Node* n = scene.CreateNode("Surface");
        n->SetLayer(layer);
        return n;
    }

    FxSystem* fx = nullptr;
};
}   // namespace

TEST_F(FxTest, TheEffectArtIsBuilt) {
    const GameAssets* a = GameAssets::Load();
    for (Material* m : {a->fxSpark, a->fxSmoke, a->fxSmokeScreen, a->fxSolid, a->fxGlowDim, a->fxTracer, a->fxMuzzle,
                        a->decalHole, a->decalBlood, a->decalBloodWet, a->casingMaterial})
        EXPECT_NE(m, nullptr);
    ASSERT_NE(a->casingMesh, nullptr);
    ASSERT_NE(a->grenadeMesh, nullptr);
    EXPECT_GT(a->grenadeMesh->VertexCount(), 40);
    // These pool sizes matter to the tests below, which count on 14 tracers and 160 holes before a
    // slot is used again.
    EXPECT_EQ(fx->tracers.size(), 14u);
    EXPECT_EQ(fx->casings.size(), 36u);
    EXPECT_EQ(fx->holes->Capacity(), 160);
    EXPECT_EQ(fx->stains->Capacity(), 240);
}

TEST_F(FxTest, ALongTracerStreaksForAboutFourTenthsOfASecondAShortOneForOneFrame) {
    const float dt = 1.0f / 100;
    fx->Tracer({0, 1, 0}, {100, 1, 0}, true);
    FxSystem::TracerSlot& s = fx->tracers[0];
    ASSERT_TRUE(s.active);
    EXPECT_TRUE(s.line->Enabled());
    float t = 0;
    float streak = 0;
    // The limit of one second ends the loop even if the slot stays active, and the check on t then
    // fails instead of the test hanging.
    while (s.active && t < 1) {
        fx->Step(dt);
        t += dt;
        // The streak is shorter while it leaves the muzzle or runs into its end point, so the
        // longest length seen is compared with TracerStreak.
        if (s.active) streak = std::max(streak, glm::distance(s.line->positions[0], s.line->positions[1]));
    }
    EXPECT_NEAR(t, 0.42f, 0.015f);
    EXPECT_NEAR(streak, FxSystem::TracerStreak, 1e-3f);
    EXPECT_FALSE(s.line->Enabled());
    // one metre: drawn whole at once, gone at the next update
    fx->Tracer({0, 1, 0}, {1, 1, 0}, false);
    FxSystem::TracerSlot& u = fx->tracers[1];
    EXPECT_NEAR(glm::distance(u.line->positions[0], u.line->positions[1]), 1, 1e-5f);
    fx->Step(dt);
    EXPECT_FALSE(u.active);
    // the fifteenth tracer takes over the first slot
    for (int i = 0; i < 13; ++i) fx->Tracer({0, 1, 0}, {50, 1, 0}, true);
    // Two tracers were fired before these 13, so 15 shots over 14 slots leave the next index at 15
    // - 14 = 1.
    EXPECT_EQ(fx->tracerNext, 1);
}

TEST_F(FxTest, BulletHolesOnlyOnMovingDoorsAndTheOldestGoesFirst) {
    // A door at rest takes no decal, while one on the moving layer does; the count therefore stays
    // at 0 here and reaches 1 with the next hit.
    fx->Impact({0, 1, 0}, {0, 0, -1}, SurfaceKind::Wood, Surface(Layers::DoorAtRest));
    EXPECT_EQ(fx->holes->Count(), 0);
    fx->Impact({0, 1, 0}, {0, 0, -1}, SurfaceKind::Wood, Surface(Layers::DoorMoving));
    EXPECT_EQ(fx->holes->Count(), 1);
    // concrete leaves a plaster hole: atlas cell 0, the top left quarter
    fx->Impact({1, 1, 0}, {0, 0, -1}, SurfaceKind::Concrete, Surface(Layers::Level));
    // Vertex 4 is the first corner of the second decal, the concrete one.
    EXPECT_EQ(fx->holes->uvs[4], glm::vec2(0, 0.5f));
    // the 161st replaces the first
    for (int i = 2; i < 160; ++i) fx->Impact({0, 1, 0}, {0, 0, -1}, SurfaceKind::Tile, Surface(Layers::Level));
    EXPECT_EQ(fx->holes->Next(), 0);
    fx->Impact({5, 2, 5}, {0, 0, -1}, SurfaceKind::Tile, Surface(Layers::Level));
    EXPECT_EQ(fx->holes->Next(), 1);
    EXPECT_EQ(fx->holes->Count(), 160);
    // Corners 0 and 2 lie opposite each other, so their mean is the decal's centre. It sits 0.006
    // off the hit point along the normal (0, 0, -1), hence 5 - 0.006.
    glm::vec3 c = (fx->holes->verts[0] + fx->holes->verts[2]) * 0.5f;
    EXPECT_NEAR(glm::distance(c, glm::vec3(5, 2, 5 - 0.006f)), 0, 1e-4f);
}

TEST_F(FxTest, ACaseThatNeverReachesTheFloorFallsUntilItsTimeIsUp) {
    // Starting at 500 keeps the case from touching the floor within its life, so only the timer
    // can end it: still active after about 6.95 s, gone one step of 0.1 s later.
    fx->Casing({0, 500, 0}, {1, 0, 0});
    FxSystem::CasingSlot& c = fx->casings[0];
    ASSERT_TRUE(c.t->ActiveSelf());
    for (float t = 0; t < 6.95f; t += 0.05f) fx->Step(0.05f);
    EXPECT_TRUE(c.t->ActiveSelf());
    EXPECT_EQ(c.bounces, 0);
    EXPECT_LT(c.t->Position().y, 300);
    fx->Step(0.1f);
    EXPECT_FALSE(c.t->ActiveSelf());
    // one that lands lies flat after its third contact
    fx->Casing({0, 0.3f, 0}, {1, 0.5f, 0});
    FxSystem::CasingSlot& d = fx->casings[1];
    for (float t = 0; t < 3; t += 0.01f) fx->Step(0.01f);
    // The third contact is the last: the case then rests at a height of 0.012 with its long axis
    // level.
    EXPECT_EQ(d.bounces, 3);
    EXPECT_NEAR(d.t->Position().y, 0.012f, 1e-5f);
    glm::vec3 along = d.t->Rotation() * glm::vec3(0, 1, 0);   // the case's length
    EXPECT_NEAR(along.y, 0, 1e-4f);
}

TEST_F(FxTest, ABloodPoolSpreadsInFourStainsOverOnePointTwoSeconds) {
    const float dt = 0.01f;
    fx->BloodPool({2, 0, 3}, 0.9f);
    DecalBatch& s = *fx->stains;
    EXPECT_EQ(s.Count(), 1);
    // The first stain is laid by BloodPool itself, so the list starts with time 0 and the loop
    // adds a time whenever the count rises.
    std::vector<float> at{0};
    float t = 0;
    while (t < 2) {
        int before = s.Count();
        fx->Step(dt);
        t += dt;
        if (s.Count() != before) at.push_back(t);
    }
    ASSERT_EQ(s.Count(), 4);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_NEAR(at[1], 0.4f, dt * 1.5f);
    EXPECT_NEAR(at[2], 0.8f, dt * 1.5f);
    EXPECT_NEAR(at[3], 1.2f, dt * 1.5f);
    // The last stain has the full size, so dividing its side by 0.9 leaves just the random factor.
    float r = Side(s, 3) / 0.9f;   // the one random factor, 1–1.35
    EXPECT_GE(r, 1 - 1e-4f);
    EXPECT_LE(r, 1.35f + 1e-4f);
    // The sizes grow by 0.175 a stain. With a factor of 1.2 the first side would be 0.9 x 1.2 x
    // 0.475 = 0.513 and the last 1.08.
    const float expected[] = {0.475f, 0.65f, 0.825f, 1};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(Side(s, i), 0.9f * r * expected[i], 1e-4f) << i;
    EXPECT_NEAR(s.verts[0].y, 0.012f + 0.006f, 1e-5f);
}

TEST_F(FxTest, TheSmokeScreenPuffsOncePerCellEveryTwentySeconds) {
    MapRuntime* map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
    // 40 x 40 cells make the 1600 entries of both grids; at 0.25 a cell the map is 10 on a side.
    map->gridW = map->gridH = 40;
    map->cellSize = 0.25f;
    map->roomGrid.assign(1600, 1);
    map->walkGrid.assign(1600, 0);
    map->rooms.resize(2);
    auto* vision = scene.CreateNode("Vision")->AddComponent<VisionSystem>();
    // StepSmoke is given only a time step, so the smoke field has to be reachable through
    // Game::Vision.
    Game::Vision = vision;
    vision->Smoke = std::make_unique<SmokeField>(map, nullptr);
    vision->Smoke->Add({5, 0, 5});
    // The cloud needs time to spread; the cells are counted after these four seconds, and the
    // field is not ticked again while puffs are made.
    vision->Smoke->Tick(4);
    int active = vision->Smoke->CloudAt(0).active;
    ASSERT_GT(active, 40);
    int before = fx->screen->ParticleCount();
    for (int i = 0; i < 100; ++i) fx->StepSmoke(0.01f);
    int made = fx->screen->ParticleCount() - before;
    // The 100 steps make one second, a twentieth of the 20 s period. With 60 active cells that is
    // 60 x 0.05 = 3 puffs, give or take one.
    EXPECT_NEAR(made, active * 0.05f, 1.0f);
}
