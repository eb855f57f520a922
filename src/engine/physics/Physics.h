#pragma once
// Process-wide physics rules and the plain records that queries and contacts return.
//
// Layers 0–31 live on the nodes (Node::Layer). Which pairs of layers collide is one matrix for
// the whole process: every scene's world reads it, and a change takes effect at the next step
// or query. Queries take a layer mask (bit n = layer n) and a trigger rule; the matrix only
// decides what bodies and character controllers collide with, never what a query sees.
#include <cstdint>
#include <glm/vec3.hpp>
#include <initializer_list>

class Collider;
class Node;
class Rigidbody;

/// Whether a query reports trigger colliders.
enum class QueryTriggers : int32_t { Ignore = 0, Collide = 1 };

/// How AddForce treats its vector.
enum class ForceMode : int32_t {
    Force = 0,            ///< N, spread over the next step, scaled by mass
    Impulse = 1,          ///< N·s, applied at once
    VelocityChange = 2,   ///< m/s, applied at once, mass ignored
    Acceleration = 3,     ///< m/s², over the next step, mass ignored
};

/// Which sides of a character controller touched something during its last move.
enum CollisionFlags : uint32_t {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

/// The closest (or one) hit of a ray or sweep.
struct RaycastHit {
    glm::vec3 point{0};               ///< world point struck
    glm::vec3 normal{0, 1, 0};        ///< surface normal there, facing the query
    float distance = 0;               ///< m from the origin along the direction
    Collider* collider = nullptr;     ///< the collider struck
    Node* node = nullptr;             ///< its node
    Rigidbody* rigidbody = nullptr;   ///< the body it belongs to, null for a static collider
};

/// A contact that began during the last step, told to a rigid body.
struct Collision {
    Collider* collider = nullptr;      ///< the other collider
    Rigidbody* rigidbody = nullptr;    ///< the other body, null when static
    Collider* ownCollider = nullptr;   ///< which collider of the hearing body touched
    glm::vec3 point{0};                ///< a contact point, world
    glm::vec3 normal{0, 1, 0};         ///< contact normal, pointing toward the hearing body
    glm::vec3 relativeVelocity{0};     ///< hearing body minus other body at the point, m/s, before the step
    float relativeSpeed = 0;           ///< |relativeVelocity|, m/s (bounce sounds scale with it)
};

class Physics {
public:
    static constexpr uint32_t AllLayers = 0xffffffffu;
    static constexpr uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }
    static constexpr uint32_t Mask(std::initializer_list<int> layers) {
        uint32_t m = 0;
        for (int l : layers) m |= LayerBit(l);
        return m;
    }

    /// Stops (or restores) collisions between two layers, both ways round. Bad layers assert and do nothing.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    /// Bit n set when `layer` collides with layer n.
    static uint32_t CollisionMask(int layer);
    /// Every layer collides with every layer again.
    static void ResetLayerCollisions();
    /// Bumped on every change of the matrix; worlds compare it to refresh their pairs.
    static uint32_t MatrixVersion();
};
