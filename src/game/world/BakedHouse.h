#pragma once
// A baked house: the map description the game reads (MapData) and the scene's geometry as data,
// written by tools/housebake into the build tree and read by the house loader. One typed reader
// and writer for every field, so that the two sides cannot drift apart.
//
// Geometry is a list of pieces. A piece is one logical object (a wall piece, a floor, a sofa):
// its shapes are drawn (batched per group by the loader), its colliders are boxes on its layer,
// and it carries its surface kind and, for walls, the cut-away id of its chunk.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/world/MapRuntime.h"

struct JsonDiagnostics;

/// The version of the baked format; the loader refuses other versions.
inline constexpr int32_t kBakedHouseFormat = 1;

/// Where a piece hangs in the scene.
enum class BakedGroup : int32_t {
    Structure = 0,   ///< floors, walls, frames, fences: always there
    Furniture = 1,   ///< furniture and props
    Roof = 2,        ///< the roof shown over the house during the title (`roofVisual`)
    BakeOnly = 3,    ///< authoring-only geometry (`bakeOnly`): hidden in a mission, shown in the lobby
};

/// A drawn solid: a bevelled box turned by `yaw` about its centre, or a capped cylinder from a to b.
struct BakedShape {
    enum class Kind : int32_t { Box = 0, Cylinder = 1 };
    Kind kind = Kind::Box;
    glm::vec3 center{0};           ///< box: world centre
    glm::vec3 size{0};             ///< box: extent along its own x, y, z
    float yaw = 0;                 ///< box: degrees about the vertical axis
    float bevel = 0;               ///< box: chamfer, m
    glm::vec3 a{0}, b{0};          ///< cylinder: end centres
    float ra = 0, rb = 0;          ///< cylinder: radii at a and b
    int32_t segments = 12;         ///< cylinder: sides
    glm::vec4 color{1, 1, 1, 0};   ///< sRGB 0..1; alpha is emission
};

/// A box collider: world centre, extent along its own axes, turned by `yaw`.
struct BakedCollider {
    glm::vec3 center{0};
    glm::vec3 size{0};
    float yaw = 0;
};

struct BakedPiece {
    std::string name;
    BakedGroup group = BakedGroup::Structure;
    int32_t layer = 6;           ///< physics layer of its colliders: 6 structure, 11 furniture
    int32_t surface = 0;         ///< SurfaceKind of what a shot strikes
    int32_t cutId = -1;          ///< WallTag.cutId of a wall piece; < 0 for no WallTag
    bool sightBlocker = false;   ///< tall: its outline is among the sight segments
    std::vector<BakedShape> shapes;
    std::vector<BakedCollider> colliders;
};

/// A door: its node at the hinge on the floor, turned so that forward runs along the closed leaf.
struct BakedDoor {
    glm::vec3 hinge{0};
    float yaw = 0;                  ///< degrees: heading of the closed leaf (closedYaw)
    float width = 0.86f;            ///< m, leaf width = the doorway's width
    float height = 2.05f;           ///< m
    float thickness = 0.045f;       ///< m
    int32_t cutId = 0;              ///< the wall piece it sits in
    int32_t roomA = 0, roomB = 0;   ///< the rooms it joins
    bool exterior = false;
    bool locked = false;
    glm::vec4 color{0.48f, 0.33f, 0.21f, 0};
};

/// A window: its node at the pane's centre, turned so that its right axis runs along the wall.
struct BakedWindow {
    glm::vec3 center{0};
    float yaw = 0;                 ///< degrees
    glm::vec3 size{1, 1, 0.02f};   ///< pane width, height, thickness
    int32_t cutId = 0;             ///< the wall piece it sits in
};

/// A television: its node at the screen's centre, facing (forward) into the room.
struct BakedTv {
    glm::vec3 center{0};
    float yaw = 0;                 ///< degrees
    glm::vec2 size{1.1f, 0.62f};   ///< screen width, height
};

struct BakedHouse {
    int32_t format = kBakedHouseFormat;
    std::string scene;       ///< the scene's name
    std::string bootstrap;   ///< the component the scene starts with
    std::string source;      ///< the house file it was baked from (for messages)
    MapData map;
    std::vector<BakedPiece> pieces;
    std::vector<BakedDoor> doors;       ///< in the order of MapRuntime.doors
    std::vector<BakedWindow> windows;   ///< in the order of MapRuntime.windows
    std::vector<BakedTv> tvs;
};

namespace BakedHouseIo {
/// The baked house as JSON text.
std::string Write(const BakedHouse& house);
/// Reads baked JSON text; on failure returns none and says why in `error`.
std::optional<BakedHouse> Read(std::string_view text, std::string& error);
/// The same from parsed JSON: every problem goes to `diagnostics`; the house is usable only
/// when there are none.
BakedHouse Read(const nlohmann::json& root, JsonDiagnostics& diagnostics);

/// The grid row encodings: one string per row of z, one character per cell.
std::vector<std::string> EncodeRooms(const MapData& map);
std::vector<std::string> EncodeWalk(const MapData& map);
/// The highest room index the row encoding can hold.
inline constexpr int kMaxRoomIndex = 61;
/// The highest cut id: the cut-away texture is one row of texels, as wide as every GL device
/// can make one.
inline constexpr int kMaxCutId = 2047;
}   // namespace BakedHouseIo
