/*
 * Runs a Bullet world in step with the scene's nodes: it steps the simulation, answers rays,
 * sweeps and overlaps, and reports touches. Node poses flow into Bullet through Sync, which opens
 * a step and, while autoSyncTransforms is set, a query; after a step, poses flow back to the nodes
 * through WriteBody. Bullet objects carry a kind and a pointer that OwnerOf turns back into
 * colliders and bodies, for queries and events alike. Events are gathered into lists and sent at
 * the end of a step, when the nodes already hold their new poses.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace {
// m; longer requests, infinity included, are cut to this, so that end points and hit fractions
// stay finite.
constexpr float MaxQueryDistance = 10000;
constexpr float TouchDistance = 0.002f;   // m; closer contact points count as touching

// Pairs the broadphase keeps: the layers must meet in the matrix, and something must come of
// the pair: a dynamic body is involved, or a trigger meets something that moves.
struct LayerFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both ways must agree. An object on layer 3 has group 8, and the pair is dropped unless
        // the other's mask holds that 8 and its own mask holds the other's group.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject()) return true;
        bool trigger = !a->hasContactResponse() || !b->hasContactResponse();
        // So a trigger resting over a static collider makes no pair, while one that a kinematic
        // body enters does.
        return trigger && (a->isKinematicObject() || b->isKinematicObject());
    }
};

// The one filter for rays, sweeps and overlaps. It reads the object's group and never its mask, so
// the layer matrix has no say here; an object without contact response counts as a trigger.
bool QueryAccepts(btBroadphaseProxy* proxy, uint32_t mask, QueryTriggers triggers) {
    if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return triggers == QueryTriggers::Collide || object->hasContactResponse();
}

struct ClosestSweep final : btCollisionWorld::ClosestConvexResultCallback {
    ClosestSweep(const btVector3& from, const btVector3& to, float radius, uint32_t mask, QueryTriggers triggers)
        : ClosestConvexResultCallback(from, to), radius(radius), mask(mask), triggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // What the sphere overlaps (by more than a hair) where it starts is not in its way;
        // Bullet is not consistent there.
        if (r.m_hitFraction <= 1e-6f) {
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // The start centre's distance from the struck surface along the normal. With radius
            // 0.5, a distance of 0.4995 is a mere touch and counts as a hit, while 0.3 means the
            // sphere starts sunk in. Returning here leaves the closest fraction as it was, so hits
            // farther on still count.
            if ((m_convexFromWorld - r.m_hitPointLocal).dot(n) < radius - 1e-3f) return 1;
        }
        // For a body this index is taken as the child of its compound, which OwnerOf maps to a
        // collider. For a standalone mesh it would be a triangle's number, so the next line drops
        // it for all but bodies.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        if (static_cast<ObjectKind>(r.m_hitCollisionObject->getUserIndex()) != ObjectKind::Body) child = -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    float radius;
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
        // The probe may come as either object of the pair, so the side is worked out before
        // picking the other object and its child index.
        bool first = w0->getCollisionObject() == probe;
        const btCollisionObject* other = first ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = OwnerOf(other, first ? index1 : index0).collider;
        // Bullet calls this per contact point, so the same collider can turn up several times; the
        // search keeps it in the list once, in the order found.
        if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
        return 0;
    }
    const btCollisionObject* probe;
    uint32_t mask;
    QueryTriggers triggers;
    std::vector<Collider*>& out;
};

// Rays walk the broadphase tree front to back, cut short by the nearest hit so far, and meet
// boxes, spheres and capsules in closed form; other shapes (meshes, bodies' compounds) go
// through Bullet's own ray test. A ray that starts inside a box, sphere or capsule does not
// hit it. The mask and the trigger rule are applied to each candidate as it is reached.
struct RayCaster {
    // `t` is in metres along the unit direction and `normal` is in world space. `child` is -1
    // unless a body's compound was struck.
    struct Hit {
        const btCollisionObject* object;
        float t;
        btVector3 normal;
        int child;
    };

    btVector3 from, dir, inv;
    float best;   // the nearest hit so far, or the length
    float length;
    uint32_t mask;
    QueryTriggers triggers;
    bool all = false;   // keep every hit, do not cut the ray short
    // A null object here after the walk means the ray hit nothing.
    Hit nearest{nullptr, 0, btVector3(0, 1, 0), -1};
    // Must be set whenever `all` is true, since Report then writes to it unchecked.
    std::vector<Hit>* hits = nullptr;
    // Borrowed from the world, so its memory is reused from one ray to the next.
    std::vector<const btDbvtNode*>* stack;

    RayCaster(glm::vec3 origin, glm::vec3 unit, float len, uint32_t mask, QueryTriggers triggers,
              std::vector<const btDbvtNode*>& stack)
        : from(ToBt(origin)), dir(ToBt(unit)), best(len), length(len), mask(mask), triggers(triggers), stack(&stack) {
        // A component near zero gets a huge finite reciprocal instead of infinity. With the origin
        // exactly on a face's plane, 0 times 1e30 is 0, where 0 times infinity would be NaN and
        // spoil the comparisons in Enter.
        for (int i = 0; i < 3; ++i) inv[i] = std::abs(dir[i]) > 1e-12f ? 1.0f / dir[i] : (dir[i] < 0 ? -1e30f : 1e30f);
    }

    // Entry distance of the ray into a box of bounds, or < 0 when it misses within [0, best].
    float Enter(const btVector3& lo, const btVector3& hi) const {
        // Starting at 0 lets an origin inside the bounds enter at 0 rather than miss, and ending
        // at `best` drops bounds beyond the nearest hit. From x = 0 along +X, bounds from 2 to 3
        // give 2, but once `best` is 1.5 they give -1.
        float t0 = 0, t1 = best;
        for (int i = 0; i < 3; ++i) {
            float a = (lo[i] - from[i]) * inv[i], b = (hi[i] - from[i]) * inv[i];
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1) return -1;
        }
        return t0;
    }

    // Depth first, with its own stack instead of recursion. `best` is not reset, so walking a
    // second tree with the same caster profits from hits found in the first.
    void Walk(const btDbvtNode* root) {
        if (!root) return;
        auto& st = *stack;
        st.clear();
        if (Enter(root->volume.Mins(), root->volume.Maxs()) < 0) return;
        st.push_back(root);
        while (!st.empty()) {
            const btDbvtNode* node = st.back();
            st.pop_back();
            if (node->isleaf()) {
                // Tested again on leaving the stack, because `best` may have shrunk since the leaf
                // was pushed.
                if (Enter(node->volume.Mins(), node->volume.Maxs()) >= 0)
                    Leaf(static_cast<btBroadphaseProxy*>(node->data));
                continue;
            }
            float a = Enter(node->childs[0]->volume.Mins(), node->childs[0]->volume.Maxs());
            float b = Enter(node->childs[1]->volume.Mins(), node->childs[1]->volume.Maxs());
            // The nearer child goes on top, so it is searched first.
            if (a >= 0 && b >= 0) {
                st.push_back(a < b ? node->childs[1] : node->childs[0]);
                st.push_back(a < b ? node->childs[0] : node->childs[1]);
            } else if (a >= 0) {
                st.push_back(node->childs[0]);
            } else if (b >= 0) {
                st.push_back(node->childs[1]);
            }
        }
    }

    // In single mode only a strictly nearer hit wins, so the first found stays on a tie, and the
    // smaller `best` prunes the rest of the walk. With `all` set, `best` stays at the full length
    // and nothing is pruned.
    void Report(const btCollisionObject* object, float t, const btVector3& normal, int child) {
        if (all) {
            hits->push_back({object, t, normal, child});
        } else if (t < best) {
            best = t;
            nearest = {object, t, normal, child};
        }
    }

    void Leaf(btBroadphaseProxy* proxy) {
        if (!QueryAccepts(proxy, mask, triggers)) return;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& xf = object->getWorldTransform();
        // Into the object's own space. The transform is a pure rotation and shift, so `d` keeps
        // unit length, and the `t` found there is also the world distance.
        btVector3 o = xf.invXform(from);
        btVector3 d = xf.getBasis().transpose() * dir;
        float t;
        btVector3 n;
        switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            // Bullet stores a box shrunk by its collision margin; the extents with margin are the
            // true size.
            if (Box(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t, n))
                Report(object, t, xf.getBasis() * n, -1);
            return;
        case SPHERE_SHAPE_PROXYTYPE:
            if (Sphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape*>(shape)->getRadius(), t, n))
                Report(object, t, xf.getBasis() * n, -1);
            return;
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(shape);
            if (Capsule(o, d, c->getUpAxis(), c->getHalfHeight(), c->getRadius(), t, n))
                Report(object, t, xf.getBasis() * n, -1);
            return;
        }
        default: Other(object, shape, xf); return;
        }
    }

    // A hit exactly at `best` passes here, but Report still prefers the earlier one.
    bool InRange(float t) const { return t >= 0 && t <= (all ? length : best); }

    // Cuts the ray against three pairs of faces, keeping the latest entry and the earliest exit.
    // With half extents of 1, a ray from (-3, 0, 0) along +X enters the X pair at 2 and leaves at
    // 4; Y and Z are parallel and contain it, so t is 2 and the normal is (-1, 0, 0).
    bool Box(const btVector3& o, const btVector3& d, const btVector3& half, float& t, btVector3& n) const {
        float t0 = -1e30f, t1 = 1e30f;
        int axis = -1;
        float side = 0;
        for (int i = 0; i < 3; ++i) {
            if (std::abs(d[i]) < 1e-12f) {
                // Parallel to this pair of faces: from outside them the ray can never come between
                // them, and from inside they set no bound.
                if (o[i] < -half[i] || o[i] > half[i]) return false;
                continue;
            }
            float a = (-half[i] - o[i]) / d[i], b = (half[i] - o[i]) / d[i];
            float s = -1;   // entering through the low face
            if (a > b) {
                std::swap(a, b);
                s = 1;
            }
            if (a > t0) {
                t0 = a;
                axis = i;
                side = s;
            }
            t1 = std::min(t1, b);
            if (t0 > t1) return false;
        }
        if (axis < 0 || t0 < 0 || !InRange(t0)) return false;   // starts inside, or out of reach
        t = t0;
        n = btVector3(0, 0, 0);
        n[axis] = side;
        return true;
    }

    // Solves |oc + d·t|² = r² for a unit `d` and takes the nearer root. From (-3, 0, 0) along +X
    // at a sphere of radius 1 about the origin, b is -3, c is 8 and disc is 1, so t = 3 - 1 = 2.
    bool Sphere(const btVector3& o, const btVector3& d, const btVector3& centre, float r, float& t,
                btVector3& n) const {
        btVector3 oc = o - centre;
        float c = oc.length2() - r * r;
        if (c <= 0) return false;   // starts inside
        float b = oc.dot(d);
        // The start is outside by now, so a ray not heading toward the centre cannot reach the
        // sphere.
        if (b >= 0) return false;
        float disc = b * b - c;
        if (disc < 0) return false;
        t = -b - std::sqrt(disc);
        if (!InRange(t)) return false;
        n = (oc + d * t) / r;
        return true;
    }

    // Tests the endless cylinder round the axis first, with the part along `up` removed, then the
    // sphere at each end, and keeps the nearest hit. `h` is half the straight part, without the
    // caps. With h = 1 and r = 0.5 about Y, a ray from (-3, 0, 0) along +X meets the side at 2.5
    // and misses both end spheres.
    bool Capsule(const btVector3& o, const btVector3& d, int up, float h, float r, float& t, btVector3& n) const {
        btVector3 o2 = o, d2 = d;
        o2[up] = 0;
        d2[up] = 0;
        float c = o2.length2() - r * r;
        if (c <= 0 && std::abs(o[up]) <= h) return false;   // inside the straight part
        float found = 1e30f;
        float a = d2.length2();
        // A ray along the axis has no sideways part to divide by; only the caps can stop it.
        if (a > 1e-12f) {
            float b = o2.dot(d2);
            float disc = b * b - a * c;
            if (disc >= 0) {
                float tc = (-b - std::sqrt(disc)) / a;
                // A cylinder hit above or below the straight part is not on the capsule, so it is
                // left for the caps to decide.
                if (tc >= 0 && std::abs(o[up] + d[up] * tc) <= h && InRange(tc)) {
                    found = tc;
                    n = (o2 + d2 * tc) / r;
                }
            }
        }
        for (float end : {-h, h}) {
            btVector3 centre(0, 0, 0);
            centre[up] = end;
            btVector3 oc = o - centre;
            if (oc.length2() <= r * r) return false;   // inside a cap
            float ts;
            btVector3 ns;
            // The end spheres lie within the endless cylinder, so a side hit already found is
            // never farther than theirs and keeps its place.
            if (Sphere(o, d, centre, r, ts, ns) && ts < found) {
                found = ts;
                n = ns;
            }
        }
        if (found >= 1e30f) return false;
        t = found;
        return true;
    }

    // Everything else through Bullet: meshes, compounds of bodies.
    struct Bridge final : btCollisionWorld::RayResultCallback {
        Bridge(RayCaster& caster, uint32_t mask, QueryTriggers triggers)
            : caster(caster), mask(mask), triggers(triggers) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask, triggers); }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            if (static_cast<ObjectKind>(r.m_collisionObject->getUserIndex()) != ObjectKind::Body) child = -1;
            // Bullet's fraction runs over the whole ray, from its start to `dir` times `length`,
            // so multiplying by the length gives metres, comparable with the closed-form hits.
            caster.Report(r.m_collisionObject, r.m_hitFraction * caster.length, n, child);
            // Lowering the fraction lets Bullet skip whatever is farther. With `all` set it stays
            // at 1, so no hit hides another.
            if (!caster.all) m_closestHitFraction = r.m_hitFraction;
            return m_closestHitFraction;
        }
        RayCaster& caster;
        uint32_t mask;
        QueryTriggers triggers;
    };

    void Other(btCollisionObject* object, const btCollisionShape* shape, const btTransform& xf) {
        btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), from + dir * length);
        Bridge cb(*this, mask, triggers);
        // Tells Bullet of the nearest hit so far: with `best` 25 on a ray of 100 it starts at 0.25
        // and ignores the rest. The length is above zero, since Ray refuses any other.
        cb.m_closestHitFraction = all ? 1.0f : best / length;
        btCollisionWorld::rayTestSingle(a, b, object, shape, xf, cb);
    }
};

void FillHit(RaycastHit& hit, const btCollisionObject* object, int child, glm::vec3 point, glm::vec3 normal,
             float distance) {
    ObjectOwner owner = OwnerOf(object, child);
    hit.point = point;
    float len = glm::length(normal);
    // A normal too short to normalise becomes straight up rather than NaN.
    hit.normal = len > 1e-6f ? normal / len : glm::vec3(0, 1, 0);
    hit.distance = distance;
    hit.collider = owner.collider;
    hit.node = owner.collider ? owner.collider->NodePtr() : nullptr;
    hit.rigidbody = owner.body;
}

// Unit direction and a finite length; false for a zero direction.
bool Ray(glm::vec3 direction, float& maxDistance, glm::vec3& unit) {
    float len = glm::length(direction);
    // Written as a negated comparison so that NaN fails as well. On success the caller's
    // `maxDistance` has been clipped in place, and the clipped value is the one to cast with.
    if (!(len > 1e-12f) || !std::isfinite(len)) return false;
    unit = direction / len;
    if (!(maxDistance > 0)) return false;   // also NaN
    maxDistance = std::min(maxDistance, MaxQueryDistance);
    return true;
}
}   // namespace

// The user index says which type the user pointer may be cast to. A body's child index is used
// straight in Colliders(), so the compound's children must stand in that same order. An index out
// of range, such as -1, yields the first collider, and a body without colliders yields a null one.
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
    // The world keeps plain pointers to the four parts made above, so they must outlive it; being
    // declared before it, they are destroyed after it.
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    filter = std::make_unique<LayerFilter>();
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    // Static geometry is moved by us, and we refresh its bounds then; only moving bodies need it each step.
    world->setForceUpdateAllAabbs(false);
    // One simulation step per fixed step (see `substeps`), solved in eight sweeps: enough for
    // limbs, doors and a few boxes at rest (each further sweep adds some 4 % to a ragdoll fall).
    world->getSolverInfo().m_numIterations = 8;
    // Objects take their masks from the matrix as they join, so a new world starts level with it
    // and needs no ReaddAll in its first Sync.
    matrixVersion = Physics::MatrixVersion();
}

PhysicsWorld::Impl::~Impl() {
    // Components outlive nothing here: cut every tie so that none of them reaches back.
    for (Joint* j : std::vector<Joint*>(joints)) {
        // Joints go before bodies, because a constraint refers to both of its bodies and must
        // leave the world while they exist.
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
    // Dropped by hand, because `filter` is declared after `world` and would otherwise be destroyed
    // first, while the pair cache still points to it.
    world.reset();
}

// The group and mask are fixed in the broadphase proxy at this moment. A later change of layer or
// matrix therefore shows only once the object is taken out and added again.
void PhysicsWorld::Impl::AddObject(btCollisionObject* object, int layer) {
    int group = static_cast<int>(Physics::LayerBit(layer));
    int mask = static_cast<int>(Physics::CollisionMask(layer));
    // Rigid bodies need their own call: it also enters them among the bodies the world simulates.
    if (auto* body = btRigidBody::upcast(object))
        world->addRigidBody(body, group, mask);
    else
        world->addCollisionObject(object, group, mask);
}

void PhysicsWorld::Impl::RemoveObject(btCollisionObject* object) {
    // Without a broadphase handle the object is not in the world, so removing it twice, or passing
    // null, does nothing.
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
    // `contacts` holds bare pointers that the next DispatchContacts reads, so entries of a removed
    // object cannot stay. A pair erased here sends no exit event, and if the object returns still
    // touching, the pair counts as a new beginning.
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

// Carries changes made to the nodes into Bullet. Unchanged transforms are skipped by comparing
// versions, so calling it before each query costs little when nothing moved.
void PhysicsWorld::Impl::Sync() {
    if (Physics::MatrixVersion() != matrixVersion) {
        matrixVersion = Physics::MatrixVersion();
        ReaddAll();
    }
    // watch[i] describes standalone[i]; the two lists must be kept in the same order.
    for (size_t i = 0; i < watch.size(); ++i) {
        uint64_t version = watch[i].node->TransformVersion();
        if (version == watch[i].version) continue;
        Collider* c = standalone[i];
        Node& node = c->GetNode();
        glm::vec3 scale = node.LossyScale();
        // Scale is built into the shape, and a Bullet transform cannot carry it, so a change
        // beyond 1e-5 on an axis needs a new shape rather than a new pose.
        if (glm::any(glm::greaterThan(glm::abs(scale - c->builtScale_), glm::vec3(1e-5f)))) {
            RefreshCollider(c);   // re-joins at the back of the list; the loop reaches it again
            // Another collider has moved into this slot. At i = 0 the unsigned value wraps round
            // and the loop's increment brings it back to 0, so that one is not passed over.
            --i;
            continue;
        }
        btCollisionObject* object = c->object_.get();
        object->setWorldTransform(ColliderTransform(c));
        if (object->isKinematicObject()) object->activate(true);
        // The world refreshes bounds by itself for active objects only. A moved static one must be
        // done here, or rays and pairs would still look for it at its old place.
        world->updateSingleAabb(object);
        watch[i].version = version;
    }
    for (Rigidbody* b : bodies) {
        if (!b->inBulletWorld_) continue;
        Node& node = b->GetNode();
        uint64_t version = node.TransformVersion();
        // FixedStep stores the version left by its own writes, so a difference here means that
        // something else moved the node.
        if (version == b->syncedVersion_) continue;
        glm::vec3 scale = node.LossyScale();
        bool rescaled = false;
        for (Collider* c : b->colliders_)
            if (glm::any(glm::greaterThan(glm::abs(scale - c->builtScale_), glm::vec3(1e-5f)))) {
                BuildShape(c);
                rescaled = true;
            }
        // All the shapes are renewed first, so one rebuild of the body serves every collider that
        // changed.
        if (rescaled) {
            RebuildBody(b);
            continue;
        }
        btRigidBody* body = b->body_.get();
        btTransform t = BodyTransform(b);
        body->setWorldTransform(t);
        // A kinematic body keeps its old interpolation transform, which FixedStep reads as the
        // start of its glide.
        if (!b->kinematic_) body->setInterpolationWorldTransform(t);   // a teleport: no sweep from the old pose
        body->activate(true);
        world->updateSingleAabb(body);
        b->syncedVersion_ = version;
    }
    // Comes last, since BuildJoint uses the Bullet bodies and centre offsets as they stand after
    // any rebuild above.
    BuildPendingJoints();
}

// Compares the pairs touching now with `contacts`, the list left by the previous step, and turns
// the differences into events. Nothing is sent until the comparison is over, because a listener
// may remove objects and so change the very lists being read.
void PhysicsWorld::Impl::DispatchContacts() {
    // The pairs touching now, each with one of its manifolds, in a fixed order.
    auto& now = touching;
    now.clear();
    int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        // A manifold can exist while its objects are still apart, so its points decide: a gap of
        // 1.5 mm counts as touching, one of 3 mm does not.
        bool touching = false;
        for (int p = 0; p < m->getNumContacts() && !touching; ++p)
            touching = m->getContactPoint(p).getDistance() < TouchDistance;
        if (!touching) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        auto sa = static_cast<uint32_t>(a->getUserIndex2()), sb = static_cast<uint32_t>(b->getUserIndex2());
        // The lower serial goes first, so a pair has one key whichever way Bullet stored it. The
        // manifold keeps its own order, which is why bodyEvent reads its objects from there.
        // Sorting by serial rather than by address also keeps the order of events repeatable.
        if (sa > sb) {
            std::swap(sa, sb);
            std::swap(a, b);
        }
        now.push_back({{sa, sb, a, b}, m});
    }
    std::stable_sort(now.begin(), now.end(), [](auto& x, auto& y) { return x.first < y.first; });
    // A pair can have several manifolds, for instance through several children of a compound. The
    // stable sort left them in manifold order, and the first one stays.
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
        // Both sides are tried, so two triggers that meet each get an event, while a trigger and a
        // solid give one.
        for (auto [t, o] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}})
            if (!t->hasContactResponse())
                triggerEvents.push_back({OwnerOf(t, -1).collider, OwnerOf(o, -1).collider, enter});
    };
    // Velocity of the point `p` on an object: v + ω × r, with r measured from the centre of mass.
    // Objects that are not rigid bodies count as still.
    auto velocityAt = [](const btCollisionObject* o, const btVector3& p) {
        auto* body = btRigidBody::upcast(o);
        if (!body) return glm::vec3(0);
        glm::vec3 r = ToGlm(p - body->getCenterOfMassPosition());
        if (static_cast<ObjectKind>(o->getUserIndex()) == ObjectKind::Body) {
            auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
            // By now the solver has changed Bullet's velocities, and a ball that struck the floor
            // at 5 m/s may already be at rest. The values FixedStep saved before simulating still
            // give the speed of the impact; it saves none for kinematic bodies, which use Bullet's
            // own below.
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
            // Only a body has listeners for collisions. When two bodies meet, both sides get past
            // this line and each hears of the contact from its own point of view.
            if (static_cast<ObjectKind>(self->getUserIndex()) != ObjectKind::Body) continue;
            ObjectOwner mine = OwnerOf(self, side == 0 ? pt.m_index0 : pt.m_index1);
            ObjectOwner theirs = OwnerOf(other, side == 0 ? pt.m_index1 : pt.m_index0);
            Collision col;
            col.ownCollider = mine.collider;
            col.collider = theirs.collider;
            col.rigidbody = theirs.body;
            col.point = ToGlm(point);
            col.normal = ToGlm(pt.m_normalWorldOnB) * (side == 0 ? 1.0f : -1.0f);
            // If body 0 falls at (0, -5, 0) onto something still, it hears (0, -5, 0) and the
            // other hears (0, 5, 0); the speed is 5 for both.
            col.relativeVelocity = side == 0 ? v0 - v1 : v1 - v0;
            col.relativeSpeed = glm::length(col.relativeVelocity);
            bodyEvents.push_back({mine.body, col});
        }
    };

    // Merge the sorted lists: only now is a beginning, only before an end.
    size_t i = 0, j = 0;
    while (i < now.size() || j < contacts.size()) {
        // With pairs 1-2 and 3-4 now and 1-2 and 2-5 before, 1-2 matches and both lists move on,
        // 2-5 is the smaller and has ended, and then 3-4 has begun. Both lists must be sorted by
        // the same key for this to work.
        if (j == contacts.size() || (i < now.size() && now[i].first < contacts[j])) {
            if (isTriggerPair(now[i].first))
                triggerEvent(now[i].first, true);
            else
                bodyEvent(now[i].second);
            ++i;
        } else if (i == now.size() || contacts[j] < now[i].first) {
            // Solid pairs end silently; only triggers report an exit.
            if (isTriggerPair(contacts[j])) triggerEvent(contacts[j], false);
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    // Replaced before any listener runs, so that an object removed by a listener is erased from
    // the new list by ForgetContacts.
    contacts.clear();
    for (auto& n : now) contacts.push_back(n.first);

    // Collisions are sent before triggers. An earlier listener may have destroyed the body, in
    // which case its event is dropped.
    for (auto& e : bodyEvents)
        if (Rigidbody* b = e.body.Get()) b->CollisionEntered.Invoke(e.collision);
    for (auto& e : triggerEvents) {
        Collider* t = e.trigger.Get();
        Collider* o = e.other.Get();
        // Both colliders must still exist, as a trigger event says nothing without its partner.
        if (!t || !o) continue;
        (e.enter ? t->TriggerEntered : t->TriggerExited).Invoke(o);
    }
}

// Bullet starts with a gravity of its own, so ours is handed over at once.
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(this)) { SetGravity(gravity_); }

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    gravity_ = gravity;
    impl_->world->setGravity(ToBt(gravity));
    for (Rigidbody* b : impl_->bodies)
        if (b->inBulletWorld_ && b->useGravity_ && !b->kinematic_) {
            // Bullet copies the world's gravity into a body when it is added, so those already
            // inside need the new value one by one. They are woken too, or a sleeping body would
            // hang where it is.
            b->body_->setGravity(ToBt(gravity));
            b->body_->activate(true);
        }
}

// Advances the world by `dt` seconds: nodes into Bullet, drag, substeps, poses back to the nodes,
// then events. A zero, negative or NaN `dt` does nothing, and pending forces stay for the next
// step.
void PhysicsWorld::FixedStep(float dt) {
    if (!(dt > 0)) return;
    auto& m = *impl_;
    m.Sync();
    for (Rigidbody* b : m.bodies) {
        if (!b->inBulletWorld_ || b->kinematic_) continue;
        btRigidBody* body = b->body_.get();
        if (body->isActive()) {
            // With a drag of 0.5 and a step of 0.02 s the speed is multiplied by 0.99. The floor
            // of 0 keeps a drag above 1/dt from turning the motion round.
            body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1.0f - b->drag * dt));
            body->setAngularVelocity(body->getAngularVelocity() * std::max(0.0f, 1.0f - b->angularDrag * dt));
        }
        // Saved after drag and before the solver runs, for the impact speeds in DispatchContacts.
        b->preLinear_ = ToGlm(body->getLinearVelocity());
        b->preAngular_ = ToGlm(body->getAngularVelocity());
    }
    auto& moving = m.moving;
    moving.clear();
    if (m.writeOrderDirty) {
        // Parents are written before children, because moving a parent's node carries its children
        // along; a child written afterwards ends at its own simulated pose. The order is rebuilt
        // only when marked dirty.
        m.writeOrder = m.bodies;
        std::stable_sort(m.writeOrder.begin(), m.writeOrder.end(),
                         [](Rigidbody* a, Rigidbody* b) { return a->depth_ < b->depth_; });
        m.writeOrderDirty = false;
    }
    // Chosen before simulating, so a body that falls asleep during the step still has its final
    // pose written.
    for (Rigidbody* b : m.writeOrder)
        if (b->inBulletWorld_ && !b->kinematic_ && b->body_->isActive()) moving.push_back(b);

    // Substeps hold stacks and fast contacts better than one long step (joint limits hold in
    // one: they act before they are reached, see Joint.cpp). Bullet forgets
    // forces after each of its steps, so the bodies' forces go in again before each.
    // Kinematic things (bodies, controllers) travel from where the last step left them to where
    // their nodes are now in even parts, so that each substep sees their true speed.
    int count = std::clamp(substeps, 1, 16);
    float h = dt / static_cast<float>(count);
    auto& glide = m.glide;
    glide.clear();
    auto addGlide = [&](btCollisionObject* object) {
        auto* body = btRigidBody::upcast(object);
        if (!body || !body->isKinematicObject()) return;
        const btTransform& a = body->getInterpolationWorldTransform();
        const btTransform& b = body->getWorldTransform();
        // Things that did not move are left out, so the substeps touch only what travels.
        if (a.getOrigin() != b.getOrigin() || a.getRotation() != b.getRotation()) glide.push_back({body, a, b});
    };
    for (Collider* c : m.standalone) addGlide(c->object_.get());
    for (Rigidbody* b : m.bodies)
        if (b->inBulletWorld_) addGlide(b->body_.get());
    for (int s = 0; s < count; ++s) {
        // With four substeps this runs 0.25, 0.5, 0.75, 1, so the last one ends exactly at the
        // node's pose.
        float f = static_cast<float>(s + 1) / static_cast<float>(count);
        for (auto& g : glide)
            g.body->setWorldTransform(btTransform(g.from.getRotation().slerp(g.to.getRotation(), f),
                                                  g.from.getOrigin().lerp(g.to.getOrigin(), f)));
        for (Rigidbody* b : m.bodies) {
            if (!b->inBulletWorld_ || b->kinematic_) continue;
            btRigidBody* body = b->body_.get();
            if (b->force_ != glm::vec3(0) || b->torque_ != glm::vec3(0)) {
                body->applyCentralForce(ToBt(b->force_));
                body->applyTorque(ToBt(b->torque_));
            }
            // A light limb squeezed between heavy ones must not spin up without bound.
            btScalar spin = body->getAngularVelocity().length();
            // The whole vector is scaled, which keeps the axis of the spin: at a limit of 50 a
            // spin of 100 is halved.
            if (spin > b->maxAngularVelocity && spin > 0)
                body->setAngularVelocity(body->getAngularVelocity() * (b->maxAngularVelocity / spin));
        }
        // Zero as the substep limit makes Bullet advance by exactly `h`, with no remainder carried
        // over to the next call.
        m.world->stepSimulation(h, 0, h);
    }
    // Cleared after the last substep, so a force acts through the whole step and then ends. What a
    // listener adds during the events below counts for the next step.
    for (Rigidbody* b : m.bodies) b->force_ = b->torque_ = glm::vec3(0);
    ++steps_;

    for (Rigidbody* b : moving) m.WriteBody(b);
    // A loop of its own, because writing one body can change the version of another. Recording all
    // of them after the last write keeps the next Sync from taking the step's own results for
    // teleports.
    for (Rigidbody* b : moving) b->syncedVersion_ = b->GetNode().TransformVersion();
    m.DispatchContacts();
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

// `hit` is filled only on success and otherwise left as it was. With autoSyncTransforms off, the
// ray meets things where the last Sync or step put them.
bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggers triggers) {
    glm::vec3 dir;
    if (!Ray(direction, maxDistance, dir)) return false;
    if (autoSyncTransforms) impl_->Sync();
    RayCaster ray(origin, dir, maxDistance, layerMask, triggers, impl_->rayStack);
    // Bullet's broadphase holds its objects in two trees, and the ray has to go through both.
    for (auto& set : impl_->broadphase->m_sets) ray.Walk(set.m_root);
    if (!ray.nearest.object) return false;
    float t = ray.nearest.t;
    FillHit(hit, ray.nearest.object, ray.nearest.child, origin + dir * t, ToGlm(ray.nearest.normal), t);
    return true;
}

int PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                             uint32_t layerMask, QueryTriggers triggers) {
    // Cleared before any check, so a refused direction or length leaves an empty list rather than
    // old hits.
    hits.clear();
    glm::vec3 dir;
    if (!Ray(direction, maxDistance, dir)) return 0;
    if (autoSyncTransforms) impl_->Sync();
    std::vector<RayCaster::Hit> found;
    RayCaster ray(origin, dir, maxDistance, layerMask, triggers, impl_->rayStack);
    ray.all = true;
    ray.hits = &found;
    for (auto& set : impl_->broadphase->m_sets) ray.Walk(set.m_root);
    // The walk goes only roughly from near to far, as bounds can overlap, so the hits need
    // sorting; equal distances keep the order in which they were found.
    std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.t < b.t; });
    for (auto& h : found) {
        RaycastHit hit;
        FillHit(hit, h.object, h.child, origin + dir * h.t, ToGlm(h.normal), h.t);
        hits.push_back(hit);
    }
    return static_cast<int>(hits.size());
}

bool PhysicsWorld::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, RaycastHit& hit, float maxDistance,
                              uint32_t layerMask, QueryTriggers triggers) {
    glm::vec3 dir;
    if (!Ray(direction, maxDistance, dir)) return false;
    // A radius of zero, below zero or NaN makes this a plain ray.
    if (!(radius > 0)) return Raycast(origin, dir, hit, maxDistance, layerMask, triggers);
    if (autoSyncTransforms) impl_->Sync();
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
    ClosestSweep cb(from.getOrigin(), to.getOrigin(), radius, layerMask, triggers);
    impl_->world->convexSweepTest(&sphere, from, to, cb, 0);
    if (!cb.hasHit()) return false;
    // The distance is how far the sphere's centre travels, not how far the struck point lies: a
    // sphere of radius 0.5 sent straight at a wall 3 m away reports about 2.5.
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
    // A passing object that is never added to the world: contactTest only compares it with what is
    // there, and it ends with this call, as does its shape.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    Overlaps cb(&probe, layerMask, triggers, out);
    impl_->world->contactTest(&probe, cb);
    return static_cast<int>(out.size());
}

// Bodies and standalone colliders together; a body counts once however many colliders it has.
int PhysicsWorld::ObjectCount() const { return impl_->world->getNumCollisionObjects(); }

// Joints still waiting to be built are not counted, as their constraint joins the world only in
// BuildJoint.
int PhysicsWorld::JointCount() const { return impl_->world->getNumConstraints(); }
