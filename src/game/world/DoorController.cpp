/*
 * Swings a door leaf on a damped spring and plays out what comes of moving it. Open, Kick and Blow
 * pick a side away from the actor, set a target angle with its own stiffness and damping, and
 * leave the turning to Update. The node has not turned yet during those calls, so sounds, noise
 * and stuns are centred on the leaf where it stood. Open and Kick end in Spring, which decides
 * what a trap does; Blow deals with the trap itself.
 */
#include "game/world/DoorController.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/Time.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"
#include "game/core/Layers.h"
#include "game/core/Trace.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/FxSystem.h"
#include "game/presentation/Hud.h"
#include "game/presentation/InputHub.h"
#include "game/presentation/Ui.h"
#include "game/progression/Loc.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisionSystem.h"

namespace {
constexpr glm::vec3 Up{0, 1, 0};

glm::vec3 Heading(float yawDegrees) {
    float r = glm::radians(yawDegrees);
    return {std::sin(r), 0, std::cos(r)};
}
glm::vec2 Plan(glm::vec3 p) { return {p.x, p.z}; }
}   // namespace

// The hinge needs its final heading before this runs: closedYaw is read once here and ApplyHeading
// builds on it.
void DoorController::Awake() {
    glm::vec3 f = GetNode().Forward();
    closedYaw = glm::degrees(std::atan2(f.x, f.z));
}

int DoorController::SwingAwayFrom(glm::vec3 actor) const {
    glm::vec3 f = Heading(closedYaw);
    glm::vec3 d = actor - GetNode().Position();
    // The sign of this cross product tells the actor's side in plan. With closedYaw 0 and the
    // actor at +x, f = (0, 0, 1) gives d.x > 0 and so -1: the free edge turns towards -x. An actor
    // exactly in line with the leaf gives 0 and gets +1.
    return f.z * d.x - f.x * d.z > 0 ? -1 : 1;
}

bool DoorController::IsClosed() const { return std::fabs(angle) < 6 && std::fabs(target) < 1; }

float DoorController::OpenAmount() const { return std::fabs(angle) / 100; }

glm::vec3 DoorController::Center() const { return GetNode().Position() + GetNode().Forward() * (width * 0.5f); }

glm::vec3 DoorController::Doorway() const {
    // The first call fixes the point, so it has to come before the leaf swings; later calls ignore
    // how the leaf stands.
    if (!doorwayKnown_) {
        doorway_ = Center();
        doorwayKnown_ = true;
    }
    return doorway_;
}

glm::vec4 DoorController::Segment() const {
    glm::vec3 h = GetNode().Position(), f = GetNode().Forward() * width;
    return {h.x, h.z, h.x + f.x, h.z + f.z};
}

glm::vec3 DoorController::ClosedRight() const {
    glm::vec3 f = Heading(closedYaw);
    return {f.z, 0, -f.x};
}

void DoorController::Arm() {
    Trapped = true;
    TrapKnown = false;
}

void DoorController::RevealTrap() {
    if (!Trapped) return;
    if (!TrapKnown) Trace::Event("trap").Add("door", Index()).Add("event", "found");
    TrapKnown = true;
}

void DoorController::Disarm() {
    if (Trapped) Trace::Event("trap").Add("door", Index()).Add("event", "cut");
    Trapped = TrapKnown = false;
}

void DoorController::Open(glm::vec3 actor, bool quiet) {
    if (!IsClosed()) return;
    target = 128.0f * static_cast<float>(SwingAwayFrom(actor));
    // Critical damping for stiffness 30 is 2 × sqrt(30) = 10.95, so from rest 11 brings the leaf
    // to its target with practically no overshoot.
    stiffness = 30;
    damping = 11;
    Moving = true;
    SetSwingLayer(true);
    glm::vec3 c = Center();
    if (Game::Audio) Game::Audio->Play(SoundId::DoorOpen, c, 0.8f);
    if (!quiet) Game::Noise(c, 5, NoiseKind::Door);
    Trace::Event("door").Add("door", Index()).Add("event", "opened").Add("side", target > 0 ? 1 : -1);
    Spring(actor);
}

// The layer is left alone here: Update puts the leaf back at rest once it has settled near 0.
void DoorController::Close() {
    target = 0;
    stiffness = 24;
    damping = 10;
    Moving = true;
}

void DoorController::Kick(glm::vec3 actor) {
    float side = static_cast<float>(SwingAwayFrom(actor));
    target = 138 * side;
    // The starting velocity does the bursting. Damping 5 is far below the critical 2 × sqrt(90) =
    // 19, so the leaf runs past 138° and the stop in Update catches it at 150°.
    velocity = 1100 * side;
    stiffness = 90;
    damping = 5;
    Breached = true;
    Moving = true;
    SetSwingLayer(true);
    glm::vec3 c = Center();
    if (Game::Audio) Game::Audio->Play(SoundId::DoorKick, c, 1);
    Game::Noise(c, 12, NoiseKind::Door);
    if (Game::Fx) {
        glm::vec3 along = c - actor;
        along.y = 0;
        float len = glm::length(along);
        Game::Fx->DustBurst(c + Up * 1.1f, len > 1e-4f ? along / len : ClosedRight(), 14);
    }
    if (Game::Cam) Game::Cam->Shake(0.28f);
    Trace::Event("door").Add("door", Index()).Add("event", "kicked").Add("side", side > 0 ? 1 : -1);
    Spring(actor);
    for (size_t i = 0; i < Game::Enemies.size(); ++i) {
        EnemyBrain* e = Game::Enemies[i];
        if (e && e->Alive() && glm::distance(e->Position(), c) <= 2.4f) e->Stun(2.4f, c);
    }
}

void DoorController::Blow(glm::vec3 actor) {
    float side = static_cast<float>(SwingAwayFrom(actor));
    glm::vec3 c = Center();
    // 1. the leaf bursts
    target = 150 * side;
    velocity = 1900 * side;
    stiffness = 120;
    damping = 4;
    Breached = true;
    Moving = true;
    SetSwingLayer(true);
    // 2. which way the blast goes: from the charge's side through the doorway
    glm::vec3 d = c - actor;
    d.y = 0;
    float planDist = glm::length(d);
    d = planDist > 0.01f ? d / planDist : ClosedRight();
    Trace::Event("door").Add("door", Index()).Add("event", "blown").Add("side", side > 0 ? 1 : -1);
    // 3. the blast itself
    if (Game::Fx) Game::Fx->BreachBlast(c + Up, d);
    Game::Noise(c, 30, NoiseKind::Explosion);
    if (Game::Cam) Game::Cam->Shake(0.6f);
    if (Game::Input) Game::Input->Haptic(HapticKind::Heavy);
    // 4. a trap goes off with it, at once; this is not a trap sprung by the operator
    if (Trapped) {
        // Cleared by hand instead of through Spring, which would light the 0.6 s fuse for an
        // operator close by.
        Trapped = TrapKnown = false;
        trapFuse = -1;
        Trace::Event("trap").Add("door", Index()).Add("event", "detonated");
        if (Game::Fx) Game::Fx->TrapBlast(Doorway() + d * 0.5f, d);
        if (Game::Hud) Game::Hud->Callout(Loc::T("TRAP DETONATED", "부비트랩 유폭"), Ui::Accent);
    }
    // 5. hostiles behind the door: hurt when very near, stunned when in the blast's sight
    glm::vec3 a = c + d * 0.3f;
    for (size_t i = 0; i < Game::Enemies.size(); ++i) {
        EnemyBrain* e = Game::Enemies[i];
        if (!e || !e->Alive()) continue;
        glm::vec3 p = e->Position();
        // Measured in plan from a point 0.3 m beyond the leaf. With a clear line, a hostile at 1 m
        // takes 70 and, if it lives, the stun; at 3 m the stun alone; at 5 m nothing.
        float g = glm::length(Plan(p) - Plan(a));
        if (g > 4) continue;
        if (Game::Vision && !Game::Vision->LineOfSight(Plan(a), Plan(p))) continue;
        if (g < 1.2f) {
            HitInfo hit;
            hit.point = p + Up;
            hit.normal = -d;
            hit.direction = d * 1.3f + Up * 0.3f;
            hit.damage = 70;
            hit.fromPlayer = true;
            e->TakeHit(hit);
        }
        if (e->Alive()) e->Stun(3.2f, c);
    }
    // 6. hostages at the door
    for (size_t i = 0; i < Game::Hostages.size(); ++i) {
        HostageBrain* h = Game::Hostages[i];
        if (!h || !h->Alive() || glm::distance(h->Position(), c) > 1.2f) continue;
        HitInfo hit;
        hit.point = h->Position() + Up;
        hit.normal = -d;
        hit.direction = d;
        hit.damage = 30;
        hit.fromPlayer = true;
        h->TakeHit(hit);
    }
    // 7. the operator, when he stands at the door he blows
    if (PlayerController* op = Game::Player; op && glm::distance(op->Position(), c) <= 1.4f) {
        HitInfo hit;
        hit.point = op->Position() + Up;
        // The signs are the reverse of those above: the operator is taken to stand on the charge's
        // side, so the hit pushes him back along -d.
        hit.normal = d;
        hit.direction = -d;
        hit.damage = 15;
        hit.fromPlayer = true;
        op->TakeHit(hit);
        if (Game::Audio) Game::Audio->Deafen(0.5f);
    }
}

void DoorController::Spring(glm::vec3 actor) {
    if (!Trapped) return;
    // Cleared before anything else, so a trap is spent on the first movement and a second Open or
    // Kick cannot light it again.
    Trapped = TrapKnown = false;
    PlayerController* op = Game::Player;
    if (!op) return;
    // Only a position is passed in, so whoever acted from within 0.5 m of the operator's position
    // counts as the operator.
    if (glm::distance(actor, op->Position()) <= 0.5f) {
        trapFuse = 0.6f;
        if (Game::Audio) Game::Audio->Play(SoundId::PinPull, Doorway(), 1);
        if (Game::Hud) Game::Hud->Callout(Loc::T("TRAP!", "부비트랩!"), Ui::Danger);
        Trace::Event("trap").Add("door", Index()).Add("event", "sprung");
        if (Game::Flow) Game::Flow->OnTrapSprung(this);
    } else {
        // a hostile knows its own traps: it lifts the wire on its way through
        Trace::Event("trap").Add("door", Index()).Add("event", "lifted");
    }
}

void DoorController::Update() {
    // Runs before the Moving test, because a leaf that has already settled must still let its fuse
    // burn down. At 60 frames a second 0.6 s takes about 36 frames.
    if (trapFuse >= 0) {
        trapFuse -= Time::deltaTime;
        if (trapFuse < 0) {
            trapFuse = -1;
            Trace::Event("trap").Add("door", Index()).Add("event", "blast");
            if (Game::Fx) Game::Fx->TrapBlast(Doorway(), glm::vec3(0));
        }
    }
    if (!Moving) return;
    // Caps the step after a slow frame: a 0.2 s hitch advances the spring by 0.033 s, which keeps
    // the integration stable at the highest stiffness, 120.
    float dt = std::min(Time::deltaTime, 0.033f);
    velocity = (velocity + dt * (target - angle) * stiffness) * std::exp(-damping * dt);
    angle += dt * velocity;
    if (std::fabs(angle) > 150) {
        velocity *= -0.35f;   // the leaf bounces off its stop
        angle = std::copysign(150.0f, angle);
    }
    ApplyHeading();
    // Both the distance and the speed must be small: a leaf passing through its target fast is not
    // at rest.
    if (std::fabs(target - angle) < 0.4f && std::fabs(velocity) < 3) {
        angle = target;
        velocity = 0;
        Moving = false;
        ApplyHeading();
        // A leaf that settles open at 128° stays on the moving layer; the return to the at-rest
        // layer is for one settled at 0.
        if (std::fabs(angle) < 1) SetSwingLayer(false);
    }
}

void DoorController::ApplyHeading() { GetNode().SetRotation(glm::angleAxis(glm::radians(closedYaw + angle), Up)); }

void DoorController::SetSwingLayer(bool moving) {
    GetNode().SetLayerRecursive(moving ? Layers::DoorMoving : Layers::DoorAtRest);
}

int DoorController::Index() const {
    if (!Game::Map) return -1;
    const auto& doors = Game::Map->doors;
    auto it = std::find(doors.begin(), doors.end(), this);
    return it == doors.end() ? -1 : static_cast<int>(it - doors.begin());
}
