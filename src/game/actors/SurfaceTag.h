#pragma once
// What a struck surface is made of; it picks the impact effect and sound. A surface without a
// tag counts as Plaster.
#include <cstdint>

#include "engine/scene/Component.h"

enum class SurfaceKind : int32_t { Plaster = 0, Wood = 1, Tile = 2, Metal = 3, Fabric = 4, Concrete = 5 };

/// On a collider's node.
class SurfaceTag final : public Component {
public:
    SurfaceKind kind = SurfaceKind::Plaster;
};
