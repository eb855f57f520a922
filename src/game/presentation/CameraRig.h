#pragma once
// The mission's single camera: a fixed, high view (pitched 57° down, turned −33°) that sweeps
// over the house while the title is up and then glides down to follow the operator, leading
// towards where he aims and moves, with shake ("trauma") and a spring-damped recoil. It
// publishes the flat forward and right directions that turn screen input into the world.
// Everything runs on unscaled time: the view keeps moving while the game is paused or slowed.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

#include "engine/scene/Component.h"

class Camera;

class CameraRig final : public Component {
public:
    static constexpr float Pitch = 57;            ///< degrees down
    static constexpr float Yaw = -33;             ///< degrees about the vertical
    static constexpr float FollowDistance = 19;   ///< m
    static constexpr float Fov = 25;              ///< degrees, vertical

    int LateExecutionOrder() const override { return 400; }
    void LateUpdate() override;

    /// `camera` is the scene's camera, on whose node this rig sits.
    void Init(Camera* camera);
    /// distanceTarget from the camera's aspect: 19 × clamp(1.9 / max(aspect, 1.2), 0.86, 1.45).
    void ApplyAspect();
    void Shake(float amount);                        ///< trauma = min(trauma + amount, 1)
    void Recoil(glm::vec3 aimDir, float strength);   ///< a kick, and trauma held at most 0.35
    /// Screen pixels (bottom-left origin) of a world point; none without a camera or behind it.
    std::optional<glm::vec2> WorldToScreen(glm::vec3 world) const;

    Camera* Cam() const { return cam; }
    glm::vec3 ForwardFlat() const { return forwardFlat; }
    glm::vec3 RightFlat() const { return {forwardFlat.z, 0, -forwardFlat.x}; }
    /// The view direction of the fixed heading on the ground plane.
    static glm::vec3 FixedForwardFlat();

    bool MenuMode = true;   ///< sweep over the house instead of following
    glm::vec3 MenuFocus{0};
    float MenuBlend = 1;   ///< 1 menu view … 0 follow view

    glm::quat baseRot{1, 0, 0, 0};
    glm::vec3 focus{0}, focusVel{0};
    float distance = FollowDistance, distanceTarget = FollowDistance;
    float trauma = 0;   ///< 0..1
    glm::vec3 recoil{0}, recoilVel{0};
    glm::vec3 lookAhead{0}, lookAheadVel{0};
    float menuT = 0;   ///< s of the menu sweep

private:
    Camera* cam = nullptr;
    glm::vec3 forwardFlat = FixedForwardFlat();
};
