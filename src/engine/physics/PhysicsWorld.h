#pragma once
// The physics world of one scene, a scene service: `PhysicsWorld::Of(scene)`. The scene's
// colliders, bodies, controllers and joints join it when they are enabled. It steps once per
// fixed step with the step's length (Time.fixedDeltaTime), single-threaded and in a fixed
// order, so the same scene fed the same calls steps the same way every time.
//
// A step: nodes that moved push their pose to their colliders and kinematic bodies; drag;
// the simulation, in `substeps` equal parts; dynamic bodies write their pose to their nodes
// (parents first); the contacts that began and ended are told to their bodies and triggers.
//
// Queries look at the world as it is now (moved nodes are synchronised first unless
// `autoSyncTransforms` is off: a caller with many queries in a row may sync once and turn it
// off meanwhile). They take a layer mask and a trigger rule, applied to each candidate as it
// is found; the collision matrix plays no part in them. Directions need not be unit length; a
// zero direction finds nothing. A ray that starts inside a box, sphere or capsule does not hit
// that one; a sphere cast does not hit what the sphere overlaps where it starts.
#include <cstdint>
#include <glm/vec3.hpp>
#include <limits>
#include <memory>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"

class Collider;
class Rigidbody;
class Joint;

class PhysicsWorld final : public SceneService {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    static PhysicsWorld& Of(Scene& scene) { return scene.Service<PhysicsWorld>(); }

    void FixedStep(float dt) override;

    int substeps = 1;   ///< simulation steps per fixed step, 1–16

    glm::vec3 Gravity() const { return gravity_; }
    void SetGravity(glm::vec3 gravity);   ///< m/s², (0, −9.81, 0) by default

    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    /// The closest hit of a ray. Infinite distances are cut to 10 km.
    bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance = Infinity,
                 uint32_t layerMask = Physics::AllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    /// Every hit of a ray, nearest first, into `hits` (cleared first). Returns the count.
    int RaycastAll(glm::vec3 origin, glm::vec3 direction, std::vector<RaycastHit>& hits, float maxDistance = Infinity,
                   uint32_t layerMask = Physics::AllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    /// The first collider a sphere of `radius` meets when swept from `origin` along `direction`.
    /// The distance is how far the sphere's centre travelled; the point lies on the surface met.
    bool SphereCast(glm::vec3 origin, float radius, glm::vec3 direction, RaycastHit& hit, float maxDistance = Infinity,
                    uint32_t layerMask = Physics::AllLayers, QueryTriggers triggers = QueryTriggers::Collide);
    /// Colliders touching or inside a sphere, each once, into `out` (cleared first).
    int OverlapSphere(glm::vec3 center, float radius, std::vector<Collider*>& out,
                      uint32_t layerMask = Physics::AllLayers, QueryTriggers triggers = QueryTriggers::Collide);

    /// Pushes every moved node's pose to its collider or body now.
    void SyncTransforms();
    bool autoSyncTransforms = true;   ///< queries call SyncTransforms first

    // counts, for tests and statistics
    int ObjectCount() const;   ///< collision objects in the world (static, bodies, controllers)
    int JointCount() const;    ///< built joints
    int64_t StepCount() const { return steps_; }

    struct Impl;
    Impl& Internals() { return *impl_; }   ///< for the physics components only

private:
    std::unique_ptr<Impl> impl_;
    glm::vec3 gravity_{0, -9.81f, 0};
    int64_t steps_ = 0;
};
