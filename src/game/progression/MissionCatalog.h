#pragma once
// The ordered list of playable operations, read from the text resource "Missions"
// (content/missions.json):
//
//   {"missions": [{"id": "...", "scene": "...", "nameEn": "...", "nameKo": "...",
//                  "placeEn": "...", "placeKo": "...", "briefEn": "...", "briefKo": "...",
//                  "hostiles": 6, "hostages": 1, "rooms": 7,
//                  "plan": [{"rects": [[x, y, width, height], ...]}, ...]}, ...]}
//
// A rectangle may also be written {"x":…, "y":…, "width":…, "height":…}. The list order is the
// lobby's order and its unlock chain. A field of the wrong kind keeps its default and is
// warned about; an entry without an id is skipped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/MapRuntime.h"

/// One room of the lobby's floor plan: a union of rectangles in the map's plan coordinates.
struct PlanRoom {
    std::vector<PlanRect> rects;
};

struct MissionInfo {
    std::string id;      ///< equals the map id of its scene
    std::string scene;   ///< the scene to load
    std::string nameEn, nameKo;
    std::string placeEn, placeKo;
    std::string briefEn, briefKo;   ///< may be empty
    int32_t hostiles = 0;
    int32_t hostages = 0;
    int32_t rooms = 0;
    std::vector<PlanRoom> plan;

    std::string Name() const;   ///< localised
    std::string Place() const;
    std::string Brief() const;
};

class MissionCatalog {
public:
    /// The resource "Missions", or none when it is missing or not a catalog (warned).
    static std::optional<MissionCatalog> Load();
    /// Reads a catalog's text; none for text that is not a catalog. `source` names it in warnings.
    static std::optional<MissionCatalog> Parse(std::string_view text, std::string_view source = "Missions");

    const MissionInfo* Find(std::string_view id) const;   ///< first match, or null

    std::vector<MissionInfo> missions;
};
