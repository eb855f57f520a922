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

struct Sweep final : btCollisionWorld::ClosestConvexResultCallback {
    Sweep(const btVector3& from, const btVector3& to, const btCollisionObject* self, uint32_t mask, const Node* root)
        : ClosestConvexResultCallback(from, to), self(self), mask(mask), root(root), dir((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self, mask, root);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(dir) > -1e-4f) return 1;   // grazing or moving away: not in the way
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const btCollisionObject* self;
    uint32_t mask;
    const Node* root;
    btVector3 dir;
};

struct SurfaceRay final : btCollisionWorld::ClosestRayResultCallback {
    SurfaceRay(const btVector3& from, const btVector3& to, const btCollisionObject* self, uint32_t mask, const Node* root)
        : ClosestRayResultCallback(from, to), self(self), mask(mask), root(root) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self, mask, root);
    }
    const btCollisionObject* self;
    uint32_t mask;
    const Node* root;
};

struct Penetration final : btCollisionWorld::ContactResultCallback {
    Penetration(const btCollisionObject* self, uint32_t mask, const Node* root) : self(self), mask(mask), root(root) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self, mask, root);
    }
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
    uint32_t mask;
    const Node* root;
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
    btDiscreteDynamicsWorld& world;
    const btConvexShape& shape;
    const btCollisionObject* self;
    uint32_t mask;
    const Node* root;
    float skin, cosLimit, halfStraight;   // halfStraight: centre to a cap's centre
    uint32_t flags = CollisionNone;

    Hit Cast(glm::vec3 from, glm::vec3 motion) const {
        Hit h;
        float len = glm::length(motion);
        if (len < 1e-7f) return h;
        btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(from + motion));
        Sweep cb(a.getOrigin(), b.getOrigin(), self, mask, root);
        world.convexSweepTest(&shape, a, b, cb, 0);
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
        SurfaceRay cb(a, b, self, mask, root);
        world.rayTest(a, b, cb);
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
        p -= Up * Stop(h, -Up);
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
glm::vec3 Depenetrate(btDiscreteDynamicsWorld& world, btCollisionObject* self, glm::vec3 centre, uint32_t mask,
                      const Node* root) {
    for (int i = 0; i < 4; ++i) {
        self->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
        Penetration cb(self, mask, root);
        world.contactTest(self, cb);
        if (glm::length(cb.push) < 0.5f) break;
        centre += cb.push * (cb.deepest + 1e-3f);
    }
    return centre;
}
}  // namespace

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
        QB_WARN("Physics", "Move on \"{}\": the character controller is not active", NodePtr() ? GetNode().Name() : "?");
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
    Mover mv{*impl.world, *shape, object_.get(), mask, &node, skin,
             std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * glm::pi<float>() / 180.0f), shape->getHalfHeight()};

    glm::vec3 start = node.TransformPoint(Center());
    glm::vec3 from = Depenetrate(*impl.world, object_.get(), start, mask, &node);

    float rise = std::max(motion.y, 0.0f), fall = std::max(-motion.y, 0.0f);
    glm::vec3 side(motion.x, 0, motion.z);
    bool sideways = glm::length(side) > 1e-6f;

    // With a step: up, across, down. A step that ends higher is kept only when it stands on
    // ground it may stand on, no higher above the old ground than the step offset; otherwise
    // the move is made again without it.
    glm::vec3 p = from;
    float lifted = 0;
    // The capsule already floats a skin above the ground: lifting by the rest reaches the step offset.
    mv.Lift(p, rise + (sideways ? std::max(stepOffset - skin, 0.0f) : 0.0f), lifted);
    mv.Slide(p, side);
    float stepped = std::max(0.0f, lifted - rise);
    Mover::Ground ground = mv.Settle(p, stepped + fall);
    float feet = from.y - shape->getHalfHeight() - shape->getRadius() - skin;   // the ground it floats over
    bool tooHigh = ground.height > feet + std::max(stepOffset, 0.0f) + 1e-3f;
    if (stepped > 0 && ground.found && (!ground.walkable || tooHigh) && p.y > from.y + 1e-4f) {
        mv.flags = CollisionNone;
        p = from;
        mv.Lift(p, rise, lifted);
        mv.Slide(p, side);
        mv.Settle(p, fall);
    }

    glm::vec3 delta = p - start;
    node.SetPosition(node.Position() + delta);
    object_->setWorldTransform(impl.ColliderTransform(this));
    object_->activate(true);
    impl.world->updateSingleAabb(object_.get());
    syncedVersion_ = node.TransformVersion();
    flags_ = mv.flags;
    velocity_ = Time::deltaTime > 0 ? delta / Time::deltaTime : glm::vec3(0);
    return flags_;
}
