// FxSystem's visual half: the particle pools, the decal batches, tracers, spent cases, muzzle
// flashes, bullet impacts by surface, blood, glass and the visible smoke screen. Everything is
// built once in Init; play only re-uses the pools.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/core/Layers.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/FxSystem.h"
#include "game/world/MapRuntime.h"
#include "game/world/SmokeField.h"
#include "game/world/VisionSystem.h"

namespace {
constexpr glm::vec3 Up{0, 1, 0};
Rng& Dice() { return Rng::Shared(); }

/// White throughout; alpha 0 → 1 by `inAt`, 1 until `outAt`, → 0 at the end.
Gradient Fade(float inAt, float outAt) {
    Gradient g;
    // The second number of each key is a fraction of the particle's life. Fade(0.08f, 0.6f) on a
    // particle living 1 s fades in over 0.08 s and out over the last 0.4 s.
    g.SetKeys({{glm::vec3(1), 0}, {glm::vec3(1), 1}}, {{0, 0}, {1, inAt}, {1, outAt}, {0, 1}});
    return g;
}

// A vector too short to have a direction gives the fallback, where dividing by its length would
// produce NaN or a wild result.
glm::vec3 Unit(glm::vec3 v, glm::vec3 fallback = Up) {
    float len = glm::length(v);
    return len > 1e-6f ? v / len : fallback;
}

// Returns 0 without a node or a tag, the same value the floor stains pass for having no wall to
// follow.
int CutIdOf(const Node* node) {
    if (!node) return 0;
    const WallTag* tag = node->GetComponentInParent<WallTag>();
    return tag ? tag->cutId : 0;
}
}   // namespace

glm::vec3 FxSystem::Flat(glm::vec3 v) {
    glm::vec3 f{v.x, 0, v.z};
    float l2 = f.x * f.x + f.z * f.z;
    // The limit is on the squared length, so a horizontal part of 0.01 or less counts as none. The
    // exact zero returned is what the blood methods test for before casting a ray.
    return l2 <= 0.0001f ? glm::vec3(0) : f / std::sqrt(l2);
}

// Makes a silent pool: emission is off and the start speed is 0, so particles appear only when a
// method here calls Emit and gives them a velocity. InitVisuals turns emission on for the motes
// alone.
ParticleEmitter* FxSystem::MakeParticles(const char* name, Material* material, int maxParticles) {
    Node* node = GetScene().CreateNode(name, &GetNode());
    auto* ps = node->AddComponent<ParticleEmitter>();
    ps->playOnAwake = false;
    ps->worldSpace = true;
    ps->startSpeed = {0, 0};
    ps->emission = false;
    ps->maxParticles = maxParticles;
    ps->SetMaterial(material);
    ps->castShadows = false;
    ps->receiveShadows = false;
    return ps;
}

FxSystem::FlashSlot FxSystem::MakeFlash(glm::vec3 color, float intensity) {
    FlashSlot f;
    f.t = GetScene().CreateNode("Flash", &GetNode());
    // The light sits on the slot's own node and the sprite on a child of it, so moving the light
    // also moves the sprite.
    f.light = f.t->AddComponent<Light>();
    f.light->type = LightType::Point;
    f.light->color = glm::vec4(color, 1);
    f.light->intensity = intensity;
    f.light->range = 8.5f;
    f.light->shadows = LightShadows::None;
    f.light->SetEnabled(false);
    Node* sprite = GetScene().CreateNode("Sprite", f.t);
    f.sprite = sprite->AddComponent<MeshRenderer>();
    f.sprite->mesh = assets ? assets->quadMesh : nullptr;
    f.sprite->SetMaterial(assets ? assets->fxMuzzle : nullptr);
    f.sprite->castShadows = false;
    f.sprite->receiveShadows = false;
    f.sprite->SetEnabled(false);
    return f;
}

// Builds the pools at fixed sizes, with lights, sprites, lines and cases hidden until a shot needs
// them. It reads assets, so Init must have stored the record first.
void FxSystem::InitVisuals() {
    const GameAssets* a = assets;
    // Picks a material by pointer to member and gives null when there is no asset record, so the
    // pool setup needs no checks of its own.
    auto mat = [a](Material* GameAssets::*field) { return a ? a->*field : nullptr; };

    sparks = MakeParticles("Sparks", mat(&GameAssets::fxSpark), 320);
    sparks->lifetime = {0.08f, 0.26f};
    sparks->gravityModifier = 1.2f;
    sparks->startColor = {1, 0.74f, 0.4f, 1};
    sparks->sizeOverLifetime = LifeCurve::Linear(1, 0.1f);
    sparks->renderMode = ParticleRenderMode::Stretched;
    sparks->velocityScale = 0.035f;
    sparks->lengthScale = 1.2f;

    dust = MakeParticles("Dust", mat(&GameAssets::fxSmoke), 240);
    dust->lifetime = {0.5f, 1.3f};
    // A slightly negative factor turns gravity round, so dust drifts upwards.
    dust->gravityModifier = -0.02f;
    dust->startRotation = {0, 6.28f};
    dust->sizeOverLifetime = LifeCurve::EaseInOut(0.35f, 1);
    dust->colorOverLifetime = Fade(0.08f, 0.6f);
    // DustBurst throws dust at up to 1.6 m/s; the limit brakes it towards 0.5, so it hangs near
    // the hit.
    dust->limitVelocity = true;
    dust->speedLimit = 0.5f;
    dust->dampen = 0.25f;
    // The sheet has 4 × 4 images and each particle takes one at random, which keeps neighbouring
    // puffs from looking alike.
    dust->sheetTilesX = dust->sheetTilesY = 4;
    dust->randomFrame = true;

    chips = MakeParticles("Chips", mat(&GameAssets::fxSolid), 300);
    chips->lifetime = {0.25f, 0.6f};
    chips->gravityModifier = 1.5f;
    chips->startRotation = {0, 6.28f};
    chips->angularVelocity = {-12, 12};
    chips->colorOverLifetime = Fade(0.02f, 0.75f);

    blood = MakeParticles("Blood", mat(&GameAssets::fxSolid), 320);
    blood->lifetime = {0.2f, 0.45f};
    blood->gravityModifier = 1.1f;
    blood->startColor = {0.22f, 0.02f, 0.02f, 1};
    blood->sizeOverLifetime = LifeCurve::Linear(1, 0.4f);

    smoke = MakeParticles("Smoke", mat(&GameAssets::fxSmoke), 80);
    smoke->lifetime = {1.4f, 3.2f};
    smoke->gravityModifier = -0.01f;
    smoke->startRotation = {0, 6.28f};
    smoke->sizeOverLifetime = LifeCurve::EaseInOut(0.3f, 1);
    smoke->colorOverLifetime = Fade(0.05f, 0.5f);
    smoke->sheetTilesX = smoke->sheetTilesY = 4;
    smoke->randomFrame = true;

    Material* screenMat = mat(&GameAssets::fxSmokeScreen);
    // Falls back to the ordinary smoke material when the record has none for the screen.
    screen = MakeParticles("SmokeScreen", screenMat ? screenMat : mat(&GameAssets::fxSmoke), 700);
    screen->lifetime = {4.5f, 6.5f};
    screen->startColor = {0.66f, 0.68f, 0.7f, 0.78f};
    screen->startRotation = {0, 6.28f};
    screen->sizeOverLifetime = LifeCurve::EaseInOut(0.75f, 1.2f);
    screen->angularVelocity = {-0.3f, 0.3f};
    screen->colorOverLifetime = Fade(0.18f, 0.7f);
    screen->sheetTilesX = screen->sheetTilesY = 4;
    screen->randomFrame = true;

    shards = MakeParticles("Shards", mat(&GameAssets::fxSolid), 120);
    shards->lifetime = {0.4f, 0.8f};
    shards->gravityModifier = 1.6f;
    shards->startColor = {0.7f, 0.82f, 0.95f, 0.8f};
    shards->startRotation = {0, 6.28f};
    shards->angularVelocity = {-16, 16};

    motes = MakeParticles("Motes", mat(&GameAssets::fxGlowDim), 90);
    motes->lifetime = {4, 9};
    motes->startColor = {1, 0.95f, 0.85f, 0.5f};
    motes->startSize = {0.012f, 0.03f};
    // The one pool that emits by itself. At 11 a second and a mean life of 6.5 s, about 72 motes
    // are alive, under the cap of 90.
    motes->emission = true;
    motes->rateOverTime = 11;
    motes->shapeBox = {13, 2.2f, 13};
    motes->noiseStrength = 0.06f;
    motes->noiseFrequency = 0.25f;
    motes->noiseScrollSpeed = 0.12f;
    motes->colorOverLifetime = Fade(0.25f, 0.65f);
    motes->Play();

    Scene& scene = GetScene();
    // Impact picks cells 0 to 3 and the stains draw from four, so both atlases must hold at least
    // four images.
    holes = std::make_unique<DecalBatch>(scene, &GetNode(), "Holes", mat(&GameAssets::decalHole), 160, 2);
    // The wet material is used as it is. The fallback gets a tint, which takes effect because its
    // alpha is above 0.
    if (Material* wet = mat(&GameAssets::decalBloodWet))
        stains = std::make_unique<DecalBatch>(scene, &GetNode(), "Stains", wet, 240, 2);
    else
        stains = std::make_unique<DecalBatch>(scene, &GetNode(), "Stains", mat(&GameAssets::decalBlood), 240, 2,
                                              glm::vec4(3.4f, 1.1f, 1.1f, 1));

    tracers.assign(TracerCount, TracerSlot{});
    for (TracerSlot& s : tracers) {
        Node* n = scene.CreateNode("Tracer", &GetNode());
        s.line = n->AddComponent<LineRenderer>();
        s.line->useWorldSpace = true;
        // The line must have its two points from the start, since Tracer and StepTracers only
        // overwrite points 0 and 1.
        s.line->positions.assign(2, glm::vec3(0));
        s.line->SetMaterial(mat(&GameAssets::fxTracer));
        s.line->castShadows = false;
        s.line->receiveShadows = false;
        s.line->SetEnabled(false);
    }
    casings.assign(CasingCount, CasingSlot{});
    for (CasingSlot& c : casings) {
        c.t = scene.CreateNode("Casing", &GetNode());
        auto* r = c.t->AddComponent<MeshRenderer>();
        r->mesh = a ? a->casingMesh : nullptr;
        r->SetMaterial(mat(&GameAssets::casingMaterial));
        r->castShadows = false;
        // Casing switches the node on again, and StepCasings hides it when its life runs out.
        c.t->SetActive(false);
    }
    // MuzzleFlash sets the intensity anew from its own 7.5 and 7, so a change of brightness has to
    // be made there too.
    flashPlayer = MakeFlash({1, 0.8f, 0.55f}, 7.5f);
    flashEnemy = MakeFlash({1, 0.72f, 0.44f}, 7);
}

// --- particles ----------------------------------------------------------------------------------

void FxSystem::Burst(ParticleEmitter* ps, glm::vec3 p, glm::vec3 n, int count, float vMin, float vMax, float sMin,
                     float sMax, glm::vec4 c) {
    if (!ps) return;
    // Starts 2 cm off the surface, so particles don't begin inside it.
    glm::vec3 at = p + n * 0.02f;
    for (int i = 0; i < count; ++i) {
        EmitParams e;
        e.position = at;
        // Adding a random offset of up to 0.75 to a unit n keeps the directions within about 49
        // degrees of it. The speed is drawn separately, so the spread doesn't affect it.
        e.velocity = Unit(n + Dice().InsideUnitSphere() * 0.75f, n) * Dice().Range(vMin, vMax);
        e.size = Dice().Range(sMin, sMax);
        e.color = c;
        ps->Emit(e);
    }
}

void FxSystem::Puff(ParticleEmitter* ps, glm::vec3 p, glm::vec3 v, float size, glm::vec4 c, float life) {
    if (!ps) return;
    EmitParams e;
    e.position = p;
    e.velocity = v;
    e.size = size;
    e.color = c;
    // The default of -1 leaves the lifetime unset, and the pool's own range applies.
    if (life > 0) e.lifetime = life;
    ps->Emit(e);
}

// --- muzzle flashes -----------------------------------------------------------------------------

void FxSystem::MuzzleFlash(Node* muzzle, bool player, bool suppressed) {
    // There are two slots in all, so hostiles share one: a second hostile firing moves the flash
    // away from the first and restarts its time.
    FlashSlot& f = player ? flashPlayer : flashEnemy;
    if (!muzzle || !f.t) return;
    glm::vec3 at = muzzle->Position();
    glm::vec3 fwd = muzzle->Forward();
    // Step counts this down and switches the slot off; at 60 steps a second 0.04 s ends on the
    // third.
    f.life = player ? 0.04f : 0.05f;
    if (f.light) {
        // Has to come before the sprite is placed. The sprite's node is a child of this one and
        // would be dragged along if it were set first.
        f.light->GetNode().SetPosition(at + fwd * 0.55f);
        // The operator's light varies between 6 and 9, and between 1.5 and 2.25 when suppressed.
        f.light->intensity = (player ? 7.5f : 7.0f) * Dice().Range(0.8f, 1.2f) * (suppressed ? 0.25f : 1.0f);
        f.light->SetEnabled(true);
    }
    if (f.sprite) {
        float s = (player ? 0.36f : 0.58f) * Dice().Range(0.85f, 1.2f) * (suppressed ? 0.4f : 1.0f);
        glm::quat face = glm::quat(1, 0, 0, 0);
        // Taking the camera's rotation turns the quad to the view; without a camera it keeps the
        // identity rotation.
        if (Game::Cam && Game::Cam->Cam()) face = Game::Cam->Cam()->GetNode().Rotation();
        // Multiplied on the right, the random turn is about the quad's own z axis, so it rolls the
        // image without tilting it away from the camera.
        face = face * glm::angleAxis(glm::radians(Dice().Range(0.0f, 360.0f)), glm::vec3(0, 0, 1));
        Node& sn = f.sprite->GetNode();
        // The forward offset grows with the sprite: a flash of size 0.4 sits 0.12 m ahead of the
        // muzzle.
        sn.SetPositionAndRotation(at + fwd * 0.3f * s, face);
        sn.SetLocalScale({s, s, 1});
        f.sprite->SetEnabled(true);
    }
    Puff(smoke, at, fwd * Dice().Range(0.3f, 0.9f) + Up * 0.12f, Dice().Range(0.1f, 0.2f), {0.65f, 0.65f, 0.68f, 0.16f});
}

// --- tracers ------------------------------------------------------------------------------------

void FxSystem::Tracer(glm::vec3 from, glm::vec3 to, bool player) {
    if (tracers.empty()) return;
    // The slots form a ring, so the 15th tracer takes over the first one's line even if that is
    // still flying.
    TracerSlot& s = tracers[static_cast<size_t>(tracerNext)];
    tracerNext = (tracerNext + 1) % static_cast<int>(tracers.size());
    float length = glm::length(to - from);
    // Also keeps the division below away from a zero length.
    if (length < 0.05f) return;
    s.from = from;
    s.dir = (to - from) / length;
    s.length = length;
    // The streak begins with up to 1.44 m drawn, so it shows as a line before the first step. A
    // shorter shot begins at its full length.
    s.travelled = std::min(length, 1.44f);
    s.active = true;
    if (!s.line) return;
    s.line->startWidth = player ? 0.012f : 0.018f;
    s.line->endWidth = player ? 0.024f : 0.034f;
    s.line->SetPosition(0, from);
    s.line->SetPosition(1, from + s.dir * s.travelled);
    s.line->SetEnabled(true);
}

void FxSystem::StepTracers(float dt) {
    for (TracerSlot& s : tracers) {
        if (!s.active) continue;
        s.travelled += TracerSpeed * dt;
        // On a 10 m shot at 60 steps a second, travelled goes 5.44, 9.44, 13.44 and the tail 3.04,
        // 7.04, 10. The third step meets the end test and hides the line.
        float tail = std::clamp(s.travelled - TracerStreak, 0.0f, s.length);
        if (tail >= s.length - 0.01f) {
            s.active = false;
            if (s.line) s.line->SetEnabled(false);
            continue;
        }
        if (!s.line) continue;
        s.line->SetPosition(0, s.from + s.dir * tail);
        // The head stops at the target while the tail catches up, so the streak shortens into the
        // hit.
        s.line->SetPosition(1, s.from + s.dir * std::min(s.travelled, s.length));
    }
}

// --- spent cases --------------------------------------------------------------------------------

void FxSystem::Casing(glm::vec3 pos, glm::vec3 dir) {
    if (casings.empty()) return;
    // Another ring: once all 36 cases have been used, a new one takes the oldest slot, whether or
    // not its 7 s are over.
    CasingSlot& c = casings[static_cast<size_t>(casingNext)];
    casingNext = (casingNext + 1) % static_cast<int>(casings.size());
    // The case takes on 60 % of the operator's velocity, so it isn't left standing in the air when
    // fired on the run.
    glm::vec3 carried = Game::Player ? Game::Player->Velocity() * 0.6f : glm::vec3(0);
    c.vel = Unit(dir) * Dice().Range(2.2f, 3.4f) + carried;
    c.spin = Dice().OnUnitSphere() * Dice().Range(600.0f, 1400.0f);
    c.life = 7;
    c.bounces = 0;
    if (!c.t) return;
    glm::quat q = glm::angleAxis(Dice().Range(0.0f, 6.2832f), Dice().OnUnitSphere());
    c.t->SetPositionAndRotation(pos, q);
    c.t->SetActive(true);
}

void FxSystem::StepCasings(float dt) {
    glm::vec3 gravity = PhysicsWorld::Of(GetScene()).Gravity();
    for (CasingSlot& c : casings) {
        if (c.life <= 0) continue;
        c.life -= dt;
        if (c.life <= 0) {
            c.life = 0;
            if (c.t) c.t->SetActive(false);
            continue;
        }
        // After the third bounce the case lies still and only its life runs on, until it is
        // hidden.
        if (c.bounces > 2 || !c.t) continue;
        // Velocity is updated before position, so the step already moves with the new speed.
        c.vel += gravity * dt;
        glm::vec3 p = c.t->Position() + c.vel * dt;
        glm::quat rot = c.t->Rotation();
        if (p.y < 0.012f) {
            c.bounces += 1;
            // A case landing at 3 m/s leaves the floor at 1.02 m/s, and its sideways speed is
            // halved.
            c.vel = {c.vel.x * 0.5f, c.vel.y * -0.34f, c.vel.z * 0.5f};
            c.spin *= 0.5f;
            // Only the first bounce sounds, which limits each case to one clink.
            if (c.bounces == 1 && Game::Audio) Game::Audio->Play(SoundId::Casing, {p.x, 0.012f, p.z}, 0.35f);
            p.y = 0.012f;
            if (c.bounces > 2) {
                glm::vec3 f = rot * glm::vec3(0, 0, 1);
                float heading = std::atan2(f.x, f.z);
                // Comes to rest lying down: the heading on the ground plane is kept, and the 90
                // degree turn about x replaces whatever tilt it landed with.
                c.t->SetPositionAndRotation(p, glm::angleAxis(heading, Up) *
                                                   glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
                continue;
            }
        }
        // The spin becomes a rotation vector whose length is the angle. 1400 degrees a second over
        // 1/60 s gives about 23 degrees.
        glm::vec3 turn = glm::radians(c.spin * dt);
        float angle = glm::length(turn);
        // Multiplied on the left, the turn is about world axes. The test avoids dividing by zero
        // when there is no spin.
        if (angle > 1e-6f) rot = glm::angleAxis(angle, turn / angle) * rot;
        c.t->SetPositionAndRotation(p, rot);
    }
}

// --- impacts ------------------------------------------------------------------------------------

void FxSystem::Impact(glm::vec3 p, glm::vec3 n, SurfaceKind kind, Node* surface) {
    // These starting values serve the default case, so a surface kind without its own branch looks
    // and sounds like plaster.
    int cell = 0;
    SoundId sound = SoundId::ImpactPlaster;
    switch (kind) {
    case SurfaceKind::Tile:
    case SurfaceKind::Metal:
        Burst(sparks, p, n, 12, 2.6f, 8, 0.014f, 0.032f, {1, 0.74f, 0.42f, 1});
        Burst(chips, p, n, 5, 1.2f, 3.6f, 0.014f, 0.036f, {0.7f, 0.7f, 0.72f, 1});
        Burst(dust, p, n, 2, 0.3f, 0.9f, 0.1f, 0.2f, {0.7f, 0.7f, 0.72f, 0.22f});
        cell = 2;
        sound = kind == SurfaceKind::Tile ? SoundId::ImpactTile : SoundId::ImpactMetal;
        break;
    case SurfaceKind::Wood:
        Burst(chips, p, n, 14, 1.4f, 5.2f, 0.014f, 0.06f, {0.42f, 0.27f, 0.15f, 1});
        Burst(dust, p, n, 3, 0.3f, 1.0f, 0.12f, 0.26f, {0.46f, 0.38f, 0.3f, 0.3f});
        cell = 1;
        sound = SoundId::ImpactWood;
        break;
    case SurfaceKind::Fabric:
        Burst(chips, p, n, 12, 0.5f, 1.8f, 0.014f, 0.036f, {0.78f, 0.76f, 0.72f, 1});
        Burst(dust, p, n, 3, 0.2f, 0.6f, 0.1f, 0.2f, {0.7f, 0.68f, 0.64f, 0.2f});
        cell = 3;
        sound = SoundId::ImpactFabric;
        break;
    default:
        Burst(chips, p, n, 13, 1.2f, 4.8f, 0.014f, 0.05f, {0.76f, 0.74f, 0.7f, 1});
        Burst(dust, p, n, 5, 0.3f, 1.3f, 0.14f, 0.34f, {0.72f, 0.7f, 0.66f, 0.36f});
        break;
    }
    // A decal is a fixed quad in the batch's mesh and would stay hanging in place once the door
    // moved, so a resting door gets particles and sound but no hole.
    bool doorAtRest = surface && surface->Layer() == Layers::DoorAtRest;
    if (!doorAtRest && holes) holes->Add(p, n, Dice().Range(0.07f, 0.11f), cell, CutIdOf(surface));
    if (Game::Audio) Game::Audio->Play(sound, p, 0.65f);
}

void FxSystem::DustBurst(glm::vec3 p, glm::vec3 dir, int count) {
    Burst(dust, p, dir, count, 0.3f, 1.6f, 0.2f, 0.5f, {0.7f, 0.68f, 0.64f, 0.22f});
    Burst(chips, p, dir, count, 1, 4, 0.012f, 0.05f, {0.62f, 0.56f, 0.5f, 1});
}

// --- blood --------------------------------------------------------------------------------------

namespace {
/// A ray along the floor direction `f` from `p`; the wall it meets within `reach`.
bool WallBehind(Scene& scene, glm::vec3 p, glm::vec3 f, float reach, RaycastHit& hit) {
    // The direction must not be zero; both callers test that before coming here.
    return PhysicsWorld::Of(scene).Raycast(p, f, hit, reach, Layers::WorldProbeMask, QueryTriggers::Ignore);
}
}   // namespace

void FxSystem::BloodHit(glm::vec3 p, glm::vec3 /*n*/, glm::vec3 dir) {
    Burst(blood, p, Unit(dir), 14, 1, 4.2f, 0.035f, 0.085f, BloodRed);
    glm::vec3 f = Flat(dir);
    if (!stains) return;
    // The floor and the wall stain are drawn independently. With a wall in reach, 28 % of hits
    // leave both and 18 % leave neither.
    if (Dice().Value() < 0.7f) {
        // For a shot straight up or down f is zero and the stain lands right below the hit.
        glm::vec3 at = p + f * Dice().Range(0.3f, 0.9f);
        stains->Add({at.x, 0.012f, at.z}, Up, Dice().Range(0.16f, 0.3f), Dice().Next(4), 0);
    }
    RaycastHit hit;
    // The cheap tests come first, so the ray is cast only when the draw succeeded and there is a
    // direction to cast along.
    if (Dice().Value() < 0.4f && f != glm::vec3(0) && WallBehind(GetScene(), p, f, 1.6f, hit))
        stains->Add(hit.point, hit.normal, Dice().Range(0.25f, 0.45f), Dice().Next(4), CutIdOf(hit.node));
}

void FxSystem::BloodKill(glm::vec3 p, glm::vec3 dir) {
    glm::vec3 f = Flat(dir);
    Burst(blood, p, Unit(dir), 28, 1.4f, 5.2f, 0.035f, 0.095f, BloodRed);
    Burst(dust, p, Unit(dir), 4, 0.4f, 1.3f, 0.22f, 0.42f, {0.4f, 0.02f, 0.03f, 0.4f});
    if (!stains) return;
    for (int i = 0; i < 3; ++i) {
        // Along f a stain lands between 0.33 and 2.03 m away (0.65 × 0.5 to 1.35 × 1.5). With f
        // zero the three scatter around the body instead.
        glm::vec3 off = (f + glm::vec3(Dice().Range(-0.35f, 0.35f), 0, Dice().Range(-0.35f, 0.35f))) *
                        Dice().Range(0.5f, 1.5f);
        stains->Add({p.x + off.x, 0.012f, p.z + off.z}, Up, Dice().Range(0.22f, 0.42f), Dice().Next(4), 0);
    }
    RaycastHit hit;
    // Unlike BloodHit there is no draw here: a wall within 1.8 m behind the body gets its stain
    // each time.
    if (f != glm::vec3(0) && WallBehind(GetScene(), p, f, 1.8f, hit))
        stains->Add(hit.point, hit.normal, Dice().Range(0.45f, 0.7f), Dice().Next(4), CutIdOf(hit.node));
}

void FxSystem::BloodPool(glm::vec3 p, float size) {
    Spread s;
    s.at = {p.x, 0.012f, p.z};
    s.size = size * Dice().Range(1.0f, 1.35f);
    s.wait = 0;
    pools_.push_back(s);
    // A dt of 0 leaves the waits of pools already spreading unchanged, so only the new one acts.
    StepPools(0);   // the first stain at once
}

void FxSystem::StepPools(float dt) {
    // Runs backwards so that erasing a finished pool doesn't make the loop skip one.
    for (size_t k = pools_.size(); k-- > 0;) {
        Spread& s = pools_[k];
        s.wait -= dt;
        // Loops so that a long step lays each stain that fell due in it, up to four.
        while (s.wait <= 0 && s.added < 4) {
            s.added += 1;
            s.wait += 0.4f;
            glm::vec3 at = s.at + glm::vec3(Dice().Range(-0.06f, 0.06f), 0, Dice().Range(-0.06f, 0.06f));
            // The pool seems to spread because each stain is larger than the last: for size 1 they
            // measure 0.475, 0.65, 0.825 and 1, laid 0.4 s apart.
            if (stains) stains->Add(at, Up, s.size * (0.3f + 0.175f * static_cast<float>(s.added)), Dice().Next(4), 0);
        }
        if (s.added >= 4 && s.wait <= 0) pools_.erase(pools_.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

// --- glass --------------------------------------------------------------------------------------

void FxSystem::GlassShatter(glm::vec3 center, glm::vec3 span, glm::vec3 up, glm::vec3 dir) {
    if (!shards) return;
    // At 36 shards a pane, the pool of 120 has room for three panes breaking together.
    for (int i = 0; i < 36; ++i) {
        EmitParams e;
        // The factors run from -0.5 to 0.5, so span and up are the pane's full width and height
        // and the shards start spread over its whole area.
        e.position = center + span * Dice().Range(-0.5f, 0.5f) + up * Dice().Range(-0.5f, 0.5f);
        e.velocity = Unit(dir + Dice().InsideUnitSphere() * 0.55f, Up) * Dice().Range(1.0f, 4.2f);
        e.size = Dice().Range(0.02f, 0.07f);
        shards->Emit(e);
    }
}

// --- the smoke screen ---------------------------------------------------------------------------

void FxSystem::StepSmoke(float dt) {
    if (!Game::Vision || !Game::Vision->Smoke) return;
    const SmokeField& field = *Game::Vision->Smoke;
    int clouds = field.CloudCount();
    // Grows when a cloud with a higher index appears. New entries start at 0, and existing ones
    // keep the fraction they had saved.
    if (static_cast<int>(smokeBudget.size()) < clouds) smokeBudget.resize(static_cast<size_t>(clouds), 0);
    for (int i = 0; i < clouds; ++i) {
        glm::vec3 at;
        int active = 0;
        if (!field.Sample(i, at, active) || active <= 0) continue;
        float& budget = smokeBudget[static_cast<size_t>(i)];
        // Each active unit earns 0.05 puffs a second. With 200 active at 60 steps a second that is
        // about 0.17 a step, and the budget carries the fraction over until a whole puff is due,
        // so the rate doesn't depend on the frame rate.
        budget += static_cast<float>(active) * dt * 0.05f;
        while (budget >= 1) {
            budget -= 1;
            // Sampled again so that each puff takes a position of its own; the first call in the
            // pass was needed for the active count.
            if (!field.Sample(i, at, active)) break;
            EmitParams e;
            e.position = at + Up * Dice().Range(0.15f, 1.1f);
            e.velocity = glm::vec3(Dice().Range(-0.12f, 0.12f), 0.03f, Dice().Range(-0.12f, 0.12f));
            e.size = Dice().Range(2.0f, 3.2f);
            // Given per puff, so this range applies here, whatever lifetime the pool was set up
            // with.
            e.lifetime = Dice().Range(4.5f, 6.5f);
            if (screen) screen->Emit(e);
        }
    }
}
