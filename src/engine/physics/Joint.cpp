#include "engine/physics/Joint.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace {
// A frame whose X runs along `axis` and whose Z lies toward `swing`.
glm::quat Basis(glm::vec3 axis, glm::vec3 swing) {
    float len = glm::length(axis);
    glm::vec3 x = len > 1e-6f ? axis / len : glm::vec3(1, 0, 0);
    glm::vec3 z = swing - x * glm::dot(swing, x);
    if (glm::length(z) < 1e-4f) {
        z = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
        z -= x * glm::dot(z, x);
    }
    z = glm::normalize(z);
    glm::vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

btTransform Frame(glm::vec3 position, glm::quat rotation) { return btTransform(ToBt(rotation), ToBt(position)); }

float Radians(float degrees) { return degrees * glm::pi<float>() / 180.0f; }
}   // namespace

Joint::Joint() = default;

Joint::~Joint() {
    if (world_) world_->Internals().RemoveJoint(this);
}

void Joint::OnEnable() { PhysicsWorld::Of(GetScene()).Internals().AddJoint(this); }

void Joint::OnDisable() {
    if (world_) world_->Internals().RemoveJoint(this);
}

void Joint::Rebuild() {
    if (world_) world_->Internals().DropJoint(this);
}

namespace {
// The turn of `child` from `parent` split about the frame's X: twist about X, swing of X.
void SwingTwist(glm::quat parent, glm::quat child, float& twist, float& swing) {
    glm::quat q = glm::normalize(glm::inverse(parent) * child);
    if (q.w < 0) q = -q;
    twist = 2.0f * std::atan2(q.x, q.w) * 180.0f / glm::pi<float>();
    if (twist > 180) twist -= 360;
    glm::vec3 x = q * glm::vec3(1, 0, 0);
    swing = std::acos(std::clamp(x.x, -1.0f, 1.0f)) * 180.0f / glm::pi<float>();
}
}   // namespace

float Joint::TwistAngle() const {
    if (!restCaptured_) return 0;
    Rigidbody* other = connectedSet_ ? connectedBody.Get() : nullptr;
    glm::quat parent = other ? other->GetNode().Rotation() * connectedRot_ : connectedRot_;
    float twist, swing;
    SwingTwist(parent, GetNode().Rotation() * localRot_, twist, swing);
    return twist;
}

float Joint::SwingAngle() const {
    if (!restCaptured_) return 0;
    Rigidbody* other = connectedSet_ ? connectedBody.Get() : nullptr;
    glm::quat parent = other ? other->GetNode().Rotation() * connectedRot_ : connectedRot_;
    float twist, swing;
    SwingTwist(parent, GetNode().Rotation() * localRot_, twist, swing);
    return swing;
}

// ---- the world's side -------------------------------------------------------------------------

void PhysicsWorld::Impl::AddJoint(Joint* j) {
    if (j->world_) return;
    j->world_ = owner;
    joints.push_back(j);   // built at the next step or query, once its settings are filled in
}

void PhysicsWorld::Impl::RemoveJoint(Joint* j) {
    if (j->world_ != owner) return;
    DropJoint(j);
    std::erase(joints, j);
    j->world_ = nullptr;
}

void PhysicsWorld::Impl::DropJoint(Joint* j) {
    if (!j->constraint_) return;
    world->removeConstraint(j->constraint_.get());
    j->constraint_.reset();
    j->builtBody_ = j->builtConnected_ = nullptr;
}

void PhysicsWorld::Impl::DropJointsOf(Rigidbody* b) {
    for (Joint* j : joints)
        if (j->constraint_ && (j->builtBody_ == b || j->builtConnected_ == b)) DropJoint(j);
}

void PhysicsWorld::Impl::BuildPendingJoints() {
    for (Joint* j : joints)
        if (!j->constraint_) BuildJoint(j);
}

void PhysicsWorld::Impl::BuildJoint(Joint* j) {
    if (j->constraint_ || j->world_ != owner) return;
    Node& node = j->GetNode();
    Rigidbody* own = node.GetComponent<Rigidbody>();
    if (!own || own->world_ != owner || !own->inBulletWorld_) return;
    Rigidbody* other = j->connectedBody.Get();
    if (!j->restCaptured_) j->connectedSet_ = other != nullptr;
    if (j->connectedSet_ && (!other || other->world_ != owner || !other->inBulletWorld_)) return;
    if (other == own) {
        QB_WARN("Physics", "joint on \"{}\" is connected to its own body; it stays unbuilt", node.Name());
        return;
    }
    if (!j->restCaptured_) {
        glm::quat basis = Basis(j->axis, j->swingAxis);
        j->localPos_ = j->anchor;
        j->localRot_ = basis;
        glm::vec3 at = node.TransformPoint(j->anchor);
        glm::quat rotation = node.Rotation() * basis;
        if (other) {
            Node& on = other->GetNode();
            j->connectedPos_ = on.InverseTransformPoint(at);
            j->connectedRot_ = glm::normalize(glm::inverse(on.Rotation()) * rotation);
        } else {
            j->connectedPos_ = at;
            j->connectedRot_ = rotation;
        }
        j->restCaptured_ = true;
    }
    // Frames in each body's own space: at its centre of mass, turned with its node, unscaled.
    glm::vec3 childPos = node.LossyScale() * (j->localPos_ - own->comOffset_);
    glm::quat childRot = j->localRot_;
    glm::vec3 parentPos = j->connectedPos_;
    glm::quat parentRot = j->connectedRot_;
    if (other) parentPos = other->GetNode().LossyScale() * (j->connectedPos_ - other->comOffset_);
    btRigidBody& childBody = *own->body_;
    btRigidBody& parentBody = other ? *other->body_ : btTypedConstraint::getFixedBody();

    if (j->kind == JointKind::Hinge) {
        // The hinge turns about its frame's Z: carry the twist axis (X) onto Z.
        glm::quat toZ = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0));
        auto hinge = std::make_unique<btHingeConstraint>(parentBody, childBody, Frame(parentPos, parentRot * toZ),
                                                         Frame(childPos, childRot * toZ), false);
        // Bullet measures the hinge angle the other way round from our right-handed turn of the child.
        float lo = std::min(j->lowLimit, j->highLimit), hi = std::max(j->lowLimit, j->highLimit);
        hinge->setLimit(Radians(-hi), Radians(-lo));
        j->constraint_ = std::move(hinge);
    } else {
        auto cone = std::make_unique<btConeTwistConstraint>(parentBody, childBody, Frame(parentPos, parentRot),
                                                            Frame(childPos, childRot));
        cone->setLimit(Radians(std::clamp(j->swingLimit1, 0.0f, 180.0f)),
                       Radians(std::clamp(j->swingLimit2, 0.0f, 180.0f)),
                       Radians(std::clamp(std::abs(j->twistLimit), 0.0f, 180.0f)), 1.0f, 0.9);
        j->constraint_ = std::move(cone);
    }
    world->addConstraint(j->constraint_.get(), !j->enableCollision);
    j->builtBody_ = own;
    j->builtConnected_ = other;
    childBody.activate(true);
}
