#pragma once
// Smoke on the house's grid. A smoke grenade adds a cloud; the cloud's cells are found once, by
// path distance from where it popped (through the room and through open doorways), and each
// frame only how many of them are smoke changes as the cloud grows, holds and thins out. The
// cells are kept as a byte grid (same layout as the room grid) that sight lines and the vision
// fan march through cell by cell.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

struct MapData;
class VisionSystem;

/// The walk of a ray through a byte grid of smoke, cell by cell.
struct SmokeMarch {
    /// Distance along the unit direction `dir` from `from` at which the ray is stopped by smoke,
    /// or `max`. Smoke within `reach` of the start does not stop it: inside a cloud the ray
    /// still goes `reach`. `grid` holds w × h bytes (x + z × w), non-zero for smoke; its cell
    /// (0, 0) starts at `origin`. A caller that knows the ray meets no smoke nearer than `skip`
    /// may pass it: the walk then starts in the cell it would have reached there, with the same
    /// answer.
    static float Run(const uint8_t* grid, int w, int h, glm::vec2 origin, float cell, glm::vec2 from, glm::vec2 dir,
                     float max, float reach, float skip = 0);

    /// The part of Run that depends only on where the rays start, for many rays from one point:
    /// `March` answers exactly as Run with the same arguments.
    SmokeMarch(const uint8_t* grid, int w, int h, glm::vec2 origin, float cell, glm::vec2 from);
    float March(glm::vec2 dir, float max, float reach, float skip = 0) const;

private:
    const uint8_t* grid;
    int w, h;
    float cell, perCell;      ///< m; 1 / cell
    int cx, cz;               ///< start cell
    glm::vec2 lower, upper;   ///< from the start to the start cell's lower and upper boundaries
};

class SmokeField {
public:
    static constexpr float Reach = 0.9f;       ///< m: smoke this near a ray's start does not stop it
    static constexpr float Edge = 0.35f;       ///< m: a sight line ends this far before its target
    static constexpr float MaxRadius = 3.2f;   ///< m of path distance
    static constexpr float Life = 22;          ///< s

    struct Cloud {
        std::vector<int> cells;    ///< grid indices by increasing path distance from the pop point
        std::vector<float> dist;   ///< m, per cell, non-decreasing
        int active = 0;            ///< leading cells that are smoke now
        float age = 0;             ///< s since it popped
    };

    /// `vision` answers whether smoke passes between two cells of different rooms (no wall or
    /// closed door between them); without one smoke stays in the room it pops in.
    SmokeField(const MapData* map, const VisionSystem* vision);

    /// A new cloud at `at`; it is smoke from the next Tick on.
    void Add(glm::vec3 at);
    /// Ages the clouds by `dt` (game time) and redraws the grid.
    void Tick(float dt);
    /// A random smoke cell of the cloud, jittered within its cell (y 0); false when it has none.
    bool Sample(int cloud, glm::vec3& position, int& active) const;
    /// The sight line a–b is stopped by smoke; lines of 1.25 m or less never are.
    bool Blocks(glm::vec2 a, glm::vec2 b) const;
    /// SmokeMarch::Run over this field's grid.
    float March(glm::vec2 from, glm::vec2 dir, float max, float reach) const;
    /// Cloud radius (m) at an age: 0.6 m at once, easing out to 3.2 m at 2.5 s, holding until
    /// 17 s, shrinking to nothing at 22 s.
    static float Spread(float age);
    /// Frees the grid and forgets the clouds.
    void Dispose();

    const std::vector<uint8_t>& Grid() const { return grid; }
    bool Any() const { return any; }
    int CloudCount() const { return static_cast<int>(clouds.size()); }
    const Cloud& CloudAt(int i) const { return clouds[static_cast<size_t>(i)]; }

private:
    Cloud Flood(glm::vec3 at) const;

    const MapData* map;
    const VisionSystem* vision;
    std::vector<Cloud> clouds;   ///< in creation order
    std::vector<uint8_t> grid;   ///< 1 smoke, 0 clear
    bool any = false;
};
