/*
 * Turns the JSON mission catalog into MissionInfo records and finds them by id. Load fetches the
 * resource and hands its text to Parse, which walks the missions and their plan rooms through
 * JsonRecord while one JsonDiagnostics gathers the problems. Only a missing resource or a root
 * that is not a JSON object gives no catalog; a faulty mission or rectangle is left out and the
 * rest is kept.
 */
#include "game/progression/MissionCatalog.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "engine/storage/JsonReader.h"
#include "game/progression/Loc.h"

namespace {
using nlohmann::json;

/// [x, y, width, height] or {"x", "y", "width", "height"}, all finite.
std::optional<PlanRect> ReadRect(JsonRecord& room, const json& v, const char* field) {
    if (v.is_object()) {
        JsonRecord r(v, room.Name() + "." + field, room.Diagnostics());
        float f[4];
        const char* keys[4] = {"x", "y", "width", "height"};
        // A refused field still yields a number, so the problem count is compared before and
        // after; if it grew, the rectangle is dropped rather than kept with a made-up side.
        size_t before = room.Diagnostics().problems.size();
        for (size_t i = 0; i < 4; ++i) f[i] = r.Float(keys[i], 0, -1e9f, 1e9f, JsonNeed::Required);
        if (room.Diagnostics().problems.size() != before) return std::nullopt;
        return PlanRect{f[0], f[1], f[2], f[3]};
    }
    auto q = room.VecOf<4>(v, field, -1e9f, 1e9f, "a rectangle [x, y, width, height]");
    if (!q) return std::nullopt;
    return PlanRect{q->x, q->y, q->z, q->w};
}
}   // namespace

// Looked up at each call, so the text follows a language switch without reloading the catalog.
std::string MissionInfo::Name() const { return Loc::T(nameEn, nameKo); }
std::string MissionInfo::Place() const { return Loc::T(placeEn, placeKo); }
std::string MissionInfo::Brief() const { return Loc::T(briefEn, briefKo); }

std::optional<MissionCatalog> MissionCatalog::Load() {
    auto text = Resources::LoadText("Missions");
    if (!text) {
        QB_WARN("Missions", "no mission catalog (resource \"Missions\")");
        return std::nullopt;
    }
    return Parse(*text, Resources::PathOf("Missions"));
}

std::optional<MissionCatalog> MissionCatalog::Parse(std::string_view text, std::string_view source) {
    // The last argument turns exceptions off; malformed text gives a discarded value, tested next.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        QB_WARN("Missions", "{}: not a mission catalog (a JSON object with \"missions\")", source);
        return std::nullopt;
    }
    JsonDiagnostics diag;
    diag.file = std::string(source);
    MissionCatalog catalog;
    JsonRecord top(root, "", diag);
    top.Records("missions", [&](JsonRecord& f, size_t) {
        MissionInfo m;
        m.id = f.String("id");
        // Find has nothing else to go by, so a mission without an id could not be reached.
        if (m.id.empty()) {
            f.Fault("id", "missing: the mission is left out");
            return;
        }
        m.scene = f.String("scene");
        m.nameEn = f.String("nameEn");
        m.nameKo = f.String("nameKo");
        m.placeEn = f.String("placeEn");
        m.placeKo = f.String("placeKo");
        m.briefEn = f.String("briefEn");
        m.briefKo = f.String("briefKo");
        // The largest value the int32_t fields can hold; counts within this bound survive the
        // casts below unchanged.
        const int64_t most = std::numeric_limits<int32_t>::max();
        m.hostiles = static_cast<int32_t>(f.Int("hostiles", 0, 0, most));
        m.hostages = static_cast<int32_t>(f.Int("hostages", 0, 0, most));
        m.rooms = static_cast<int32_t>(f.Int("rooms", 0, 0, most));
        f.Records("plan", [&](JsonRecord& room, size_t) {
            const json* rects = room.List("rects", JsonNeed::Required);
            if (!rects) return;   // a plan room without rectangles is left out
            PlanRoom pr;
            for (size_t k = 0; k < rects->size(); ++k) {
                // Names the element by its index, so a problem points to one rectangle, such as
                // "rects[2]".
                std::string field = fmt::format("rects[{}]", k);
                if (auto rect = ReadRect(room, (*rects)[k], field.c_str())) pr.rects.push_back(*rect);
            }
            // Added even when its rectangles were all refused, so a plan room may have an empty
            // list.
            m.plan.push_back(std::move(pr));
        });
        catalog.missions.push_back(std::move(m));
    });
    diag.LogWarnings("Missions");
    return catalog;
}

// Returns the first match if an id occurs twice, and null for an unknown id. The pointer leads
// into the missions vector and holds only while that vector is unchanged.
const MissionInfo* MissionCatalog::Find(std::string_view id) const {
    for (const auto& m : missions)
        if (m.id == id) return &m;
    return nullptr;
}
