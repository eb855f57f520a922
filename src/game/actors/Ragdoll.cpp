/*
 * Activate builds capsule bodies from the hips outward, joins each to the body it hangs from,
 * shares the impulse between chest and hips, and starts the timed freeze. Limb derives a capsule
 * from the distance to the next bone and leaves the rest to Body. Settle waits and then calls
 * Freeze, which stops the bodies before it takes away their joints and colliders.
 */
#include "game/actors/Ragdoll.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"
#include "game/actors/CharacterRig.h"
#include "game/core/Layers.h"

Rigidbody* Ragdoll::Body(Node* bone, Rigidbody* parent, float mass, float radius, float height, glm::vec3 centre,
                         int axis, float twist, float swing) {
    if (!bone) return nullptr;
    bone->SetLayer(Layers::Debris);
    // A capsule cannot be shorter than its two round caps: the hips ask for 0.2 m with radius 0.15
    // and get 0.3 m.
    bone->AddComponent<CapsuleCollider>(radius, std::max(height, 2 * radius), centre, axis);
    auto* body = bone->AddComponent<Rigidbody>();
    body->SetMass(mass);
    // Round inertia: a limb is nearly weightless about its own length, and such a body is
    // wrenched past its joint's limits when the fall lands it against the floor.
    body->SetInertiaFloor(1);
    body->drag = 0.25f;
    body->angularDrag = 1.2f;
    body->SetContinuous(false);
    // Without a parent the body stays unjointed and the twist and swing limits go unused, as for
    // the hips.
    if (parent) {
        auto* joint = bone->AddComponent<Joint>();
        joint->kind = JointKind::ConeTwist;
        joint->connectedBody = parent;
        joint->anchor = glm::vec3(0);
        joint->axis = glm::vec3(1, 0, 0);
        joint->swingAxis = glm::vec3(0, 0, 1);
        joint->twistLimit = twist;
        joint->swingLimit1 = joint->swingLimit2 = swing;
    }
    return body;
}

Rigidbody* Ragdoll::Limb(Node* bone, Node* child, Rigidbody* parent, float mass, float radius, float swing) {
    if (!bone || !child) return nullptr;
    // An upper arm 0.31 m long with radius 0.055 gives a 0.365 m capsule centred 0.155 m below the
    // joint, so it reaches 0.0275 m past both ends.
    float length = glm::length(child->LocalPosition());
    return Body(bone, parent, mass, radius, length + radius, glm::vec3(0, -length / 2, 0), 1, swing / 2, swing);
}

void Ragdoll::Activate(CharacterRig* rig, glm::vec3 impulse, glm::vec3 point, Component* host) {
    if (!rig || !rig->Complete()) return;
    // Parents come before children, because each joint needs the body it connects to.
    Rigidbody* hips = Body(rig->hips, nullptr, 14, 0.15f, 0.2f, glm::vec3(0), 2, 0, 0);
    Rigidbody* chest = Body(rig->chest, hips, 16, 0.17f, 0.42f, glm::vec3(0, 0.12f, 0), 1, 18, 26);
    Body(rig->head, chest, 5, 0.12f, 0.28f, glm::vec3(0, 0.02f, 0), 1, 30, 34);
    Rigidbody* armL = Limb(rig->armL, rig->foreL, chest, 3, 0.055f, 70);
    Limb(rig->foreL, rig->handL, armL, 2, 0.045f, 60);
    Rigidbody* armR = Limb(rig->armR, rig->foreR, chest, 3, 0.055f, 70);
    Limb(rig->foreR, rig->handR, armR, 2, 0.045f, 60);
    Rigidbody* thighL = Limb(rig->thighL, rig->shinL, hips, 8, 0.08f, 42);
    Limb(rig->shinL, rig->footL, thighL, 5, 0.06f, 48);
    Rigidbody* thighR = Limb(rig->thighR, rig->shinR, hips, 8, 0.08f, 42);
    Limb(rig->shinR, rig->footR, thighR, 5, 0.06f, 48);
    // Pushing at the struck point can turn the chest as well as move it.
    if (chest) chest->AddForceAtPosition(impulse * 0.7f, point, ForceMode::Impulse);
    if (hips) hips->AddForce(impulse * 0.35f, ForceMode::Impulse);
    if (host) host->StartSequence(Settle(rig));
}

Sequence Ragdoll::Settle(CharacterRig* rig) {
    co_await Seconds(SettleSeconds);
    Freeze(rig);
}

void Ragdoll::Freeze(CharacterRig* rig) {
    if (!rig || !rig->NodePtr()) return;
    Node& root = rig->GetNode();
    std::vector<Rigidbody*> bodies;
    root.GetComponentsInChildren(bodies);
    // Kinematic bodies no longer fall, so the corpse keeps its place when the colliders go off
    // below.
    for (Rigidbody* b : bodies) b->SetKinematic(true);
    std::vector<Joint*> joints;
    root.GetComponentsInChildren(joints);
    for (Joint* j : joints) {
        j->SetEnabled(false);
        root.GetScene()->Destroy(j);
    }
    std::vector<Collider*> colliders;
    root.GetComponentsInChildren(colliders);
    for (Collider* c : colliders) c->SetEnabled(false);
}
