// Rigid bodies: falling and resting, contacts, layers that never meet, node ↔ body sync,
// triggers, forces, removal and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PhysicsFixture.h"

namespace {
TEST_F(PhysicsFixture, BoxFallsComesToRestAndSleeps) {
    Floor();
    Rigidbody* crate = Crate("Crate", {0, 2, 0}, {0.4f, 0.3f, 0.5f});
    StepFor(0.3f);
    EXPECT_LT(crate->GetNode().Position().y, 1.7f);   // the node follows the body down
    EXPECT_LT(crate->Velocity().y, -2.0f);
    StepFor(4.0f);
    glm::vec3 p = crate->GetNode().Position();
    EXPECT_NEAR(p.y, 0.15f, 0.01f);
    EXPECT_NEAR(p.x, 0, 0.01f);
    EXPECT_LT(glm::length(crate->Velocity()), 0.01f);
    EXPECT_TRUE(crate->IsSleeping());
    crate->AddForce({0, 0, 10}, ForceMode::Impulse);
    EXPECT_FALSE(crate->IsSleeping());
    EXPECT_NEAR(crate->Velocity().z, 10, 1e-4f);
}

TEST_F(PhysicsFixture, ContactReportsTheImpactSpeed) {
    Floor();
    struct Case {
        float height;
    };
    for (auto [height] : {Case{0.5f}, {2.0f}}) {
        Rigidbody* crate = Crate("Crate", {0, height + 0.2f, 0});
        std::vector<Collision> hits;
        crate->CollisionEntered.Add([&](const Collision& c) { hits.push_back(c); });
        StepFor(1.5f);
        ASSERT_FALSE(hits.empty()) << height;
        const Collision& first = hits.front();
        EXPECT_EQ(first.collider->GetNode().Name(), "Floor");
        EXPECT_EQ(first.rigidbody, nullptr);
        EXPECT_EQ(first.ownCollider, crate->GetNode().GetComponent<BoxCollider>());
        // v = sqrt(2 g h), known to within one step of gravity.
        EXPECT_NEAR(first.relativeSpeed, std::sqrt(2 * 9.81f * height), 9.81f * 0.02f + 0.05f) << height;
        EXPECT_NEAR(first.normal.y, 1, 0.01f);
        EXPECT_LE(hits.size(), 3u) << "a resting box does not keep reporting new contacts";
        scene.Destroy(crate->NodePtr());
        Step();
    }
}

TEST_F(PhysicsFixture, NeverCollidingPairsPassThroughEachOther) {
    using namespace layers;
    GameLayerRules();
    struct Case {
        int body, obstacle;
        bool passes;
    };
    const Case cases[] = {
        {Debris, Operator, true}, {Debris, Actors, true},    {Operator, DoorOpen, true},    {Actors, DoorOpen, true},
        {Debris, Level, false},   {Debris, DoorOpen, false}, {Operator, DoorClosed, false}, {Debris, Debris, false},
    };
    for (const Case& c : cases) {
        scene.Clear();
        Floor();
        Box("Obstacle", {0, 0.5f, 0}, {1, 1, 1}, c.obstacle);
        Rigidbody* crate = Crate("Crate", {0, 2, 0}, glm::vec3(0.4f), c.body);
        StepFor(2.0f);
        float rest = crate->GetNode().Position().y;
        EXPECT_NEAR(rest, c.passes ? 0.2f : 1.2f, 0.02f) << c.body << " on " << c.obstacle;
    }
}

TEST_F(PhysicsFixture, LayerChangesReachRestingBodiesAtOnce) {
    using namespace layers;
    GameLayerRules();
    Floor();
    Node* door = Box("Door", {0, 0.5f, 0}, {1, 1, 1}, DoorClosed);
    Rigidbody* crate = Crate("Crate", {0, 1.3f, 0}, glm::vec3(0.4f), Operator);
    StepFor(3.0f);
    ASSERT_TRUE(crate->IsSleeping());
    door->SetLayer(DoorOpen);
    StepFor(1.0f);
    EXPECT_NEAR(crate->GetNode().Position().y, 0.2f, 0.02f);

    // The matrix itself, changed while things rest on each other.
    Rigidbody* other = Crate("Other", {3, 0.2f, 0}, glm::vec3(0.4f), Debris);
    StepFor(3.0f);
    Physics::IgnoreLayerCollision(Debris, Level);
    StepFor(0.5f);
    EXPECT_LT(other->GetNode().Position().y, -0.5f);

    // And restored, named the other way round, while a body that has passed the floor falls
    // towards a slab of that layer.
    Box("Slab", {6, -4.5f, 0}, {4, 1, 4});
    Rigidbody* falling = Crate("Falling", {6, -1.3f, 0}, glm::vec3(0.4f), Debris);
    StepFor(0.2f);
    Physics::IgnoreLayerCollision(Level, Debris, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Debris, Level));
    StepFor(3.0f);
    EXPECT_NEAR(falling->GetNode().Position().y, -3.8f, 0.02f);
}

TEST_F(PhysicsFixture, NodeAndBodyFollowEachOther) {
    Floor();
    // A body under a turned, moved parent writes its world pose back through the parent.
    Node* carrier = Make("Carrier", {5, 0, 0}, 0);
    carrier->SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    Node* n = Make("Crate", {0, 3, 1}, 0, carrier);   // world (6, 3, 0)
    n->AddComponent<BoxCollider>(glm::vec3(0.4f), glm::vec3(0, 0.1f, 0));
    auto* crate = n->AddComponent<Rigidbody>();
    EXPECT_NEAR(crate->WorldCenterOfMass().x, 6, 1e-4f);
    EXPECT_NEAR(crate->WorldCenterOfMass().y, 3.1f, 1e-4f);
    StepFor(3.0f);
    EXPECT_NEAR(n->Position().x, 6, 0.05f);
    EXPECT_NEAR(n->Position().y, 0.1f, 0.01f);                       // the box sits 0.1 above its node
    EXPECT_NEAR(n->LocalPosition().z, n->Position().x - 5, 1e-4f);   // written back through the turned parent

    // Moving the node teleports the body; it falls from there.
    n->SetPosition({-4, 5, 0});
    StepFor(0.1f);
    EXPECT_NEAR(n->Position().x, -4, 1e-3f);
    EXPECT_LT(n->Position().y, 5);
    EXPECT_GT(n->Position().y, 4.5f);

    // A kinematic body follows its node and shoves what is in its way.
    Rigidbody* pushed = Crate("Pushed", {0, 0.2f, 3});
    Rigidbody* pusher = Crate("Pusher", {-1, 0.25f, 3}, {0.5f, 0.5f, 1});
    pusher->SetKinematic(true);
    for (int i = 0; i < 60; ++i) {
        pusher->GetNode().SetPosition({-1 + 1.5f * i / 60.0f, 0.25f, 3});
        Step();
    }
    EXPECT_NEAR(pusher->GetNode().Position().x, -1 + 1.5f * 59 / 60.0f, 1e-4f);
    EXPECT_GT(pushed->GetNode().Position().x, 0.3f);

    // Forces: an impulse off the centre also spins it.
    Rigidbody* spun = Crate("Spun", {10, 0.2f, 0}, glm::vec3(0.4f), 0, 2);
    Step();
    spun->AddForceAtPosition({0, 0, 4}, spun->WorldCenterOfMass() + glm::vec3(0.2f, 0, 0), ForceMode::Impulse);
    EXPECT_NEAR(spun->Velocity().z, 2, 1e-4f);
    EXPECT_GT(std::abs(spun->AngularVelocity().y), 1.0f);
}

TEST_F(PhysicsFixture, DragAndSweptCollisionTable) {
    World().SetGravity({0, 0, 0});
    // Drag is a rate: each 0.02 s step keeps 1 − drag × 0.02 of the speed.
    for (float drag : {0.0f, 1.0f, 5.0f}) {
        Rigidbody* puck = Crate("Puck", {0, 5, 0});
        puck->drag = drag;
        puck->SetVelocity({4, 0, 0});
        for (int i = 0; i < 50; ++i) World().FixedStep(0.02f);
        EXPECT_NEAR(puck->Velocity().x, 4 * std::pow(1 - drag * 0.02f, 50.0f), 1e-3f) << drag;
        scene.Destroy(puck->NodePtr());
        Step();
    }
    // A small fast body passes through a thin wall in one step unless it sweeps.
    Box("Wall", {2, 5, 0}, {0.05f, 2, 2});
    for (bool swept : {false, true}) {
        Rigidbody* pellet = Crate("Pellet", {0, 5, 0}, glm::vec3(0.05f));
        pellet->SetContinuous(swept);
        pellet->SetVelocity({150, 0, 0});
        World().FixedStep(0.02f);
        EXPECT_EQ(pellet->GetNode().Position().x < 2, swept) << swept;
        scene.Destroy(pellet->NodePtr());
        Step();
    }
}

TEST_F(PhysicsFixture, TriggersTellWhatEntersAndLeaves) {
    Floor();
    Node* zone = Box("Zone", {0, 1.5f, 0}, {2, 1, 2});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    std::vector<std::string> log;
    auto* t = zone->GetComponent<BoxCollider>();
    t->TriggerEntered.Add([&](Collider* c) { log.push_back("in " + c->GetNode().Name()); });
    t->TriggerExited.Add([&](Collider* c) { log.push_back("out " + c->GetNode().Name()); });
    Crate("Crate", {0, 3, 0});
    Box("Shelf", {0.8f, 1.5f, 0.8f}, glm::vec3(0.2f));   // static inside the trigger: never reported
    StepFor(2.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"in Crate", "out Crate"}));
    log.clear();
    auto* cc = Character("Operator", {-3, 0, 0});
    Walk(cc, {2, 0, 0}, 1.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"in Operator"}));
}

TEST_F(PhysicsFixture, DestroyingANodeTakesItsObjectsOut) {
    Floor();
    Node* rig = Make("Rig", {0, 2, 0}, layers::Debris);
    Node* bone = Make("Bone", {0, -0.5f, 0}, layers::Debris, rig);
    rig->AddComponent<CapsuleCollider>(0.1f, 0.4f);
    rig->AddComponent<Rigidbody>();
    bone->AddComponent<CapsuleCollider>(0.1f, 0.4f);
    bone->AddComponent<Rigidbody>();
    auto* joint = bone->AddComponent<Joint>();
    joint->connectedBody = rig->GetComponent<Rigidbody>();
    joint->anchor = {0, 0.25f, 0};
    World().SyncTransforms();
    EXPECT_EQ(World().ObjectCount(), 3);
    EXPECT_EQ(World().JointCount(), 1);
    StepFor(0.5f);
    scene.Destroy(rig);
    Step();
    EXPECT_EQ(World().ObjectCount(), 1);
    EXPECT_EQ(World().JointCount(), 0);
    RaycastHit hit;
    EXPECT_TRUE(World().Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.node->Name(), "Floor");

    // Components going one by one, in any order, leave nothing behind either.
    Rigidbody* crate = Crate("Crate", {0, 1, 0});
    auto* box = crate->GetNode().GetComponent<BoxCollider>();
    scene.Destroy(crate);
    Step();
    EXPECT_EQ(World().ObjectCount(), 2);   // the box stays, as static geometry
    EXPECT_FALSE(box->AttachedRigidbody());
    scene.Destroy(box);
    Step();
    EXPECT_EQ(World().ObjectCount(), 1);
}

// The same scene stepped twice gives the same poses, bit for bit.
uint64_t SimulatePile() {
    struct Pile : PhysicsFixture {
        using PhysicsFixture::Crate;
        using PhysicsFixture::Floor;
        using SceneFixture::StepFor;
        void TestBody() override {}
    } f;
    f.Floor();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i)
        bodies.push_back(f.Crate("Crate", {0.05f * static_cast<float>(i % 3), 0.3f + 0.45f * static_cast<float>(i),
                                           0.03f * static_cast<float>(i % 2)}));
    bodies[5]->AddForce({3, 0, 1}, ForceMode::Impulse);
    f.StepFor(3.0f);
    uint64_t hash = 1469598103934665603ull;
    for (Rigidbody* b : bodies) {
        glm::vec3 p = b->GetNode().Position();
        glm::quat q = b->GetNode().Rotation();
        float v[7] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, v, sizeof v);
        for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

TEST(PhysicsDeterminism, SameSceneSameSteps) { EXPECT_EQ(SimulatePile(), SimulatePile()); }
}   // namespace
