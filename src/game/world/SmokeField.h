#pragma once
// Smoke on the house's grid. A smoke grenade adds a cloud; the cloud's cells are found once, by
// path distance from where it popped (through the room and through open doorways), and each
// frame only how many of them are smoke changes as the cloud grows, holds and thins out. The
// cells are kept as a byte grid (same layout as the room grid) that sight lines and the vision
// fan march through cell by cell.
#include <algorithm>
#include <cmath>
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
    struct Axis;

    const uint8_t* grid;
    int w, h;
    float cell, perCell;      ///< m; 1 / cell
    int cx, cz;               ///< start cell
    glm::vec2 lower, upper;   ///< from the start to the start cell's lower and upper boundaries
};

// One axis of the march: the ray crosses this axis's cell boundaries at first + k × delta
// (k = 0, 1, ...). Each crossing is computed from k, not summed step by step, so a march that
// starts further along (Run's `skip`) meets exactly the crossings a march from the start meets.
struct SmokeMarch::Axis {
    float first, delta;
    float perDelta;   ///< about 1 / delta, to guess a crossing's number
    int step;

    /// `lower` and `upper`: from the start to its cell's lower and upper boundary on this axis.
    Axis(float lower, float upper, float cell, float perCell, float d) {
        if (std::fabs(d) <= 1e-6f) {
            first = delta = 1e9f;
            perDelta = 0;
            step = 0;
            return;
        }
        step = d >= 0 ? 1 : -1;
        first = (d >= 0 ? upper : lower) / d;
        delta = cell / std::fabs(d);
        perDelta = std::fabs(d) * perCell;
    }
    float At(int k) const { return first + static_cast<float>(k) * delta; }
    /// How many crossings lie strictly nearer than `t`. The guess only saves steps: the count
    /// is settled by At, which grows with k.
    int Before(float t) const {
        if (!(At(0) < t)) return 0;
        int k = std::max(1, static_cast<int>((t - first) * perDelta));
        while (k > 1 && !(At(k - 1) < t)) --k;
        while (At(k) < t) ++k;
        return k;
    }
};

// in the header, so that a caller marching many rays has the walk in place
inline float SmokeMarch::March(glm::vec2 dir, float max, float reach, float skip) const {
    const Axis ax(lower.x, upper.x, cell, perCell, dir.x), az(lower.y, upper.y, cell, perCell, dir.y);
    int x = cx, z = cz;
    int kx = 0, kz = 0;   // boundaries crossed on each axis
    float g = 0;          // where the current cell was entered
    if (skip > 0 && skip < max) {
        // The walk crosses an x boundary before a z boundary exactly when it is nearer, so the
        // crossings nearer than `skip` are the walk's first ones, in some order, and the cell it
        // is in then follows from their counts.
        kx = ax.Before(skip);
        kz = az.Before(skip);
        x += ax.step * kx;
        z += az.step * kz;
        if (kx > 0) g = ax.At(kx - 1);
        if (kz > 0) g = std::max(g, az.At(kz - 1));
    }
    float nextX = ax.At(kx), nextZ = az.At(kz);
    while (g < max) {
        if (x >= 0 && z >= 0 && x < w && z < h && grid[x + z * w] != 0 && std::min(nextX, nextZ) > reach)
            return std::min(std::max(g, reach), max);
        if (nextX < nextZ) {
            if (!(nextX < max)) return max;
            g = nextX;
            x += ax.step;
            nextX = ax.At(++kx);
        } else {
            g = nextZ;
            z += az.step;
            nextZ = az.At(++kz);
        }
    }
    return max;
}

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
