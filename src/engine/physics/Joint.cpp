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

// A ball joint with a cone for the swing of the child's twist axis and a range for its twist
// about it. The limits act before they are reached: at each step, a limit the joint would pass
// at its present turning speed gets a row that lets it close the gap within the step and no
// faster, so a limb flung at speed stops at its limit rather than swinging past it and being
// pulled back later. That holds with one simulation step per fixed step, where a limit that
// only acts once passed lets a fast limb overshoot by its whole turn of the step.
class LimitedBallJoint final : public btTypedConstraint {
public:
    /// Frames in each body's centre-of-mass space; their X is the twist axis. Swing limits in
    /// radians toward the frame's Y (`swing1`) and Z (`swing2`), twist ± `twist`.
    LimitedBallJoint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB, float swing1,
                     float swing2, float twist)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b),
          point_(a, b, frameA.getOrigin(), frameB.getOrigin()),
          frameA_(frameA),
          frameB_(frameB),
          swing1_(std::max(swing1, Locked)),
          swing2_(std::max(swing2, Locked)),
          twist_(twist),
          swingLocked_(swing1 < Locked && swing2 < Locked) {}

    void getInfo1(btConstraintInfo1* info) override {
        Measure();
        info->m_numConstraintRows = 3 + rowCount_;
        info->nub = 0;
    }

    void getInfo2(btConstraintInfo2* info) override {
        const btTransform& ta = m_rbA.getCenterOfMassTransform();
        const btTransform& tb = m_rbB.getCenterOfMassTransform();
        point_.getInfo2NonVirtual(info, ta, tb);   // the three rows that hold the anchors together
        const int skip = info->rowskip;
        for (int r = 0; r < rowCount_; ++r) {
            const Row& row = rows_[r];
            const int at = (3 + r) * skip;
            for (int k = 0; k < 3; ++k) {
                info->m_J1angularAxis[at + k] = row.axis[k];
                info->m_J2angularAxis[at + k] = -row.axis[k];
            }
            // Short of the limit the gap may close within this step; past it, most of the
            // excess is taken back.
            const float gain = row.bilateral ? info->erp : row.error < 0 ? 1.0f : Bias;
            info->m_constraintError[at] = info->fps * gain * row.error;
            info->m_lowerLimit[at] = row.bilateral ? -SIMD_INFINITY : 0;
            info->m_upperLimit[at] = SIMD_INFINITY;
        }
        if (info->fps > 0) step_ = 1 / info->fps;
    }

    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    static constexpr float Locked = 0.01f;   // rad: a limit below this holds the angle at rest
    static constexpr float Bias = 0.8f;      // share of an excess over a limit taken back per step
    // rad: a limit gets its row this far short of where the present speed would take the joint
    // (the speed before the step's contacts act, which may turn the joint far faster)
    static constexpr float Early = 0.3f;

    struct Row {
        btVector3 axis;   // turning B about it (relative to A) away from rest raises the angle
        float error;      // angle − limit (rad), or the angle itself for a locked one
        bool bilateral;
    };

    void Add(const btVector3& axis, float error, bool bilateral) { rows_[rowCount_++] = {axis, error, bilateral}; }

    // The angles now and which limits the joint may reach within the step.
    void Measure() {
        rowCount_ = 0;
        const btTransform wa = m_rbA.getCenterOfMassTransform() * frameA_;
        const btTransform wb = m_rbB.getCenterOfMassTransform() * frameB_;
        const btMatrix3x3& ba = wa.getBasis();
        const btVector3 xa = ba.getColumn(0), xb = wb.getBasis().getColumn(0);
        const btVector3 spin = m_rbB.getAngularVelocity() - m_rbA.getAngularVelocity();
        const float h = step_;

        // swing: the tilt of B's twist axis away from A's
        const btVector3 local = ba.transpose() * xb;
        if (swingLocked_) {
            // tilting X toward Y turns about Z, toward Z turns about −Y
            Add(ba.getColumn(2), local.y(), true);
            Add(ba.getColumn(1), -local.z(), true);
        } else {
            btVector3 axis = xa.cross(xb);
            const float len = axis.length();
            if (len > 1e-6f) {
                axis /= len;
                const float swing = std::acos(std::clamp(static_cast<float>(local.x()), -1.0f, 1.0f));
                float limit = swing1_;
                if (swing1_ != swing2_) {
                    // the cone is an ellipse: its limit in the direction of the tilt
                    const float y = local.y(), z = local.z(), n2 = y * y + z * z;
                    limit = 1 / std::sqrt((y * y / n2) / (swing1_ * swing1_) + (z * z / n2) / (swing2_ * swing2_));
                }
                const float rate = axis.dot(spin);
                if (swing + std::max(rate, 0.0f) * h + Early > limit) Add(axis, swing - limit, false);
            }
        }

        // twist: the turn of B about the twist axis, from the relative rotation's twist part
        btVector3 axis = xa + xb;
        const float len = axis.length();
        if (len < 1e-6f) return;   // folded right back: no twist axis to speak of
        axis /= len;
        btQuaternion q = wa.getRotation().inverse() * wb.getRotation();
        if (q.w() < 0) q = -q;
        const float twist = 2 * std::atan2(static_cast<float>(q.x()), static_cast<float>(q.w()));
        if (twist_ < Locked) {
            Add(axis, twist, true);
            return;
        }
        const float rate = axis.dot(spin);
        if (twist + std::max(rate, 0.0f) * h + Early > twist_) Add(axis, twist - twist_, false);
        if (-twist + std::max(-rate, 0.0f) * h + Early > twist_) Add(-axis, -twist - twist_, false);
    }

    btPoint2PointConstraint point_;
    btTransform frameA_, frameB_;
    float swing1_, swing2_, twist_;
    bool swingLocked_;
    float step_ = 0.02f;   // s, the last simulation step's length
    Row rows_[4];          // at most two for the swing (locked) and two for the twist
    int rowCount_ = 0;
};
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
        j->constraint_ = std::make_unique<LimitedBallJoint>(
            parentBody, childBody, Frame(parentPos, parentRot), Frame(childPos, childRot),
            Radians(std::clamp(j->swingLimit1, 0.0f, 180.0f)), Radians(std::clamp(j->swingLimit2, 0.0f, 180.0f)),
            Radians(std::clamp(std::abs(j->twistLimit), 0.0f, 180.0f)));
    }
    world->addConstraint(j->constraint_.get(), !j->enableCollision);
    j->builtBody_ = own;
    j->builtConnected_ = other;
    childBody.activate(true);
}
