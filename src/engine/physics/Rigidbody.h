#pragma once
// A rigid body on a node. Its shape is the solid colliders of the same node (triggers and
// mesh colliders stay apart); without one it is not simulated. A dynamic body drives its node:
// after every step the node takes the body's pose. Moving the node yourself teleports the
// body. A kinematic body follows its node instead and pushes dynamic bodies out of its way.
//
// The centre of mass is the volume-weighted centre of its colliders. Drag is a rate: each
// step the velocity is multiplied by 1 − drag × dt (likewise angular drag). Forces added
// between steps act over the next step; impulses change the velocity at once.
//
// CollisionEntered tells of each new contact with another solid collider after the step it
// began in, with the relative speed before that step.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"

class btCompoundShape;
class btRigidBody;
class Collider;
class PhysicsWorld;

class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnLayerChanged() override;

    float Mass() const { return mass_; }
    void SetMass(float kg);   ///< > 0
    /// Each principal moment of inertia is raised to at least this share (0–1) of the largest.
    /// A thin limb in a chain of bodies, light about its own length, then keeps to its joint's
    /// limits under hard contacts; 0 (the default) keeps the shape's own inertia.
    float InertiaFloor() const { return inertiaFloor_; }
    void SetInertiaFloor(float share);
    bool IsKinematic() const { return kinematic_; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    /// Swept collision against tunnelling for fast small bodies; off by default.
    bool Continuous() const { return continuous_; }
    void SetContinuous(bool continuous);

    float drag = 0;                  ///< 1/s, linear
    float angularDrag = 0.05f;       ///< 1/s
    float maxAngularVelocity = 50;   ///< rad/s, held to this before each simulation step

    glm::vec3 Velocity() const;   ///< m/s, of the centre of mass
    void SetVelocity(glm::vec3 velocity);
    glm::vec3 AngularVelocity() const;   ///< rad/s, world axes
    void SetAngularVelocity(glm::vec3 velocity);
    glm::vec3 WorldCenterOfMass() const;
    /// The velocity of a world point moving with the body, m/s.
    glm::vec3 PointVelocity(glm::vec3 point) const;

    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(glm::vec3 force, glm::vec3 point, ForceMode mode = ForceMode::Force);
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    bool InWorld() const;   ///< simulated now: enabled, active, with a solid collider
    const std::vector<Collider*>& Colliders() const { return colliders_; }

    Event<const Collision&> CollisionEntered;

private:
    friend class PhysicsWorld;
    friend class Joint;

    void ApplyMassProperties();

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;   // with two colliders or more
    std::vector<Collider*> colliders_;            // the shape's parts, in order
    glm::vec3 comOffset_{0};                      // centre of mass in node space (scaled), m
    bool inBulletWorld_ = false;
    uint64_t syncedVersion_ = 0;
    uint32_t serial_ = 0;
    int depth_ = 0;                            // node depth, parents write their pose first
    glm::vec3 preLinear_{0}, preAngular_{0};   // before the last step

    float mass_ = 1;
    float inertiaFloor_ = 0;
    bool kinematic_ = false;
    bool useGravity_ = true;
    bool continuous_ = false;
    glm::vec3 velocity_{0}, angularVelocity_{0};   // kept while not simulated
    glm::vec3 force_{0}, torque_{0};               // for the next step, N and N·m
};
