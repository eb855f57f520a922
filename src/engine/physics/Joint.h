#pragma once
// A limited joint between the Rigidbody of its node and a connected body (or the world).
// The settings are read when the joint is built: at the first step or query after it is
// enabled, once both bodies are simulated (so fill them in right after adding it). The rest
// pose is the pose of the two bodies at that moment and is kept for the joint's life, so
// rebuilding (a body's shape changed) does not move it.
//
// Cone twist: the child turns about `axis` (twist) within ±twistLimit and tips away from it
// within swingLimit1 (about `swingAxis`) and swingLimit2 (about the third axis). Its limits act
// before they are reached, so a fast limb stops at them within a single simulation step.
// Hinge: the child turns about `axis` only, between lowLimit and highLimit.
// The two bodies do not collide with each other unless `enableCollision`. Joints never break.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Weak.h"

class btTypedConstraint;
class PhysicsWorld;
class Rigidbody;

enum class JointKind : int32_t { ConeTwist = 0, Hinge = 1 };

class Joint final : public Component {
public:
    Joint();
    ~Joint() override;

    void OnEnable() override;
    void OnDisable() override;

    /// Builds it again from the settings at the next step or query (the rest pose stays).
    void Rebuild();
    bool Built() const { return constraint_ != nullptr; }

    /// Current angles from the rest pose, degrees: the turn about the twist axis, and the
    /// tilt of the twist axis away from its rest direction.
    float TwistAngle() const;
    float SwingAngle() const;

    // settings
    JointKind kind = JointKind::ConeTwist;
    Weak<Rigidbody> connectedBody;         ///< the body it hangs from; none: fixed in the world
    glm::vec3 anchor{0};                   ///< on this node, local
    glm::vec3 axis{1, 0, 0};               ///< twist (or hinge) axis, local
    glm::vec3 swingAxis{0, 0, 1};          ///< local, at right angles to `axis`
    float twistLimit = 20;                 ///< ±degrees (cone twist)
    float swingLimit1 = 30;                ///< degrees, about swingAxis (cone twist)
    float swingLimit2 = 30;                ///< degrees, about axis × swingAxis (cone twist)
    float lowLimit = -90, highLimit = 0;   ///< degrees (hinge)
    bool enableCollision = false;

private:
    friend class PhysicsWorld;

    // The joint frame at rest, in each node's local space (unscaled); captured once.
    bool restCaptured_ = false;
    bool connectedSet_ = false;   // it had a connected body when the rest pose was taken
    glm::vec3 localPos_{0}, connectedPos_{0};
    glm::quat localRot_{1, 0, 0, 0}, connectedRot_{1, 0, 0, 0};

    PhysicsWorld* world_ = nullptr;
    Rigidbody* builtBody_ = nullptr;
    Rigidbody* builtConnected_ = nullptr;
    std::unique_ptr<btTypedConstraint> constraint_;
};
