#pragma once
// Keeps content/missions.json in step with the houses: each entry's scene, hostile, hostage and
// room counts and its floor plan (the indoor rooms' rectangles) come from its house. The texts
// are authored in the catalog; everything derived is checked, or rewritten on request.
#include <string>
#include <vector>

#include "HouseSource.h"

namespace MissionSync {
/// The derived fields of every entry checked against `houses`; with `write`, the catalog text is
/// updated in place instead (`catalogText` then holds the new text). Problems go to `diag`.
void Sync(std::string& catalogText, const std::vector<HouseSource>& houses, bool write, Diagnostics& diag);
}   // namespace MissionSync
