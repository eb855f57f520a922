#pragma once
// What a hostile or a hostage asks of its body: the inputs it writes to its character motor
// every frame, the one-off reactions (a flinch, a recoil kick, snapping into a pose), and the
// switch to a ragdoll when it dies. Every call copes with a figure that has no motor or rig
// (a bare body in a test, a model template the asset record does not carry yet).
#include <cstdint>
#include <glm/vec3.hpp>

#include "game/actors/BodyPose.h"

class CharacterMotor;
class CharacterRig;
class Component;
class Node;

/// The motor inputs an actor drives.
struct BodyInputs {
    glm::vec3 velocity{0};   ///< m/s, world
    float aimYaw = 0;        ///< degrees
    float raise = 1;         ///< 0 low ready … 1 shouldered
    BodyPose pose = BodyPose::Stand;
    bool stunned = false;
    bool handsUp = false;
    float reloadPhase = -1;   ///< 0..1 while reloading; < 0 none
};

namespace MotorLink {
/// Binds the motor to the rig, aiming at `aimYaw` first.
void Bind(CharacterMotor* motor, CharacterRig* rig, float aimYaw);
/// Writes every input.
void Write(CharacterMotor* motor, const BodyInputs& in);
/// Writes the pose and jumps into it without a blend.
void Snap(CharacterMotor* motor, const BodyInputs& in);
void HitReact(CharacterMotor* motor, glm::vec3 dir, float strength);
void Kick(CharacterMotor* motor, float strength);
/// Stops posing the body (it is about to become a ragdoll).
void Disable(CharacterMotor* motor);
/// Turns the rig's bones into a ragdoll pushed by `impulse` at `point`; `host` runs its settling.
void Ragdoll(CharacterRig* rig, glm::vec3 impulse, glm::vec3 point, Component* host);
/// The muzzle's world position, or `fallback` without a weapon.
glm::vec3 Muzzle(const CharacterRig* rig, glm::vec3 fallback);
/// The weapon's muzzle node; null without a weapon.
Node* MuzzleNode(const CharacterRig* rig);
/// The skin drawn over-bright (a hit flash) or as modelled.
void Flash(CharacterRig* rig, bool on);
/// Drops the held weapon onto the debris layer with `impulse`; the rig holds nothing after.
void DropWeapon(CharacterRig* rig, glm::vec3 impulse);
/// Finds the motor and rig on the actor's node when the spawner did not hand them over.
void Find(Component& actor, CharacterMotor*& motor, CharacterRig*& rig);
}   // namespace MotorLink
