#pragma once
// Colours. Float colours are glm::vec4 (red, green, blue, alpha) in 0..1; vertex and texel
// colours are Color32, four 8-bit channels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/vec4.hpp>

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}
    /// Each channel rounded from 0..1 and clamped.
    static Color32 From(glm::vec4 c) {
        auto q = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
    glm::vec4 ToVec4() const { return glm::vec4(r, g, b, a) / 255.0f; }
    bool operator==(const Color32&) const = default;
};

namespace Colors {
inline constexpr glm::vec4 White{1, 1, 1, 1};
inline constexpr glm::vec4 Black{0, 0, 0, 1};
inline constexpr glm::vec4 Clear{0, 0, 0, 0};
}  // namespace Colors
