/*
 * Keeps a current and a goal value for position, look point and field of view. Init stores the
 * subject and its heading and snaps to the first shot; Set turns a row of the shot table into
 * goals; LateUpdate moves the current values toward them and writes the result to the camera's
 * node. Init has to come before other calls to Set, since the goals are built from the stored
 * subject and heading.
 */
#include "game/lobby/LobbyCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Noise.h"
#include "engine/core/Smoothing.h"
#include "engine/render/Camera.h"
#include "engine/scene/Time.h"

namespace {
glm::quat YawRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

struct ShotDef {
    float forward, right, height, lookHeight, side, fov;
};
constexpr ShotDef kShots[] = {
    {4.5f, 0.75f, 1.2f, 1.05f, 0.85f, 32},   // Home
    {3.5f, 0.5f, 1.2f, 1.02f, 0.66f, 31},    // Loadout
    {5.0f, 1.0f, 1.35f, 1.05f, 1.35f, 33},   // Side
};
}   // namespace

float LobbyCamera::WideEase(float aspect) {
    // An aspect of 2.0 gives 0.4 / 0.7 * 0.3, about 0.17, so the Home shot's side offset shrinks
    // from 0.85 to about 0.70.
    return std::clamp((std::max(aspect, 1.3f) - 1.6f) / 0.7f, 0.0f, 1.0f) * 0.3f;
}

void LobbyCamera::Init(Camera* camera, glm::vec3 operatorPos, float operatorYaw) {
    cam = camera;
    subject = operatorPos;
    facingYaw = operatorYaw;
    facing = YawRotation(operatorYaw);
    if (cam) {
        cam->nearClip = 0.1f;
        cam->farClip = 60;
    }
    Set(LobbyShot::Home, true);
}

void LobbyCamera::Set(LobbyShot s, bool snap) {
    shot = s;
    // Clamped so that an out-of-range shot still reads a valid row; the rows must follow the order
    // of LobbyShot.
    const ShotDef& d = kShots[std::clamp(static_cast<int>(s), 0, 2)];
    glm::vec3 f = facing * glm::vec3(0, 0, 1), r = facing * glm::vec3(1, 0, 0), u{0, 1, 0};
    float aspect = cam ? cam->Aspect() : 16.0f / 9.0f;
    float ease = WideEase(aspect);
    goalPos = subject + d.forward * f + d.right * r + d.height * u;
    goalLook = subject + d.lookHeight * u - d.side * (1 - ease) * r;
    goalFov = d.fov;
    if (snap) {
        pos = goalPos, look = goalLook, fov = goalFov;
        // Clears leftover speed, which would otherwise carry the camera off the goal it was just
        // placed on.
        posVel = lookVel = glm::vec3(0);
        fovVel = 0;
    }
}

void LobbyCamera::LateUpdate() {
    // Unscaled time keeps the camera moving when the game's time scale is changed.
    float dt = Time::unscaledDeltaTime;
    auto t = static_cast<float>(Time::unscaledTime);
    pos = Smooth::Damp(pos, goalPos, posVel, 0.9f, dt, 4);
    look = Smooth::Damp(look, goalLook, lookVel, 0.8f, dt, 4);
    fov = Smooth::Damp(fov, goalFov, fovVel, 0.9f, dt, 20);
    if (!cam) return;
    float p = Noise::Perlin(t * 0.17f, 1.3f), q = Noise::Perlin(t * 0.13f, 7.9f);
    // Centred on zero, at most about 0.035 each way. It is added to the written position and not
    // to `pos`, so it never builds up or disturbs the damping.
    glm::vec3 drift = facing * glm::vec3((p - 0.5f) * 0.07f, (q - 0.5f) * 0.07f, 0);
    Node& node = cam->GetNode();
    node.SetPosition(pos + drift);
    node.LookAt(look, glm::vec3(0, 1, 0));
    float roll = (Noise::Perlin(t * 0.11f, 4.2f) - 0.5f) * 0.6f;
    // LookAt has just rebuilt the rotation, so the roll starts from level each frame and stays
    // around 0.3 degrees at most.
    node.SetRotation(node.Rotation() * glm::angleAxis(glm::radians(roll), glm::vec3(0, 0, 1)));
    cam->fieldOfView = fov;
}
