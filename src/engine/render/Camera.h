#pragma once
// A camera on a node: it looks along the node's forward (+z) with the node's up (+y). The
// render system draws every enabled camera each frame, lowest `depth` first, into its target
// texture or the screen.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"

class RenderTarget;

enum class CameraClear : int32_t { Color = 0, Depth = 1, Nothing = 2 };

struct Ray {
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, 1};   ///< unit
    glm::vec3 At(float t) const { return origin + direction * t; }
};

class Camera final : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    /// The camera marked `main` (the first enabled one), else the first enabled camera that
    /// draws to the screen; null when there is none.
    static Camera* Main();

    // projection
    bool orthographic = false;
    float fieldOfView = 60;         ///< degrees, vertical
    float orthographicSize = 5;     ///< half the view height, m
    float nearClip = 0.3f, farClip = 1000;   ///< m
    glm::vec4 viewport{0, 0, 1, 1}; ///< x, y, width, height as fractions of the target
    // drawing
    CameraClear clearFlags = CameraClear::Color;
    glm::vec4 backgroundColor{0.07f, 0.08f, 0.1f, 1};
    float depth = 0;                ///< drawing order: lower first
    uint32_t cullingMask = 0xffffffffu;   ///< layers drawn
    RenderTarget* targetTexture = nullptr; ///< null: the screen (with render scale and post effects)
    bool main = false;
    bool postProcessing = true;     ///< screen cameras: the post stack applies

    /// Target width / height in pixels, after the viewport.
    float Aspect() const;
    glm::ivec2 TargetPixels() const;   ///< size of the target (or screen), px
    glm::mat4 ViewMatrix() const;      ///< world → view (looking down −z)
    glm::mat4 ProjectionMatrix() const;   ///< view → GL clip space
    glm::mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    /// Pixels from the bottom-left of the target; z is the distance in front of the camera.
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    /// 0..1 across the viewport; z as above.
    glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
    glm::vec3 ViewportToWorldPoint(glm::vec3 viewportPoint) const;   ///< z: distance in front
    glm::vec3 ScreenToWorldPoint(glm::vec3 screenPoint) const;
    Ray ViewportPointToRay(glm::vec2 viewportPoint) const;
    Ray ScreenPointToRay(glm::vec2 screenPoint) const;

private:
    template <typename T>
    friend class Registry;
    int registryIndex_ = -1;
};
