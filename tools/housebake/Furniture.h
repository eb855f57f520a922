#pragma once
// The furniture and props an author can place, each with its default size, material, colour and
// whether it blocks sight, and how it is built from boxes and cylinders. An item stands on the
// floor centred on its `at`; width runs along its local x, depth along its local z, and its front
// faces local +z, turned by its yaw.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "game/actors/SurfaceTag.h"
#include "game/world/BakedHouse.h"

struct FurnitureKind {
    const char* name;
    glm::vec3 size;   ///< width, depth, height (m)
    SurfaceKind surface;
    bool blocksSight;   ///< tall enough to hide what stands behind it
    bool solid;         ///< blocks walking and shots (false: a rug)
    glm::vec3 color;    ///< main colour
};

namespace Furniture {
/// The kind of that name, or null.
const FurnitureKind* Find(std::string_view name);
/// Every kind's name, for messages.
std::string Names();

/// Adds the item's shapes in world space; a television also adds its screen to `tvs`.
void Build(const FurnitureKind& kind, glm::vec2 at, float yaw, glm::vec3 size, glm::vec3 color,
           std::vector<BakedShape>& shapes, std::vector<BakedTv>& tvs);
}   // namespace Furniture
