/*
 * Steers one camera in two steps: smoothed values move towards their targets, then a single pose
 * is composed from them. Init must run first, since without a camera LateUpdate does nothing.
 * Shake and Recoil only change stored state, which LateUpdate decays and turns into roll and
 * offset. MenuMode sets the direction in which MenuBlend moves, and the pitch, yaw, distance and
 * follow smoothing all hang on that one blend.
 */
#include "game/presentation/CameraRig.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Noise.h"
#include "engine/core/Smoothing.h"
#include "engine/render/Camera.h"
#include "engine/scene/Time.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/world/MapRuntime.h"

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

/// Euler angles in degrees applied Z, then X, then Y (yaw last), as nodes take them.
glm::quat Euler(float pitch, float yaw, float roll) {
    return glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0)) *
           glm::angleAxis(glm::radians(roll), glm::vec3(0, 0, 1));
}

glm::vec3 Flat(glm::vec3 v) {
    v.y = 0;
    float len = glm::length(v);
    return len < 1e-5f ? glm::vec3(0) : v / len;
}
}   // namespace

glm::vec3 CameraRig::FixedForwardFlat() { return Flat(Euler(Pitch, Yaw, 0) * glm::vec3(0, 0, 1)); }

void CameraRig::Init(Camera* camera) {
    cam = camera;
    baseRot = Euler(Pitch, Yaw, 0);
    forwardFlat = Flat(baseRot * glm::vec3(0, 0, 1));
    if (cam) {
        cam->fieldOfView = Fov;
        cam->nearClip = 2;
        cam->farClip = 120;
    }
    // The focus starts on the map's menu point, so the first frame does not glide in from the
    // origin.
    if (Game::Map) MenuFocus = focus = Game::Map->menuCameraFocus;
    ApplyAspect();
}

void CameraRig::ApplyAspect() {
    if (!cam) return;
    float a = cam->Aspect();
    // A 2.4 aspect gives 0.79, held at 0.86, so 16.3 m; a square view counts as 1.2 and is held at
    // 1.45, so 27.6 m.
    distanceTarget = FollowDistance * std::clamp(1.9f / std::max(a, 1.2f), 0.86f, 1.45f);
}

void CameraRig::Shake(float amount) { trauma = std::min(trauma + amount, 1.0f); }

void CameraRig::Recoil(glm::vec3 aimDir, float strength) {
    recoilVel -= aimDir * strength * 5.0f;
    trauma = std::min(trauma + 0.01f, 0.35f);
}

std::optional<glm::vec2> CameraRig::WorldToScreen(glm::vec3 world) const {
    if (!cam) return std::nullopt;
    glm::vec3 p = cam->WorldToScreenPoint(world);
    if (p.z <= 0) return std::nullopt;
    return glm::vec2(p.x, p.y);
}

void CameraRig::LateUpdate() {
    if (!cam) return;
    float dt = Time::unscaledDeltaTime;
    ApplyAspect();

    float target = MenuMode ? 1.0f : 0.0f;
    MenuBlend = MenuBlend < target ? std::min(target, MenuBlend + dt / 1.6f) : std::max(target, MenuBlend - dt / 1.6f);
    float c = Clamp01(MenuBlend);
    // Smoothstep eases both ends of the 1.6 s blend: c = 0.25 gives d = 0.16.
    float d = c * c * (3 - 2 * c);

    float pitch = Pitch, yaw = Yaw, k = 1;
    if (MenuMode || d > 0) {
        menuT += dt;
        pitch = Pitch - 5 * d;
        yaw = Yaw + d * (4 + 6 * std::sin(0.11f * menuT));
        k = 1 + 0.72f * d;
    }

    glm::vec3 goal = MenuFocus;
    if (Game::Player && !MenuMode) {
        PlayerController& op = *Game::Player;
        lookAhead = Smooth::Damp(lookAhead, op.AimDir() * 1.05f + op.Velocity() * 0.12f, lookAheadVel, 0.65f, dt, 6);
        goal = op.Position() + lookAhead + glm::vec3(0, 0.2f, 0);
    }
    focus = Smooth::Damp(focus, goal, focusVel, 0.24f + 0.56f * d, dt, 12);
    distance += (k * distanceTarget - distance) * Clamp01(1 - std::exp(-3 * dt));

    // The velocity is updated before the position step that uses it, which keeps the stiff spring
    // from gaining energy.
    recoilVel = (recoilVel - 240.0f * recoil * dt) * std::exp(-26.0f * dt);
    recoil += recoilVel * dt;
    trauma = std::max(0.0f, trauma - 1.7f * dt);
    // Squaring lets weak shakes fade softly: trauma 0.5 shakes at a quarter of full strength.
    float s = trauma * trauma;

    float t = 26 * static_cast<float>(Time::unscaledTime);
    float a = Noise::Perlin(t, 3.3f), b = Noise::Perlin(t, 9.1f), cc = Noise::Perlin(t, 17.7f);
    float r = Noise::Perlin(t, 23.1f);
    glm::quat rotation = Euler(pitch, yaw, s * (r - 0.5f) * 3);
    // Stepping back along the view direction keeps the focus mid-screen whatever the pitch and
    // yaw.
    glm::vec3 position = focus + recoil + 0.9f * s * glm::vec3(a - 0.5f, b - 0.5f, cc - 0.5f) -
                         (rotation * glm::vec3(0, 0, 1)) * distance;
    GetNode().SetPositionAndRotation(position, rotation);
}
