#pragma once
// The mission's single camera: a fixed, high view (pitched 57° down, turned −33°) that sweeps
// over the house while the title is up and then follows the operator, with shake and recoil.
// It publishes the flat forward and right directions that turn screen input into the world.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

#include "engine/scene/Component.h"

class CameraRig final : public Component {
public:
    static constexpr float Pitch = 57;            ///< degrees down
    static constexpr float Yaw = -33;             ///< degrees about the vertical
    static constexpr float FollowDistance = 19;   ///< m
    static constexpr float Fov = 25;              ///< degrees, vertical

    int LateExecutionOrder() const override { return 400; }
    void LateUpdate() override;

    /// `camera` is the scene's camera node, which carries this rig.
    void Init(Node* camera);
    void Shake(float amount);
    void Recoil(glm::vec3 aimDir, float strength);
    /// Screen pixels (bottom-left origin) of a world point; none until a render camera draws
    /// through this rig.
    std::optional<glm::vec2> WorldToScreen(glm::vec3 world) const;

    Node* Cam() const { return cam; }
    static glm::vec3 ForwardFlat();   ///< the view direction on the ground plane
    static glm::vec3 RightFlat();     ///< (ForwardFlat.z, 0, −ForwardFlat.x)

    bool MenuMode = true;             ///< sweep over the house instead of following
    glm::vec3 MenuFocus{0};
    float trauma = 0;                 ///< 0..1
    glm::vec3 recoil{0}, recoilVel{0};

private:
    Node* cam = nullptr;
};
