#pragma once
// The lobby's camera: three framings of the operator (the operations tab, the loadout, the
// other tabs) that it glides between with critically damped smoothing, plus a slow hand-held
// drift and roll. On wide screens the look point pulls less to the side, so the figure stays
// clear of the panels on the right.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

class Camera;

enum class LobbyShot : int32_t { Home = 0, Loadout = 1, Side = 2 };

class LobbyCamera final : public Component {
public:
    int LateExecutionOrder() const override { return 400; }
    void LateUpdate() override;

    /// Near 0.1, far 60, and the Home shot at once.
    void Init(Camera* camera, glm::vec3 operatorPos, float operatorYaw);
    void Set(LobbyShot shot, bool snap);

    /// How much less the look point moves to the side for a width / height `aspect`: 0 up to
    /// 16:10, 0.3 from about 2.3:1.
    static float WideEase(float aspect);

    Camera* Cam() const { return cam; }
    LobbyShot Shot() const { return shot; }

    Camera* cam = nullptr;
    glm::vec3 subject{0};
    glm::quat facing{1, 0, 0, 0};
    float facingYaw = 180;   ///< degrees
    glm::vec3 pos{0}, posVel{0};
    glm::vec3 look{0}, lookVel{0};
    float fov = 32, fovVel = 0;   ///< degrees, vertical
    glm::vec3 goalPos{0}, goalLook{0};
    float goalFov = 32;

private:
    LobbyShot shot = LobbyShot::Home;
};
