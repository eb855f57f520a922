#pragma once
// Turns an authored house into the baked house the game loads: the room and walk grids at the
// cell size, the sight segments of walls and tall furniture with gaps at doorways and windows,
// one cut-away chunk per wall run between two rooms, clearing samples over each room's walkable
// floor, room centres, and the scene's geometry as data. Validation runs on the way; the result
// is complete only when no error was reported.
#include "HouseSource.h"
#include "game/world/BakedHouse.h"

namespace HouseBaker {
inline constexpr float kCellSize = 0.25f;
/// Spacing of generated clearing samples, in cells.
inline constexpr int kSampleStep = 3;

BakedHouse Bake(const HouseSource& source, Diagnostics& diag);
/// Reads, validates and bakes one file.
BakedHouse BakeFile(const std::string& path, Diagnostics& diag);
}   // namespace HouseBaker
