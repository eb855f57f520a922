#pragma once
// The read-only description of one house: rooms, the room and walk grids, sight segments,
// cut-away wall pieces, doors, windows and the authored spawn points. Baked outside the game
// (tools/housebake) and placed in the scene before its bootstrap runs; nothing in the game
// writes it.
//
// Coordinates: y is up and the plan is the (x, z) plane; every 2-vector here is a plan point
// (x, z). Yaws are degrees about the vertical axis, 0 along +z, growing towards +x.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

class DoorController;
class BreakableGlass;

/// Floor material for footsteps.
enum class FloorSound : int32_t { Wood = 0, Tile = 1, Carpet = 2, Concrete = 3, Grass = 4 };
/// A hostile's weapon.
enum class EnemyKind : int32_t { Rifle = 0, Pistol = 1, Shotgun = 2 };
/// A hostile's standing order.
enum class EnemyPost : int32_t { Stand = 0, Sit = 1, Patrol = 2, Ambush = 3 };

/// An axis-aligned plan rectangle: (x min, z min) and its extent along x and z.
struct PlanRect {
    float x = 0, z = 0, width = 0, height = 0;

    float XMax() const { return x + width; }
    float ZMax() const { return z + height; }
    float Area() const { return width * height; }
    /// Edges included.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= z && p.y <= z + height; }
    bool operator==(const PlanRect&) const = default;
};

/// One room.
struct RoomInfo {
    std::string id;
    std::string label;      ///< English display name; a number inside it survives translation
    std::string labelKo;    ///< Korean display name
    bool outdoor = false;   ///< yard or street: never cleared, never trapped, always lit
    FloorSound floor = FloorSound::Wood;
    std::vector<PlanRect> rects;      ///< the room's area as a union of rectangles
    std::vector<glm::vec2> samples;   ///< plan points on its floor; seeing them clears the room
    glm::vec2 center{0};              ///< plan centre
};

/// One wall piece the cut-away can lower.
struct WallChunk {
    int32_t id = 0;         ///< cut id ≥ 0: texel of the cut-away texture, WallTag.cutId of its nodes
    glm::vec2 a{0}, b{0};   ///< plan end points
    glm::vec2 normal{0};    ///< plan unit normal
    int32_t roomA = 0;      ///< room on the side opposite to the normal
    int32_t roomB = 0;      ///< room the normal points into
    float height = 2.7f;    ///< m, full height
};

/// Marks a wall's scene nodes with the cut-away piece they belong to.
class WallTag final : public Component {
public:
    int32_t cutId = 0;
};

/// A hostile's start.
struct EnemySpawn {
    glm::vec3 pos{0};
    float yaw = 0;   ///< degrees
    EnemyKind kind = EnemyKind::Rifle;
    EnemyPost post = EnemyPost::Stand;
    std::vector<glm::vec3> route;   ///< patrol route for Patrol; empty for none
    int32_t look = 0;               ///< appearance variant and search phase
};

/// A hostage's start.
struct HostageSpawn {
    glm::vec3 pos{0};
    float yaw = 0;   ///< degrees
};

/// An integer grid cell; it may lie outside the grid.
struct GridCell {
    int x = 0, z = 0;
    bool operator==(const GridCell&) const = default;
};

/// The plain, baked part of a house's description: everything but its scene references.
/// The map questions are answered here so that the baker and the game share them.
struct MapData {
    using Cell = GridCell;

    /// The cell of a point, by floor; never clamped, so it may lie outside the grid.
    GridCell CellOf(glm::vec3 p) const;
    /// The room index of a point's cell; 0 outside the grid. The y of p is ignored.
    int RoomAt(glm::vec3 p) const;
    /// False outside the grid.
    bool Walkable(int x, int z) const;
    /// The cell's centre on the floor; y is always 0.
    glm::vec3 CellCenter(int x, int z) const;
    /// RoomAt gives a real room (> 0 and < the room count) that is not outdoor.
    bool Indoor(glm::vec3 p) const;
    bool InGrid(int x, int z) const { return x >= 0 && z >= 0 && x < gridW && z < gridH; }
    /// The grid index x + z × gridW of a cell inside the grid.
    size_t Index(int x, int z) const {
        return static_cast<size_t>(x) + static_cast<size_t>(z) * static_cast<size_t>(gridW);
    }

    std::string mapId;                       ///< key of the round, the catalog entry and the records
    std::string displayName;                 ///< shown on the mission card
    PlanRect worldRect;                      ///< plan bounds of the house; sizes the vision textures
    glm::vec2 gridOrigin{0};                 ///< plan corner of cell (0, 0)
    float cellSize = 0.25f;                  ///< m, edge of a square cell
    int32_t gridW = 0, gridH = 0;            ///< cells along x and z
    std::vector<uint8_t> roomGrid;           ///< room index per cell, x + z × gridW; 0 = outside every room
    std::vector<uint8_t> walkGrid;           ///< 0 = walkable, anything else blocked
    std::vector<RoomInfo> rooms;             ///< entry 0 stands for grid value 0 and is outdoor
    std::vector<glm::vec4> visionSegments;   ///< static sight blockers (a.x, a.z, b.x, b.z)
    std::vector<WallChunk> chunks;
    glm::vec3 playerSpawn{0};
    float playerYaw = 0;   ///< degrees
    std::vector<EnemySpawn> enemies;
    std::vector<HostageSpawn> hostages;
    std::vector<glm::vec3> reinforce;   ///< reinforcement entry points; may be empty
    std::vector<glm::vec3> music;       ///< looping music sources; may be empty
    glm::vec3 menuCameraFocus{0};       ///< what the camera frames while the title is up
    float parTime = 150;                ///< s
};

/// The house of a scene, as one component. `doors` and `windows` keep their order for the
/// whole mission: an index names a door (traps) or a window.
class MapRuntime final : public Component, public MapData {
public:
    std::vector<DoorController*> doors;
    std::vector<BreakableGlass*> windows;
    Node* bakeOnly = nullptr;     ///< authoring-only geometry: hidden in a mission, shown in the lobby
    Node* roofVisual = nullptr;   ///< the roof over the house during the title and deployment
};
