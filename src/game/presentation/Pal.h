#pragma once
// 32-bit colours (red, green, blue, and a fourth byte the mesh shaders read as emission) for
// the vertex colours of meshes built in code.
#include <cstdint>
#include <glm/gtc/type_precision.hpp>

class Pal {
public:
    /// red = bits 16–23 of `rgb` (0xRRGGBB), green = bits 8–15, blue = bits 0–7; fourth byte `emissive`.
    static glm::u8vec4 Hex(uint32_t rgb, uint8_t emissive);
    /// Red, green and blue times `k`, clamped to 0..255 and truncated; the fourth byte kept.
    static glm::u8vec4 Scale(glm::u8vec4 c, float k);
};
