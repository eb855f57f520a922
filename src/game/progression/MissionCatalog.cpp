#include "game/progression/MissionCatalog.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "game/progression/Loc.h"

namespace {
using nlohmann::json;

struct Fields {
    const json& object;
    std::string_view source;
    std::string at;

    const json* Find(const char* key) const {
        auto it = object.find(key);
        return it == object.end() || it->is_null() ? nullptr : &*it;
    }
    void Bad(const char* key, const char* want) const {
        QB_WARN("Missions", "{}: {}.{} is not {}; using the default", source, at, key, want);
    }
    void String(const char* key, std::string& out) const {
        if (const json* v = Find(key)) {
            if (v->is_string())
                out = v->get<std::string>();
            else
                Bad(key, "a text");
        }
    }
    void Int(const char* key, int32_t& out) const {
        if (const json* v = Find(key)) {
            if (v->is_number_integer() && v->get<int64_t>() >= 0 &&
                v->get<int64_t>() <= std::numeric_limits<int32_t>::max())
                out = static_cast<int32_t>(v->get<int64_t>());
            else
                Bad(key, "a whole number");
        }
    }
};

bool ReadRect(const json& v, PlanRect& r) {
    float f[4];
    if (v.is_array() && v.size() == 4) {
        for (size_t i = 0; i < 4; ++i) {
            if (!v[i].is_number()) return false;
            f[i] = v[i].get<float>();
        }
    } else if (v.is_object()) {
        const char* keys[4] = {"x", "y", "width", "height"};
        for (size_t i = 0; i < 4; ++i) {
            auto it = v.find(keys[i]);
            if (it == v.end() || !it->is_number()) return false;
            f[i] = it->get<float>();
        }
    } else {
        return false;
    }
    for (float x : f)
        if (!std::isfinite(x)) return false;
    r = {f[0], f[1], f[2], f[3]};
    return true;
}
}   // namespace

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
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        QB_WARN("Missions", "{}: not a mission catalog (a JSON object with \"missions\")", source);
        return std::nullopt;
    }
    MissionCatalog catalog;
    auto list = root.find("missions");
    if (list == root.end() || list->is_null()) return catalog;
    if (!list->is_array()) {
        QB_WARN("Missions", "{}: \"missions\" is not a list", source);
        return catalog;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        std::string at = fmt::format("missions[{}]", i);
        if (!e.is_object()) {
            QB_WARN("Missions", "{}: {} is not an object; skipped", source, at);
            continue;
        }
        Fields f{e, source, at};
        MissionInfo m;
        f.String("id", m.id);
        if (m.id.empty()) {
            QB_WARN("Missions", "{}: {} has no id; skipped", source, at);
            continue;
        }
        f.String("scene", m.scene);
        f.String("nameEn", m.nameEn);
        f.String("nameKo", m.nameKo);
        f.String("placeEn", m.placeEn);
        f.String("placeKo", m.placeKo);
        f.String("briefEn", m.briefEn);
        f.String("briefKo", m.briefKo);
        f.Int("hostiles", m.hostiles);
        f.Int("hostages", m.hostages);
        f.Int("rooms", m.rooms);
        if (const json* plan = f.Find("plan")) {
            if (!plan->is_array())
                f.Bad("plan", "a list of rooms");
            else
                for (size_t r = 0; r < plan->size(); ++r) {
                    const json& room = (*plan)[r];
                    auto rects = room.is_object() ? room.find("rects") : room.end();
                    if (!room.is_object() || rects == room.end() || !rects->is_array()) {
                        QB_WARN("Missions", "{}: {}.plan[{}] has no list of rects; skipped", source, at, r);
                        continue;
                    }
                    PlanRoom pr;
                    for (size_t k = 0; k < rects->size(); ++k) {
                        PlanRect rect;
                        if (ReadRect((*rects)[k], rect))
                            pr.rects.push_back(rect);
                        else
                            QB_WARN("Missions", "{}: {}.plan[{}].rects[{}] is not a rectangle; skipped", source, at, r,
                                    k);
                    }
                    m.plan.push_back(std::move(pr));
                }
        }
        catalog.missions.push_back(std::move(m));
    }
    return catalog;
}

const MissionInfo* MissionCatalog::Find(std::string_view id) const {
    for (const auto& m : missions)
        if (m.id == id) return &m;
    return nullptr;
}
