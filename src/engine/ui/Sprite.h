#pragma once
// A sprite: a rectangle of a UI texture with an optional nine-slice border.
#include <glm/vec4.hpp>
#include <string>

#include "engine/ui/UiGeometry.h"
#include "engine/ui/UiTexture.h"

struct Sprite {
    std::string name;
    UiTexture* texture = nullptr;
    UiRect pixels;             ///< in the texture, px; y from the top row
    glm::vec4 border{0};       ///< nine-slice insets, px: left, bottom, right, top
    float pixelsPerUnit = 1;   ///< texture px per canvas unit (for borders and native size)

    glm::vec2 Size() const { return pixels.Size() / pixelsPerUnit; }   ///< native size, canvas units
    bool HasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};
