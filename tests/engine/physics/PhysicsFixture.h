#pragma once
// A small world for the physics tests: floor, walls, boxes and capsules on the game's layers,
// stepped the way the application steps a frame.
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestSupport.h"

namespace layers {
constexpr int Level = 6, DoorClosed = 7, Operator = 8, Actors = 9, Debris = 10, Level2 = 11, DoorOpen = 12;
constexpr uint32_t WorldProbe = Physics::Mask({Level, DoorClosed, Level2, DoorOpen});
constexpr uint32_t OperatorShot = Physics::Mask({Level, DoorClosed, Actors, Level2, DoorOpen});
constexpr uint32_t HostileShot = Physics::Mask({Level, DoorClosed, Operator, Level2, DoorOpen});
}   // namespace layers

class PhysicsFixture : public SceneFixture {
protected:
    PhysicsFixture() { Physics::ResetLayerCollisions(); }
    ~PhysicsFixture() override { Physics::ResetLayerCollisions(); }

    /// The game's rule: loose debris and open doors never meet the operator or the actors.
    static void GameLayerRules() {
        using namespace layers;
        for (int a : {Debris, DoorOpen})
            for (int b : {Operator, Actors}) Physics::IgnoreLayerCollision(a, b);
    }

    PhysicsWorld& World() { return PhysicsWorld::Of(scene); }

    Node* Make(const char* name, glm::vec3 position, int layer, Node* parent = nullptr) {
        Node* n = scene.CreateNode(name, parent);
        n->SetLayer(layer);
        n->SetLocalPosition(position);
        return n;
    }
    /// A static box centred at `position`.
    Node* Box(const char* name, glm::vec3 position, glm::vec3 size, int layer = layers::Level) {
        Node* n = Make(name, position, layer);
        n->AddComponent<BoxCollider>(size);
        return n;
    }
    Node* Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }
    /// A dynamic box.
    Rigidbody* Crate(const char* name, glm::vec3 position, glm::vec3 size = glm::vec3(0.4f), int layer = 0,
                     float mass = 1) {
        Node* n = Box(name, position, size, layer);
        auto* rb = n->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        return rb;
    }
    /// A character capsule with the game's body settings.
    CharacterController* Character(const char* name, glm::vec3 feet, int layer = layers::Operator,
                                   float radius = 0.27f) {
        Node* n = Make(name, feet, layer);
        auto* cc = n->AddComponent<CharacterController>(1.8f, radius, glm::vec3(0, 0.92f, 0));
        cc->slopeLimit = 10;
        cc->stepOffset = 0.05f;
        cc->skinWidth = 0.02f;
        cc->minMoveDistance = 0;
        return cc;
    }
    /// A hostage-style plain capsule: height 1.2, radius 0.3, centre at 0.6.
    Node* PlainCapsule(const char* name, glm::vec3 feet, int layer = layers::Actors) {
        Node* n = Make(name, feet, layer);
        n->AddComponent<CapsuleCollider>(0.3f, 1.2f, glm::vec3(0, 0.6f, 0));
        return n;
    }
    /// Moves a controller along `velocity` for `seconds` of frames at 60 Hz.
    void Walk(CharacterController* cc, glm::vec3 velocity, float seconds, float dt = 1.0f / 60.0f) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) {
            Step(dt);
            cc->Move(velocity * dt);
        }
    }
};
