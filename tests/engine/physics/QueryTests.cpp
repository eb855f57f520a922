// Ray, sphere and overlap queries: masks, triggers, hit records, layer changes at run time.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsFixture.h"

namespace {
// An empty component that gives the hit record test a type to look for among a struck node's
// parents.
struct Marker : Component {};

// Along +x at waist height: the operator, a hostage, a debris box, a door, a wall.
class ShotLine : public PhysicsFixture {
protected:
    ShotLine() {
        // The line is shot at y = 1, parallel to the floor's top at y = 0, so the floor is never
        // struck along it.
        Floor();
        // The nodes are spaced so that each mask has a distinct first hit. Along y = 1 the front
        // faces lie at about 1.73 for the operator, 3.72 for the hostage, 4.85 for the rifle,
        // 5.975 for the door and 7.95 for the wall.
        op = Character("Operator", {2, 0, 0})->NodePtr();
        hostage = PlainCapsule("Hostage", {4, 0, 0});
        debris = Box("Rifle", {5, 1.0f, 0}, glm::vec3(0.3f), layers::Debris);
        door = Box("Door", {6, 1, 0}, {0.05f, 2, 0.9f}, layers::DoorClosed);
        wall = Box("Wall", {8, 1.5f, 0}, {0.1f, 3, 4}, layers::Level2);
        // The zone spans x = 0.5 to 1.5 on the Level layer, ahead of everything else, so a query
        // that wrongly counted triggers would report it first.
        trigger = Box("Zone", {1, 1, 0}, glm::vec3(1));
        trigger->GetComponent<BoxCollider>()->SetTrigger(true);
    }
    Node *op, *hostage, *debris, *door, *wall, *trigger;
};

TEST_F(ShotLine, MasksAndTriggersPickTheFirstStruckCollider) {
    using namespace layers;
    struct Case {
        uint32_t mask;
        int doorLayer;
        QueryTriggers triggers;
        const char* struck;
    };
    const Case cases[] = {
        {OperatorShot, DoorClosed, QueryTriggers::Ignore, "Hostage"},   // through the operator himself
        {HostileShot, DoorClosed, QueryTriggers::Ignore, "Operator"},
        {WorldProbe, DoorClosed, QueryTriggers::Ignore, "Door"},   // through people and debris
        {WorldProbe, DoorOpen, QueryTriggers::Ignore, "Door"},
        {Physics::Mask({Level, Level2}), DoorClosed, QueryTriggers::Ignore, "Wall"},
        {Physics::Mask({Debris}), DoorClosed, QueryTriggers::Ignore, "Rifle"},
        {WorldProbe, DoorClosed, QueryTriggers::Collide, "Zone"},   // a trigger counts when asked
        {Physics::Mask({Level}), DoorClosed, QueryTriggers::Ignore, ""},
    };
    for (const Case& c : cases) {
        // Set for every case because the door keeps the layer of the previous one. WorldProbe
        // contains both door layers, so it strikes the door open or closed.
        door->SetLayer(c.doorLayer);
        RaycastHit hit;
        bool struck = World().Raycast({0, 1, 0}, {1, 0, 0}, hit, 60, c.mask, c.triggers);
        // hit is reused between casts and read only after a strike. A miss is compared as an empty
        // name, so a stale node can't pass for a result.
        EXPECT_EQ(struck ? hit.node->Name() : std::string(), c.struck) << "ray, mask " << c.mask;
        struck = World().SphereCast({0, 1, 0}, 0.05f, {1, 0, 0}, hit, 60, c.mask, c.triggers);
        EXPECT_EQ(struck ? hit.node->Name() : std::string(), c.struck) << "sphere, mask " << c.mask;
    }
}

TEST_F(ShotLine, RayHitRecordsWhereAndWhat) {
    Node* body = scene.CreateNode("Body");
    // The new parent sits at the origin without rotation or scale, so the hostage stays at x = 4.
    hostage->SetParent(body);
    body->AddComponent<Marker>();
    RaycastHit hit;
    // The direction has length 2 on purpose. The distance must still come back in metres: the
    // capsule's straight side is met at 4 − 0.3 = 3.7. The operator in front isn't in this mask.
    ASSERT_TRUE(World().Raycast({0, 0.6f, 0}, {2, 0, 0}, hit, 60, layers::OperatorShot, QueryTriggers::Ignore));
    EXPECT_NEAR(hit.distance, 3.7f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 3.7f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
    EXPECT_EQ(hit.collider, hostage->GetComponent<CapsuleCollider>());
    // Neither the hostage nor its new parent has a Rigidbody, so the record must say so with null.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NE(hit.node->GetComponentInParent<Marker>(), nullptr);   // the damage receiver sits higher up

    // Too short, or no direction: nothing.
    EXPECT_FALSE(World().Raycast({0, 0.6f, 0}, {1, 0, 0}, hit, 3.6f, layers::OperatorShot, QueryTriggers::Ignore));
    EXPECT_FALSE(World().Raycast({0, 1.0f, 0}, {0, 0, 0}, hit, 60));

    std::vector<RaycastHit> all;
    World().RaycastAll({0, 1, 0}, {1, 0, 0}, all, 60, Physics::AllLayers, QueryTriggers::Ignore);
    std::vector<std::string> names;
    for (auto& h : all) names.push_back(h.node->Name());
    // Compared without sorting: the hits have to arrive nearest first. The zone is left out as a
    // trigger.
    EXPECT_EQ(names, (std::vector<std::string>{"Operator", "Hostage", "Rifle", "Door", "Wall"}));
}

TEST_F(ShotLine, SphereCastStopsShortOfTheWallByItsRadius) {
    for (float r : {0.05f, 0.2f, 0.5f}) {
        RaycastHit hit;
        // The start at 6.5 is past the door, but the 0.5 sphere reaches back to x = 6.0, into the
        // door's far face at 6.025. That overlap at the start must not be reported in place of the
        // wall.
        ASSERT_TRUE(World().SphereCast({6.5f, 1.5f, 0}, r, {1, 0, 0}, hit, 10, layers::WorldProbe)) << r;
        // The distance is how far the centre travels, 1.4 for radius 0.05 and 0.95 for 0.5, while
        // the hit point lies on the wall itself whatever the radius.
        EXPECT_NEAR(hit.distance, 7.95f - 6.5f - r, 2e-3f) << r;
        EXPECT_NEAR(hit.point.x, 7.95f, 2e-3f) << r;
        EXPECT_NEAR(hit.normal.x, -1, 1e-3f) << r;
        EXPECT_EQ(hit.node, wall);
    }
    // Starting inside, or already touching: not a hit on that one (the next thing counts).
    RaycastHit inside;
    EXPECT_FALSE(World().Raycast({8, 1.5f, 0}, {1, 0, 0}, inside, 1, Physics::Mask({layers::Level2})));
    // The sphere reaches 7.98, which is 0.03 inside the wall, so this one counts as starting
    // inside.
    EXPECT_FALSE(World().SphereCast({7.93f, 1.5f, 0}, 0.05f, {1, 0, 0}, inside, 1, Physics::Mask({layers::Level2})));
    EXPECT_FALSE(World().SphereCast({8, 1.5f, 0}, 0.05f, {1, 0, 0}, inside, 1, Physics::Mask({layers::Level2})));
    // Here the sphere ends exactly at the face, 7.9 + 0.05 = 7.95. Contact without overlap is
    // still reported, at distance zero.
    EXPECT_TRUE(World().SphereCast({7.9f, 1.5f, 0}, 0.05f, {1, 0, 0}, inside, 1, Physics::Mask({layers::Level2})));
    EXPECT_NEAR(inside.distance, 0, 1e-3f);   // touching is a hit

    // Straight down onto the floor, the way a grenade lands.
    RaycastHit hit;
    ASSERT_TRUE(World().SphereCast({7, 1, 1.5f}, 0.05f, {0, -1, 0}, hit, 5, layers::WorldProbe));
    EXPECT_NEAR(hit.distance, 0.95f, 2e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
}

TEST_F(ShotLine, OverlapSphereFindsEachColliderOnceByMask) {
    std::vector<Collider*> found;
    // The floor is 1.5 below the centre and out of reach, as are the operator and the door. The
    // hostage's top at y = 1.2 and the rifle's near edge, about 0.92 away, are inside the 1.2
    // radius.
    World().OverlapSphere({4, 1.5f, 0}, 1.2f, found, Physics::AllLayers, QueryTriggers::Ignore);
    std::vector<std::string> names;
    for (auto* c : found) names.push_back(c->GetNode().Name());
    // Sorted because this test requires no particular order from an overlap.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Hostage", "Rifle"}));
    World().OverlapSphere({4, 1.5f, 0}, 1.2f, found, Physics::Mask({layers::Actors}));
    // The vector held two entries from the first query, so a size of one also shows that each call
    // replaces its contents.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->NodePtr(), hostage);
    World().OverlapSphere({1, 1, 0}, 0.2f, found, Physics::AllLayers, QueryTriggers::Ignore);
    EXPECT_TRUE(found.empty());
    World().OverlapSphere({1, 1, 0}, 0.2f, found, Physics::AllLayers, QueryTriggers::Collide);
    EXPECT_EQ(found.size(), 1u);
}

// No Step is made anywhere in this test, so each query has to pick up the changes made just before
// it.
TEST_F(ShotLine, ChangesTakeEffectBeforeTheNextStep) {
    const uint32_t closedOnly = Physics::Mask({layers::DoorClosed});
    RaycastHit hit;
    EXPECT_TRUE(World().Raycast({0, 1, 0}, {1, 0, 0}, hit, 60, closedOnly));
    door->SetLayer(layers::DoorOpen);
    EXPECT_FALSE(World().Raycast({0, 1, 0}, {1, 0, 0}, hit, 60, closedOnly));
    door->SetLayer(layers::DoorClosed);

    // A collider follows its node at once: the door swings out of the line.
    door->SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    // After the quarter turn the door is only 0.05 thick along z. Centred at z = 0.6 it spans
    // 0.575 to 0.625, clear of the ray at z = 0.
    door->SetPosition({6, 1, 0.6f});
    EXPECT_FALSE(World().Raycast({0, 1, 0}, {1, 0, 0}, hit, 60, closedOnly));
    door->SetPosition({6, 1, 0});
    ASSERT_TRUE(World().Raycast({0, 1, 0}, {1, 0, 0}, hit, 60, closedOnly));
    EXPECT_NEAR(hit.point.x, 6 - 0.45f, 1e-3f);   // turned: its 0.9 side now faces the ray

    // Disabled or inactive colliders are out of the world.
    door->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(World().Raycast({0, 1, 0}, {1, 0, 0}, hit, 60, closedOnly));
    door->GetComponent<BoxCollider>()->SetEnabled(true);
    // Switches off the whole node while its collider stays enabled, which is a separate way out of
    // the world from the one above.
    door->SetActive(false);
    EXPECT_FALSE(World().Raycast({0, 1, 0}, {1, 0, 0}, hit, 60, closedOnly));
    door->SetActive(true);
    EXPECT_TRUE(World().Raycast({0, 1, 0}, {1, 0, 0}, hit, 60, closedOnly));

    // Scale reaches the shape.
    wall->SetLocalScale({10, 1, 1});
    // The wall is scaled tenfold about its centre, so it is 1 m thick and its face moves from 7.95
    // to 7.5. The ray at z = 1.9 is still within its unscaled half width of 2.
    ASSERT_TRUE(World().Raycast({7, 1, 1.9f}, {1, 0, 0}, hit, 60, Physics::Mask({layers::Level2})));
    EXPECT_NEAR(hit.point.x, 7.5f, 1e-3f);
}

TEST_F(PhysicsFixture, MeshColliderIsStruckOnItsTriangles) {
    // A ramp of two triangles rising along +x, 1 m over 2 m; and a triangle list with a bad index.
    Node* ramp = Make("Ramp", {0, 0, 0}, layers::Level);
    ramp->AddComponent<MeshCollider>(std::vector<glm::vec3>{{0, 0, -1}, {2, 1, -1}, {2, 1, 1}, {0, 0, 1}},
                                     std::vector<uint32_t>{0, 1, 2, 0, 2, 3});
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({1, 5, 0}, {0, -1, 0}, hit, 10));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    // The slope direction is (2, 1), so the unit normal is (−1, 2) / √5 and y is about 0.894. By
    // the right-hand rule the index order gives a normal pointing down, yet the reported one must
    // face up, towards the ray.
    EXPECT_NEAR(hit.normal.y, 2 / std::sqrt(5.0f), 1e-3f);
    EXPECT_EQ(hit.node, ramp);

    // The capture has to exist before SetMesh runs, or the warnings would be missed.
    LogCapture log;
    Node* broken = Make("Broken", {0, 0, 5}, layers::Level);
    auto* mesh = broken->AddComponent<MeshCollider>();
    // Seven indices with two faults: 9 is beyond the three vertices, and the last 0 belongs to no
    // full triangle. Each costs a warning, and the one good triangle is kept.
    mesh->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2, 0, 1, 9, 0});
    EXPECT_EQ(mesh->TriangleCount(), 1u);
    EXPECT_EQ(log.Warnings(), 2);
    // The point is (0.2, 0.2) in the mesh's own x and z, inside the surviving triangle, so the
    // faults did not cost the good part its collision.
    EXPECT_TRUE(World().Raycast({0.2f, 1, 5.2f}, {0, -1, 0}, hit, 10));
}
}   // namespace
