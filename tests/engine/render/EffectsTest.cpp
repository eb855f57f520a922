// Lines and particles: the geometry they build for a view, and how particles live and die.
#include <glm/gtc/matrix_transform.hpp>

#include "RenderFixture.h"
#include "engine/core/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleEmitter.h"

namespace {
// Builds the view by hand, with no camera. right = up × forward and up = forward × right, so
// forward +z gives right +x and up +y. A forward along world y makes the first product zero, so
// for such a view just position and forward have meaning.
ViewInfo ViewFrom(glm::vec3 pos, glm::vec3 forward) {
    ViewInfo v;
    v.position = pos;
    v.forward = glm::normalize(forward);
    v.right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), v.forward));
    v.up = glm::cross(v.forward, v.right);
    return v;
}
}  // namespace

class Effects : public RenderFixture {};

TEST_F(Effects, LineStripFacesTheViewWithWidthsAndGradient) {
    auto* line = scene.CreateNode("Laser")->AddComponent<LineRenderer>();
    Material m(Shader::Find("particle"));
    line->SetMaterial(&m);
    // The points are unevenly spaced on purpose: the middle one lies at 1 of 4 units, so width and
    // colour must follow length (0.25) and not the point's number (0.5).
    line->SetPositions(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {4, 0, 0}});
    line->startWidth = 0.2f;
    line->endWidth = 0.1f;
    Gradient fade;
    // Keys are value first, then time: alpha 1 at the start, 0.6 at 0.45, 0 at the end.
    fade.SetKeys({{glm::vec3(1), 0}}, {{1, 0}, {0.6f, 0.45f}, {0, 1}});
    line->colorGradient = fade;
    std::vector<DrawItem> items;
    line->Collect(ViewFrom({0, 5, 0}, {0, -1, 0}), items);   // looking straight down
    ASSERT_EQ(items.size(), 1u);
    const Mesh* strip = line->StripMesh();
    // Two vertices per point, stored side by side as a pair, and two triangles per segment: 3
    // points give 6 vertices and 4 triangles.
    ASSERT_EQ(strip->VertexCount(), 6);
    EXPECT_EQ(strip->TriangleCount(), 4);
    const auto& v = strip->Vertices();
    // Across the line in the ground plane (square to the view), half the width each side.
    EXPECT_NEAR(std::abs(v[0].z - v[1].z), 0.2f, 1e-5f);
    EXPECT_NEAR(v[0].y, 0, 1e-6f);
    EXPECT_NEAR(std::abs(v[2].z - v[3].z), 0.2f - 0.1f * 0.25f, 1e-5f) << "a quarter of the length along";
    EXPECT_NEAR(std::abs(v[4].z - v[5].z), 0.1f, 1e-5f);
    EXPECT_EQ(strip->Colors()[0].a, 255);
    // A quarter along lies between the keys at 0 and 0.45: 1 − 0.4 × 0.25 / 0.45 = 0.778, about
    // 198 of 255.
    EXPECT_NEAR(strip->Colors()[2].a, 255 * (1 - 0.4f * 0.25f / 0.45f), 1.0f);
    EXPECT_EQ(strip->Colors()[4].a, 0);

    // Seen from the side, the strip turns to face that view.
    items.clear();
    line->Collect(ViewFrom({2, 0, -5}, {0, 0, 1}), items);
    // Collect rebuilt the same mesh in place, so the strip pointer taken earlier now shows the new
    // view's geometry. The width has moved from z to y.
    EXPECT_NEAR(std::abs(strip->Vertices()[0].y - strip->Vertices()[1].y), 0.2f, 1e-5f);
    EXPECT_NEAR(strip->Vertices()[0].z, 0, 1e-5f);

    line->SetPositions(std::vector<glm::vec3>{{0, 0, 0}});
    items.clear();
    line->Collect(ViewFrom({0, 5, 0}, {0, -1, 0}), items);
    EXPECT_TRUE(items.empty()) << "one point draws nothing";
}

TEST_F(Effects, ExplicitEmissionFillsAFixedPoolThatEmpties) {
    auto* sparks = scene.CreateNode("Sparks")->AddComponent<ParticleEmitter>();
    sparks->maxParticles = 5;
    // Equal ends turn the random range into a fixed life, so the ages below are exact.
    sparks->lifetime = {0.1f, 0.1f};
    sparks->gravityModifier = 1;
    sparks->sizeOverLifetime = LifeCurve::Linear(1, 0.1f);
    sparks->startColor = {1, 0.74f, 0.4f, 1};
    EmitParams e;
    e.position = glm::vec3(1, 2, 3);
    e.velocity = glm::vec3(0, 0, 10);
    e.size = 0.5f;
    sparks->Emit(e, 3);
    // 3 + 4 asks for seven particles in a pool of five; the last two are dropped without
    // disturbing the living ones.
    sparks->Emit(e, 4);
    EXPECT_EQ(sparks->ParticleCount(), 5) << "a full pool takes no more";
    const Particle& p = sparks->Particles()[0];
    EXPECT_EQ(p.position, glm::vec3(1, 2, 3));
    EXPECT_EQ(p.color, sparks->startColor) << "unset values come from the emitter";
    // Play is not called in this test: Simulate still moves and ages particles that came from
    // Emit.
    sparks->Simulate(0.05f);
    const Particle& q = sparks->Particles()[0];
    EXPECT_NEAR(q.velocity.y, -9.81f * 0.05f, 1e-5f);
    EXPECT_NEAR(q.position.z, 3 + 10 * 0.05f, 1e-5f);
    // At age 0.05 of 0.1 half the life is gone, so the curve from 1 to 0.1 reads 0.55 and the size
    // is 0.5 × 0.55 = 0.275.
    EXPECT_NEAR(sparks->SizeOf(q), 0.5f * (1 - 0.9f * 0.5f), 1e-5f);
    // The total age becomes 0.11, just past the life of 0.1.
    sparks->Simulate(0.06f);
    EXPECT_EQ(sparks->ParticleCount(), 0) << "gone when their life is over";
    sparks->Emit(e, 2);
    EXPECT_EQ(sparks->ParticleCount(), 2) << "the pool is free again";
}

TEST_F(Effects, EmissionRateSpeedLimitAndFadeOverLife) {
    auto* motes = scene.CreateNode("Motes")->AddComponent<ParticleEmitter>();
    motes->emission = true;
    motes->rateOverTime = 11;
    // The box holds full sizes centred on the node, hence the limits of 6.5 and 1.1 around (10,
    // 1.2) checked below.
    motes->shapeBox = {13, 2.2f, 13};
    // With at least 4 seconds to live nothing dies during the one second simulated, so the count
    // equals what was emitted.
    motes->lifetime = {4, 9};
    motes->GetNode().SetLocalPosition({10, 1.2f, 0});
    Gradient fade;
    fade.SetKeys({}, {{0, 0}, {1, 0.25f}, {1, 0.65f}, {0, 1}});
    motes->colorOverLifetime = fade;
    motes->Simulate(1);
    EXPECT_EQ(motes->ParticleCount(), 0) << "not playing";
    motes->Play();
    // Each step is due 1.1 particles. The fraction has to carry over to the next step: dropping it
    // would give 10 after ten steps, not 11.
    for (int i = 0; i < 10; ++i) motes->Simulate(0.1f);
    EXPECT_EQ(motes->ParticleCount(), 11);
    for (auto& p : motes->Particles()) {
        EXPECT_LE(std::abs(p.position.x - 10), 6.5f);
        EXPECT_LE(std::abs(p.position.y - 1.2f), 1.1f);
        EXPECT_GE(p.lifetime, 4.0f);
        EXPECT_LE(p.lifetime, 9.0f);
    }
    Particle young;
    young.lifetime = 10;
    young.age = 1;
    // Age 1 of 10 is 0.1 of the life, on the ramp from alpha 0 to 1 at 0.25: 0.1 / 0.25 = 0.4.
    EXPECT_NEAR(motes->ColorOf(young).a, 0.4f, 1e-5f);

    auto* dust = scene.CreateNode("Dust")->AddComponent<ParticleEmitter>();
    dust->limitVelocity = true;
    dust->speedLimit = 0.5f;
    dust->dampen = 1;
    EmitParams e;
    e.velocity = glm::vec3(3, 0, 0);
    dust->Emit(e);
    // One step is enough: with dampen at 1 the excess over the limit goes at once, from speed 3 to
    // 0.5.
    dust->Simulate(1.0f / 30);
    EXPECT_NEAR(glm::length(dust->Particles()[0].velocity), 0.5f, 1e-4f) << "full dampening cuts to the limit";
}

TEST_F(Effects, ParticlesDrawBackToFrontAsQuadsThroughTheRenderer) {
    UseNull();
    AddCamera({0, 0, -10}, {0, 0, 0});
    auto* smoke = scene.CreateNode("Smoke")->AddComponent<ParticleEmitter>();
    Material m(Shader::Find("particle"));
    smoke->SetMaterial(&m);
    smoke->lifetime = {5, 5};
    smoke->sheetTilesX = smoke->sheetTilesY = 4;
    EmitParams near, far;
    near.position = glm::vec3(0, 0, -5);
    far.position = glm::vec3(0, 0, 5);
    // The near particle is emitted first, so emission order is the wrong order for blending and
    // the test passes only if Collect sorts by distance from the view.
    smoke->Emit(near);
    smoke->Emit(far);
    Frame();
    // Both particles share one mesh and one draw, two triangles each. At full render scale no copy
    // to the screen is counted.
    EXPECT_EQ(render->Device().Stats().drawCalls, 1);
    EXPECT_EQ(render->Device().Stats().triangles, 4);
    std::vector<DrawItem> items;
    ViewInfo v = ViewFrom({0, 0, -10}, {0, 0, 1});
    smoke->Collect(v, items);
    const Mesh* quads = items[0].call.mesh;
    // Vertices 0 to 3 are the first quad and 4 starts the second, so this compares the two
    // particles' depths.
    EXPECT_GT(quads->Vertices()[0].z, quads->Vertices()[4].z) << "the far particle first";
    EXPECT_NEAR(quads->Uvs(0)[2].x - quads->Uvs(0)[0].x, 0.25f, 1e-6f) << "one tile of the 4 × 4 sheet";

    auto* sparks = scene.CreateNode("Sparks")->AddComponent<ParticleEmitter>();
    sparks->renderMode = ParticleRenderMode::Stretched;
    sparks->velocityScale = 0.035f;
    sparks->lengthScale = 1.2f;
    sparks->SetMaterial(&m);
    EmitParams fast;
    fast.position = glm::vec3(0);
    fast.velocity = glm::vec3(100, 0, 0);
    fast.size = 0.02f;
    sparks->Emit(fast);
    items.clear();
    sparks->Collect(v, items);
    const auto& sv = items[0].call.mesh->Vertices();
    // Length is size × lengthScale + speed × velocityScale: 0.024 + 3.5 = 3.524. The quad trails
    // behind the particle, from x = −3.524 to 0.
    EXPECT_NEAR(sv[2].x - sv[1].x, 0.02f * 1.2f + 100 * 0.035f, 1e-4f) << "stretched along its velocity";
    EXPECT_NEAR(sv[2].x, 0, 1e-5f) << "the head sits at the particle";
}

// This test has no fixture, so it sets the static screen size itself and puts it back at the end.
TEST(CameraMath, ScreenPointsAndRaysAgree) {
    Scene scene("Camera");
    Screen::width = 200;
    Screen::height = 100;
    Node* n = scene.CreateNode("Camera");
    n->SetLocalPosition({1, 2, -8});
    n->LookAt({0, 0, 0});
    auto* cam = n->AddComponent<Camera>();
    cam->fieldOfView = 50;
    glm::vec3 world{0.7f, 0.3f, 1.5f};
    glm::vec3 s = cam->WorldToScreenPoint(world);
    // The screen point's z keeps the depth, which is what makes the way back to a world point
    // possible.
    EXPECT_NEAR(glm::length(cam->ScreenToWorldPoint(s) - world), 0, 1e-3f);
    Ray r = cam->ScreenPointToRay({s.x, s.y});
    // A ray is given no depth, so the world point is projected onto it; if the nearest point on
    // the ray is the world point itself, the ray passes through it. This needs a direction of unit
    // length.
    glm::vec3 along = r.origin + r.direction * glm::dot(world - r.origin, r.direction);
    EXPECT_NEAR(glm::length(along - world), 0, 1e-3f);
    glm::vec3 centre = cam->WorldToViewportPoint(n->Position() + n->Forward() * 3.0f);
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.z, 3, 1e-4f);
    // Up on the screen is up in the world; right is the node's right.
    EXPECT_GT(cam->WorldToViewportPoint(n->Position() + n->Forward() * 3.0f + n->Up()).y, 0.5f);
    EXPECT_GT(cam->WorldToViewportPoint(n->Position() + n->Forward() * 3.0f + n->Right()).x, 0.5f);
    cam->orthographic = true;
    cam->orthographicSize = 2;
    // orthographicSize is half the height of the view: with 2, a point 2 units above the centre
    // lies on the top edge, y = 1.
    glm::vec3 top = cam->WorldToViewportPoint(n->Position() + n->Forward() * 3.0f + n->Up() * 2.0f);
    EXPECT_NEAR(top.y, 1, 1e-5f);
    scene.Clear();
    Screen::width = 1920;
    Screen::height = 1080;
}
