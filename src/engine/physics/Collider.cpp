/*
 * Registers colliders with a Bullet world and builds their shapes from node scale. Enabling leads
 * to AddCollider, which builds the shape and then either joins a Rigidbody on the same node or
 * makes an object of the collider's own. Setters store the new value and call ShapeChanged, which
 * takes the collider out and adds it again, so there is one path for every change. Bullet holds
 * raw pointers to the shape and object a collider owns, so both must leave the world before they
 * are freed.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace {
glm::vec3 AbsScale(glm::vec3 s) { return glm::abs(s); }

// NaN, infinity, zero and negatives all give the fallback.
float Positive(float v, float fallback) { return std::isfinite(v) && v > 0 ? v : fallback; }

// Triangles with their own copy of the (scaled) vertices, which the shape reads in place.
struct MeshStorage {
    // The descriptor points into this object's own vectors, so they are moved in first and must
    // not be resized, nor the object copied, while the shape lives.
    MeshStorage(std::vector<btScalar> v, std::vector<int> i) : vertices(std::move(v)), indices(std::move(i)) {
        btIndexedMesh mesh;
        mesh.m_numTriangles = static_cast<int>(indices.size() / 3);
        mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
        mesh.m_triangleIndexStride = 3 * sizeof(int);
        mesh.m_numVertices = static_cast<int>(vertices.size() / 3);
        mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
        mesh.m_vertexStride = 3 * sizeof(btScalar);
        array.addIndexedMesh(mesh, PHY_INTEGER);
    }
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    btTriangleIndexVertexArray array;
};

// Base order matters: MeshStorage comes first so that `array` is filled when the Bullet base
// builds its tree from it, and is destroyed only after that base.
struct OwnedMeshShape final : MeshStorage, btBvhTriangleMeshShape {
    OwnedMeshShape(std::vector<btScalar> v, std::vector<int> i)
        : MeshStorage(std::move(v), std::move(i)), btBvhTriangleMeshShape(&array, true) {}
};
}   // namespace

// ---- Collider -------------------------------------------------------------------------------

Collider::Collider() = default;

// The derived part is already gone here, so this path must not call CreateShape or another virtual
// on this collider.
Collider::~Collider() {
    if (world_) world_->Internals().RemoveCollider(this);
}

void Collider::OnEnable() { PhysicsWorld::Of(GetScene()).Internals().AddCollider(this); }

void Collider::OnDisable() {
    if (world_) world_->Internals().RemoveCollider(this);
}

// The layer is handed over when the object is added, so a new one takes effect by adding it again.
void Collider::OnLayerChanged() {
    if (world_ && !body_) world_->Internals().RefreshCollider(this);   // a body moves its colliders itself
}

// Changing this can move the collider between a body and an object of its own, since AddCollider
// lets no trigger join a body.
void Collider::SetTrigger(bool trigger) {
    if (trigger_ == trigger) return;
    trigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(glm::vec3 center) {
    center_ = center;
    ShapeChanged();
}

// Outside a world there is nothing to rebuild: AddCollider will read the current fields later.
// Constructors can therefore reach this without a virtual CreateShape call.
void Collider::ShapeChanged() {
    if (world_) world_->Internals().RefreshCollider(this);
}

// ---- the world's side -------------------------------------------------------------------------

void PhysicsWorld::Impl::BuildShape(Collider* c) {
    // Shapes get the absolute scale, so (-2, 1, 1) arrives as (2, 1, 1) and sizes stay positive;
    // builtScale_ keeps the signs. Assigning shape_ frees the previous shape, so no Bullet object
    // may still be using it.
    glm::vec3 scale = c->GetNode().LossyScale();
    c->shape_ = c->CreateShape(AbsScale(scale));
    c->builtScale_ = scale;
}

btTransform PhysicsWorld::Impl::ColliderTransform(const Collider* c) const {
    const Node& node = c->GetNode();
    btVector3 origin = ToBt(node.TransformPoint(c->center_));
    // Only the capsule stays upright; its centre offset still goes through the node's full
    // transform.
    if (c->IsController()) return btTransform(btQuaternion::getIdentity(), origin);
    return btTransform(ToBt(node.Rotation()), origin);
}

// A collider already in a world is left alone. The shape is built before the branch because
// MakeStandalone uses it. Each add takes a fresh serial, so a refresh changes it too.
void PhysicsWorld::Impl::AddCollider(Collider* c) {
    if (c->world_) return;
    c->world_ = owner;
    c->serial_ = nextSerial++;
    BuildShape(c);
    Rigidbody* body = nullptr;
    if (!c->trigger_ && c->CanJoinBody())
        if (auto* rb = c->GetNode().GetComponent<Rigidbody>(); rb && rb->world_ == owner) body = rb;
    if (body) {
        c->body_ = body;
        body->colliders_.push_back(c);
        RebuildBody(body);
    } else {
        MakeStandalone(c);
    }
}

// The body is rebuilt without this collider, or the standalone object dropped, before shape_ is
// released; the other order would leave Bullet with a dangling shape.
void PhysicsWorld::Impl::RemoveCollider(Collider* c) {
    if (c->world_ != owner) return;
    if (Rigidbody* body = c->body_) {
        std::erase(body->colliders_, c);
        c->body_ = nullptr;
        RebuildBody(body);
    } else {
        DropStandalone(c);
    }
    c->shape_.reset();
    c->world_ = nullptr;
}

// Adding again re-evaluates everything: body or standalone, layer, scale and transform.
void PhysicsWorld::Impl::RefreshCollider(Collider* c) {
    if (c->world_ != owner) return;
    RemoveCollider(c);
    AddCollider(c);
}

void PhysicsWorld::Impl::MakeStandalone(Collider* c) {
    Node& node = c->GetNode();
    btCollisionObject* object;
    if (c->IsController()) {
        // Mass 0 and no motion state: forces never move it, its transform is set from outside.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c->shape_.get());
        auto body = std::make_unique<btRigidBody>(info);
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        object = body.get();
        c->object_ = std::move(body);
    } else {
        c->object_ = std::make_unique<btCollisionObject>();
        object = c->object_.get();
        object->setCollisionShape(c->shape_.get());
        // A trigger riding on a body counts as moving, so that it meets static things too.
        auto* rb = node.GetComponent<Rigidbody>();
        bool moving = c->trigger_ && rb && rb->world_ == owner;
        object->setCollisionFlags(moving ? btCollisionObject::CF_KINEMATIC_OBJECT
                                         : btCollisionObject::CF_STATIC_OBJECT);
    }
    // Added to the flags chosen above, so a trigger stays static or kinematic.
    if (c->trigger_) object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    object->setWorldTransform(ColliderTransform(c));
    // Bullet derives a kinematic body's velocity from the interpolation transform; left at the
    // identity, the first step would see a jump from the origin.
    if (auto* body = btRigidBody::upcast(object)) body->setInterpolationWorldTransform(object->getWorldTransform());
    object->setUserPointer(c);
    object->setUserIndex(static_cast<int>(ObjectKind::Collider));
    object->setUserIndex2(static_cast<int>(c->serial_));
    // The activation below is forced because Bullet otherwise ignores the call on kinematic
    // objects.
    AddObject(object, node.Layer());
    // Still things sleep: a resting body on them then costs nothing.
    if (object->isKinematicObject())
        object->activate(true);
    else
        object->setActivationState(ISLAND_SLEEPING);
    // `standalone` and `watch` run in parallel: the same index means the same collider in both.
    standalone.push_back(c);
    watch.push_back({&node, node.TransformVersion()});
}

void PhysicsWorld::Impl::DropStandalone(Collider* c) {
    if (!c->object_) return;
    RemoveObject(c->object_.get());
    auto at = std::find(standalone.begin(), standalone.end(), c);
    if (at != standalone.end()) {
        // Erase from `watch` first: its index comes from `at`, which erasing from `standalone`
        // invalidates.
        watch.erase(watch.begin() + (at - standalone.begin()));
        standalone.erase(at);
    }
    c->object_.reset();
}

// ---- shapes ---------------------------------------------------------------------------------

BoxCollider::BoxCollider(glm::vec3 size, glm::vec3 center) : size_(size) { SetCenterQuiet(center); }

void BoxCollider::SetSize(glm::vec3 size) {
    size_ = size;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(glm::vec3 scale) const {
    // A flat or negative size still gives a valid box: size (2, 0, 1) at scale 1 has half extents
    // (1, 0.0005, 0.5).
    glm::vec3 half = glm::max(size_ * scale * 0.5f, glm::vec3(0.0005f));
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // The margin lies inside the box; keep it small against thin walls.
    float smallest = std::min({half.x, half.y, half.z});
    // A wall 0.1 thick has half extent 0.05 and gets margin 0.01; from half extent 0.2 up the
    // margin stays 0.04.
    shape->setMargin(std::min(0.04f, smallest * 0.2f));
    return shape;
}

float BoxCollider::Volume(glm::vec3 scale) const {
    glm::vec3 s = size_ * scale;
    return std::abs(s.x * s.y * s.z);
}

SphereCollider::SphereCollider(float radius, glm::vec3 center) : radius_(radius) { SetCenterQuiet(center); }

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(glm::vec3 scale) const {
    // Radius 0.5 at scale (1, 3, 2) gives 1.5.
    float r = Positive(radius_, 0.001f) * std::max({scale.x, scale.y, scale.z});
    return std::make_unique<btSphereShape>(std::max(r, 0.0005f));
}

float SphereCollider::Volume(glm::vec3 scale) const {
    float r = Positive(radius_, 0.001f) * std::max({scale.x, scale.y, scale.z});
    return 4.0f / 3.0f * glm::pi<float>() * r * r * r;
}

CapsuleCollider::CapsuleCollider(float radius, float height, glm::vec3 center, int axis)
    : radius_(radius), height_(height), axis_(axis) {
    QB_ASSERT(axis >= 0 && axis <= 2, "capsule axis is 0, 1 or 2");
    // CapsuleDims indexes the scale with this, so it must stay within 0 to 2.
    axis_ = std::clamp(axis, 0, 2);
    SetCenterQuiet(center);
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetAxis(int axis) {
    QB_ASSERT(axis >= 0 && axis <= 2, "capsule axis is 0, 1 or 2");
    axis_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}

namespace {
// Radius and the length of the straight part, scaled.
std::pair<float, float> CapsuleDims(float radius, float height, int axis, glm::vec3 scale) {
    // Axis 1, radius 0.5, height 2 at scale (1, 2, 3): along is 2, across 3, so r = 1.5, h = 4 and
    // the straight part is 1. A height below 2r leaves a straight part of 0, a sphere.
    float along = scale[axis];
    float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    float r = std::max(Positive(radius, 0.001f) * across, 0.0005f);
    float h = std::max(Positive(height, 0) * along, 2 * r);
    return {r, h - 2 * r};
}
}   // namespace

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(glm::vec3 scale) const {
    // Bullet's capsules take the length between the cap centres, not the total height.
    auto [r, straight] = CapsuleDims(radius_, height_, axis_, scale);
    switch (axis_) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, straight);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, straight);
    default: return std::make_unique<btCapsuleShape>(r, straight);
    }
}

float CapsuleCollider::Volume(glm::vec3 scale) const {
    auto [r, straight] = CapsuleDims(radius_, height_, axis_, scale);
    // A cylinder plus two half-sphere caps.
    return glm::pi<float>() * r * r * (straight + 4.0f / 3.0f * r);
}

MeshCollider::MeshCollider(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices) {
    SetMesh(std::move(vertices), std::move(indices));
}

// Only whole triangles with valid indices are stored, so CreateShape can hand them to Bullet
// unchecked.
void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices) {
    size_t bad = 0;
    if (indices.size() % 3 != 0) {
        QB_WARN("Physics", "mesh collider on \"{}\": {} indices is not whole triangles; the rest is dropped",
                NodePtr() ? GetNode().Name() : std::string("?"), indices.size());
        // 8 indices become 6.
        indices.resize(indices.size() / 3 * 3);
    }
    // Drop triangles that point outside the vertex list.
    std::vector<uint32_t> kept;
    kept.reserve(indices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() || indices[t + 2] >= vertices.size()) {
            ++bad;
            continue;
        }
        kept.insert(kept.end(), {indices[t], indices[t + 1], indices[t + 2]});
    }
    if (bad)
        QB_WARN("Physics", "mesh collider on \"{}\": triangles indexing past the {} vertices are dropped ({})",
                NodePtr() ? GetNode().Name() : std::string("?"), vertices.size(), bad);
    vertices_ = std::move(vertices);
    indices_ = std::move(kept);
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(glm::vec3 scale) const {
    if (indices_.empty()) {
        // Nothing to collide with: an empty compound stands in, so the collider still has a shape.
        return std::make_unique<btCompoundShape>();
    }
    // The shape gets its own scaled copy, so a later SetMesh cannot pull the vertices from under
    // it.
    std::vector<btScalar> v;
    v.reserve(vertices_.size() * 3);
    for (glm::vec3 p : vertices_) {
        p *= scale;
        v.insert(v.end(), {p.x, p.y, p.z});
    }
    // Bullet is told to read these as PHY_INTEGER, hence the conversion to int.
    std::vector<int> i(indices_.begin(), indices_.end());
    auto shape = std::make_unique<OwnedMeshShape>(std::move(v), std::move(i));
    shape->setMargin(0.01f);
    return shape;
}

// A mesh never joins a body, so it takes no share of mass.
float MeshCollider::Volume(glm::vec3) const { return 0; }
