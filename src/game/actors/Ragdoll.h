#pragma once
// Turns a dead character's bones into physics: eleven capsule bodies on the debris layer
// joined by limited joints, pushed by the killing blow, and frozen where they lie after 4.5 s
// of game time. Switch the character's motor off first.
#include <glm/vec3.hpp>

#include "engine/scene/Sequence.h"

class CharacterRig;
class Component;
class Node;
class Rigidbody;

class Ragdoll {
public:
    Ragdoll() = delete;

    static constexpr float SettleSeconds = 4.5f;   ///< game time until the body freezes

    /// Builds the bodies (hips, chest, head, left arm, right arm, left leg, right leg), gives the
    /// chest impulse × 0.7 at `point` and the hips impulse × 0.35, and starts Settle on `host`
    /// (the dying behaviour, which stays alive). Nothing without a complete rig.
    static void Activate(CharacterRig* rig, glm::vec3 impulse, glm::vec3 point, Component* host);

    /// One body on `bone`'s node: layer 10, a capsule of `radius` and length max(height, 2 × radius)
    /// around `centre` along `axis` (0 = X, 1 = Y, 2 = Z), mass `mass`; with a parent, a joint
    /// at the bone's origin twisting about its local X within ±twist and swinging within `swing`.
    static Rigidbody* Body(Node* bone, Rigidbody* parent, float mass, float radius, float height, glm::vec3 centre,
                           int axis, float twist, float swing);
    /// A limb bone's body: a capsule hanging along −Y from the joint, as long as the bone to
    /// `child` plus `radius`; twist = swing / 2.
    static Rigidbody* Limb(Node* bone, Node* child, Rigidbody* parent, float mass, float radius, float swing);

    /// Waits SettleSeconds of game time, then makes every body under the rig kinematic, removes
    /// every joint and disables every collider: the corpse stays where it lies.
    static Sequence Settle(CharacterRig* rig);
    /// The freeze itself, at once.
    static void Freeze(CharacterRig* rig);
};
