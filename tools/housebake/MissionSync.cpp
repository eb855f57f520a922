/*
 * Brings the mission catalog in line with the houses, or checks that it already is. For each entry
 * Sync finds the house by id, derives the scene, the counts and the floor plan from it, and either
 * stores them or reports a difference. The texts belong to the catalog and are only checked for
 * presence. A last pass looks for houses without an entry.
 */
#include "MissionSync.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>

using ojson = nlohmann::ordered_json;

namespace {
const char* kTexts[] = {"nameEn", "nameKo", "placeEn", "placeKo", "briefEn", "briefKo"};

// Gives one element per indoor room. The plan is flat, so z becomes "y" and the rectangle's depth
// becomes "height". The four keys must be added in this order: ordered_json keeps it, and the
// regex in Sync matches no other.
ojson Plan(const HouseSource& h) {
    ojson plan = ojson::array();
    for (auto& room : h.rooms) {
        if (room.outdoor) continue;
        ojson rects = ojson::array();
        for (auto& r : room.rects) rects.push_back({{"x", r.x}, {"y", r.z}, {"width", r.width}, {"height", r.height}});
        plan.push_back({{"rects", rects}});
    }
    return plan;
}

int IndoorRooms(const HouseSource& h) {
    int n = 0;
    for (auto& r : h.rooms) n += r.outdoor ? 0 : 1;
    return n;
}
}   // namespace

void MissionSync::Sync(std::string& catalogText, const std::vector<HouseSource>& houses, bool write,
                       Diagnostics& diag) {
    // With exceptions turned off, bad JSON comes back as a discarded value, and the return below
    // leaves the text unchanged.
    ojson root = ojson::parse(catalogText, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("missions") || !root["missions"].is_array()) {
        diag.Error("", "missions", "expected an object with a list \"missions\"");
        return;
    }
    std::set<std::string> seen;
    ojson& missions = root["missions"];
    for (size_t i = 0; i < missions.size(); ++i) {
        ojson& m = missions[i];
        std::string id = m.is_object() && m.contains("id") && m["id"].is_string() ? m["id"].get<std::string>() : "";
        std::string rec = fmt::format("missions[{}] \"{}\"", i, id);
        if (id.empty()) {
            diag.Error(rec, "id", "missing");
            continue;
        }
        if (!seen.insert(id).second) diag.Error(rec, "id", "is listed twice");
        const HouseSource* house = nullptr;
        for (auto& h : houses)
            if (h.id == id) house = &h;
        if (!house) {
            diag.Error(rec, "id", "no house has this id");
            continue;
        }
        // The two brief texts, whose keys start with b, may be empty but must be there as strings.
        for (const char* key : kTexts)
            if (!m.contains(key) || !m[key].is_string() || (m[key].get<std::string>().empty() && key[0] != 'b'))
                diag.Error(rec, key, "missing text");
        ojson derived = {{"scene", house->scene},
                         {"hostiles", house->enemies.size()},
                         {"hostages", house->hostages.size()},
                         {"rooms", IndoorRooms(*house)},
                         {"plan", Plan(*house)}};
        for (auto& [key, value] : derived.items()) {
            if (write)
                m[key] = value;
            else if (!m.contains(key) || m[key] != value)
                diag.Error(rec, key,
                           fmt::format("does not match {}.json; rerun housebake --missions with --write", id));
        }
    }
    // A house with another bootstrap needs no entry.
    for (auto& h : houses)
        if (h.bootstrap == "GameBootstrap" && !seen.count(h.id))
            diag.Error("missions", "", fmt::format("house \"{}\" has no entry", h.id));
    if (write) {
        // one rectangle a line keeps the plans readable
        static const std::regex rect(
            R"(\{\s*"x": ([^,]+),\s*"y": ([^,]+),\s*"width": ([^,]+),\s*"height": ([^\s}]+)\s*\})");
        // dump(2) spreads each rectangle over several lines, and the replacement folds it back
        // into one.
        catalogText =
            std::regex_replace(root.dump(2), rect, R"({ "x": $1, "y": $2, "width": $3, "height": $4 })") + "\n";
    }
}
