#pragma once
// Colliders give their node a shape in the scene's physics world. A collider follows its node:
// moving, turning or scaling the node moves the shape at the next step or query. On a node
// with a Rigidbody the solid colliders of that node become the body's shape; everywhere else
// they are static geometry. A trigger is never solid: it reports what enters and leaves it
// (at least one of the two must be a body or a character controller) and queries skip it
// when told to.
//
// Shapes: box (size), sphere (radius), capsule (radius, total height with the caps, axis),
// static triangle mesh. The centre is an offset in the node's local space. The node's lossy
// scale applies: a box scales per axis, a sphere by its largest axis, a capsule's height by its
// axis and its radius by the larger of the other two.
//
// A disabled collider, or one on an inactive node, is not in the world.
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

class btCollisionObject;
class btCollisionShape;
class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnLayerChanged() override;

    bool IsTrigger() const { return trigger_; }
    void SetTrigger(bool trigger);
    glm::vec3 Center() const { return center_; }
    void SetCenter(glm::vec3 center);   ///< local offset of the shape's centre
    /// The body this collider is part of, null while it is static (or a trigger, or not in the world).
    Rigidbody* AttachedRigidbody() const { return body_; }
    bool InWorld() const { return world_ != nullptr; }

    Event<Collider*> TriggerEntered;   ///< on a trigger: another collider came in
    Event<Collider*> TriggerExited;    ///< on a trigger: it left

protected:
    /// The shape in metres for a node of this lossy scale, centred on the origin.
    virtual std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const = 0;
    virtual float Volume(glm::vec3 scale) const = 0;   ///< m³, spreads a body's mass over its colliders
    virtual bool CanJoinBody() const { return true; }
    virtual bool IsController() const { return false; }
    /// Call after changing a shape parameter: the world rebuilds the shape.
    void ShapeChanged();
    void SetCenterQuiet(glm::vec3 center) { center_ = center; }   ///< before it joins a world

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend class CharacterController;

    PhysicsWorld* world_ = nullptr;               // set while registered
    std::unique_ptr<btCollisionShape> shape_;     // built for builtScale_
    std::unique_ptr<btCollisionObject> object_;   // while standalone
    Rigidbody* body_ = nullptr;                   // while part of a body
    glm::vec3 builtScale_{1};
    uint32_t serial_ = 0;   // world-unique, orders contacts
    bool trigger_ = false;
    glm::vec3 center_{0};
};

class BoxCollider final : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(glm::vec3 size, glm::vec3 center = glm::vec3(0));
    glm::vec3 Size() const { return size_; }
    void SetSize(glm::vec3 size);   ///< full extents, m

protected:
    std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const override;
    float Volume(glm::vec3 scale) const override;

private:
    glm::vec3 size_{1};
};

class SphereCollider final : public Collider {
public:
    SphereCollider() = default;
    explicit SphereCollider(float radius, glm::vec3 center = glm::vec3(0));
    float Radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const override;
    float Volume(glm::vec3 scale) const override;

private:
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() = default;
    /// `height` is the whole length with both caps; shorter than 2 × radius becomes 2 × radius.
    /// `axis` 0 = X, 1 = Y, 2 = Z.
    CapsuleCollider(float radius, float height, glm::vec3 center = glm::vec3(0), int axis = 1);
    float Radius() const { return radius_; }
    float Height() const { return height_; }
    int Axis() const { return axis_; }
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetAxis(int axis);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const override;
    float Volume(glm::vec3 scale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int axis_ = 1;
};

/// Static triangle geometry (level meshes). Never part of a body; a Rigidbody beside it is
/// ignored by it.
class MeshCollider final : public Collider {
public:
    MeshCollider() = default;
    /// Triangles as index triples into `vertices` (node-local positions).
    MeshCollider(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices);
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices);
    size_t TriangleCount() const { return indices_.size() / 3; }

protected:
    std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const override;
    float Volume(glm::vec3 scale) const override;
    bool CanJoinBody() const override { return false; }

private:
    std::vector<glm::vec3> vertices_;
    std::vector<uint32_t> indices_;
};
