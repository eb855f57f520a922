#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace {
constexpr float MaxQueryDistance = 10000;
constexpr float TouchDistance = 0.002f;   // m; closer contact points count as touching

// Pairs the broadphase keeps: the layers must meet in the matrix, and something must come of
// the pair: a dynamic body is involved, or a trigger meets something that moves.
struct LayerFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject()) return true;
        bool trigger = !a->hasContactResponse() || !b->hasContactResponse();
        return trigger && (a->isKinematicObject() || b->isKinematicObject());
    }
};

bool QueryAccepts(btBroadphaseProxy* proxy, uint32_t mask, QueryTriggers triggers) {
    if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return triggers == QueryTriggers::Collide || object->hasContactResponse();
}

struct ClosestRay final : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, uint32_t mask, QueryTriggers triggers)
        : ClosestRayResultCallback(from, to), mask(mask), triggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    uint32_t mask;
    QueryTriggers triggers;
    int child = -1;
};

struct AllRays final : btCollisionWorld::RayResultCallback {
    struct Hit {
        const btCollisionObject* object;
        float fraction;
        btVector3 normal;
        int child;
    };
    AllRays(uint32_t mask, QueryTriggers triggers) : mask(mask), triggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_collisionObject = r.m_collisionObject;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({r.m_collisionObject, r.m_hitFraction, n,
                        r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1});
        return m_closestHitFraction;
    }
    uint32_t mask;
    QueryTriggers triggers;
    std::vector<Hit> hits;
};

struct ClosestSweep final : btCollisionWorld::ClosestConvexResultCallback {
    ClosestSweep(const btVector3& from, const btVector3& to, uint32_t mask, QueryTriggers triggers)
        : ClosestConvexResultCallback(from, to), mask(mask), triggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    uint32_t mask;
    QueryTriggers triggers;
    int child = -1;
};

struct Overlaps final : btCollisionWorld::ContactResultCallback {
    Overlaps(const btCollisionObject* probe, uint32_t mask, QueryTriggers triggers, std::vector<Collider*>& out)
        : probe(probe), mask(mask), triggers(triggers), out(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask, triggers); }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        bool first = w0->getCollisionObject() == probe;
        const btCollisionObject* other = first ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = OwnerOf(other, first ? index1 : index0).collider;
        if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        return 0;
    }
    const btCollisionObject* probe;
    uint32_t mask;
    QueryTriggers triggers;
    std::vector<Collider*>& out;
};

void FillHit(RaycastHit& hit, const btCollisionObject* object, int child, glm::vec3 point, glm::vec3 normal,
             float distance) {
    ObjectOwner owner = OwnerOf(object, child);
    hit.point = point;
    float len = glm::length(normal);
    hit.normal = len > 1e-6f ? normal / len : glm::vec3(0, 1, 0);
    hit.distance = distance;
    hit.collider = owner.collider;
    hit.node = owner.collider ? owner.collider->NodePtr() : nullptr;
    hit.rigidbody = owner.body;
}

// Unit direction and a finite length; false for a zero direction.
bool Ray(glm::vec3 direction, float& maxDistance, glm::vec3& unit) {
    float len = glm::length(direction);
    if (!(len > 1e-12f) || !std::isfinite(len)) return false;
    unit = direction / len;
    if (!(maxDistance > 0)) return false;   // also NaN
    maxDistance = std::min(maxDistance, MaxQueryDistance);
    return true;
}
}  // namespace

ObjectOwner OwnerOf(const btCollisionObject* object, int childIndex) {
    ObjectOwner owner;
    if (!object) return owner;
    switch (static_cast<ObjectKind>(object->getUserIndex())) {
        case ObjectKind::Collider:
            owner.collider = static_cast<Collider*>(object->getUserPointer());
            owner.body = owner.collider->AttachedRigidbody();
            break;
        case ObjectKind::Body: {
            owner.body = static_cast<Rigidbody*>(object->getUserPointer());
            auto& list = owner.body->Colliders();
            if (childIndex >= 0 && childIndex < static_cast<int>(list.size()))
                owner.collider = list[childIndex];
            else if (!list.empty())
                owner.collider = list.front();
            break;
        }
        case ObjectKind::None: break;
    }
    return owner;
}

PhysicsWorld::Impl::Impl(PhysicsWorld* owner) : owner(owner) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    filter = std::make_unique<LayerFilter>();
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    // Static geometry is moved by us, and we refresh its bounds then; only moving bodies need it each step.
    world->setForceUpdateAllAabbs(false);
    world->getSolverInfo().m_numIterations = 20;
    matrixVersion = Physics::MatrixVersion();
}

PhysicsWorld::Impl::~Impl() {
    // Components outlive nothing here: cut every tie so that none of them reaches back.
    for (Joint* j : std::vector<Joint*>(joints)) {
        DropJoint(j);
        j->world_ = nullptr;
    }
    joints.clear();
    for (Rigidbody* b : std::vector<Rigidbody*>(bodies)) {
        LeaveBulletWorld(b);
        for (Collider* c : b->colliders_) {
            c->body_ = nullptr;
            c->world_ = nullptr;
        }
        b->colliders_.clear();
        b->body_.reset();
        b->compound_.reset();
        b->world_ = nullptr;
    }
    bodies.clear();
    for (Collider* c : std::vector<Collider*>(standalone)) {
        RemoveObject(c->object_.get());
        c->object_.reset();
        c->world_ = nullptr;
    }
    standalone.clear();
    world.reset();
}

void PhysicsWorld::Impl::AddObject(btCollisionObject* object, int layer) {
    int group = static_cast<int>(Physics::LayerBit(layer));
    int mask = static_cast<int>(Physics::CollisionMask(layer));
    if (auto* body = btRigidBody::upcast(object))
        world->addRigidBody(body, group, mask);
    else
        world->addCollisionObject(object, group, mask);
}

void PhysicsWorld::Impl::RemoveObject(btCollisionObject* object) {
    if (!object || !object->getBroadphaseHandle()) return;
    if (auto* body = btRigidBody::upcast(object))
        world->removeRigidBody(body);
    else
        world->removeCollisionObject(object);
    ForgetContacts(object);
}

void PhysicsWorld::Impl::ForgetContacts(const btCollisionObject* object) {
    // What rested on it wakes up: it may now fall, or meet something else.
    for (const Contact& c : contacts) {
        if (c.a != object && c.b != object) continue;
        auto* other = const_cast<btCollisionObject*>(c.a == object ? c.b : c.a);
        if (!other->isStaticOrKinematicObject()) other->activate(true);
    }
    std::erase_if(contacts, [object](const Contact& c) { return c.a == object || c.b == object; });
}

void PhysicsWorld::Impl::ReaddAll() {
    for (Collider* c : standalone) {
        RemoveObject(c->object_.get());
        AddObject(c->object_.get(), c->GetNode().Layer());
    }
    for (Rigidbody* b : bodies)
        if (b->inBulletWorld_) {
            LeaveBulletWorld(b);
            EnterBulletWorld(b);
        }
}

void PhysicsWorld::Impl::Sync() {
    if (Physics::MatrixVersion() != matrixVersion) {
        matrixVersion = Physics::MatrixVersion();
        ReaddAll();
    }
    for (size_t i = 0; i < standalone.size(); ++i) {
        Collider* c = standalone[i];
        Node& node = c->GetNode();
        uint64_t version = node.TransformVersion();
        if (version == c->syncedVersion_) continue;
        glm::vec3 scale = node.LossyScale();
        if (glm::any(glm::greaterThan(glm::abs(scale - c->builtScale_), glm::vec3(1e-5f)))) {
            RefreshCollider(c);   // re-joins at the back of the list; the loop reaches it again
            --i;
            continue;
        }
        btCollisionObject* object = c->object_.get();
        object->setWorldTransform(ColliderTransform(c));
        if (object->isKinematicObject()) object->activate(true);
        world->updateSingleAabb(object);
        c->syncedVersion_ = version;
    }
    for (Rigidbody* b : bodies) {
        if (!b->inBulletWorld_) continue;
        Node& node = b->GetNode();
        uint64_t version = node.TransformVersion();
        if (version == b->syncedVersion_) continue;
        glm::vec3 scale = node.LossyScale();
        bool rescaled = false;
        for (Collider* c : b->colliders_)
            if (glm::any(glm::greaterThan(glm::abs(scale - c->builtScale_), glm::vec3(1e-5f)))) {
                BuildShape(c);
                rescaled = true;
            }
        if (rescaled) {
            RebuildBody(b);
            continue;
        }
        btRigidBody* body = b->body_.get();
        btTransform t = BodyTransform(b);
        body->setWorldTransform(t);
        if (!b->kinematic_) body->setInterpolationWorldTransform(t);   // a teleport: no sweep from the old pose
        body->activate(true);
        world->updateSingleAabb(body);
        b->syncedVersion_ = version;
    }
    BuildPendingJoints();
}

void PhysicsWorld::Impl::DispatchContacts() {
    // The pairs touching now, each with one of its manifolds, in a fixed order.
    auto& now = touching;
    now.clear();
    int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        bool touching = false;
        for (int p = 0; p < m->getNumContacts() && !touching; ++p)
            touching = m->getContactPoint(p).getDistance() < TouchDistance;
        if (!touching) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        auto sa = static_cast<uint32_t>(a->getUserIndex2()), sb = static_cast<uint32_t>(b->getUserIndex2());
        if (sa > sb) {
            std::swap(sa, sb);
            std::swap(a, b);
        }
        now.push_back({{sa, sb, a, b}, m});
    }
    std::stable_sort(now.begin(), now.end(), [](auto& x, auto& y) { return x.first < y.first; });
    now.erase(std::unique(now.begin(), now.end(), [](auto& x, auto& y) { return x.first == y.first; }), now.end());

    struct TriggerEvent {
        Weak<Collider> trigger;
        Weak<Collider> other;
        bool enter;
    };
    struct BodyEvent {
        Weak<Rigidbody> body;
        Collision collision;
    };
    std::vector<TriggerEvent> triggerEvents;
    std::vector<BodyEvent> bodyEvents;

    auto isTriggerPair = [](const Contact& c) { return !c.a->hasContactResponse() || !c.b->hasContactResponse(); };
    auto triggerEvent = [&](const Contact& c, bool enter) {
        for (auto [t, o] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}})
            if (!t->hasContactResponse()) triggerEvents.push_back({OwnerOf(t, -1).collider, OwnerOf(o, -1).collider, enter});
    };
    auto velocityAt = [](const btCollisionObject* o, const btVector3& p) {
        auto* body = btRigidBody::upcast(o);
        if (!body) return glm::vec3(0);
        glm::vec3 r = ToGlm(p - body->getCenterOfMassPosition());
        if (static_cast<ObjectKind>(o->getUserIndex()) == ObjectKind::Body) {
            auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
            if (!rb->IsKinematic()) return rb->preLinear_ + glm::cross(rb->preAngular_, r);
        }
        return ToGlm(body->getLinearVelocity()) + glm::cross(ToGlm(body->getAngularVelocity()), r);
    };
    auto bodyEvent = [&](const btPersistentManifold* m) {
        // The deepest point speaks for the contact. Manifold body 0 is A; the normal points from B to A.
        int best = 0;
        for (int p = 1; p < m->getNumContacts(); ++p)
            if (m->getContactPoint(p).getDistance() < m->getContactPoint(best).getDistance()) best = p;
        const btManifoldPoint& pt = m->getContactPoint(best);
        const btCollisionObject* m0 = m->getBody0();
        const btCollisionObject* m1 = m->getBody1();
        btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
        glm::vec3 v0 = velocityAt(m0, point), v1 = velocityAt(m1, point);
        for (int side = 0; side < 2; ++side) {
            const btCollisionObject* self = side == 0 ? m0 : m1;
            const btCollisionObject* other = side == 0 ? m1 : m0;
            if (static_cast<ObjectKind>(self->getUserIndex()) != ObjectKind::Body) continue;
            ObjectOwner mine = OwnerOf(self, side == 0 ? pt.m_index0 : pt.m_index1);
            ObjectOwner theirs = OwnerOf(other, side == 0 ? pt.m_index1 : pt.m_index0);
            Collision col;
            col.ownCollider = mine.collider;
            col.collider = theirs.collider;
            col.rigidbody = theirs.body;
            col.point = ToGlm(point);
            col.normal = ToGlm(pt.m_normalWorldOnB) * (side == 0 ? 1.0f : -1.0f);
            col.relativeVelocity = side == 0 ? v0 - v1 : v1 - v0;
            col.relativeSpeed = glm::length(col.relativeVelocity);
            bodyEvents.push_back({mine.body, col});
        }
    };

    // Merge the sorted lists: only now is a beginning, only before an end.
    size_t i = 0, j = 0;
    while (i < now.size() || j < contacts.size()) {
        if (j == contacts.size() || (i < now.size() && now[i].first < contacts[j])) {
            if (isTriggerPair(now[i].first))
                triggerEvent(now[i].first, true);
            else
                bodyEvent(now[i].second);
            ++i;
        } else if (i == now.size() || contacts[j] < now[i].first) {
            if (isTriggerPair(contacts[j])) triggerEvent(contacts[j], false);
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    contacts.clear();
    for (auto& n : now) contacts.push_back(n.first);

    for (auto& e : bodyEvents)
        if (Rigidbody* b = e.body.Get()) b->CollisionEntered.Invoke(e.collision);
    for (auto& e : triggerEvents) {
        Collider* t = e.trigger.Get();
        Collider* o = e.other.Get();
        if (!t || !o) continue;
        (e.enter ? t->TriggerEntered : t->TriggerExited).Invoke(o);
    }
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(this)) { SetGravity(gravity_); }

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    gravity_ = gravity;
    impl_->world->setGravity(ToBt(gravity));
    for (Rigidbody* b : impl_->bodies)
        if (b->inBulletWorld_ && b->useGravity_ && !b->kinematic_) {
            b->body_->setGravity(ToBt(gravity));
            b->body_->activate(true);
        }
}

void PhysicsWorld::FixedStep(float dt) {
    if (!(dt > 0)) return;
    auto& m = *impl_;
    m.Sync();
    for (Rigidbody* b : m.bodies) {
        if (!b->inBulletWorld_ || b->kinematic_) continue;
        btRigidBody* body = b->body_.get();
        if (body->isActive()) {
            body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1.0f - b->drag * dt));
            body->setAngularVelocity(body->getAngularVelocity() * std::max(0.0f, 1.0f - b->angularDrag * dt));
        }
        b->preLinear_ = ToGlm(body->getLinearVelocity());
        b->preAngular_ = ToGlm(body->getAngularVelocity());
    }
    auto& moving = m.moving;
    moving.clear();
    if (m.writeOrderDirty) {
        m.writeOrder = m.bodies;
        std::stable_sort(m.writeOrder.begin(), m.writeOrder.end(),
                         [](Rigidbody* a, Rigidbody* b) { return a->depth_ < b->depth_; });
        m.writeOrderDirty = false;
    }
    for (Rigidbody* b : m.writeOrder)
        if (b->inBulletWorld_ && !b->kinematic_ && b->body_->isActive()) moving.push_back(b);

    // Substeps hold joint limits and stacks far better than one long step. Bullet forgets
    // forces after each of its steps, so the bodies' forces go in again before each.
    int count = std::clamp(substeps, 1, 16);
    float h = dt / static_cast<float>(count);
    for (int s = 0; s < count; ++s) {
        for (Rigidbody* b : m.bodies)
            if (b->inBulletWorld_ && !b->kinematic_ && (b->force_ != glm::vec3(0) || b->torque_ != glm::vec3(0))) {
                b->body_->applyCentralForce(ToBt(b->force_));
                b->body_->applyTorque(ToBt(b->torque_));
            }
        m.world->stepSimulation(h, 0, h);
    }
    for (Rigidbody* b : m.bodies) b->force_ = b->torque_ = glm::vec3(0);
    ++steps_;

    for (Rigidbody* b : moving) m.WriteBody(b);
    for (Rigidbody* b : moving) b->syncedVersion_ = b->GetNode().TransformVersion();
    m.DispatchContacts();
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggers triggers) {
    glm::vec3 dir;
    if (!Ray(direction, maxDistance, dir)) return false;
    if (autoSyncTransforms) impl_->Sync();
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    ClosestRay cb(from, to, layerMask, triggers);
    impl_->world->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    float distance = cb.m_closestHitFraction * maxDistance;
    FillHit(hit, cb.m_collisionObject, cb.child, origin + dir * distance, ToGlm(cb.m_hitNormalWorld), distance);
    return true;
}

int PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                             uint32_t layerMask, QueryTriggers triggers) {
    hits.clear();
    glm::vec3 dir;
    if (!Ray(direction, maxDistance, dir)) return 0;
    if (autoSyncTransforms) impl_->Sync();
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    AllRays cb(layerMask, triggers);
    impl_->world->rayTest(from, to, cb);
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
    for (auto& h : cb.hits) {
        RaycastHit hit;
        float distance = h.fraction * maxDistance;
        FillHit(hit, h.object, h.child, origin + dir * distance, ToGlm(h.normal), distance);
        hits.push_back(hit);
    }
    return static_cast<int>(hits.size());
}

bool PhysicsWorld::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                              uint32_t layerMask, QueryTriggers triggers) {
    glm::vec3 dir;
    if (!Ray(direction, maxDistance, dir)) return false;
    if (!(radius > 0)) return Raycast(origin, dir, hit, maxDistance, layerMask, triggers);
    if (autoSyncTransforms) impl_->Sync();
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
    ClosestSweep cb(from.getOrigin(), to.getOrigin(), layerMask, triggers);
    impl_->world->convexSweepTest(&sphere, from, to, cb, 0);
    if (!cb.hasHit()) return false;
    FillHit(hit, cb.m_hitCollisionObject, cb.child, ToGlm(cb.m_hitPointWorld), ToGlm(cb.m_hitNormalWorld),
            cb.m_closestHitFraction * maxDistance);
    return true;
}

int PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                                QueryTriggers triggers) {
    out.clear();
    if (!(radius > 0)) return 0;
    if (autoSyncTransforms) impl_->Sync();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    Overlaps cb(&probe, layerMask, triggers, out);
    impl_->world->contactTest(&probe, cb);
    return static_cast<int>(out.size());
}

int PhysicsWorld::ObjectCount() const { return impl_->world->getNumCollisionObjects(); }

int PhysicsWorld::JointCount() const { return impl_->world->getNumConstraints(); }
