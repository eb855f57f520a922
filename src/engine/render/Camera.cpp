/*
 * Turns a node's pose and the lens settings into view and projection matrices, and converts points
 * between world, viewport (0 to 1) and screen (pixels). World points go through ViewProjection()
 * and a divide by w; the way back inverts that matrix to get a ray and walks along it. Screen
 * versions add the viewport rectangle and target size. Depth is measured along the node's forward,
 * not in GL depth units.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Device.h"
#include "engine/render/Registry.h"
#include "engine/render/Texture.h"

void Camera::OnEnable() { Registry<Camera>::Add(this, registryIndex_); }
void Camera::OnDisable() { Registry<Camera>::Remove(this, registryIndex_); }

// Two passes let a marked camera win even if an unmarked one was registered earlier.
Camera* Camera::Main() {
    auto& all = Registry<Camera>::Items();
    for (Camera* c : all)
        if (c->main && c->ActiveAndEnabled()) return c;
    for (Camera* c : all)
        if (!c->targetTexture && c->ActiveAndEnabled()) return c;
    return nullptr;
}

glm::ivec2 Camera::TargetPixels() const {
    if (targetTexture) return {targetTexture->Width(), targetTexture->Height()};
    return {std::max(1, Screen::width), std::max(1, Screen::height)};
}

float Camera::Aspect() const {
    // Half the width of a 1920 × 1080 target gives 960 / 1080 ≈ 0.89.
    glm::vec2 px = glm::vec2(TargetPixels()) * glm::vec2(viewport.z, viewport.w);
    return px.y > 0 ? px.x / px.y : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
    // Built from position and rotation alone, so the node's scale does not distort the view.
    glm::mat4 pose = glm::translate(glm::mat4(1), GetNode().Position()) * glm::mat4_cast(GetNode().Rotation());
    // The node looks along +z; GL's view space looks along −z.
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix() const {
    float aspect = Aspect();
    // Keeps near above zero and far beyond near; equal planes would make the projection divide by
    // zero.
    float n = std::max(nearClip, 1e-4f), f = std::max(farClip, n + 1e-3f);
    if (orthographic) {
        float h = orthographicSize, w = h * aspect;
        return glm::ortho(-w, w, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), aspect, n, f);
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    glm::vec4 clip = ViewProjection() * glm::vec4(world, 1);
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    glm::vec2 ndc = glm::vec2(clip) / w;
    float z = glm::dot(world - GetNode().Position(), GetNode().Forward());
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, z};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    glm::vec2 px(TargetPixels());
    return {(viewport.x + v.x * viewport.z) * px.x, (viewport.y + v.y * viewport.w) * px.y, v.z};
}

Ray Camera::ViewportPointToRay(glm::vec2 v) const {
    glm::mat4 inv = glm::inverse(ViewProjection());
    glm::vec2 ndc = v * 2.0f - 1.0f;
    // In GL clip space z = −1 is the near plane and z = 1 the far plane.
    glm::vec4 a = inv * glm::vec4(ndc, -1, 1), b = inv * glm::vec4(ndc, 1, 1);
    glm::vec3 nearPoint = glm::vec3(a) / a.w, farPoint = glm::vec3(b) / b.w;
    glm::vec3 d = farPoint - nearPoint;
    float len = glm::length(d);
    return {nearPoint, len > 0 ? d / len : GetNode().Forward()};
}

Ray Camera::ScreenPointToRay(glm::vec2 s) const {
    glm::vec2 px(TargetPixels());
    // With a viewport starting at 0.5 and 0.5 wide, pixel 1440 of 1920 gives (0.75 − 0.5) / 0.5 =
    // 0.5.
    glm::vec2 v = (s / px - glm::vec2(viewport.x, viewport.y)) / glm::vec2(viewport.z, viewport.w);
    return ViewportPointToRay(v);
}

glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 v) const {
    Ray r = ViewportPointToRay(glm::vec2(v));
    glm::vec3 fwd = GetNode().Forward();
    float along = glm::dot(r.direction, fwd);
    float start = glm::dot(r.origin - GetNode().Position(), fwd);
    // Turns depth into length along a slanted ray: for depth 10, start 1 and along 0.9 it walks 10
    // units.
    return r.origin + r.direction * ((v.z - start) / (std::abs(along) > 1e-6f ? along : 1e-6f));
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 s) const {
    glm::vec2 px(TargetPixels());
    glm::vec2 v = (glm::vec2(s) / px - glm::vec2(viewport.x, viewport.y)) / glm::vec2(viewport.z, viewport.w);
    return ViewportToWorldPoint({v, s.z});
}
