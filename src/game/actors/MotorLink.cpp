/*
 * Passes an actor's requests on to its motor, rig and weapon, and skips the work or returns a
 * fallback where one of them is absent. Find and Bind prepare the links, Write and Snap then carry
 * the full input record, and Disable comes before Ragdoll at death. No actor state is kept here;
 * the rig itself records whether a weapon is still held.
 */
#include "game/actors/MotorLink.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "game/core/Layers.h"

#include "engine/render/SkinnedMeshRenderer.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CharacterRig.h"
#include "game/actors/Ragdoll.h"

void MotorLink::Bind(CharacterMotor* motor, CharacterRig* rig, float aimYaw) {
    if (!motor) return;
    // Set even without a rig, so the motor has its facing before it is bound.
    motor->AimYaw = aimYaw;
    if (rig) motor->Bind(rig);
}

void MotorLink::Write(CharacterMotor* motor, const BodyInputs& in) {
    if (!motor) return;
    motor->Velocity = in.velocity;
    motor->AimYaw = in.aimYaw;
    motor->Raise = in.raise;
    motor->Pose = in.pose;
    motor->Stunned = in.stunned;
    motor->HandsUp = in.handsUp;
    motor->ReloadPhase = in.reloadPhase;
}

void MotorLink::Snap(CharacterMotor* motor, const BodyInputs& in) {
    if (!motor) return;
    // The inputs go in first because SnapPose takes no arguments and works from what the motor
    // already holds.
    Write(motor, in);
    motor->SnapPose();
}

void MotorLink::HitReact(CharacterMotor* motor, glm::vec3 dir, float strength) {
    if (motor) motor->HitReact(dir, strength);
}

void MotorLink::Kick(CharacterMotor* motor, float strength) {
    if (motor) motor->Kick(strength);
}

void MotorLink::Disable(CharacterMotor* motor) {
    if (motor) motor->SetEnabled(false);
}

glm::vec3 MotorLink::Muzzle(const CharacterRig* rig, glm::vec3 fallback) {
    return rig && rig->muzzle ? rig->muzzle->Position() : fallback;
}

Node* MotorLink::MuzzleNode(const CharacterRig* rig) { return rig ? rig->muzzle : nullptr; }

void MotorLink::Flash(CharacterRig* rig, bool on) {
    if (!rig || !rig->skin) return;
    if (!on) {
        rig->skin->ClearPropertyBlock();
        return;
    }
    // One block for every flash (main thread only): hits come many a second in a fight.
    static MaterialPropertyBlock block;
    // Channels above 1 push the skin past its normal brightness, with red highest for a warm tint.
    block.SetColor("_BaseColor", glm::vec4(4, 3.6f, 3.2f, 1));
    rig->skin->SetPropertyBlock(block);
}

void MotorLink::DropWeapon(CharacterRig* rig, glm::vec3 impulse) {
    if (!rig || !rig->weapon) return;
    Node* w = rig->weapon;
    // Clearing both pointers makes a second drop return early and sends Muzzle to its fallback;
    // the local copy keeps the node reachable for the steps below.
    rig->weapon = nullptr;
    rig->muzzle = nullptr;
    w->SetParent(nullptr, true);
    w->SetLayerRecursive(Layers::Debris);
    w->AddComponent<BoxCollider>(glm::vec3(0.07f, 0.16f, 0.62f), glm::vec3(0, 0, 0.14f));
    auto* body = w->AddComponent<Rigidbody>();
    // The mass is set before the push, since an impulse is divided by it: 6 along one axis starts
    // the weapon at 2 m/s.
    body->SetMass(3);
    body->AddForce(impulse, ForceMode::Impulse);
    // A random unit axis scaled by 2 gives each drop a different tumble of equal strength.
    body->AddTorque(Rng::Shared().OnUnitSphere() * 2.0f, ForceMode::Impulse);
}

void MotorLink::Find(Component& actor, CharacterMotor*& motor, CharacterRig*& rig) {
    if (!motor) motor = actor.GetNode().GetComponentInChildren<CharacterMotor>();
    if (!rig) rig = actor.GetNode().GetComponentInChildren<CharacterRig>();
}

void MotorLink::Ragdoll(CharacterRig* rig, glm::vec3 impulse, glm::vec3 point, Component* host) {
    // An incomplete rig is left as it is. The leading :: selects the global Ragdoll, not this
    // function of the same name.
    if (rig && rig->Complete()) ::Ragdoll::Activate(rig, impulse, point, host);
}
