// The props in a running mission: a window breaks once and is heard, a television flickers
// within its ranges, a dropped magazine waits for an operator with room for it.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "game/actors/Ballistics.h"
#include "game/core/MissionFixture.h"
#include "game/core/Trace.h"
#include "game/world/AmmoPickup.h"
#include "game/world/BreakableGlass.h"
#include "game/world/TvFlicker.h"

namespace {
class Props : public MissionFixture {
protected:
    void SetUp() override {
        UseRound(Situation::Standard);
        Play();
        Trace::OpenMemory();
    }
    void TearDown() override { Trace::Close(); }
    static int Count(const std::string& needle) {
        int n = 0;
        for (const auto& l : Trace::Lines()) n += l.find(needle) != std::string::npos;
        return n;
    }
};

/// A window standing in the scene on its own, like the loader builds one.
BreakableGlass* Window(Scene& scene, glm::vec3 at) {
    Node* node = scene.CreateNode("Window");
    node->SetPosition(at);
    Node* pane = scene.CreateNode("Pane", node);
    auto* g = node->AddComponent<BreakableGlass>();
    g->pane = pane->AddComponent<MeshRenderer>();
    g->blocker = scene.CreateNode("Blocker", node)->AddComponent<BoxCollider>(glm::vec3(1.2f, 1.1f, 0.08f));
    g->size = {1.2f, 1.1f, 0.02f};
    node->SetLayerRecursive(11);
    return g;
}
}   // namespace

TEST_F(Props, AShotBreaksAWindowOnceAndTheGlassIsHeard) {
    EnemyBrain* e = Game::Enemies[0];   // the hall, (7, 2)
    e->state = EnemyBrain::State::Idle;
    BreakableGlass* g = Window(scene, {7, 1.5f, 4.5f});
    StepFor(0.05f);
    RaycastHit hit;
    glm::vec3 eye{7, 1.5f, 6.5f};
    EXPECT_TRUE(Ballistics::Fire(scene, eye, eye, {0, 0, -1}, 30, true, hit))
        << "the pane stops the shot that breaks it";
    EXPECT_TRUE(g->Broken);
    EXPECT_FALSE(g->Alive());
    EXPECT_FALSE(g->pane->Enabled());
    EXPECT_FALSE(g->blocker->Enabled()) << "shots and bodies pass now";
    EXPECT_NE(e->state, EnemyBrain::State::Idle) << "the hostile 2.5 m off heard it";
    EXPECT_EQ(Count(R"("ev":"window")"), 1);
    HitInfo again;
    again.direction = {0, 0, -1};
    g->TakeHit(again);
    EXPECT_EQ(Count(R"("ev":"window")"), 1) << "a broken window breaks no more";
    StepFor(0.05f);
    Ballistics::Fire(scene, eye, eye, {0, 0, -1}, 30, true, hit);
    EXPECT_EQ(hit.collider == g->blocker, false) << "the next shot flies through";
}

TEST_F(Props, ATelevisionFlickersWithinItsRanges) {
    Node* node = scene.CreateNode("Television");
    auto* tv = node->AddComponent<TvFlicker>();
    tv->glow = scene.CreateNode("Glow", node)->AddComponent<Light>();
    tv->screen = scene.CreateNode("Screen", node)->AddComponent<MeshRenderer>();
    float lo = 1e9f, hi = 0;
    int cuts = 0;
    float lastCut = tv->nextCut;
    for (int i = 0; i < 60 * 12; ++i) {
        Step();
        lo = std::min(lo, tv->glow->intensity);
        hi = std::max(hi, tv->glow->intensity);
        if (tv->nextCut != lastCut) {
            ++cuts;
            EXPECT_GE(tv->nextCut - lastCut, 0.25f - 0.02f);
            lastCut = tv->nextCut;
        }
        glm::vec4 c = tv->current;
        EXPECT_GE(c.r, 0.3f - 1e-4f);
        EXPECT_LE(c.r, 1.0f + 1e-4f);
        EXPECT_GE(c.b, 0.68f - 1e-4f);
    }
    EXPECT_GE(cuts, 4) << "the picture changes every 0.25–2.6 s";
    EXPECT_GE(lo, 0.76f * 0.35f * 2.2f - 1e-3f);
    EXPECT_LE(hi, 2.2f + 1e-3f);
    EXPECT_GT(hi - lo, 0.2f);
    EXPECT_TRUE(tv->screen->HasPropertyBlock());
}

TEST_F(Props, AFullReserveLeavesTheMagazineOnTheFloor) {
    PlayerController* op = Game::Player;
    int cap = op->Gun->MaxReserve();
    op->Reserve = cap;
    AmmoPickup* mag = AmmoPickup::Drop(op->Position() + glm::vec3(0.5f, 0, 0), Game::Assets);
    StepFor(0.5f);
    ASSERT_EQ(scene.FindComponents<AmmoPickup>().size(), 1u) << "it stays for later";
    EXPECT_FALSE(mag->Destroying());
    op->Reserve = cap - op->Gun->mag - 3;
    StepFor(0.1f);
    EXPECT_EQ(op->Reserve, cap - 3);
    EXPECT_TRUE(scene.FindComponents<AmmoPickup>().empty()) << "taken";
    // out of reach it waits
    op->Reserve = 0;
    AmmoPickup::Drop(op->Position() + glm::vec3(0.9f, 0, 0), Game::Assets);
    StepFor(0.1f);
    EXPECT_EQ(op->Reserve, 0);
}
