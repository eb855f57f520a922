/*
 * Drives the mission's effects from one clock and holds the rules for breaching charges and trap
 * blasts. Step ages each pool in turn by the same dt. A charge enters the list in PlantCharge, and
 * StepCharges counts it down, removes it and blows its door. Blasts share one light through Flash,
 * so a new blast takes it over from the last. Init has to run before play, because the pools and
 * the light are null until then.
 */
#include "game/presentation/FxSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Forge.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/core/GameFlow.h"
#include "game/core/Settings.h"
#include "game/core/Trace.h"
#include "game/presentation/AndroidHaptics.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/world/DoorController.h"
#include "game/world/VisionSystem.h"

namespace {
constexpr glm::vec3 Up{0, 1, 0};
// Drops the height, so blast distances and sight tests are made on the ground plane.
glm::vec2 Plan(glm::vec3 p) { return {p.x, p.z}; }

/// The horizontal unit vector from `from` to `to`; world forward when they (nearly) meet.
glm::vec3 FlatDir(glm::vec3 from, glm::vec3 to) {
    glm::vec3 h{to.x - from.x, 0, to.z - from.z};
    float len = glm::length(h);
    return len < 0.01f ? glm::vec3(0, 0, 1) : h / len;
}

// The colour sits on the renderer, which lets the charge's body and its LED share one material.
MaterialPropertyBlock Tinted(glm::vec3 rgb) {
    MaterialPropertyBlock b;
    b.SetColor("_BaseColor", glm::vec4(rgb, 1));
    return b;
}
}   // namespace

FxSystem::FxSystem() = default;
FxSystem::~FxSystem() = default;

void FxSystem::Init(GameAssets* record) {
    assets = record;
    // Needs assets set first, since the pools take their materials and meshes from it. With a null
    // record the pools are still built, with null materials.
    InitVisuals();
    Node* light = GetScene().CreateNode("BlastLight", &GetNode());
    blastLight = light->AddComponent<Light>();
    blastLight->type = LightType::Point;
    blastLight->range = 14;
    blastLight->color = {0.92f, 0.95f, 1, 1};
    blastLight->shadows = LightShadows::None;
    blastLight->intensity = 0;
    blastLight->SetEnabled(false);
    grenadeMesh = assets ? assets->grenadeMesh : nullptr;
    grenadeMat = assets ? assets->casingMaterial : nullptr;
}

void FxSystem::Update() { Step(Time::deltaTime); }

void FxSystem::Step(float dt) {
    StepTracers(dt);
    for (FlashSlot* f : {&flashPlayer, &flashEnemy}) {
        // Slots at 0 are already dark; the switch-off below runs once, on the step in which life
        // crosses zero.
        if (f->life <= 0) continue;
        f->life -= dt;
        if (f->life > 0) continue;
        f->life = 0;
        if (f->light) f->light->SetEnabled(false);
        if (f->sprite) f->sprite->SetEnabled(false);
    }
    StepCasings(dt);
    StepGrenades(dt);
    StepSmoke(dt);
    StepCharges(dt);
    StepPools(dt);
    if (blastLife > 0 && blastLight) {
        blastLife -= dt;
        if (blastLife <= 0) {
            blastLife = 0;
            blastLight->SetEnabled(false);
        } else {
            // A trap's 0.4 s flash stays at 90 until 0.35 s are left, then falls linearly: 45 at
            // 0.175 s.
            blastLight->intensity = 90 * std::clamp(blastLife / 0.35f, 0.0f, 1.0f);
        }
    }
    // Moves the emitter only: the pool works in world space, so motes already out don't travel
    // with the operator.
    if (motes && Game::Player) motes->GetNode().SetPosition(Game::Player->Position() + Up * 1.2f);
}

void FxSystem::Flash(glm::vec3 p, glm::vec3 color, float life) {
    blastLife = life;
    if (!blastLight) return;
    blastLight->GetNode().SetPosition(p);
    blastLight->color = glm::vec4(color, 1);
    blastLight->intensity = 90 * std::clamp(life / 0.35f, 0.0f, 1.0f);
    blastLight->SetEnabled(true);
}

void FxSystem::Pulse() const {
    if (Settings::Haptics()) AndroidHaptics::Play(60, 230);
}

// --- breaching charges --------------------------------------------------------------------------

bool FxSystem::Charged(const DoorController* door) const {
    // Turns false just before the door blows, because StepCharges erases the entry ahead of
    // calling Blow.
    return std::any_of(charges.begin(), charges.end(), [door](const Charge& c) { return c.door == door; });
}

void FxSystem::PlantCharge(DoorController* door, glm::vec3 actor) {
    if (!door) return;
    // across the doorway, towards the operator's side
    glm::vec3 n = door->ClosedRight();
    // A negative dot product means the operator stands on the far side. With n = (1, 0, 0) and the
    // operator 1 m towards -x it is -1, and n becomes (-1, 0, 0).
    if (glm::dot(actor - door->Center(), n) < 0) n = -n;
    // Built on the first charge and then shared by each body and LED. The renderers hold a plain
    // pointer, so the mesh must outlive them.
    if (!chargeMesh_) {
        Forge f;
        f.Box({0, 0, 0}, {1, 1, 1}, 0.04f);
        chargeMesh_ = f.ToMesh("BreachCharge", false);
    }
    Material* mat = grenadeMat ? grenadeMat : assets ? assets->grenadeMat : nullptr;
    Node* body = GetScene().CreateNode("BreachCharge");
    // By glm's default quatLookAt turns local -Z along its argument, so -n leaves local +Z facing
    // the operator, the side the LED is offset to.
    body->SetPositionAndRotation(door->Center() + n * 0.07f + Up * 1.05f, glm::quatLookAt(-n, Up));
    body->SetLocalScale({0.22f, 0.13f, 0.05f});
    auto* r = body->AddComponent<MeshRenderer>();
    r->mesh = chargeMesh_.get();
    r->SetMaterial(mat);
    r->SetPropertyBlock(Tinted({0.3f, 0.32f, 0.22f}));
    Node* ledNode = GetScene().CreateNode("Led", body);
    // Local values are multiplied by the body's scale: 0.6 × 0.05 puts the LED's centre 0.03 m
    // out, just past the body's half depth of 0.025 m.
    ledNode->SetLocalPosition({0.3f, 0.2f, 0.6f});
    ledNode->SetLocalScale({0.18f, 0.3f, 0.4f});
    auto* led = ledNode->AddComponent<MeshRenderer>();
    led->mesh = chargeMesh_.get();
    led->SetMaterial(mat);
    led->SetPropertyBlock(Tinted({1, 0.1f, 0.06f}));
    led->castShadows = false;
    // A nextBeep of 0 makes the first StepCharges beep at once.
    charges.push_back({door, actor, 1.5f, 0, body, led});
    if (Game::Audio) Game::Audio->Play(SoundId::PinPull, body->Position(), 0.8f);
    Trace::Event("charge").Add("event", "planted").Add("at", door->Center()).Add("fuse", 1.5f);
}

void FxSystem::StepCharges(float dt) {
    // Goes from last to first, so an erase shifts only entries that have already been stepped.
    for (size_t k = charges.size(); k-- > 0;) {
        Charge& c = charges[k];
        c.fuse -= dt;
        c.nextBeep -= dt;
        if (c.nextBeep <= 0) {
            // The gap runs from 0.38 s on a full fuse to 0.1 s at the end; with 0.75 s left it is
            // 0.24 s.
            c.nextBeep = 0.1f + 0.28f * std::clamp(c.fuse / 1.5f, 0.0f, 1.0f);   // quickening towards the blast
            if (c.led) c.led->SetEnabled(!c.led->Enabled());
            if (Game::Audio && c.t) Game::Audio->Play(SoundId::UiTap, c.t->Position(), 0.6f);
        }
        if (c.fuse > 0) continue;
        // Copied because c refers into the vector and the erase would leave it pointing at another
        // charge or past the end.
        Charge done = c;
        charges.erase(charges.begin() + static_cast<std::ptrdiff_t>(k));
        if (done.t) GetScene().Destroy(done.t);
        if (!done.door) continue;
        Trace::Event("blast").Add("kind", "charge").Add("at", done.door->Center());
        done.door->Blow(done.actor);
        PlayerController* op = Game::Player;
        if (!op || !op->Alive() || !Game::Flow) continue;
        glm::vec3 centre = done.door->Center();
        if (glm::distance(op->Position(), centre) > 6) continue;
        glm::vec3 toward = done.actor - centre;
        toward.y = 0;
        float len = glm::length(toward);
        // The sight test aims 0.3 m from the door's centre, on the side the charge was planted
        // from. If the two points coincide there is no direction to divide out, and the centre
        // itself is used.
        glm::vec3 near = len > 1e-4f ? centre + toward / len * 0.3f : centre;
        if (!Game::Vision || Game::Vision->LineOfSight(Plan(op->Position()), Plan(near)))
            Game::Flow->StartBulletTime(2);
    }
}

// --- blasts -------------------------------------------------------------------------------------

void FxSystem::BreachBlast(glm::vec3 p, glm::vec3 dir) {
    Flash(p, {1, 0.86f, 0.66f}, 0.35f);
    if (Game::Audio) Game::Audio->Play(SoundId::Flashbang, p, 0.9f);
    BlastParticles(BlastLook::Breach, p, dir);
}

void FxSystem::TrapBlast(glm::vec3 p, glm::vec3 side) {
    Flash(p + Up * 0.6f, {1, 0.6f, 0.3f}, 0.4f);
    if (Game::Audio) Game::Audio->Play(SoundId::FragBlast, p, 0.85f);
    Game::Noise(p, 30, NoiseKind::Explosion);
    if (Game::Cam) Game::Cam->Shake(0.7f);
    Pulse();
    Trace::Event("blast").Add("kind", "trap").Add("at", p);
    // The size is read again on each pass and entries are checked for null, so a hit that changed
    // the list would leave no stale iterator.
    for (size_t i = 0; i < Game::Enemies.size(); ++i)
        if (EnemyBrain* e = Game::Enemies[i]; e && e->Alive()) TrapHit(*e, e->Position(), p, side, 1);
    for (size_t i = 0; i < Game::Hostages.size(); ++i)
        if (HostageBrain* h = Game::Hostages[i]; h && h->Alive()) TrapHit(*h, h->Position(), p, side, 1);
    if (PlayerController* op = Game::Player; op && op->Alive())
        if (TrapHit(*op, op->Position(), p, side, Settings::EnemyDamageScale()) && Game::Audio)
            Game::Audio->Deafen(0.7f);
    BlastParticles(BlastLook::Trap, p, side);
}

bool FxSystem::InBlast(glm::vec3 at, glm::vec3 flat, float reach) {
    // A target exactly at reach is outside, which keeps u in TrapHit above zero. Without a vision
    // system the line counts as clear.
    if (glm::length(Plan(at) - Plan(flat)) >= reach) return false;
    return !Game::Vision || Game::Vision->LineOfSight(Plan(flat), Plan(at));
}

bool FxSystem::TrapHit(IDamageable& target, glm::vec3 at, glm::vec3 p, glm::vec3 side, float scale) {
    bool directed = side.x != 0 || side.y != 0 || side.z != 0;
    // For a unit side, a target 0.1 m behind the trap is still hit, while one 0.5 m behind is
    // spared.
    if (directed && glm::dot(at - p, side) < -0.2f) return false;   // behind the trap
    if (!InBlast(at, p, 3.2f)) return false;
    float d = glm::length(Plan(at) - Plan(p));
    float u = 1 - d / 3.2f;
    glm::vec3 h = FlatDir(p, at);
    HitInfo hit;
    hit.point = at + Up;
    hit.normal = -h;
    // Not a unit vector: it is tilted upwards and its length grows with closeness, by a factor of
    // 0.6 at the edge and 1.3 at the centre.
    hit.direction = (h + Up * 0.4f) * (0.6f + 0.7f * std::clamp(u, 0.0f, 1.0f));
    // At 1.6 m u is 0.5, so the hit does 37.5 before scaling.
    hit.damage = 75 * u * scale;
    hit.fromPlayer = true;
    target.TakeHit(hit);
    return true;
}

