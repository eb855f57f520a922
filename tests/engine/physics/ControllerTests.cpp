// The character capsule: sliding, steps, slopes, doors, tunnelling, other capsules, layers.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace {
// Every test starts on the floor laid by the constructor and drives capsules made by Character,
// mostly through Walk, which steps the world before each Move. The capsule is 1.8 high with its
// centre at 0.92, so its lowest point sits 0.02 above the node. That gap equals the skin width,
// which is why a standing character is expected at y = 0.
class Walker : public PhysicsFixture {
protected:
    Walker() { Floor(); }
    Node* Ramp(float degrees, float startX) {
        // A plane rising along +x from startX, 4 m wide, triangles only.
        float t = std::tan(glm::radians(degrees));
        // The node carries the x offset and the mesh stays in local coordinates, so the foot of
        // the ramp lies exactly at startX.
        Node* n = Make("Ramp", {startX, 0, 0}, layers::Level);
        n->AddComponent<MeshCollider>(std::vector<glm::vec3>{{0, 0, -2}, {3, 3 * t, -2}, {3, 3 * t, 2}, {0, 0, 2}},
                                      std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
        return n;
    }
};

TEST_F(Walker, SlidesAlongAWallMetAtFortyFiveDegrees) {
    Box("Wall", {0, 1.5f, 1.0f}, {20, 3, 0.1f});   // face at z = 0.95
    auto* cc = Character("Operator", {0, 0, 0});
    // Each axis gets 1.75 / √2 ≈ 1.24 m/s. Unblocked, z would reach about 2.47 in two seconds, so
    // most of the walk is spent against the wall, which should hold it at 0.66.
    Walk(cc, glm::vec3(1, 0, 1) / std::sqrt(2.0f) * 1.75f, 2.0f);
    glm::vec3 p = cc->GetNode().Position();
    EXPECT_NEAR(p.z, 0.95f - 0.27f - 0.02f, 0.01f);          // against the wall, skin kept
    EXPECT_GT(p.x, 1.75f * 2.0f / std::sqrt(2.0f) - 0.1f);   // the along-wall part is kept in full
    EXPECT_NEAR(p.y, 0, 1e-3f);
    EXPECT_TRUE(cc->Flags() & CollisionSides);
    EXPECT_TRUE(cc->IsGrounded());
}

TEST_F(Walker, StepsUpLedgesNoHigherThanTheStepOffset) {
    struct Case {
        float ledge;
        bool climbs;
    };
    // Only the first entry spells out Case. The list's element type is deduced from it, and the
    // bare braces after it could not supply one.
    for (auto [ledge, climbs] : {Case{0.02f, true}, {0.04f, true}, {0.2f, false}, {0.06f, false}}) {
        // Clearing also removes the floor and the last capsule, so both are made again for each
        // case.
        scene.Clear();
        Floor();
        Box("Ledge", {2, ledge / 2, 0}, {2, ledge, 4});   // from x = 1 to 3
        auto* cc = Character("Operator", {0, 0, 0});
        Walk(cc, {1.2f, 0, 0}, 1.5f);
        glm::vec3 p = cc->GetNode().Position();
        if (climbs) {
            EXPECT_GT(p.x, 1.6f) << ledge;
            EXPECT_NEAR(p.y, ledge, 0.005f) << ledge;
        } else {
            // For the 0.06 ledge the centre of the lower sphere is at y = 0.29, 0.23 above the
            // edge. With radius 0.27 they touch √(0.27² − 0.23²) ≈ 0.14 before x = 1, so the
            // capsule halts near 0.86. The 0.2 ledge is met further out, near 0.75, hence the
            // loose range.
            EXPECT_LT(p.x, 0.95f) << ledge;   // its round foot meets the edge first
            EXPECT_GT(p.x, 0.6f) << ledge;
            EXPECT_NEAR(p.y, 0, 0.005f) << ledge;
        }
    }
}

TEST_F(Walker, ClimbsSlopesUpToTheLimitOnly) {
    struct Case {
        float degrees, limit;
        bool climbs;
    };
    // The 30 degree ramp appears with both limits, so only slopeLimit can account for the
    // different outcomes.
    for (auto [degrees, limit, climbs] : {Case{5, 10, true}, {30, 10, false}, {30, 45, true}, {50, 45, false}}) {
        scene.Clear();
        Floor();
        Ramp(degrees, 1);
        auto* cc = Character("Operator", {0, 0, 0});
        // Replaces the 10 degrees set by Character. It has to be set before the walk, since Move
        // is what applies it.
        cc->slopeLimit = limit;
        Walk(cc, {1.2f, 0, 0}, 2.0f);
        glm::vec3 p = cc->GetNode().Position();
        if (climbs) {
            // The height of the ramp 0.3 past its foot, about 0.17 at 30 degrees. It shows that
            // the capsule rose with the surface rather than pushing through it.
            EXPECT_GT(p.y, 0.3f * std::tan(glm::radians(degrees))) << degrees;
            EXPECT_GT(p.x, 1.5f) << degrees;
        } else {
            EXPECT_LT(p.y, 0.06f) << degrees;   // at most a step's worth
            EXPECT_LT(p.x, 1.2f) << degrees;
        }
    }
}

TEST_F(Walker, DoorsBlockWhileClosedAndLetPassWhenOpen) {
    // Set once before the loop: the rules live outside the scene and outlast scene.Clear(). The
    // fixture resets them before and after each test.
    GameLayerRules();
    struct Case {
        int doorLayer;
        bool passes;
    };
    for (auto [doorLayer, passes] : {Case{layers::DoorClosed, false}, {layers::DoorOpen, true}}) {
        scene.Clear();
        Floor();
        Box("Door", {1.5f, 1, 0}, {0.05f, 2, 0.9f}, doorLayer);
        auto* cc = Character("Operator", {0, 0, 0});
        Walk(cc, {1.75f, 0, 0}, 2.0f);
        // The walk covers 3.5 m when free, while a closed door holds the capsule near 1.5 − 0.025
        // − 0.29 ≈ 1.19, so x = 2 separates the two outcomes clearly.
        EXPECT_EQ(cc->GetNode().Position().x > 2, passes) << doorLayer;
    }
    // The door swings open while the operator leans on it: the next step goes through.
    scene.FindNode("Door")->SetLayer(layers::DoorClosed);
    // The loop's last pass left one character in the scene, so this lookup can't pick another. The
    // loop's own pointer is out of scope here.
    auto* cc = scene.FindComponent<CharacterController>();
    cc->GetNode().SetPosition({0, 0, 0});
    Walk(cc, {1.75f, 0, 0}, 1.0f);
    float blocked = cc->GetNode().Position().x;
    ASSERT_LT(blocked, 1.5f);
    scene.FindNode("Door")->SetLayer(layers::DoorOpen);
    // Moves with no Step after the layer change, so the controller must see the new layer at once.
    // The full 0.1 has to be covered, with nothing lost to the door.
    cc->Move({0.1f, 0, 0});
    EXPECT_NEAR(cc->GetNode().Position().x, blocked + 0.1f, 1e-4f);
    Walk(cc, {1.75f, 0, 0}, 1.0f);
    EXPECT_GT(cc->GetNode().Position().x, 2);
}

TEST_F(Walker, NeverTunnelsThroughAThinWall) {
    Box("Wall", {1, 1.5f, 0}, {0.1f, 3, 4});   // face at x = 0.95
    for (float dt : {1.0f / 60, 1.0f / 20}) {
        auto* cc = Character("Operator", {0, 0, 0});
        // At 8 m/s one move is 0.13 m at 60 Hz and 0.4 m at 20 Hz. The second is four times the
        // wall's thickness, so checking only the end position of a move would not be enough.
        Walk(cc, {8, 0, 0}, 1.0f, dt);
        EXPECT_NEAR(cc->GetNode().Position().x, 0.95f - 0.27f - 0.02f, 0.01f) << dt;
        // The old capsule stands near x = 0.66, in the way of the next one. It is destroyed and a
        // frame stepped before another is created.
        scene.Destroy(cc->NodePtr());
        Step();
    }
    auto* cc = Character("Operator", {0, 0, 0});
    cc->Move({5, 0, 0});   // one long move
    EXPECT_LT(cc->GetNode().Position().x, 0.95f - 0.27f);
}

TEST_F(Walker, MeetsActorsButNotWhatTheMatrixExcludes) {
    GameLayerRules();
    struct Case {
        const char* what;
        int layer;
        bool blocks;
    };
    for (auto [what, layer, blocks] : {Case{"hostage", layers::Actors, true},
                                       {"hostile", layers::Actors, true},
                                       {"debris", layers::Debris, false},
                                       {"open door", layers::DoorOpen, false}}) {
        scene.Clear();
        Floor();
        // Wrapped in std::string because == on two const char pointers compares addresses, not
        // text.
        if (std::string(what) == "hostile")
            Character("Hostile", {1.5f, 0, 0}, layer, 0.3f);
        else if (std::string(what) == "hostage")
            PlainCapsule("Hostage", {1.5f, 0, 0}, layer);
        else
            Box("Thing", {1.5f, 0.5f, 0}, {0.6f, 1, 0.6f}, layer);
        auto* cc = Character("Operator", {0, 0, 0});
        Walk(cc, {1.75f, 0, 0}, 1.5f);
        // A free walk ends near 2.6, so stopping short of the obstacle's centre at 1.5 means it
        // was blocked. The hostile is another controller and the hostage a bare collider, so both
        // kinds are covered.
        EXPECT_EQ(cc->GetNode().Position().x < 1.5f, blocks) << what;
    }
}

TEST_F(Walker, PushesOnlyBodiesItsLayerMeets) {
    GameLayerRules();
    // Layer 0 takes no part in GameLayerRules, so that crate still meets the operator, while the
    // one on Debris is passed through.
    for (auto [layer, pushed] : {std::pair{0, true}, {layers::Debris, false}}) {
        scene.Clear();
        Floor();
        Rigidbody* crate = Crate("Crate", {1.2f, 0.2f, 0}, glm::vec3(0.4f), layer);
        auto* cc = Character("Operator", {0, 0, 0});
        Walk(cc, {1.5f, 0, 0}, 1.0f);
        EXPECT_GT(cc->GetNode().Position().x, 1.3f) << layer;   // bodies never stop it
        // The crate starts at 1.2 and must have travelled at least 0.2 to count as pushed.
        EXPECT_EQ(crate->GetNode().Position().x > 1.4f, pushed) << layer;
    }
}

TEST_F(Walker, GroundedMinimumMoveAndVelocity) {
    auto* cc = Character("Operator", {0, 0, 0});
    Step();
    // A move of zero still has to find the ground: Character sets minMoveDistance to 0, so it
    // isn't skipped.
    cc->Move({0, 0, 0});
    EXPECT_TRUE(cc->IsGrounded());
    cc->Move({0.05f, 0, 0});
    // Velocity is the distance moved over the frame time: 0.05 m in 1/60 s is 3 m/s.
    EXPECT_NEAR(cc->Velocity().x, 0.05f * 60, 0.01f);

    cc->GetNode().SetPosition({0, 2, 0});
    cc->Move({0.01f, 0, 0});
    EXPECT_FALSE(cc->IsGrounded());
    cc->Move({0, -3, 0});   // falls onto the floor and stops there
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(cc->GetNode().Position().y, 0, 0.005f);

    cc->minMoveDistance = 0.01f;
    glm::vec3 before = cc->GetNode().Position();
    cc->Move({0.005f, 0, 0});
    // Exact equality is intended. A move below the minimum must leave the position untouched,
    // without even a small skin correction.
    EXPECT_EQ(cc->GetNode().Position(), before);
}

TEST_F(Walker, CapsuleStartingInsideAWallIsPushedOut) {
    Box("Wall", {1, 1.5f, 0}, {0.1f, 3, 4});   // face at x = 0.95
    // The capsule's side reaches 0.85 + 0.27 = 1.12, past the face at 0.95, while its axis is
    // still in front of the wall, so the way out is towards −x.
    auto* cc = Character("Operator", {0.85f, 0, 0});
    // The move runs parallel to the wall, so any change in x comes from the push out of the
    // overlap. One call has to be enough.
    cc->Move({0, 0, 0.01f});
    EXPECT_LT(cc->GetNode().Position().x, 0.95f - 0.27f + 0.005f);
}
}   // namespace
