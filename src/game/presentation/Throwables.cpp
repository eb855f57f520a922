// FxSystem's thrown grenades: flight with bounces, the flashbang's stun and whiteout, the
// fragmentation grenade's shrapnel, the smoke grenade's cloud, and every blast's particles.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/Layers.h"
#include "game/core/Settings.h"
#include "game/core/Trace.h"
#include "game/presentation/AndroidHaptics.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/FxSystem.h"
#include "game/presentation/PostFx.h"
#include "game/world/BreakableGlass.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisionSystem.h"

namespace {
constexpr glm::vec3 Up{0, 1, 0};
glm::vec2 Plan(glm::vec3 p) { return {p.x, p.z}; }
float FlatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(Plan(a) - Plan(b)); }
Rng& Dice() { return Rng::Shared(); }

// Unit direction on the ground from one point to the other. Points closer than 0.01 have no usable
// direction, so +z stands in and the division by a tiny length is avoided.
glm::vec3 HorizontalFrom(glm::vec3 from, glm::vec3 to) {
    glm::vec3 h{to.x - from.x, 0, to.z - from.z};
    float len = glm::length(h);
    return len < 0.01f ? glm::vec3(0, 0, 1) : h / len;
}

const char* KindName(ThrowKind k) {
    switch (k) {
    case ThrowKind::Flash: return "Flash";
    case ThrowKind::Frag: return "Frag";
    case ThrowKind::Smoke: return "Smoke";
    }
    return "Grenade";
}

glm::vec3 Gravity(Scene& scene) { return PhysicsWorld::Of(scene).Gravity(); }

void HeavyPulse() {
    if (Settings::Haptics()) AndroidHaptics::Play(60, 230);
}
}   // namespace

// Strength outside 0..1 is held at the end speeds, which meet the line in between: 0 gives 3.2,
// 0.5 gives 7.85 and 1 gives 12.5.
float FxSystem::ThrowSpeed(float strength) {
    if (strength < 0) return 3.2f;
    if (strength > 1) return 12.5f;
    return 3.2f + 9.3f * strength;
}

void FxSystem::Throw(ThrowKind kind, glm::vec3 from, glm::vec3 aim, float strength) {
    Node* node = GetScene().CreateNode(KindName(kind));
    node->SetPosition(from);
    node->SetLocalScale(glm::vec3(1));
    auto* r = node->AddComponent<MeshRenderer>();
    r->mesh = grenadeMesh;
    r->SetMaterial(grenadeMat);
    r->castShadows = false;
    if (kind != ThrowKind::Flash) {
        MaterialPropertyBlock block;
        block.SetColor("_BaseColor", kind == ThrowKind::Frag ? glm::vec4(0.24f, 0.28f, 0.17f, 1)
                                                             : glm::vec4(0.62f, 0.64f, 0.66f, 1));
        r->SetPropertyBlock(block);
    }
    Grenade g;
    g.t = node;
    g.kind = kind;
    // The lift is added after scaling, so a weak throw gets the same upward push as a strong one.
    g.vel = aim * ThrowSpeed(strength) + Up * ThrowLift;
    // The fuse counts from the throw, not from landing, so a grenade can go off in the air.
    g.fuse = kind == ThrowKind::Flash ? 1.35f : kind == ThrowKind::Frag ? 2.1f : 1.1f;
    grenades.push_back(g);
    if (Game::Audio) Game::Audio->Play(SoundId::PinPull, from, 0.7f);
}

// Moves each grenade, then runs its fuse. A resting grenade skips the flight but still counts
// down.
void FxSystem::StepGrenades(float dt) {
    if (grenades.empty()) return;
    PhysicsWorld& world = PhysicsWorld::Of(GetScene());
    glm::vec3 gravity = Gravity(GetScene());
    // Walking from the back lets a spent grenade be erased without shifting the ones still to be
    // visited.
    for (size_t k = grenades.size(); k-- > 0;) {
        Grenade& g = grenades[k];
        g.fuse -= dt;
        if (!g.resting && g.t && dt > 0) {
            glm::vec3 pos = g.t->Position();
            g.vel += gravity * dt;
            glm::vec3 step = g.vel * dt;
            float len = glm::length(step);
            RaycastHit hit;
            // The length test guards the division in step / len. Sweeping a sphere along the whole
            // step, rather than testing the end point, keeps a fast grenade from passing through a
            // thin wall in one frame.
            if (len > 1e-4f &&
                world.SphereCast(pos, 0.05f, step / len, hit, len, Layers::WorldProbeMask, QueryTriggers::Ignore)) {
                g.vel = glm::reflect(g.vel, hit.normal) * 0.42f;
                // The sphere's radius is 0.05, so placing the centre 0.06 off the surface leaves a
                // small gap and the next sweep does not start in contact. The rest of this frame's
                // step is dropped.
                pos = hit.point + hit.normal * 0.06f;
                if (Game::Audio) Game::Audio->Play(SoundId::GrenadeBounce, pos, 0.6f);
                Trace::Event("grenade").Add("event", "bounce").Add("at", pos).Add("volume", 0.6f);
            } else {
                pos += step;
            }
            // The ground is handled as a plane at height 0 besides the collision sweep, with the
            // centre held at 0.05. Only a fall faster than 0.6 sounds, which keeps the last small
            // hops silent.
            if (pos.y < 0.05f) {
                if (g.vel.y < -0.6f) {
                    if (Game::Audio) Game::Audio->Play(SoundId::GrenadeBounce, pos, 0.45f);
                    Trace::Event("grenade").Add("event", "bounce").Add("at", pos).Add("volume", 0.45f);
                }
                g.vel.x *= 0.62f;
                g.vel.z *= 0.62f;
                g.vel.y *= -0.3f;
                // Tested after damping: landing at -1.5 leaves 0.45 upward, slow enough to rest if
                // the ground speed is also below 0.2 (0.04 squared). Landing at -3 leaves 0.9, so
                // it hops again.
                g.resting = std::fabs(g.vel.y) < 0.6f && g.vel.x * g.vel.x + g.vel.z * g.vel.z < 0.04f;
                pos.y = 0.05f;
            }
            g.t->SetPosition(pos);
            if (!g.resting) {
                glm::vec3 spin = glm::radians(glm::vec3(620, 240, 90) * dt);
                glm::quat turn = glm::angleAxis(spin.z, glm::vec3(0, 0, 1)) * glm::angleAxis(spin.x, glm::vec3(1, 0, 0)) *
                                 glm::angleAxis(spin.y, glm::vec3(0, 1, 0));
                g.t->SetRotation(turn * g.t->Rotation());
            }
        }
        if (g.fuse > 0) continue;
        glm::vec3 at = g.t ? g.t->Position() : glm::vec3(0);
        // Smoke runs its fuse twice. The first end releases the cloud and keeps the canister lying
        // there for another 22 seconds; the second finds it spent and falls through to removal,
        // where neither blast applies.
        if (g.kind == ThrowKind::Smoke && !g.spent) {
            PopSmoke(at);
            g.spent = true;
            g.fuse = 22;
            continue;
        }
        // g refers into the vector, so what is needed afterwards is copied before the erase makes
        // that reference invalid.
        Grenade done = g;
        grenades.erase(grenades.begin() + static_cast<std::ptrdiff_t>(k));
        if (done.kind == ThrowKind::Flash) Detonate(at);
        if (done.kind == ThrowKind::Frag) DetonateFrag(at);
        if (done.t) GetScene().Destroy(done.t);
    }
}

// The flashbang harms nobody: it stuns living enemies within 6.5 and whites out and deafens the
// player within 7.15, both fading with distance over the ground.
void FxSystem::Detonate(glm::vec3 p) {
    Flash(p + Up * 0.7f, {0.92f, 0.95f, 1}, 0.42f);
    if (Game::Audio) Game::Audio->Play(SoundId::Flashbang, p, 1);
    Trace::Event("blast").Add("kind", "flash").Add("at", p);
    Game::Noise(p, 22, NoiseKind::Explosion);
    if (Game::Cam) Game::Cam->Shake(0.55f);
    HeavyPulse();
    int stunned = 0;
    for (size_t i = 0; i < Game::Enemies.size(); ++i) {
        EnemyBrain* e = Game::Enemies[i];
        if (!e || !e->Alive()) continue;
        float d = FlatDistance(e->Position(), p);
        // The flat distance sets the range; InBlast gets a hair more so that rounding at the very
        // edge does not overrule it.
        if (d > 6.5f || !InBlast(e->Position(), p, 6.5f + 1e-3f)) continue;
        // The stun shrinks from 4.5 at the centre to 2.475 at the edge; halfway, at 3.25, it is
        // about 3.49.
        e->Stun(4.5f * (1 - 0.45f * std::min(d / 6.5f, 1.0f)), p);
        ++stunned;
    }
    if (PlayerController* op = Game::Player; op && op->Alive()) {
        float d = FlatDistance(op->Position(), p);
        if (d < 7.15f && InBlast(op->Position(), p, 7.15f)) {
            float e = 1 - d / 7.15f;
            glm::vec3 to = p - op->Position();
            to.y = 0;
            // Stays at full strength when the grenade lies right under the player, where there is
            // no direction to compare with the aim.
            float facing = 1;
            if (glm::length(to) > 1e-3f) {
                float cosA = glm::dot(glm::normalize(to), op->AimDir());
                // Within 70° either side of the aim counts as looking at it. Halfway out, e is
                // 0.5, so facing away gives a whiteout of 0.225; the deafening below ignores
                // facing.
                facing = cosA > std::cos(glm::radians(70.0f)) ? 1.0f : 0.45f;
            }
            if (Game::Post) Game::Post->Whiteout(e * facing);
            if (Game::Audio) Game::Audio->Deafen(e);
        }
    }
    if (Trace::On()) Trace::Event("stun").Add("by", "flash").Add("hostiles", stunned);
    BlastParticles(BlastLook::Flash, p, Up);
}

// Hits one target and reports whether the blast reached it, which lets DetonateFrag fall back to a
// stun for enemies it missed.
bool FxSystem::Shrapnel(IDamageable& target, glm::vec3 at, glm::vec3 p) {
    if (!InBlast(at, p, 5.5f)) return false;
    float d = FlatDistance(at, p);
    // Full strength up to 2.2, then falling evenly to zero at 5.5. Damage uses the square: at
    // 3.85, u is 0.5 and the damage 60 instead of 240.
    float u = 1 - std::clamp((d - 2.2f) / 3.3f, 0.0f, 1.0f);
    glm::vec3 h = HorizontalFrom(p, at);
    HitInfo hit;
    hit.point = at + Up;
    hit.normal = -h;
    // Deliberately not a unit vector: its length grows with u, and the upward part tips the push
    // off the ground.
    hit.direction = (h + Up * 0.45f) * (0.7f + 0.9f * u);
    hit.damage = 240 * u * u;
    hit.fromPlayer = true;
    target.TakeHit(hit);
    return true;
}

void FxSystem::DetonateFrag(glm::vec3 p) {
    Flash(p + Up * 0.6f, {1, 0.62f, 0.32f}, 0.5f);
    if (Game::Audio) Game::Audio->Play(SoundId::FragBlast, p, 1);
    Trace::Event("blast").Add("kind", "frag").Add("at", p);
    Game::Noise(p, 30, NoiseKind::Explosion);
    if (Game::Cam) Game::Cam->Shake(0.9f);
    HeavyPulse();
    for (size_t i = 0; i < Game::Enemies.size(); ++i) {
        EnemyBrain* e = Game::Enemies[i];
        if (!e || !e->Alive()) continue;
        // Shrapnel has to run first, as its false result is what opens the wider radius of 7. An
        // enemy that was hit gets no stun from here.
        if (!Shrapnel(*e, e->Position(), p) && InBlast(e->Position(), p, 7)) e->Stun(1.2f, p);
    }
    for (size_t i = 0; i < Game::Hostages.size(); ++i)
        if (HostageBrain* h = Game::Hostages[i]; h && h->Alive()) Shrapnel(*h, h->Position(), p);
    if (PlayerController* op = Game::Player; op && op->Alive()) {
        Shrapnel(*op, op->Position(), p);
        float d = FlatDistance(op->Position(), p);
        // Worked out apart from the damage, since hearing suffers out to 9, well beyond the
        // shrapnel: at 4.5 the amount is 0.4.
        if (d < 9 && InBlast(op->Position(), p, 9) && Game::Audio) Game::Audio->Deafen(0.8f * (1 - d / 9));
    }
    if (Game::Map)
        for (BreakableGlass* pane : Game::Map->windows) {
            if (!pane || pane->Broken) continue;
            glm::vec3 at = pane->GetNode().Position();
            if (!InBlast(at, p, 5.5f)) continue;
            HitInfo hit;
            hit.point = at;
            // Panes use the full 3D direction, unlike Shrapnel, and a flat damage of 1 whatever
            // the distance. A blast right at the pane's position pushes it upward, avoiding a
            // division by zero.
            glm::vec3 d = at - p;
            float len = glm::length(d);
            hit.direction = len > 1e-4f ? d / len : Up;
            hit.normal = -hit.direction;
            hit.damage = 1;
            hit.fromPlayer = true;
            pane->TakeHit(hit);
        }
    BlastParticles(BlastLook::Frag, p, Up);
}

void FxSystem::PopSmoke(glm::vec3 p) {
    // This is what hands the cloud to the vision system; the puffs below are just its look, so
    // changing them leaves sight lines as they are.
    if (Game::Vision && Game::Vision->Smoke) Game::Vision->Smoke->Add(p);
    if (Game::Audio) Game::Audio->Play(SoundId::SmokeHiss, p, 1);
    Trace::Event("blast").Add("kind", "smoke").Add("at", p);
    // Far quieter than the other two grenades, whose noise reaches 22 and 30.
    Game::Noise(p, 6, NoiseKind::Explosion);
    for (int i = 0; i < 16; ++i)
        Puff(screen, p + Up * 0.15f, Dice().InsideUnitSphere() * 1.1f + Up * 0.4f, Dice().Range(1.2f, 2.0f),
             {0.66f, 0.68f, 0.7f, 0.78f}, Dice().Range(2.0f, 3.0f));
}

// --- blast particles ----------------------------------------------------------------------------

void FxSystem::BlastParticles(BlastLook look, glm::vec3 p, glm::vec3 dir) {
    // Position and velocity come from separate random vectors, so puffs drift in all directions
    // instead of straight outward from the centre.
    auto puffs = [&](int n, float spread, float lift, float speed, float rise, glm::vec2 size, glm::vec4 c) {
        for (int i = 0; i < n; ++i) {
            glm::vec3 u = Dice().InsideUnitSphere(), w = Dice().InsideUnitSphere();
            Puff(smoke, p + u * spread + Up * lift, w * speed + Up * rise, Dice().Range(size.x, size.y), c);
        }
    };
    switch (look) {
    case BlastLook::Frag:
        Burst(sparks, p + Up * 0.25f, Up, 46, 3, 13, 0.016f, 0.04f, {1, 0.78f, 0.45f, 1});
        Burst(chips, p + Up * 0.2f, Up, 34, 2, 8, 0.03f, 0.07f, {0.3f, 0.27f, 0.22f, 1});
        Burst(dust, p + Up * 0.1f, Up, 16, 0.6f, 2.4f, 0.4f, 0.9f, {0.6f, 0.57f, 0.52f, 0.3f});
        puffs(18, 0.5f, 0.4f, 1.6f, 0.6f, {1, 2}, {0.2f, 0.19f, 0.18f, 0.5f});
        Scorch(p, 1.5f);
        break;
    case BlastLook::Flash:
        Burst(sparks, p + Up * 0.2f, Up, 26, 2, 9, 0.014f, 0.03f, {1, 0.9f, 0.7f, 1});
        puffs(14, 0.3f, 0.3f, 0.7f, 0.25f, {0.8f, 1.6f}, {0.8f, 0.8f, 0.82f, 0.2f});
        Scorch(p, 0.5f);
        break;
    case BlastLook::Trap:
        Burst(sparks, p + Up * 0.3f, Up, 30, 3, 11, 0.016f, 0.04f, {1, 0.78f, 0.45f, 1});
        puffs(10, 0.4f, 0.4f, 1.3f, 0.5f, {0.8f, 1.6f}, {0.2f, 0.19f, 0.18f, 0.5f});
        Scorch(p, 1.1f);
        break;
    // The one look that uses dir: chips, sparks and smoke go along it, while dust starts slightly
    // behind p and blows back the other way. It leaves no scorch mark.
    case BlastLook::Breach: {
        float len = glm::length(dir);
        glm::vec3 d = len > 1e-4f ? dir / len : Up;
        Burst(chips, p, d, 40, 3, 11, 0.03f, 0.08f, {0.42f, 0.3f, 0.2f, 1});
        Burst(sparks, p, d, 24, 3, 10, 0.014f, 0.03f, {1, 0.8f, 0.5f, 1});
        Burst(dust, p - d * 0.2f, -d, 18, 0.5f, 2.2f, 0.4f, 0.9f, {0.62f, 0.58f, 0.52f, 0.3f});
        for (int i = 0; i < 8; ++i) {
            glm::vec3 u = Dice().InsideUnitSphere(), w = Dice().InsideUnitSphere();
            Puff(smoke, p + u * 0.4f, d * Dice().Range(0.4f, 1.4f) + w * 0.5f, Dice().Range(0.8f, 1.5f),
                 {0.3f, 0.28f, 0.26f, 0.45f});
        }
        break;
    }
    }
}

void FxSystem::Scorch(glm::vec3 p, float size) {
    // The blast's own height is ignored: the mark lies just above the ground plane, so a grenade
    // that bursts in the air still scorches the floor below it.
    if (holes) holes->Add({p.x, 0.012f, p.z}, Up, size, 0, 0);
}
