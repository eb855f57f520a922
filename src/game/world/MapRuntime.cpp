#include "game/world/MapRuntime.h"

#include <cmath>

namespace {
/// Floor, not truncation: x = -0.1 with the origin at 0 is cell -1, outside the grid. Values
/// beyond the int range (and NaN) stay far outside the grid instead of overflowing the cast.
int FloorCell(float v) {
    constexpr float kFar = 1 << 30;
    if (!(v > -kFar)) return -(1 << 30);
    if (v >= kFar) return 1 << 30;
    return static_cast<int>(std::floor(v));
}
}   // namespace

GridCell MapData::CellOf(glm::vec3 p) const {
    return {FloorCell((p.x - gridOrigin.x) / cellSize), FloorCell((p.z - gridOrigin.y) / cellSize)};
}

int MapData::RoomAt(glm::vec3 p) const {
    GridCell c = CellOf(p);
    if (!InGrid(c.x, c.z)) return 0;
    size_t i = Index(c.x, c.z);
    return i < roomGrid.size() ? roomGrid[i] : 0;
}

bool MapData::Walkable(int x, int z) const {
    if (!InGrid(x, z)) return false;
    size_t i = Index(x, z);
    return i < walkGrid.size() && walkGrid[i] == 0;
}

glm::vec3 MapData::CellCenter(int x, int z) const {
    return {gridOrigin.x + (static_cast<float>(x) + 0.5f) * cellSize, 0.0f,
            gridOrigin.y + (static_cast<float>(z) + 0.5f) * cellSize};
}

bool MapData::Indoor(glm::vec3 p) const {
    int r = RoomAt(p);
    return r > 0 && r < static_cast<int>(rooms.size()) && !rooms[r].outdoor;
}
