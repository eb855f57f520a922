#pragma once
// Every shot in the game is an instant ray: Fire casts it from the shooter's eye, draws its
// tracer from the muzzle, and either hands damage to the first live target it strikes or
// leaves an impact on the surface. Spread turns a direction about the vertical only, with
// small deviations more likely than large ones. No state: the shared cosmetic generator
// supplies the randomness.
#include <glm/vec3.hpp>

#include "engine/physics/Physics.h"

class Scene;
class IDamageable;
class Collider;

class Ballistics {
public:
    Ballistics() = delete;

    static constexpr float Range = 60;   ///< m, the longest shot

    /// `dir` turned about the world vertical by a × u degrees, a uniform in [−degrees, degrees]
    /// and u uniform in [0, 1]. Zero degrees returns `dir` unchanged; never tilts up or down.
    static glm::vec3 Spread(glm::vec3 dir, float degrees);
    /// One ray of `scene`'s world from `eye` along `dir` (unit), at most Range long, against the
    /// operator's or the hostiles' shot mask, triggers ignored. True when it struck a live
    /// damageable target, which then took `damage`; `hit` holds what the ray struck, if anything.
    static bool Fire(Scene& scene, glm::vec3 eye, glm::vec3 muzzle, glm::vec3 dir, float damage, bool fromPlayer,
                     RaycastHit& hit);

    /// The damage receiver of a struck collider: on its node or the nearest parent; null for none.
    static IDamageable* TargetOf(const Collider* collider);
};
