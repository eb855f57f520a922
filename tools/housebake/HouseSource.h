#pragma once
// A house as its author wrote it (content/houses/<id>.json, described in content/houses/README.md),
// and the reader that turns the JSON into it. Every problem is reported with the file, the record
// and the field, so that an author can go straight to it.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/JsonReader.h"
#include "game/actors/SurfaceTag.h"
#include "game/world/MapRuntime.h"

/// Problems found while reading or baking one house file, each "<file>: <record>: <field>:
/// <message>" (the field left out when empty).
using Diagnostics = JsonDiagnostics;

struct HouseSource {
    struct Room {
        std::string id, label, labelKo;
        bool outdoor = false;
        FloorSound floor = FloorSound::Wood;
        std::vector<PlanRect> rects;
        float fence = 0;                                 ///< m; an outdoor room's fence height, 0 for none
        std::optional<std::vector<glm::vec2>> samples;   ///< replaces the generated clearing samples
        std::optional<glm::vec2> center;
        std::optional<glm::vec3> floorColor;
    };
    /// A door, or an opening without a leaf (an arch, a gate in a fence).
    struct Door {
        std::string roomA, roomB;   ///< "between"
        glm::vec2 at{0};            ///< the doorway's middle, on the wall line
        float width = 0.86f;
        float height = 2.05f;
        bool hingeLeft = true;   ///< seen from roomA looking into roomB
        std::optional<bool> exterior;
        bool locked = false;
    };
    struct Window {
        glm::vec2 at{0};
        float width = 1.2f, height = 1.1f, sill = 0.9f;
    };
    struct Item {
        std::string kind;
        glm::vec2 at{0};
        float yaw = 0;                   ///< degrees; the item's front faces this way
        std::optional<glm::vec3> size;   ///< width (local x), depth (local z), height
        std::optional<SurfaceKind> surface;
        std::optional<bool> blocksSight;
        std::optional<bool> solid;
        std::optional<glm::vec3> color;
        bool bakeOnly = false;
    };
    struct Spawn {
        glm::vec2 at{0};
        float yaw = 0;
    };
    struct Enemy {
        glm::vec2 at{0};
        float yaw = 0;
        EnemyKind kind = EnemyKind::Rifle;
        EnemyPost post = EnemyPost::Stand;
        std::vector<glm::vec2> route;
        std::optional<int> look;
    };

    std::string file;
    std::string id, scene, name, bootstrap = "GameBootstrap";
    float parTime = 150;
    float wallHeight = 2.7f;
    float wallThickness = 0.15f;    ///< between two rooms of the house
    float outerThickness = 0.25f;   ///< between the house and the outside
    float margin = 1.0f;            ///< grid border around the rooms
    bool roof = true;
    glm::vec3 wallColor{0.85f, 0.82f, 0.76f};
    glm::vec3 outerWallColor{0.72f, 0.69f, 0.64f};
    glm::vec3 roofColor{0.29f, 0.27f, 0.26f};

    std::vector<Room> rooms;
    std::vector<Door> doors;
    std::vector<Door> openings;
    std::vector<Window> windows;
    std::vector<Item> furniture;
    Spawn player;
    std::vector<Enemy> enemies;
    std::vector<Spawn> hostages;
    std::vector<glm::vec2> reinforce;
    std::vector<glm::vec2> music;
    std::optional<glm::vec2> menuFocus;
};

namespace HouseReader {
/// Parses house JSON; problems go to `diag` (whose `file` names the source).
HouseSource Parse(std::string_view text, Diagnostics& diag);
/// Reads and parses a file; a missing or unreadable file is one error.
HouseSource Load(const std::string& path, Diagnostics& diag);

const char* SurfaceName(SurfaceKind kind);
const char* FloorName(FloorSound floor);
}   // namespace HouseReader
