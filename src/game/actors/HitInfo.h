#pragma once
// The one path all damage travels: a hit record delivered to whatever can take damage.
#include <glm/vec3.hpp>

struct HitInfo {
    glm::vec3 point{0};        ///< where the target was struck
    glm::vec3 normal{0};       ///< surface normal there
    glm::vec3 direction{0};    ///< travel direction of the shot or fragment (unit for shots)
    float damage = 0;          ///< health points
    bool fromPlayer = false;   ///< the operator caused it
};

/// Anything a shot, shrapnel or a blast can hurt; found on a struck collider's node or a parent.
class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual bool Alive() const = 0;
    virtual void TakeHit(HitInfo& hit) = 0;
};
