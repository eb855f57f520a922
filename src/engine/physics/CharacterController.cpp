#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Time.h"

namespace {
constexpr glm::vec3 Up{0, 1, 0};
constexpr int SlideIterations = 4;

// What the capsule may run into: solid, static or kinematic things (other controllers too) on
// layers its own layer meets, outside its own node subtree.
bool Blocks(const btCollisionObject* object, const btCollisionObject* self, uint32_t mask, const Node* root) {
    if (object == self || !object->hasContactResponse() || !object->isStaticOrKinematicObject()) return false;
    if (!(GroupBits(object) & mask)) return false;
    ObjectOwner owner = OwnerOf(object, -1);
    const Node* node = owner.collider ? owner.collider->NodePtr() : owner.body ? owner.body->NodePtr() : nullptr;
    return !node || !node->IsChildOf(root);
}

// Everything that may block the capsule anywhere along one move, found once.
struct Gather final : btBroadphaseAabbCallback {
    Gather(std::vector<btCollisionObject*>& out, const btCollisionObject* self, uint32_t mask, const Node* root)
        : out(out), self(self), mask(mask), root(root) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (Blocks(object, self, mask, root)) out.push_back(object);
        return true;
    }
    std::vector<btCollisionObject*>& out;
    const btCollisionObject* self;
    uint32_t mask;
    const Node* root;
};

bool Overlap(const btVector3& lo, const btVector3& hi, const btCollisionObject* object) {
    const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    return proxy && TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax);
}

struct Sweep final : btCollisionWorld::ClosestConvexResultCallback {
    Sweep(const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), dir((to - from).normalized()) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(dir) > -1e-4f) return 1;   // grazing or moving away: not in the way
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    btVector3 dir;
};

struct Penetration final : btCollisionWorld::ContactResultCallback {
    explicit Penetration(const btCollisionObject* self) : self(self) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float depth = -cp.getDistance();
        if (depth <= deepest) return 0;
        deepest = depth;
        // The normal points from B toward A: the way out for A.
        glm::vec3 n = ToGlm(cp.m_normalWorldOnB);
        push = w0->getCollisionObject() == self ? n : -n;
        return 0;
    }
    const btCollisionObject* self;
    float deepest = 1e-4f;
    glm::vec3 push{0};
};

struct Hit {
    bool hit = false;
    float distance = 0;
    glm::vec3 normal{0}, point{0};
};

// One move of the capsule, holding what every pass needs.
struct Mover {
    const btConvexShape& shape;
    const std::vector<btCollisionObject*>& candidates;
    float skin, cosLimit, halfStraight;   // halfStraight: centre to a cap's centre
    uint32_t flags = CollisionNone;
    bool lowHit = false;   // sliding met something below the lower cap's centre

    Hit Cast(glm::vec3 from, glm::vec3 motion) const {
        Hit h;
        float len = glm::length(motion);
        if (len < 1e-7f) return h;
        btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(from + motion));
        btVector3 lo0, hi0, lo1, hi1;
        shape.getAabb(a, lo0, hi0);
        shape.getAabb(b, lo1, hi1);
        lo0.setMin(lo1);
        hi0.setMax(hi1);
        Sweep cb(a.getOrigin(), b.getOrigin());
        for (btCollisionObject* o : candidates)
            if (Overlap(lo0, hi0, o))
                btCollisionWorld::objectQuerySingle(&shape, a, b, o, o->getCollisionShape(), o->getWorldTransform(), cb,
                                                    0);
        if (!cb.hasHit()) return h;
        h.hit = true;
        h.distance = cb.m_closestHitFraction * len;
        h.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
        h.point = ToGlm(cb.m_hitPointWorld);
        return h;
    }

    // How far along the motion to stop so that the skin is kept along the surface normal.
    float Stop(const Hit& h, glm::vec3 dir) const {
        float facing = std::max(-glm::dot(dir, h.normal), 1e-3f);
        return std::max(0.0f, h.distance - std::min(h.distance, skin / facing));
    }

    void Touch(const Hit& h, glm::vec3 centre) {
        if (h.point.y < centre.y - halfStraight)
            flags |= CollisionBelow;
        else if (h.point.y > centre.y + halfStraight)
            flags |= CollisionAbove;
        else
            flags |= CollisionSides;
    }

    // The face under a contact, not the rounded normal an edge gives: a short ray down just
    // past the contact, away from the capsule's axis.
    glm::vec3 Surface(const Hit& h, glm::vec3 centre) const {
        glm::vec3 away = h.point - centre;
        away.y = 0;
        float len = glm::length(away);
        away = len > 1e-5f ? away / len : glm::vec3(0);
        glm::vec3 from = h.point + away * 0.01f + Up * 0.05f;
        btVector3 a = ToBt(from), b = ToBt(from - Up * 0.1f);
        btVector3 lo = b, hi = a;
        btCollisionWorld::ClosestRayResultCallback cb(a, b);
        btTransform ta(btQuaternion::getIdentity(), a), tb(btQuaternion::getIdentity(), b);
        for (btCollisionObject* o : candidates)
            if (Overlap(lo, hi, o))
                btCollisionWorld::rayTestSingle(ta, tb, o, o->getCollisionShape(), o->getWorldTransform(), cb);
        return cb.hasHit() ? glm::normalize(ToGlm(cb.m_hitNormalWorld)) : h.normal;
    }

    bool Walkable(glm::vec3 normal) const { return normal.y >= cosLimit - 1e-4f; }

    // Collide and slide along `motion`; faces too steep to stand on act as upright walls.
    void Slide(glm::vec3& p, glm::vec3 motion) {
        glm::vec3 original = motion;
        glm::vec3 planes[SlideIterations];
        int planeCount = 0;
        for (int i = 0; i < SlideIterations; ++i) {
            float len = glm::length(motion);
            if (len < 1e-6f) break;
            glm::vec3 dir = motion / len;
            Hit h = Cast(p, motion);
            if (!h.hit) {
                p += motion;
                break;
            }
            float go = Stop(h, dir);
            p += dir * go;
            Touch(h, p);
            lowHit = lowHit || h.point.y < p.y - halfStraight;
            glm::vec3 n = h.normal;
            if (!Walkable(n)) {
                n.y = 0;   // too steep to climb: it is a wall
                float nl = glm::length(n);
                n = nl > 1e-4f ? n / nl : h.normal;
            }
            motion = dir * (len - go);
            motion -= n * glm::dot(motion, n);
            planes[planeCount++] = n;
            for (int k = 0; k + 1 < planeCount; ++k)
                if (glm::dot(motion, planes[k]) < 0) {
                    // Into an earlier plane as well: run along the crease of the two.
                    glm::vec3 crease = glm::cross(planes[k], n);
                    float cl = glm::length(crease);
                    motion = cl > 1e-4f ? crease / cl * glm::dot(motion, crease / cl) : glm::vec3(0);
                    break;
                }
            if (glm::dot(motion, original) <= 0) break;   // never back the way we came
        }
    }

    struct Ground {
        bool found = false;
        bool walkable = true;
        float height = 0;   // of the contact
    };

    // Down by `distance`, reaching a little further to find (and stand on) the ground.
    Ground Settle(glm::vec3& p, float distance) {
        Ground g;
        float reach = distance + 2 * skin;
        Hit h = Cast(p, -Up * reach);
        if (!h.hit) {
            p -= Up * distance;
            return g;
        }
        // Down to a skin above it; back up to the skin when sliding left it closer to ground
        // it stands on (never up along an edge or a steep face: that would be climbing).
        float facing = std::max(h.normal.y, 1e-3f);
        float go = h.distance - skin / facing;
        go = Walkable(h.normal) ? std::max(go, -skin) : std::max(go, 0.0f);
        p -= Up * go;
        Touch(h, p);
        g.found = true;
        g.walkable = Walkable(Surface(h, p));
        g.height = h.point.y;
        return g;
    }

    void Lift(glm::vec3& p, float distance, float& done) {
        done = 0;
        if (distance <= 0) return;
        Hit h = Cast(p, Up * distance);
        if (!h.hit) {
            done = distance;
        } else {
            done = Stop(h, Up);
            Touch(h, p + Up * done);
        }
        p += Up * done;
    }
};

// Out of anything the capsule overlaps, a few pushes at most.
glm::vec3 Depenetrate(btCollisionWorld& world, btCollisionObject* self, glm::vec3 centre,
                      const std::vector<btCollisionObject*>& candidates, float shrink) {
    for (int i = 0; i < 4; ++i) {
        self->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
        // Shrunk a little: what merely touches across the skin gap is not worth the test.
        btVector3 lo, hi;
        self->getCollisionShape()->getAabb(self->getWorldTransform(), lo, hi);
        lo += btVector3(shrink, shrink, shrink);
        hi -= btVector3(shrink, shrink, shrink);
        Penetration cb(self);
        for (btCollisionObject* o : candidates)
            if (Overlap(lo, hi, o)) world.contactPairTest(self, o, cb);
        if (glm::length(cb.push) < 0.5f) break;
        centre += cb.push * (cb.deepest + 1e-3f);
    }
    return centre;
}
}   // namespace

CharacterController::CharacterController(float height, float radius, glm::vec3 center)
    : height_(height), radius_(radius) {
    SetCenterQuiet(center);
}

void CharacterController::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> CharacterController::CreateShape(glm::vec3 scale) const {
    float r = std::max(radius_ * std::max(scale.x, scale.z), 0.001f);
    float h = std::max(height_ * scale.y, 2 * r);
    return std::make_unique<btCapsuleShape>(r, h - 2 * r);
}

float CharacterController::Volume(glm::vec3 scale) const {
    float r = radius_ * std::max(scale.x, scale.z);
    float h = std::max(height_ * scale.y, 2 * r);
    return glm::pi<float>() * r * r * (h - 2 * r + 4.0f / 3.0f * r);
}

uint32_t CharacterController::Move(glm::vec3 motion) {
    if (!world_ || !object_) {
        QB_WARN("Physics", "Move on \"{}\": the character controller is not active",
                NodePtr() ? GetNode().Name() : "?");
        return CollisionNone;
    }
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
        QB_WARN("Physics", "Move on \"{}\": motion is not finite; ignored", GetNode().Name());
        return flags_;
    }
    if (world_->autoSyncTransforms) world_->SyncTransforms();
    velocity_ = glm::vec3(0);
    if (glm::length(motion) < minMoveDistance) return flags_;

    auto& impl = world_->Internals();
    Node& node = GetNode();
    auto* shape = static_cast<const btCapsuleShape*>(shape_.get());
    float skin = std::max(skinWidth, 1e-4f);
    uint32_t mask = Physics::CollisionMask(node.Layer());
    glm::vec3 start = node.TransformPoint(Center());

    // Whatever could be in the way anywhere along this move, with room for the step and the probes.
    float reach = shape->getHalfHeight() + shape->getRadius();
    glm::vec3 pad(shape->getRadius() + 2 * skin + 0.15f, reach + 2 * skin + 0.15f,
                  shape->getRadius() + 2 * skin + 0.15f);
    glm::vec3 lo = glm::min(start, start + motion) - pad;
    glm::vec3 hi = glm::max(start, start + motion) + pad + glm::vec3(0, std::max(stepOffset, 0.0f), 0);
    auto& candidates = impl.candidates;
    candidates.clear();
    Gather gather(candidates, object_.get(), mask, &node);
    impl.broadphase->aabbTest(ToBt(lo), ToBt(hi), gather);

    Mover mv{*shape, candidates, skin, std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * glm::pi<float>() / 180.0f),
             shape->getHalfHeight()};
    glm::vec3 from = Depenetrate(*impl.world, object_.get(), start, candidates, skin * 0.5f);

    float rise = std::max(motion.y, 0.0f), fall = std::max(-motion.y, 0.0f);
    glm::vec3 side(motion.x, 0, motion.z);
    bool sideways = glm::length(side) > 1e-6f;

    // First without a step: up by any rise, across, down.
    glm::vec3 p = from;
    float lifted = 0;
    mv.Lift(p, rise, lifted);
    mv.Slide(p, side);
    mv.Settle(p, fall);

    // Something low stopped it: try again lifted by the step offset (the capsule already floats
    // a skin above the ground, the lift makes up the rest). The step counts when it gets
    // further and, if it ends higher, stands on ground it may stand on no higher above the old
    // ground than the step offset.
    if (mv.lowHit && sideways && stepOffset > skin) {
        Mover step = mv;
        step.flags = CollisionNone;
        glm::vec3 q = from;
        step.Lift(q, rise + stepOffset - skin, lifted);
        step.Slide(q, side);
        float stepped = std::max(0.0f, lifted - rise);
        Mover::Ground ground = step.Settle(q, stepped + fall);
        float feet = from.y - shape->getHalfHeight() - shape->getRadius() - skin;   // the ground it floats over
        bool tooHigh = ground.height > feet + stepOffset + 1e-3f;
        bool stands = !ground.found || q.y <= from.y + 1e-4f || (ground.walkable && !tooHigh);
        auto progress = [&](glm::vec3 at) { return glm::length(glm::vec2(at.x - from.x, at.z - from.z)); };
        if (stands && progress(q) > progress(p) + 1e-5f) {
            p = q;
            mv.flags = step.flags;
        }
    }

    glm::vec3 delta = p - start;
    node.SetPosition(node.Position() + delta);
    object_->setWorldTransform(impl.ColliderTransform(this));
    object_->activate(true);
    impl.world->updateSingleAabb(object_.get());
    flags_ = mv.flags;
    velocity_ = Time::deltaTime > 0 ? delta / Time::deltaTime : glm::vec3(0);
    return flags_;
}
