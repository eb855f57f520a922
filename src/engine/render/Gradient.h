#pragma once
// Colour and alpha along 0..1 (a line's length, a particle's life), each from its own keys,
// blended linearly between them and held beyond the first and last.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

struct GradientColorKey {
    glm::vec3 color{1};
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class Gradient {
public:
    Gradient() = default;
    static Gradient Solid(glm::vec4 c) { return Between(c, c); }
    static Gradient Between(glm::vec4 from, glm::vec4 to);

    /// Keys in any order (sorted here); an empty list means white or opaque.
    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    glm::vec4 Evaluate(float t) const;

    const std::vector<GradientColorKey>& ColorKeys() const { return colors_; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphas_; }

private:
    std::vector<GradientColorKey> colors_{{glm::vec3(1), 0}};
    std::vector<GradientAlphaKey> alphas_{{1, 0}};
};

/// A value over a particle's life: constant, linear from → to, or eased in and out.
struct LifeCurve {
    enum class Shape { Constant, Linear, EaseInOut };
    Shape shape = Shape::Constant;
    float from = 1, to = 1;

    static LifeCurve Linear(float a, float b) { return {Shape::Linear, a, b}; }
    static LifeCurve EaseInOut(float a, float b) { return {Shape::EaseInOut, a, b}; }
    float Evaluate(float t) const;
};
