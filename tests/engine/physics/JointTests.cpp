// Limited joints: a ragdoll chain kicked hard keeps every joint inside its limits; a joint
// without range holds its rest pose; a hinge holds its range; a frozen corpse costs the world
// nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "PhysicsFixture.h"

namespace {
struct Bone {
    const char* name;
    const char* parent;
    glm::vec3 local;   // from the parent bone
    float mass, radius, length;
    glm::vec3 center;
    int axis;
    float twist, swing;   // ± degrees; 0 for the root
};

// Hips, spine, head and one arm, with the limits a dying character gets.
const Bone kBones[] = {
    {"hips", nullptr, {0, 1.0f, 0}, 14, 0.15f, 0.3f, {0, 0, 0}, 2, 0, 0},
    {"chest", "hips", {0, 0.2f, 0}, 16, 0.17f, 0.42f, {0, 0.12f, 0}, 1, 18, 26},
    {"head", "chest", {0, 0.45f, 0}, 5, 0.12f, 0.28f, {0, 0.02f, 0}, 1, 30, 34},
    {"armL", "chest", {-0.25f, 0.3f, 0}, 3, 0.055f, 0.335f, {0, -0.14f, 0}, 1, 35, 70},
    {"foreL", "armL", {0, -0.28f, 0}, 2, 0.045f, 0.295f, {0, -0.125f, 0}, 1, 30, 60},
    {"thighR", "hips", {0.1f, -0.05f, 0}, 8, 0.08f, 0.5f, {0, -0.21f, 0}, 1, 21, 42},
};

class Ragdoll : public PhysicsFixture {
protected:
    Ragdoll() {
        Floor();
        Box("Crate", {0.6f, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
        for (const Bone& b : kBones) {
            Node* parent = b.parent ? nodes[b.parent] : nullptr;
            Node* n = Make(b.name, b.local, layers::Debris, parent);
            nodes[b.name] = n;
            n->AddComponent<CapsuleCollider>(b.radius, b.length, b.center, b.axis);
            auto* rb = n->AddComponent<Rigidbody>();
            rb->SetMass(b.mass);
            rb->drag = 0.25f;
            rb->angularDrag = 1.2f;
            if (!parent) continue;
            auto* j = n->AddComponent<Joint>();
            j->connectedBody = parent->GetComponent<Rigidbody>();
            j->axis = {1, 0, 0};
            j->swingAxis = {0, 0, 1};
            j->twistLimit = b.twist;
            j->swingLimit1 = j->swingLimit2 = b.swing;
            rest[b.name] = glm::inverse(parent->Rotation()) * n->Rotation();
        }
        World().SyncTransforms();   // the joints take their rest pose
    }
    // Twist about the bone's X and tilt of its X, from the rest pose, degrees.
    void Angles(const Bone& b, float& twist, float& swing) {
        Node* n = nodes[b.name];
        glm::quat r =
            glm::normalize(glm::inverse(rest[b.name]) * glm::inverse(nodes[b.parent]->Rotation()) * n->Rotation());
        if (r.w < 0) r = -r;
        twist = glm::degrees(2 * std::atan2(r.x, r.w));
        glm::vec3 x = r * glm::vec3(1, 0, 0);
        swing = glm::degrees(std::acos(std::clamp(x.x, -1.0f, 1.0f)));
    }
    std::map<std::string, Node*> nodes;
    std::map<std::string, glm::quat> rest;
};

TEST_F(Ragdoll, JointsStayWithinTheirLimitsAfterAKick) {
    ASSERT_EQ(World().JointCount(), 5);
    glm::vec3 dir = glm::normalize(glm::vec3(1, 0, 0.3f));
    auto* chest = nodes["chest"]->GetComponent<Rigidbody>();
    chest->AddForceAtPosition((34.0f * dir + glm::vec3(0, 3, 0)) * 0.7f,
                              nodes["chest"]->Position() + glm::vec3(0, 0.25f, 0), ForceMode::Impulse);
    nodes["hips"]->GetComponent<Rigidbody>()->AddForce((34.0f * dir + glm::vec3(0, 3, 0)) * 0.35f, ForceMode::Impulse);
    nodes["foreL"]->GetComponent<Rigidbody>()->AddTorque({0, 0, 0.3f}, ForceMode::Impulse);
    nodes["head"]->GetComponent<Rigidbody>()->AddTorque({0, 0.5f, 0}, ForceMode::Impulse);

    std::map<std::string, float> worstTwist, worstSwing;
    for (int frame = 0; frame < 60 * 4; ++frame) {
        Step();
        for (const Bone& b : kBones) {
            if (!b.parent) continue;
            float twist, swing;
            Angles(b, twist, swing);
            worstTwist[b.name] = std::max(worstTwist[b.name], std::abs(twist));
            worstSwing[b.name] = std::max(worstSwing[b.name], swing);
            auto* j = nodes[b.name]->GetComponent<Joint>();
            ASSERT_NEAR(j->TwistAngle(), twist, 0.01f) << b.name;
            ASSERT_NEAR(j->SwingAngle(), swing, 0.01f) << b.name;
        }
    }
    for (const Bone& b : kBones) {
        if (!b.parent) continue;
        EXPECT_LE(worstTwist[b.name], b.twist + 4) << b.name;
        EXPECT_LE(worstSwing[b.name], b.swing + 4) << b.name;
    }
    EXPECT_GT(worstSwing["foreL"], 20) << "the kick should have bent the elbow well away from rest";
    EXPECT_LT(nodes["hips"]->Position().y, 0.6f) << "it fell";
}

TEST_F(Ragdoll, FrozenCorpseLeavesTheWorld) {
    StepFor(1.0f);
    std::vector<Rigidbody*> bodies;
    nodes["hips"]->GetComponentsInChildren(bodies);
    ASSERT_EQ(bodies.size(), 6u);
    for (Rigidbody* rb : bodies) rb->SetKinematic(true);
    std::vector<Joint*> joints;
    nodes["hips"]->GetComponentsInChildren(joints);
    for (Joint* j : joints) scene.Destroy(j);
    std::vector<Collider*> colliders;
    nodes["hips"]->GetComponentsInChildren(colliders);
    for (Collider* c : colliders) c->SetEnabled(false);
    Step();
    EXPECT_EQ(World().JointCount(), 0);
    EXPECT_EQ(World().ObjectCount(), 2);   // the floor and the crate
    glm::vec3 head = nodes["head"]->Position();
    Crate("Falling", head + glm::vec3(0, 1, 0));
    StepFor(1.0f);
    EXPECT_EQ(nodes["head"]->Position(), head);
}

TEST_F(PhysicsFixture, HingeTurnsOnlyWithinItsRange) {
    // A rod hanging from a hinge in the world, its axis along z.
    Node* rod = Make("Rod", {0, 2, 0}, 0);
    rod->AddComponent<CapsuleCollider>(0.05f, 0.6f, glm::vec3(0, -0.3f, 0));
    auto* rb = rod->AddComponent<Rigidbody>();
    auto* hinge = rod->AddComponent<Joint>();
    hinge->kind = JointKind::Hinge;
    hinge->axis = {0, 0, 1};
    hinge->swingAxis = {1, 0, 0};
    hinge->lowLimit = -30;
    hinge->highLimit = 60;
    EXPECT_FALSE(hinge->Built());   // filled in first, built on the way into the world
    World().SyncTransforms();
    ASSERT_TRUE(hinge->Built());
    float lowest = 0, highest = 0, drift = 0;
    for (float push : {1.5f, -1.5f}) {
        rod->SetLocalRotation(glm::quat(1, 0, 0, 0));   // each push from rest
        rb->SetVelocity({0, 0, 0});
        rb->SetAngularVelocity({0, 0, 0});
        rb->AddForceAtPosition({push, 0, 0}, rod->TransformPoint({0, -0.6f, 0}), ForceMode::Impulse);
        for (int i = 0; i < 90; ++i) {
            Step();
            // Right-handed turn about +z of the rod's "down" direction.
            glm::vec3 down = rod->TransformDirection({0, -1, 0});
            float angle = glm::degrees(std::atan2(down.x, -down.y));
            lowest = std::min(lowest, angle);
            highest = std::max(highest, angle);
            drift = std::max(drift, glm::length(rod->Position() - glm::vec3(0, 2, 0)));
            EXPECT_NEAR(hinge->TwistAngle(), angle, 0.5f);
        }
    }
    EXPECT_NEAR(highest, 60, 4);
    EXPECT_NEAR(lowest, -30, 4);
    EXPECT_LT(drift, 0.03f) << "the pin holds";
}

TEST_F(PhysicsFixture, ConeTwistWithoutRangeHoldsItsRestPose) {
    // A rod sticking out sideways from a fixed point, locked in swing and in twist, then
    // only in swing: gravity and a twisting push move it no further than a few degrees.
    for (float twist : {0.0f, 40.0f}) {
        Node* rod = Make("Rod", {0, 2, 0}, 0);
        rod->AddComponent<CapsuleCollider>(0.05f, 0.6f, glm::vec3(0.3f, 0, 0), 0);
        auto* rb = rod->AddComponent<Rigidbody>();
        auto* joint = rod->AddComponent<Joint>();
        joint->axis = {1, 0, 0};
        joint->swingAxis = {0, 0, 1};
        joint->swingLimit1 = joint->swingLimit2 = 0;
        joint->twistLimit = twist;
        World().SyncTransforms();
        rb->AddTorque({0.05f, 0, 0}, ForceMode::Impulse);
        float worstSwing = 0, worstTwist = 0;
        for (int i = 0; i < 120; ++i) {
            Step();
            worstSwing = std::max(worstSwing, joint->SwingAngle());
            worstTwist = std::max(worstTwist, std::abs(joint->TwistAngle()));
        }
        EXPECT_LT(worstSwing, 3) << "twist " << twist;
        EXPECT_LT(worstTwist, twist + 3) << "twist " << twist;
        if (twist > 0) {
            EXPECT_GT(worstTwist, 5) << "the free twist turned";
        }
        scene.Destroy(rod);
        scene.FlushDestroyed();
    }
}
}   // namespace
