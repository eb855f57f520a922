#include "game/world/MapRuntime.h"

#include <cmath>

MapRuntime::Cell MapRuntime::CellOf(glm::vec3 p) const {
    return {static_cast<int>(std::floor((p.x - gridOrigin.x) / cellSize)),
            static_cast<int>(std::floor((p.z - gridOrigin.y) / cellSize))};
}

int MapRuntime::RoomAt(glm::vec3 p) const {
    Cell c = CellOf(p);
    if (!InGrid(c.x, c.z)) return 0;
    size_t i = static_cast<size_t>(c.x) + static_cast<size_t>(c.z) * gridW;
    return i < roomGrid.size() ? roomGrid[i] : 0;
}

bool MapRuntime::Walkable(int x, int z) const {
    if (!InGrid(x, z)) return false;
    size_t i = static_cast<size_t>(x) + static_cast<size_t>(z) * gridW;
    return i < walkGrid.size() && walkGrid[i] == 0;
}

glm::vec3 MapRuntime::CellCenter(int x, int z) const {
    return {gridOrigin.x + (x + 0.5f) * cellSize, 0.0f, gridOrigin.y + (z + 0.5f) * cellSize};
}

bool MapRuntime::Indoor(glm::vec3 p) const {
    int r = RoomAt(p);
    return r > 0 && r < static_cast<int>(rooms.size()) && !rooms[r].outdoor;
}
