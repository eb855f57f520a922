/*
 * Checks the screen effects for damage, flashes and low health, and the laser sight with its dot.
 * PostFx is given a source profile and exposes a working one through Profile(); Hurt and Whiteout
 * set strengths that fade as frames pass, and Update writes them into the working profile on top
 * of the source values. The laser tests place a wall in front of the beam and step the scene, so
 * that the new position is used before the line and dot are read. Both parts read Game::Player,
 * which the fixture clears afterwards.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/PostProfile.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Time.h"
#include "game/actors/PlayerController.h"
#include "game/assets/PostLook.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/core/Layers.h"
#include "game/presentation/LaserSight.h"
#include "game/presentation/PostFx.h"
#include "support/TestSupport.h"

namespace {
class PostFixture : public SceneFixture {
protected:
    // Game::Player may point at a component of this test's scene, so it must not outlive the test.
    ~PostFixture() override { Game::Reset(); }
    PostFx* Make(const PostProfile* source) {
        auto* fx = scene.CreateNode("Post")->AddComponent<PostFx>();
        fx->Init(source);
        return fx;
    }
    // Saturation and exposure start away from zero so that a test can tell adding from
    // overwriting: a full hit must give 5 - 30 = -25, not -30.
    static PostProfile Base() {
        PostProfile p;
        p.vignette = Vignette{0.2f};
        p.chromaticAberration = ChromaticAberration{};
        ColorAdjustments c;
        c.saturation = 5;
        c.postExposure = 0.1f;
        p.colorAdjustments = c;
        return p;
    }
};
}   // namespace

TEST_F(PostFixture, AFortyFiveDamageHitReddensAndFadesWithinTwoThirdsOfASecond) {
    PostProfile base = Base();
    PostFx* fx = Make(&base);
    EXPECT_EQ(base.vignette->intensity, 0.2f) << "the asset is never touched";
    // The strength is damage over 45, so this hit gives exactly 1, the full effect.
    fx->Hurt(45 / 45.0f, {0, 0, 1});
    EXPECT_EQ(fx->hurt, 1);
    fx->Update();   // no time has passed yet
    // The reference stays bound to the working profile, so the checks after StepFor read the faded
    // values through it.
    const PostProfile& p = *fx->Profile();
    EXPECT_NEAR(p.vignette->intensity, 0.56f, 1e-5f);
    EXPECT_NEAR(p.vignette->color.r, 0.3f, 1e-5f);
    EXPECT_NEAR(p.chromaticAberration->intensity, 0.75f, 1e-5f);
    EXPECT_NEAR(p.colorAdjustments->saturation, 5 - 30, 1e-4f);
    EXPECT_EQ(base.vignette->intensity, 0.2f);
    // Just past two thirds of a second, about 0.667, so the fade has run out and the source values
    // must be back.
    StepFor(0.68f);
    EXPECT_EQ(fx->hurt, 0);
    EXPECT_NEAR(p.vignette->intensity, 0.2f, 1e-5f);
    EXPECT_NEAR(p.colorAdjustments->saturation, 5, 1e-4f);
}

TEST_F(PostFixture, AFullWhiteoutAddsSevenStopsAndTakesAboutTwoAndAHalfSeconds) {
    PostProfile base = Base();
    PostFx* fx = Make(&base);
    fx->Whiteout(3);   // clamped
    EXPECT_EQ(fx->white, 1);
    fx->Whiteout(0.2f);   // a weaker flash never lowers it
    EXPECT_EQ(fx->white, 1);
    fx->Update();
    // The flash adds to the base exposure, giving 7.1. A stop doubles the light, so seven of them
    // brighten the picture 128 times.
    EXPECT_NEAR(fx->Profile()->colorAdjustments->postExposure, 0.1f + 7, 1e-4f);
    // The two waits bracket the end of the fade: still running at 2.3 s, finished by 2.45 s.
    StepFor(2.3f);
    EXPECT_GT(fx->white, 0);
    StepFor(0.15f);
    EXPECT_EQ(fx->white, 0);
}

TEST_F(PostFixture, LowHealthPulsesTheVignette) {
    PostProfile base;
    base.vignette = Vignette{};
    PostFx* fx = Make(&base);
    auto* op = scene.CreateNode("Operator")->AddComponent<PlayerController>();
    op->Health = 20;
    Game::Player = op;
    // The limits start at the wrong ends so that the first sample replaces both.
    float lo = 1, hi = 0;
    // The pulse is sampled over many frames because a single one could catch it at any phase.
    for (int i = 0; i < 120; ++i) {
        Step();
        lo = std::min(lo, fx->lowHealth), hi = std::max(hi, fx->lowHealth);
    }
    // e = 0.7 × lowHealth: between 0.5 × 0.7 × 0.65 ≈ 0.23 and 0.35
    EXPECT_NEAR(0.7f * lo, 0.23f, 0.01f);
    EXPECT_NEAR(0.7f * hi, 0.35f, 0.01f);
    op->Health = 60;
    Step();
    // The pulse stops in the first frame after recovery and does not fade out.
    EXPECT_EQ(fx->lowHealth, 0);
}

TEST_F(PostFixture, AProfileWithoutVignetteStillGetsAberrationAndColour) {
    PostProfile base;
    base.chromaticAberration = ChromaticAberration{};
    base.colorAdjustments = ColorAdjustments{};
    PostFx* fx = Make(&base);
    fx->Hurt(1, {});
    fx->Update();
    // An effect missing from the source stays missing: the hit changes what the profile has and
    // adds no vignette.
    EXPECT_FALSE(fx->Profile()->vignette);
    EXPECT_NEAR(fx->Profile()->chromaticAberration->intensity, 0.75f, 1e-5f);
    EXPECT_NEAR(fx->Profile()->colorAdjustments->saturation, -30, 1e-4f);
    // and the game's own look has all three
    const PostProfile* look = PostLook::Profile();
    EXPECT_TRUE(look->vignette && look->chromaticAberration && look->colorAdjustments);
}

TEST_F(PostFixture, LaserShowsItsDotOnlyWithinTwentySixUnits) {
    auto* laser = scene.CreateNode("Laser")->AddComponent<LaserSight>();
    // Without assets the laser still creates its line and dot, so the ray can be tested without
    // materials.
    laser->Init(nullptr);
    Node* wall = scene.CreateNode("Wall");
    wall->SetLayer(Layers::Level);
    wall->AddComponent<BoxCollider>(glm::vec3(10, 10, 0.2f));
    // The wall is 0.2 thick, so its near face is at 29.9, beyond the reach of 26; the beam then
    // ends at full length.
    wall->SetLocalPosition({0, 0, 30});
    Step();
    EXPECT_FALSE(laser->hit);
    EXPECT_FALSE(laser->dot->ActiveSelf());
    EXPECT_NEAR(laser->end.z, 26, 1e-3f);
    ASSERT_EQ(laser->line->positions.size(), 2u);
    EXPECT_NEAR(laser->line->positions[1].z, 26, 1e-3f);

    wall->SetLocalPosition({0, 0, 20});
    Step();
    EXPECT_TRUE(laser->hit);
    EXPECT_TRUE(laser->dot->ActiveSelf());
    // The face is at 19.9 and the dot sits 0.04 in front of it, at 19.86, so the wall's surface
    // does not cover it.
    EXPECT_NEAR(laser->dot->Position().z, 20 - 0.1f - 0.04f, 1e-3f);   // off the face, back along the ray
}

TEST_F(PostFixture, LaserGoesDarkWhileTheOperatorIsDown) {
    auto* op = scene.CreateNode("Operator")->AddComponent<PlayerController>();
    Game::Player = op;
    auto* laser = scene.CreateNode("Laser")->AddComponent<LaserSight>();
    laser->Init(nullptr);
    Node* wall = scene.CreateNode("Wall");
    wall->SetLayer(Layers::Level);
    wall->AddComponent<BoxCollider>(glm::vec3(10, 10, 0.2f));
    // Raised by 1, the wall still spans y from -4 to 6, so the beam at y = 0 hits it. The dot is
    // therefore lit until Downed hides it.
    wall->SetLocalPosition({0, 1, 5});
    Step();
    EXPECT_TRUE(laser->line->Enabled());
    EXPECT_TRUE(laser->dot->ActiveSelf());
    op->Downed = true;
    Step();
    EXPECT_FALSE(laser->line->Enabled());
    EXPECT_FALSE(laser->dot->ActiveSelf());
    op->Downed = false;
    Step();
    EXPECT_TRUE(laser->line->Enabled());
    EXPECT_TRUE(laser->dot->ActiveSelf());
}

TEST_F(PostFixture, LaserColoursPrivateCopiesAndLightensItsDot) {
    GameAssets* a = GameAssets::Load();
    // The material is dereferenced next, so a missing asset has to end the test here.
    ASSERT_TRUE(a && a->fxLaser && a->fxLaserDot && a->quadMesh);
    glm::vec4 shared = a->fxLaser->GetColor("_BaseColor");
    auto* laser = scene.CreateNode("Laser")->AddComponent<LaserSight>();
    laser->Init(a);
    laser->SetColor({0.2f, 1, 0.3f, 0.5f});
    EXPECT_NE(laser->line->GetMaterial(), a->fxLaser);
    EXPECT_EQ(a->fxLaser->GetColor("_BaseColor"), shared) << "the record's material is untouched";
    EXPECT_EQ(laser->line->GetMaterial()->GetColor("_BaseColor"), (glm::vec4{0.2f, 1, 0.3f, 0.5f}));
    auto* dot = laser->dot->GetComponent<MeshRenderer>();
    glm::vec4 d = dot->GetMaterial()->GetColor("_BaseColor");
    // The dot's channels move 8 % of the way to 1: red 0.2 becomes 0.264 and alpha 0.5 becomes
    // 0.54.
    EXPECT_NEAR(d.r, 0.2f + 0.8f * 0.08f, 1e-5f);
    EXPECT_NEAR(d.a, 0.5f + 0.5f * 0.08f, 1e-5f);
    Material* copy = laser->line->GetMaterial();
    laser->SetColor({1, 0, 0, 1});   // a second colour reuses the copy
    // Reusing the copy keeps repeated colour changes from piling up materials.
    EXPECT_EQ(laser->line->GetMaterial(), copy);
}
