#pragma once
// The post stack: full-screen effects applied when the scene is copied to the screen. A
// profile holds any of the three effects (each may be absent); volumes put profiles in force
// with a priority and a weight. Screen cameras draw through the blend of every enabled global
// volume: from the lowest priority up, each present effect moves the values towards its own by
// the volume's weight.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>

#include "engine/scene/Component.h"

struct Vignette {
    float intensity = 0;                ///< 0..1
    float smoothness = 0.2f;            ///< 0..1
    glm::vec4 color{0, 0, 0, 1};
    glm::vec2 center{0.5f, 0.5f};
};

struct ChromaticAberration {
    float intensity = 0;                ///< 0..1
};

struct ColorAdjustments {
    float postExposure = 0;             ///< stops
    float contrast = 0;                 ///< −100..100
    float saturation = 0;               ///< −100..100 (−100 grey)
    glm::vec4 colorFilter{1, 1, 1, 1};  ///< multiplies the picture
};

struct PostProfile {
    std::optional<Vignette> vignette;
    std::optional<ChromaticAberration> chromaticAberration;
    std::optional<ColorAdjustments> colorAdjustments;

    /// `this` moved towards `over`'s present effects by `weight`.
    void BlendIn(const PostProfile& over, float weight);
    /// Whether anything would change the picture.
    bool Active() const;
};

/// Puts a profile in force for every screen camera (all volumes are global).
class PostVolume final : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    PostProfile* profile = nullptr;     ///< not owned
    float priority = 0;
    float weight = 1;                   ///< 0..1

    /// The blend of every enabled volume (no effect when there is none).
    static PostProfile Resolve();

private:
    template <typename T>
    friend class Registry;
    int registryIndex_ = -1;
};
