/*
 * Ties a node's component to a Bullet rigid body. Setters and force calls act on the Bullet body
 * while it is simulated; otherwise they store the value or do nothing. On the world's side,
 * AddBody gathers the node's solid colliders, RebuildBody turns them into a shape with mass, pose
 * and velocity, and EnterBulletWorld adds the result to the simulation. WriteBody carries the pose
 * back to the node, and RemoveBody undoes it all, handing the colliders back as standalone ones.
 * body_ may exist while inBulletWorld_ is false, so code that needs a simulated body tests the
 * flag.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"

namespace {
constexpr float SleepLinear = 0.2f;     // m/s; slower bodies may fall asleep
constexpr float SleepAngular = 0.25f;   // rad/s

// Counts ancestors: a root node gives 0, its grandchild 2. AddBody stores the result in depth_.
int Depth(const Node& node) {
    int d = 0;
    for (const Node* n = node.Parent(); n; n = n->Parent()) ++d;
    return d;
}
}   // namespace

Rigidbody::Rigidbody() = default;

// RemoveBody clears world_, so after OnDisable this does nothing. Otherwise it takes the pointer
// out of the world's lists before the object goes away.
Rigidbody::~Rigidbody() {
    if (world_) world_->Internals().RemoveBody(this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Of(GetScene()).Internals().AddBody(this); }

void Rigidbody::OnDisable() {
    if (world_) world_->Internals().RemoveBody(this);
}

// The layer is handed over when the body is added, so a new one takes effect by leaving and
// entering again. Shape, mass and joints need no rebuild for that.
void Rigidbody::OnLayerChanged() {
    if (!world_ || !inBulletWorld_) return;
    auto& m = world_->Internals();
    m.LeaveBulletWorld(this);
    m.EnterBulletWorld(this);
}

void Rigidbody::SetMass(float kg) {
    QB_ASSERT(std::isfinite(kg) && kg > 0, "a body's mass is positive");
    // Where the assert lets execution go on, a zero, negative, infinite or NaN mass is dropped and
    // the old one stays.
    if (!(std::isfinite(kg) && kg > 0)) return;
    mass_ = kg;
    // A kinematic body has mass 0 in Bullet, so the new value is just stored; the rebuild in
    // SetKinematic(false) applies it later.
    if (body_ && !kinematic_) {
        ApplyMassProperties();
        body_->activate(true);
    }
}

void Rigidbody::SetInertiaFloor(float share) {
    // NaN and infinity become 0, and 1.7 becomes 1. A share above 1 would lift the floor over the
    // largest moment itself.
    share = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 0.0f;
    if (share == inertiaFloor_) return;
    inertiaFloor_ = share;
    if (body_ && !kinematic_) {
        ApplyMassProperties();
        body_->activate(true);
    }
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    // Needs a full rebuild: the body re-enters Bullet's world under its new collision flags, and
    // its velocities are zeroed if it turned kinematic.
    if (world_) world_->Internals().RebuildBody(this);
}

void Rigidbody::SetUseGravity(bool use) {
    if (useGravity_ == use) return;
    useGravity_ = use;
    if (body_) {
        ApplyMassProperties();
        body_->activate(true);
    }
}

void Rigidbody::SetContinuous(bool continuous) {
    continuous_ = continuous;
    if (world_) world_->Internals().RebuildBody(this);
}

// While the body is simulated Bullet holds the current velocity and velocity_ may be stale.
// RemoveBody, and RebuildBody when no collider is left, copy it back.
glm::vec3 Rigidbody::Velocity() const { return inBulletWorld_ ? ToGlm(body_->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(glm::vec3 velocity) {
    if (inBulletWorld_ && !kinematic_) {
        body_->setLinearVelocity(ToBt(velocity));
        body_->activate(true);
    } else {
        velocity_ = velocity;
    }
}

glm::vec3 Rigidbody::AngularVelocity() const {
    return inBulletWorld_ ? ToGlm(body_->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(glm::vec3 velocity) {
    if (inBulletWorld_ && !kinematic_) {
        body_->setAngularVelocity(ToBt(velocity));
        body_->activate(true);
    } else {
        angularVelocity_ = velocity;
    }
}

glm::vec3 Rigidbody::WorldCenterOfMass() const {
    if (body_) return ToGlm(body_->getCenterOfMassPosition());
    return GetNode().TransformPoint(comOffset_);
}

// Adds the spin's share, ω × r, to the centre's velocity. A body at rest but turning at 2 rad/s
// about +y moves a point 3 m along +x from its centre at 6 m/s along −z.
glm::vec3 Rigidbody::PointVelocity(glm::vec3 point) const {
    return Velocity() + glm::cross(AngularVelocity(), point - WorldCenterOfMass());
}

// Force and Acceleration pile up in force_ until the next step, while the two impulse modes change
// Bullet's velocity at once. Mass-independent modes are multiplied by the mass first: 3 m/s² on 2
// kg adds 6 N. On a kinematic or unsimulated body the call is dropped, not queued.
void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    if (!inBulletWorld_ || kinematic_) return;
    switch (mode) {
    case ForceMode::Force: force_ += force; break;
    case ForceMode::Acceleration: force_ += force * mass_; break;
    case ForceMode::Impulse: body_->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: body_->applyCentralImpulse(ToBt(force * mass_)); break;
    }
    body_->activate(true);
}

void Rigidbody::AddForceAtPosition(glm::vec3 force, glm::vec3 point, ForceMode mode) {
    if (!inBulletWorld_ || kinematic_) return;
    // The lever arm runs from the centre of mass, in world axes, which is also the relative
    // position Bullet's applyImpulse expects.
    glm::vec3 r = point - ToGlm(body_->getCenterOfMassPosition());
    switch (mode) {
    case ForceMode::Force:
        force_ += force;
        torque_ += glm::cross(r, force);
        break;
    case ForceMode::Acceleration:
        force_ += force * mass_;
        torque_ += glm::cross(r, force * mass_);
        break;
    case ForceMode::Impulse: body_->applyImpulse(ToBt(force), ToBt(r)); break;
    case ForceMode::VelocityChange: body_->applyImpulse(ToBt(force * mass_), ToBt(r)); break;
    }
    body_->activate(true);
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode) {
    if (!inBulletWorld_ || kinematic_) return;
    // Bullet stores the inverse world inertia. Inverting it back gives the tensor that turns an
    // angular acceleration into a torque, or a change of angular velocity into an angular impulse.
    btMatrix3x3 inertia = body_->getInvInertiaTensorWorld().inverse();
    switch (mode) {
    case ForceMode::Force: torque_ += torque; break;
    case ForceMode::Acceleration: torque_ += ToGlm(inertia * ToBt(torque)); break;
    case ForceMode::Impulse: body_->applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange: body_->applyTorqueImpulse(inertia * ToBt(torque)); break;
    }
    body_->activate(true);
}

bool Rigidbody::IsSleeping() const { return inBulletWorld_ && body_->getActivationState() == ISLAND_SLEEPING; }

// Velocities are zeroed before the state changes, so a later wake-up does not resume the old
// motion.
void Rigidbody::Sleep() {
    if (!inBulletWorld_ || kinematic_) return;
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (inBulletWorld_) body_->activate(true);
}

bool Rigidbody::InWorld() const { return inBulletWorld_; }

// Brings flags, mass, inertia and gravity of the Bullet body in line with the fields. It reads
// compound_ and colliders_, so RebuildBody calls it after both are settled.
void Rigidbody::ApplyMassProperties() {
    btRigidBody* body = body_.get();
    if (!body) return;
    // Both mode bits are cleared first, because setMassProps with mass 0 marks a body static and
    // that mark must not outlast a switch back to dynamic.
    int flags =
        body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic_) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        body->setCollisionFlags(flags);
        // Each child's own inertia moved to the centre of mass (diagonal part of the parallel-axis shift).
        glm::vec3 scale = glm::abs(GetNode().LossyScale());
        float total = 0;
        for (Collider* c : colliders_) total += c->Volume(scale);
        btVector3 inertia(0, 0, 0);
        if (!compound_) body->getCollisionShape()->calculateLocalInertia(mass_, inertia);
        for (int i = 0; compound_ && i < compound_->getNumChildShapes(); ++i) {
            // Mass is shared out by volume, or equally if the volumes add up to zero. Child i
            // belongs to colliders_[i] because RebuildBody adds the children in that order.
            float share =
                total > 0 ? colliders_[i]->Volume(scale) / total : 1.0f / static_cast<float>(colliders_.size());
            float m = mass_ * share;
            btVector3 own;
            compound_->getChildShape(i)->calculateLocalInertia(m, own);
            btVector3 d = compound_->getChildTransform(i).getOrigin();
            // For an offset (x, y, z) the shift is m·(y²+z², x²+z², x²+y²). A 5 kg part 1 m out
            // along x adds nothing about x and 5 kg·m² about y and z.
            btVector3 shift(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                            d.x() * d.x() + d.y() * d.y());
            inertia += own + shift * m;
        }
        if (inertiaFloor_ > 0) {
            // With moments (0.1, 2, 2) and a share of 0.25 the floor is 0.5, giving (0.5, 2, 2).
            // The largest moment stays unchanged.
            const float top = std::max({inertia.x(), inertia.y(), inertia.z()});
            const float floor = inertiaFloor_ * top;
            for (int k = 0; k < 3; ++k) inertia[k] = std::max(static_cast<float>(inertia[k]), floor);
        }
        body->setMassProps(mass_, inertia);
    }
    body->updateInertiaTensor();
    if (kinematic_ || !useGravity_) {
        // Without this flag Bullet would give the body the world's gravity again when it is added
        // to the dynamics world, undoing the zero set here.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    } else {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(ToBt(world_ ? world_->Gravity() : glm::vec3(0, -9.81f, 0)));
    }
}

// ---- the world's side -------------------------------------------------------------------------

btTransform PhysicsWorld::Impl::BodyTransform(const Rigidbody* b) const {
    // Bullet places a body by its centre of mass, not by the node's origin, so the offset goes
    // through the node's full transform, scale included.
    const Node& node = b->GetNode();
    return btTransform(ToBt(node.Rotation()), ToBt(node.TransformPoint(b->comOffset_)));
}

// The inverse of BodyTransform: the scaled, rotated offset is taken off the centre of mass to find
// the node's origin. With scale 2, offset (0, 0.5, 0), no rotation and the body at y = 3, the node
// lands at y = 2. Normalizing keeps rounding drift out of the node's rotation.
void PhysicsWorld::Impl::WriteBody(Rigidbody* b) {
    Node& node = b->GetNode();
    const btTransform& t = b->body_->getWorldTransform();
    glm::quat rotation = glm::normalize(ToGlm(t.getRotation()));
    glm::vec3 position = ToGlm(t.getOrigin()) - rotation * (node.LossyScale() * b->comOffset_);
    node.SetPositionAndRotation(position, rotation);
}

void PhysicsWorld::Impl::AddBody(Rigidbody* b) {
    if (b->world_) return;
    b->world_ = owner;
    b->serial_ = nextSerial++;
    b->depth_ = Depth(b->GetNode());
    bodies.push_back(b);
    writeOrderDirty = true;
    Node& node = b->GetNode();
    std::vector<Collider*> triggers;
    for (size_t i = 0; i < node.ComponentCount(); ++i) {
        auto* c = dynamic_cast<Collider*>(node.ComponentAt(i));
        // Skips colliders registered with another world or none, and those already part of a body.
        // A solid collider that cannot join falls through both branches below and stays as it is.
        if (!c || c->world_ != owner || c->body_) continue;
        if (!c->trigger_ && c->CanJoinBody()) {
            DropStandalone(c);
            c->body_ = b;
            b->colliders_.push_back(c);
        } else if (c->trigger_) {
            triggers.push_back(c);
        }
    }
    // Triggers wait until after this call, so that RefreshCollider finds the body already built.
    RebuildBody(b);
    for (Collider* c : triggers) RefreshCollider(c);   // now a trigger riding a body
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody* b) {
    if (b->world_ != owner) return;
    DropJointsOf(b);
    // Velocities are saved while the Bullet body still exists, so a body that is disabled and
    // enabled again carries on at its old speed.
    if (b->inBulletWorld_) {
        b->velocity_ = ToGlm(b->body_->getLinearVelocity());
        b->angularVelocity_ = ToGlm(b->body_->getAngularVelocity());
    }
    LeaveBulletWorld(b);
    // The list is taken out first because the colliders are still needed after the body has let go
    // of them; clear() gives the moved-from vector a definite empty state.
    std::vector<Collider*> colliders = std::move(b->colliders_);
    b->colliders_.clear();
    // The Bullet body goes before the compound, since it holds a raw pointer to that shape.
    b->body_.reset();
    b->compound_.reset();
    std::erase(bodies, b);
    std::erase(writeOrder, b);
    b->world_ = nullptr;
    for (Collider* c : colliders) {
        c->body_ = nullptr;
        MakeStandalone(c);
    }
    Node& node = b->GetNode();
    for (size_t i = 0; i < node.ComponentCount(); ++i)
        if (auto* c = dynamic_cast<Collider*>(node.ComponentAt(i)); c && c->world_ == owner && c->trigger_)
            RefreshCollider(c);
}

// Rebuilds shape, mass, pose and sweep settings from the present colliders and fields, carrying
// the velocity across. The body is out of Bullet's world while it changes. With no colliders left,
// the velocity is stored and the Bullet objects are freed.
void PhysicsWorld::Impl::RebuildBody(Rigidbody* b) {
    DropJointsOf(b);
    glm::vec3 linear = b->velocity_, angular = b->angularVelocity_;
    if (b->inBulletWorld_) {
        linear = ToGlm(b->body_->getLinearVelocity());
        angular = ToGlm(b->body_->getAngularVelocity());
    }
    LeaveBulletWorld(b);
    if (b->colliders_.empty()) {
        b->velocity_ = linear;
        b->angularVelocity_ = angular;
        b->body_.reset();
        b->compound_.reset();
        return;
    }
    Node& node = b->GetNode();
    glm::vec3 scale = node.LossyScale();
    glm::vec3 absScale = glm::abs(scale);
    float total = 0;
    glm::vec3 weighted(0), plain(0);
    for (Collider* c : b->colliders_) {
        float v = c->Volume(absScale);
        total += v;
        weighted += v * c->center_;
        plain += c->center_;
    }
    // Volumes 1 and 3 centred at x = 0 and x = 4 give 12 / 4 = 3. With zero total volume the plain
    // average stands in; the count is not zero, since the empty case returned above.
    b->comOffset_ = total > 0 ? weighted / total : plain / static_cast<float>(b->colliders_.size());

    // One collider is the body's shape as it is (its centre is the centre of mass); several
    // make a compound around their common centre.
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shape = b->colliders_.front()->shape_.get();
    if (b->colliders_.size() > 1) {
        compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->colliders_.size()));
        for (Collider* c : b->colliders_)
            compound->addChildShape(
                btTransform(btQuaternion::getIdentity(), ToBt(scale * (c->center_ - b->comOffset_))), c->shape_.get());
        shape = compound.get();
    }
    if (!b->body_) {
        // There is no motion state, so the pose is set by hand below and read back directly in
        // WriteBody.
        btRigidBody::btRigidBodyConstructionInfo info(b->mass_, nullptr, shape);
        b->body_ = std::make_unique<btRigidBody>(info);
    } else {
        b->body_->setCollisionShape(shape);
    }
    // The old compound is freed here, after the body has been pointed at its new shape. With a
    // single collider this leaves compound_ null.
    b->compound_ = std::move(compound);

    btRigidBody* body = b->body_.get();
    body->setUserPointer(b);
    body->setUserIndex(static_cast<int>(ObjectKind::Body));
    body->setUserIndex2(static_cast<int>(b->serial_));
    body->setDamping(0, 0);   // drag is ours, applied before each step
    body->setSleepingThresholds(SleepLinear, SleepAngular);
    b->ApplyMassProperties();
    if (b->continuous_) {
        btVector3 lo, hi;
        body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 extent = (hi - lo) * 0.5f;
        float smallest = std::min({extent.x(), extent.y(), extent.z()});
        // With a smallest half extent of 0.1 m, Bullet sweeps once a step moves the body more than
        // 0.05 m, using a sphere of radius 0.08 m that fits inside the shape's box. A threshold of
        // 0 turns sweeping off.
        body->setCcdMotionThreshold(smallest * 0.5f);
        body->setCcdSweptSphereRadius(smallest * 0.8f);
    } else {
        body->setCcdMotionThreshold(0);
        body->setCcdSweptSphereRadius(0);
    }
    btTransform t = BodyTransform(b);
    body->setWorldTransform(t);
    // Bullet keeps a second pose for interpolation; left alone, it would still hold the one from
    // before the rebuild.
    body->setInterpolationWorldTransform(t);
    if (b->kinematic_) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body->setLinearVelocity(ToBt(linear));
        body->setAngularVelocity(ToBt(angular));
    }
    EnterBulletWorld(b);
    // Notes which version of the node's transform this pose was taken from.
    b->syncedVersion_ = node.TransformVersion();
}

void PhysicsWorld::Impl::EnterBulletWorld(Rigidbody* b) {
    if (!b->body_ || b->inBulletWorld_) return;
    AddObject(b->body_.get(), b->GetNode().Layer());
    b->inBulletWorld_ = true;
    b->body_->activate(true);
}

// Takes the body out of the simulation but keeps body_ alive, so it can be changed and entered
// again. Repeated calls do nothing.
void PhysicsWorld::Impl::LeaveBulletWorld(Rigidbody* b) {
    if (!b->inBulletWorld_) return;
    RemoveObject(b->body_.get());
    b->inBulletWorld_ = false;
}
