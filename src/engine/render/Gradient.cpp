/*
 * Stores colour and alpha keys sorted by time and samples each list on its own. SetKeys never
 * leaves a list empty, so Sample can read the first and last key unchecked, and Evaluate joins the
 * two results. LifeCurve needs no keys: it works from two end values.
 */
#include "engine/render/Gradient.h"

#include <algorithm>
#include <glm/common.hpp>

Gradient Gradient::Between(glm::vec4 from, glm::vec4 to) {
    Gradient g;
    g.SetKeys({{glm::vec3(from), 0}, {glm::vec3(to), 1}}, {{from.a, 0}, {to.a, 1}});
    return g;
}

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    if (colors.empty()) colors.push_back({glm::vec3(1), 0});
    if (alphas.empty()) alphas.push_back({1, 0});
    // A stable sort keeps keys of equal time in the order given, so two at one time make a hard
    // step.
    std::stable_sort(colors.begin(), colors.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphas.begin(), alphas.end(), [](auto& a, auto& b) { return a.time < b.time; });
    colors_ = std::move(colors);
    alphas_ = std::move(alphas);
}

namespace {
template <typename Key, typename Get>
auto Sample(const std::vector<Key>& keys, float t, Get get) {
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            // With keys at 0.2 and 0.6, t = 0.3 gives u = 0.25.
            float u = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
            return glm::mix(get(keys[i - 1]), get(keys[i]), u);
        }
    return get(keys.back());
}
}  // namespace

glm::vec4 Gradient::Evaluate(float t) const {
    glm::vec3 c = Sample(colors_, t, [](const GradientColorKey& k) { return k.color; });
    float a = Sample(alphas_, t, [](const GradientAlphaKey& k) { return k.alpha; });
    return {c, a};
}

float LifeCurve::Evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (shape) {
        case Shape::Constant: return from;
        case Shape::Linear: return from + (to - from) * t;
        // Smoothstep, flat at both ends: t = 0.25 gives 0.15625 of the way.
        case Shape::EaseInOut: return from + (to - from) * (t * t * (3 - 2 * t));
    }
    return from;
}
