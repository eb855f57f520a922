#pragma once
// The read-only description of one house: rooms, the room and walk grids, sight segments,
// cut-away wall pieces, doors, windows and the authored spawn points. Baked outside the game
// and placed in the scene before its bootstrap runs; nothing in the game writes it.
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
enum class EnemyKind : int32_t { Rifle = 0, Pistol = 1, Shotgun = 2 };
enum class EnemyPost : int32_t { Stand = 0, Sit = 1, Patrol = 2, Ambush = 3 };

/// An axis-aligned plan rectangle: (x min, z min) and its extent along x and z.
struct PlanRect {
    float x = 0, z = 0, width = 0, height = 0;
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= z && p.y <= z + height; }
    float Area() const { return width * height; }
};

struct RoomInfo {
    std::string id;
    std::string label;      ///< English display name
    std::string labelKo;    ///< Korean display name
    bool outdoor = false;   ///< yard or street: never cleared, never trapped, always lit
    FloorSound floor = FloorSound::Wood;
    std::vector<PlanRect> rects;
    std::vector<glm::vec2> samples;   ///< plan points; seeing them clears the room
    glm::vec2 center{0};
};

struct WallChunk {
    int32_t id = 0;         ///< cut id ≥ 0: texel of the cut-away texture
    glm::vec2 a{0}, b{0};
    glm::vec2 normal{0};    ///< plan unit normal
    int32_t roomA = 0;      ///< room behind the normal
    int32_t roomB = 0;      ///< room the normal points into
    float height = 2.7f;
};

/// Marks a wall's scene nodes with the cut-away piece they belong to.
class WallTag final : public Component {
public:
    int32_t cutId = 0;
};

struct EnemySpawn {
    glm::vec3 pos{0};
    float yaw = 0;          ///< degrees
    EnemyKind kind = EnemyKind::Rifle;
    EnemyPost post = EnemyPost::Stand;
    std::vector<glm::vec3> route;   ///< patrol route for Patrol; empty for none
    int32_t look = 0;
};

struct HostageSpawn {
    glm::vec3 pos{0};
    float yaw = 0;
};

class MapRuntime final : public Component {
public:
    struct Cell {
        int x = 0, z = 0;
        bool operator==(const Cell&) const = default;
    };

    /// The cell of a point, by floor; never clamped, so it may lie outside the grid.
    Cell CellOf(glm::vec3 p) const;
    /// The room index of a point's cell; 0 outside the grid.
    int RoomAt(glm::vec3 p) const;
    /// False outside the grid.
    bool Walkable(int x, int z) const;
    /// The cell's centre on the floor (y = 0).
    glm::vec3 CellCenter(int x, int z) const;
    /// RoomAt is a real room (> 0, < rooms count) that is not outdoor.
    bool Indoor(glm::vec3 p) const;
    bool InGrid(int x, int z) const { return x >= 0 && z >= 0 && x < gridW && z < gridH; }

    std::string mapId;
    std::string displayName;
    PlanRect worldRect;
    glm::vec2 gridOrigin{0};
    float cellSize = 0.25f;
    int32_t gridW = 0, gridH = 0;
    std::vector<uint8_t> roomGrid;   ///< index x + z·gridW; 0 = outside every room
    std::vector<uint8_t> walkGrid;   ///< 0 = walkable
    std::vector<RoomInfo> rooms;     ///< entry 0 stands for grid value 0 and is outdoor
    std::vector<glm::vec4> visionSegments;   ///< (a.x, a.z, b.x, b.z)
    std::vector<WallChunk> chunks;
    std::vector<DoorController*> doors;
    std::vector<BreakableGlass*> windows;
    glm::vec3 playerSpawn{0};
    float playerYaw = 0;
    std::vector<EnemySpawn> enemies;
    std::vector<HostageSpawn> hostages;
    std::vector<glm::vec3> reinforce;
    std::vector<glm::vec3> music;
    Node* bakeOnly = nullptr;
    Node* roofVisual = nullptr;
    glm::vec3 menuCameraFocus{0};
    float parTime = 150;
};
