/*
 * Packs and scales byte colours; in Scale with k 1.5, a channel of 200 clamps to 255 and 99 gives
 * 148.
 */
#include "game/presentation/Pal.h"

#include <algorithm>

glm::u8vec4 Pal::Hex(uint32_t rgb, uint8_t emissive) {
    return {static_cast<uint8_t>(rgb >> 16 & 0xFF), static_cast<uint8_t>(rgb >> 8 & 0xFF),
            static_cast<uint8_t>(rgb & 0xFF), emissive};
}

glm::u8vec4 Pal::Scale(glm::u8vec4 c, float k) {
    auto ch = [k](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * k, 0.0f, 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}
