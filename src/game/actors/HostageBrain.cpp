/*
 * Drives a captive that stays in place through its motor inputs and sends each kind of harm down
 * one death path. Setup has to come first, because it finds the motor and rig and fills the body
 * record that later writes reuse. Execute builds a lethal hit and hands it to TakeHit, so an
 * execution and a stray shot share the same ragdoll, trace and report.
 */
#include "game/actors/HostageBrain.h"

#include <cmath>
#include <cstdint>

#include "engine/scene/Time.h"
#include "game/core/Game.h"
#include "game/core/GameFlow.h"
#include "game/core/Layers.h"
#include "game/core/Trace.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/FxSystem.h"

namespace {
constexpr glm::vec3 Up{0, 1, 0};

int IndexOf(const HostageBrain* h) {
    for (size_t i = 0; i < Game::Hostages.size(); ++i)
        if (Game::Hostages[i] == h) return static_cast<int>(i);
    return -1;
}
}   // namespace

void HostageBrain::Setup(const HostageSpawn& s) {
    // Find only fills pointers that are still null, and it must precede Bind and Snap, which do
    // nothing without a motor.
    MotorLink::Find(*this, motor, rig);
    yaw = s.yaw;
    body.aimYaw = yaw;
    body.raise = 0;
    body.pose = BodyPose::Kneel;
    body.handsUp = true;
    MotorLink::Bind(motor, rig, yaw);
    MotorLink::Snap(motor, body);
}

void HostageBrain::Update() {
    if (!Alive() || secured) return;
    shake += Time::deltaTime * 17;
    // The sway is taken from the fixed yaw and so never drifts: a yaw of 90 swings between 88.7
    // and 91.3 degrees.
    body.aimYaw = yaw + 1.3f * std::sin(shake);
    MotorLink::Write(motor, body);
}

void HostageBrain::Secure() {
    if (secured || !Alive()) return;
    secured = true;
    GetNode().SetLayer(Layers::SecuredHostage);   // stepped past from now on, still hit by shots
    // Update stops writing once secured is set, so this final write must lower the hands and
    // remove the leftover sway.
    body.handsUp = false;
    body.aimYaw = yaw;
    MotorLink::Write(motor, body);
    if (Game::Audio) Game::Audio->Play(SoundId::Secure, Position(), 0.9f);
    Trace::Event("hostage").Add("hostage", IndexOf(this)).Add("event", "secured");
    if (Game::Flow) Game::Flow->OnHostageSecured(this);
}

void HostageBrain::Execute() {
    if (!Alive() || secured) return;
    // Set before TakeHit, which passes the flag on in its trace and loss report.
    executed = true;
    glm::vec3 chest = Position() + Up * 0.8f;
    if (Game::Audio) Game::Audio->PlayShot(false, chest, reinterpret_cast<uintptr_t>(this), 1, 1, false);
    Game::Noise(chest, 16, NoiseKind::Gunshot);
    HitInfo hit;
    hit.point = chest;
    hit.normal = Up;
    hit.direction = -GetNode().Forward();
    // One point above the remaining health guarantees death: 60 health takes 61 and ends at -1.
    hit.damage = health + 1;
    hit.fromPlayer = false;
    TakeHit(hit);
}

void HostageBrain::TakeHit(HitInfo& hit) {
    // Later hits on a body already at or below zero stop here, so the loss is reported once.
    if (!Alive()) return;
    health -= hit.damage;
    if (Game::Fx) Game::Fx->BloodHit(hit.point, hit.normal, hit.direction);
    if (Game::Audio) Game::Audio->Play(SoundId::BodyHit, hit.point, 0.9f);
    MotorLink::HitReact(motor, hit.direction, 1.4f);
    if (health > 0) return;
    // The motor stops posing before the ragdoll takes over the same bones.
    MotorLink::Disable(motor);
    MotorLink::Ragdoll(rig, hit.direction * 18.0f, hit.point, this);
    if (Game::Fx) {
        Game::Fx->BloodKill(hit.point, hit.direction);
        Game::Fx->BloodPool(Position(), 0.8f);
    }
    Trace::Event("hostage")
        .Add("hostage", IndexOf(this))
        .Add("event", "lost")
        .Add("byPlayer", hit.fromPlayer)
        .Add("clock", executed);
    if (Game::Flow) Game::Flow->OnHostageLost(this, hit.fromPlayer, executed);
}
