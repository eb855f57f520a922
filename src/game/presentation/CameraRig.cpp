#include "game/presentation/CameraRig.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Time.h"
#include "game/core/Game.h"
#include "game/world/MapRuntime.h"

void CameraRig::Init(Node* camera) {
    cam = camera;
    if (Game::Map) MenuFocus = Game::Map->menuCameraFocus;
}

void CameraRig::Shake(float amount) { trauma = std::min(trauma + amount, 1.0f); }

void CameraRig::Recoil(glm::vec3 aimDir, float strength) {
    recoilVel -= aimDir * strength * 5.0f;
    trauma = std::min(trauma + 0.01f, 0.35f);
}

std::optional<glm::vec2> CameraRig::WorldToScreen(glm::vec3 /*world*/) const { return std::nullopt; }

glm::vec3 CameraRig::ForwardFlat() {
    float r = glm::radians(Yaw);
    return {std::sin(r), 0, std::cos(r)};
}

glm::vec3 CameraRig::RightFlat() {
    glm::vec3 f = ForwardFlat();
    return {f.z, 0, -f.x};
}

void CameraRig::LateUpdate() {
    // Unscaled: the camera settles while the game is paused or slowed.
    float dt = Time::unscaledDeltaTime;
    recoilVel = (recoilVel - 240.0f * recoil * dt) * std::exp(-26.0f * dt);
    recoil += recoilVel * dt;
    trauma = std::max(0.0f, trauma - 1.7f * dt);
}
