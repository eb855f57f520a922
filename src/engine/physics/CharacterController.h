#pragma once
// An upright capsule moved only by Move(motion): it sweeps through the world and slides along
// what it meets instead of being simulated. It collides with static colliders, kinematic
// bodies and other controllers on layers the collision matrix lets its own layer meet;
// dynamic bodies do not stop it, and it pushes those its layer collides with.
//
// Each move: lift by the step offset (when moving sideways), slide sideways, then settle
// back down. A ledge no higher than the step offset is climbed; a surface steeper than the
// slope limit acts as a wall and is not climbed, neither by sliding nor by stepping. The
// capsule keeps the skin width away from what it touches. A move shorter than the minimum
// move distance does nothing.
//
// The capsule does not turn with its node; its centre is the node point `Center()`.
// Shapes of the same node subtree are ignored. The controller is a collider too: queries hit it.
#include <glm/vec3.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

class CharacterController final : public Collider {
public:
    CharacterController() = default;
    /// `height` is the whole capsule, caps included.
    CharacterController(float height, float radius, glm::vec3 center = glm::vec3(0));

    /// Moves by `motion` (m, world), stopping and sliding at obstacles. Returns what it touched.
    uint32_t Move(glm::vec3 motion);

    bool IsGrounded() const { return (flags_ & CollisionBelow) != 0; }   ///< touched ground in the last move
    uint32_t Flags() const { return flags_; }                            ///< CollisionFlags of the last move
    glm::vec3 Velocity() const { return velocity_; }   ///< actual motion of the last move / frame time, m/s

    float Height() const { return height_; }
    float Radius() const { return radius_; }
    void SetHeight(float height);
    void SetRadius(float radius);

    float slopeLimit = 45;            ///< degrees from level that still count as ground
    float stepOffset = 0.3f;          ///< m, highest ledge stepped onto
    float skinWidth = 0.08f;          ///< m, gap kept to surfaces
    float minMoveDistance = 0.001f;   ///< m, shorter moves are ignored

protected:
    std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) const override;
    float Volume(glm::vec3 scale) const override;
    bool CanJoinBody() const override { return false; }
    bool IsController() const override { return true; }

private:
    float height_ = 2.0f;
    float radius_ = 0.5f;
    uint32_t flags_ = CollisionNone;
    glm::vec3 velocity_{0};
};
