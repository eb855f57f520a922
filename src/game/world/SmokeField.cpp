/*
 * Keeps smoke clouds on the map's plan grid and answers sight queries against them. Add floods a
 * cloud's cells once, in order of path distance from its start; Tick then ages the clouds and
 * marks the cells within each one's current radius in one shared occupancy grid. Blocks and March
 * read that grid, so a new cloud has no effect on them until the next Tick.
 */
#include "game/world/SmokeField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisionSystem.h"

float SmokeMarch::Run(const uint8_t* grid, int w, int h, glm::vec2 origin, float cell, glm::vec2 from, glm::vec2 dir,
                      float max, float reach, float skip) {
    return SmokeMarch(grid, w, h, origin, cell, from).March(dir, max, reach, skip);
}

// Works out the start cell and the offsets from the start point to that cell's edges. With origin
// 0, cell 0.25 and from.x 0.6, cx is 2, lower.x is -0.1 and upper.x is 0.15.
SmokeMarch::SmokeMarch(const uint8_t* g, int gw, int gh, glm::vec2 origin, float c, glm::vec2 from)
    : grid(g), w(gw), h(gh), cell(c), perCell(1 / c) {
    cx = static_cast<int>(std::floor((from.x - origin.x) / cell));
    cz = static_cast<int>(std::floor((from.y - origin.y) / cell));
    lower = {origin.x + static_cast<float>(cx) * cell - from.x, origin.y + static_cast<float>(cz) * cell - from.y};
    upper = {origin.x + static_cast<float>(cx + 1) * cell - from.x,
             origin.y + static_cast<float>(cz + 1) * cell - from.y};
}

SmokeField::SmokeField(const MapData* m, const VisionSystem* v) : map(m), vision(v) {
    // Without a usable map the grid stays empty, which is what Add and March test before they
    // touch the map.
    if (map && map->gridW > 0 && map->gridH > 0) grid.assign(static_cast<size_t>(map->gridW * map->gridH), 0);
}

void SmokeField::Dispose() {
    grid.clear();
    grid.shrink_to_fit();
    clouds.clear();
    any = false;
}

// The radius starts at 0.6 and grows quickly, then ever more slowly: at 1.25 s k is 0.5, giving
// 0.6 + 2.6 × 0.75 = 2.55, and at 2.5 s it reaches 3.2. After 17 s it shrinks linearly to 0 over
// the last 5 s before Life.
float SmokeField::Spread(float age) {
    if (age < 2.5f) {
        float k = 1 - age / 2.5f;
        return 0.6f + 2.6f * std::min(1 - k * k, 1.0f);
    }
    if (age < 17) return MaxRadius;
    return MaxRadius * std::clamp((Life - age) / 5, 0.0f, 1.0f);
}

// A shortest-path search over the eight neighbours of each cell. The nearest open cell is closed
// first, so cloud.dist comes out in ascending order, which Tick's binary search needs. The caller
// must ensure a map with a non-empty grid.
SmokeField::Cloud SmokeField::Flood(glm::vec3 at) const {
    Cloud cloud;
    const int w = map->gridW, h = map->gridH;
    GridCell c = map->CellOf(at);
    const int sx = std::clamp(c.x, 0, w - 1), sz = std::clamp(c.z, 0, h - 1);
    const float cell = map->cellSize;
    const int R = static_cast<int>(std::ceil(MaxRadius / cell)) + 1;
    // the (2R + 1)² window around the start: path distance (< 0 for none yet) and closed flags
    const int side = 2 * R + 1;
    std::vector<float> distance(static_cast<size_t>(side * side), -1);
    std::vector<uint8_t> closed(distance.size(), 0);
    auto local = [&](int x, int z) { return (x - sx + R) + (z - sz + R) * side; };
    auto room = [&](int x, int z) {
        size_t i = map->Index(x, z);
        return i < map->roomGrid.size() ? map->roomGrid[i] : 0;
    };
    struct Open {
        int x, z;
        float d;
    };
    std::vector<Open> open;
    open.push_back({sx, sz, 0});
    distance[local(sx, sz)] = 0;
    while (!open.empty()) {
        size_t best = 0;
        for (size_t i = 1; i < open.size(); ++i)
            if (open[i].d < open[best].d) best = i;
        Open cur = open[best];
        open[best] = open.back();
        open.pop_back();
        // A cell is pushed again whenever a shorter path to it turns up, so longer leftovers are
        // dropped here.
        if (closed[local(cur.x, cur.z)]) continue;
        closed[local(cur.x, cur.z)] = 1;
        cloud.cells.push_back(static_cast<int>(map->Index(cur.x, cur.z)));
        cloud.dist.push_back(cur.d);
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dz == 0) continue;
                const int nx = cur.x + dx, nz = cur.z + dz;
                if (!map->InGrid(nx, nz) || std::abs(nx - sx) > R || std::abs(nz - sz) > R) continue;
                const int n = local(nx, nz);
                if (closed[n]) continue;
                float step = (dx != 0 && dz != 0) ? cell * 1.4142f : cell;
                float d = cur.d + step;
                if (d > MaxRadius) continue;
                if (distance[n] >= 0 && d >= distance[n]) continue;
                // Within one room smoke spreads freely, furniture included, as walkGrid is not
                // consulted. Without a VisionSystem it never leaves the room it started in.
                if (room(nx, nz) != room(cur.x, cur.z)) {
                    // into another room only where nothing stands between the two cells
                    if (!vision) continue;
                    glm::vec3 a = map->CellCenter(cur.x, cur.z), b = map->CellCenter(nx, nz);
                    if (!vision->LineOfSight({a.x, a.z}, {b.x, b.z})) continue;
                }
                distance[n] = d;
                open.push_back({nx, nz, d});
            }
    }
    return cloud;
}

void SmokeField::Add(glm::vec3 at) {
    if (!map || grid.empty()) return;
    clouds.push_back(Flood(at));
}

void SmokeField::Tick(float dt) {
    if (clouds.empty() && !any) return;
    // Unmark with the old active counts before any cloud ages or is erased, or its cells would
    // stay smoky. Marking waits until all are unmarked, so overlapping clouds do not wipe each
    // other's cells.
    for (const Cloud& c : clouds)
        for (int i = 0; i < c.active; ++i) grid[static_cast<size_t>(c.cells[i])] = 0;
    for (size_t k = clouds.size(); k-- > 0;) {
        Cloud& c = clouds[k];
        c.age += dt;
        if (c.age >= Life) {
            clouds.erase(clouds.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        float r = Spread(c.age);
        // Counts the cells at distance r or less: distances 0, 0.25, 0.25 and 0.354 with r = 0.3
        // give 3.
        c.active = static_cast<int>(std::upper_bound(c.dist.begin(), c.dist.end(), r) - c.dist.begin());
    }
    any = false;
    for (const Cloud& c : clouds) {
        for (int i = 0; i < c.active; ++i) grid[static_cast<size_t>(c.cells[i])] = 1;
        if (c.active > 0) any = true;
    }
}

bool SmokeField::Sample(int cloud, glm::vec3& position, int& active) const {
    active = 0;
    if (cloud < 0 || cloud >= CloudCount()) return false;
    const Cloud& c = clouds[static_cast<size_t>(cloud)];
    active = c.active;
    if (active <= 0) return false;
    Rng& rng = Rng::Shared();
    int cell = c.cells[static_cast<size_t>(rng.Next(active))];
    // Undoes Index: with gridW 40, cell 85 is x 5, z 2.
    glm::vec3 centre = map->CellCenter(cell % map->gridW, cell / map->gridW);
    position = {centre.x + rng.Range(-0.5f, 0.5f) * map->cellSize, 0,
                centre.z + rng.Range(-0.5f, 0.5f) * map->cellSize};
    return true;
}

float SmokeField::March(glm::vec2 from, glm::vec2 dir, float max, float reach) const {
    if (grid.empty()) return max;
    return SmokeMarch::Run(grid.data(), map->gridW, map->gridH, map->gridOrigin, map->cellSize, from, dir, max, reach);
}

bool SmokeField::Blocks(glm::vec2 a, glm::vec2 b) const {
    if (!any) return false;
    glm::vec2 d = b - a;
    float L = std::sqrt(d.x * d.x + d.y * d.y);
    // Points this close always see each other through smoke; the early return also keeps the
    // division by L away from zero.
    if (L <= 1.25f) return false;
    // The ray ends Edge short of b, and smoke blocks only if the march stops before that shortened
    // length.
    float m = L - Edge;
    return March(a, d / L, m, Reach) < m;
}
