#pragma once
// The game's people, built by the figure builder: the operator (helmet, plate carrier,
// pouches, gloves, knee pads; every vertex with a paint slot for the outfits), five hostile
// looks that tell apart by outline (hood, balaclava and chest rig, cap and jacket, long coat,
// tracksuit), and the hostage in shirt and tie. Each stays under MaxTriangles.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace Figures {

inline constexpr int MaxTriangles = 3000;
inline constexpr int HostileLooks = 5;

struct Built {
    std::unique_ptr<Mesh> mesh;
    std::vector<uint8_t> slots;   ///< paint slot per vertex (the operator's matter)
    std::string name;
};

/// The operator in the default outfit's colours, with paint slots 0..8 on every painted part.
Built Operator();
/// Hostile look 0..4 (taken modulo HostileLooks).
Built Hostile(int look);
Built Hostage();

}   // namespace Figures
