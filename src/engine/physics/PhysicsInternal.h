#pragma once
// Inside the physics module only: the Bullet objects behind a PhysicsWorld and the
// conversions between glm and Bullet. Nothing outside src/engine/physics includes this.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Weak.h"

class Collider;
class Rigidbody;
class Joint;
class Node;

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

/// What a Bullet collision object stands for (its user index).
enum class ObjectKind : int { None = 0, Collider = 1, Body = 2 };

/// The collider a query or contact found on an object; `childIndex` picks a body's child.
struct ObjectOwner {
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;
};
ObjectOwner OwnerOf(const btCollisionObject* object, int childIndex);

/// Layer of the node an object belongs to, from its broadphase group.
inline uint32_t GroupBits(const btCollisionObject* object) {
    auto* proxy = object->getBroadphaseHandle();
    return proxy ? static_cast<uint32_t>(proxy->m_collisionFilterGroup) : 0u;
}

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld* owner);
    ~Impl();

    PhysicsWorld* owner;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<Collider*> standalone;   // colliders owning their own object, in join order
    struct Watch {
        const Node* node;
        uint64_t version;   // the transform version its object matches
    };
    std::vector<Watch> watch;             // beside `standalone`, packed for the scan before each query
    std::vector<Rigidbody*> bodies;       // in join order
    std::vector<Rigidbody*> writeOrder;   // bodies by node depth, parents first
    bool writeOrderDirty = false;
    std::vector<Rigidbody*> moving;               // scratch of a step
    std::vector<const btDbvtNode*> rayStack;      // scratch of a ray
    std::vector<btCollisionObject*> candidates;   // scratch of a controller's move
    struct Glide {
        btRigidBody* body;
        btTransform from, to;
    };
    std::vector<Glide> glide;   // scratch of a step: kinematic motion spread over the substeps
    std::vector<Joint*> joints;
    uint32_t matrixVersion = 0;
    uint32_t nextSerial = 1;

    struct Contact {
        uint32_t serialA, serialB;   // serialA < serialB
        const btCollisionObject* a;
        const btCollisionObject* b;
        bool operator<(const Contact& o) const {
            return serialA != o.serialA ? serialA < o.serialA : serialB < o.serialB;
        }
        bool operator==(const Contact& o) const { return serialA == o.serialA && serialB == o.serialB; }
    };
    std::vector<Contact> contacts;                                           // touching after the last step, sorted
    std::vector<std::pair<Contact, const btPersistentManifold*>> touching;   // scratch of a step
    struct TriggerEvent {
        Weak<Collider> trigger;
        Weak<Collider> other;
        bool enter;
    };
    struct BodyEvent {
        Weak<Rigidbody> body;
        Collision collision;
    };
    std::vector<TriggerEvent> triggerEvents;   // scratch of a step: the events it will send
    std::vector<BodyEvent> bodyEvents;

    // colliders
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void RefreshCollider(Collider* c);   // shape, trigger or centre changed
    void BuildShape(Collider* c);
    void MakeStandalone(Collider* c);
    void DropStandalone(Collider* c);
    btTransform ColliderTransform(const Collider* c) const;

    // bodies
    void AddBody(Rigidbody* b);
    void RemoveBody(Rigidbody* b);
    void RebuildBody(Rigidbody* b);   // colliders, mass or kind changed
    void LeaveBulletWorld(Rigidbody* b);
    void EnterBulletWorld(Rigidbody* b);
    btTransform BodyTransform(const Rigidbody* b) const;
    void WriteBody(Rigidbody* b);

    // joints
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);
    void BuildJoint(Joint* j);
    void DropJoint(Joint* j);
    void DropJointsOf(Rigidbody* b);
    void BuildPendingJoints();

    // objects
    void AddObject(btCollisionObject* object, int layer);
    void RemoveObject(btCollisionObject* object);
    void ReaddAll();
    void ForgetContacts(const btCollisionObject* object);

    void Sync();
    void DispatchContacts();
};
