#pragma once
// A light on a node. Spot lights shine along the node's forward (+z); directional lights too.
// The forward pass takes up to 16 spot and point lights and the brightest directional light;
// up to two spot lights get a shadow map or a cookie (those with shadows first).
#include <cstdint>
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"

class Texture;

enum class LightType : int32_t { Directional = 0, Point = 1, Spot = 2 };
enum class LightShadows : int32_t { None = 0, Hard = 1, Soft = 2 };

class Light final : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    LightType type = LightType::Point;
    glm::vec4 color{1, 1, 1, 1};
    float intensity = 1;             ///< point and spot fall off with the inverse square of distance
    float range = 10;                ///< m; nothing is lit beyond it
    float spotAngle = 30;            ///< degrees, full outer cone
    float innerSpotAngle = 21.8f;    ///< degrees, full cone of full strength
    uint32_t cullingMask = 0xffffffffu;
    // shadows (spot lights)
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1;        ///< 0..1
    float shadowNearPlane = 0.2f;    ///< m
    float shadowBias = 0.05f;        ///< along the light, in shadow-map texels
    float shadowNormalBias = 0.4f;   ///< along the surface normal, in shadow-map texels
    int shadowResolution = 1024;     ///< px
    const Texture* cookie = nullptr; ///< spot lights: projected over the cone (white lets all through)

private:
    template <typename T>
    friend class Registry;
    int registryIndex_ = -1;
};

/// Scene-wide shading settings.
struct RenderSettings {
    static inline glm::vec4 ambientLight{0.32f, 0.33f, 0.36f, 1};   ///< added to every lit surface
};
