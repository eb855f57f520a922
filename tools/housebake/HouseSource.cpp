#include "HouseSource.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

using nlohmann::json;

void Diagnostics::Error(std::string_view record, std::string_view field, std::string_view message) {
    std::string line = file.empty() ? std::string() : file + ": ";
    if (!record.empty()) line += std::string(record) + ": ";
    if (!field.empty()) line += std::string(field) + ": ";
    line += message;
    errors.push_back(std::move(line));
}

namespace {
constexpr std::array<const char*, 6> kSurfaces = {"Plaster", "Wood", "Tile", "Metal", "Fabric", "Concrete"};
constexpr std::array<const char*, 5> kFloors = {"Wood", "Tile", "Carpet", "Concrete", "Grass"};
constexpr std::array<const char*, 3> kKinds = {"Rifle", "Pistol", "Shotgun"};
constexpr std::array<const char*, 4> kPosts = {"Stand", "Sit", "Patrol", "Ambush"};

std::string Join(const auto& names) {
    std::string s;
    for (const char* n : names) s += (s.empty() ? "" : ", ") + std::string(n);
    return s;
}

/// One JSON object being read: each read marks its key, and Finish reports the keys nobody
/// read, so that a misspelt field is an error rather than a silent default.
class Record {
public:
    Record(const json& j, std::string name, Diagnostics& d) : j_(j), name_(std::move(name)), d_(d) {
        if (!j_.is_object()) {
            d_.Error(name_, "", "expected an object");
            ok_ = false;
        }
    }
    const std::string& Name() const { return name_; }
    bool Ok() const { return ok_; }
    bool Has(const char* key) const { return ok_ && j_.contains(key); }

    const json* Get(const char* key, bool required) {
        used_.insert(key);
        if (!ok_) return nullptr;
        auto it = j_.find(key);
        if (it == j_.end()) {
            if (required) d_.Error(name_, key, "missing");
            return nullptr;
        }
        return &*it;
    }
    void Fault(const char* key, std::string_view message) { d_.Error(name_, key, message); }

    std::string Str(const char* key, std::optional<std::string> def = std::nullopt) {
        const json* v = Get(key, !def);
        if (!v) return def.value_or("");
        if (!v->is_string()) {
            Fault(key, "expected a text");
            return def.value_or("");
        }
        return v->get<std::string>();
    }
    float Num(const char* key, std::optional<float> def, float lo = -1e6f, float hi = 1e6f) {
        const json* v = Get(key, !def);
        if (!v) return def.value_or(0);
        if (!v->is_number()) {
            Fault(key, "expected a number");
            return def.value_or(0);
        }
        float f = v->get<float>();
        if (!(f >= lo && f <= hi)) {
            Fault(key, fmt::format("{} is outside {}..{}", f, lo, hi));
            return def.value_or(std::clamp(f, lo, hi));
        }
        return f;
    }
    bool Bool(const char* key, bool def) {
        const json* v = Get(key, false);
        if (!v) return def;
        if (!v->is_boolean()) {
            Fault(key, "expected true or false");
            return def;
        }
        return v->get<bool>();
    }
    std::optional<bool> OptBool(const char* key) {
        if (!Has(key)) {
            used_.insert(key);
            return std::nullopt;
        }
        return Bool(key, false);
    }
    template <size_t N>
    int Enum(const char* key, const std::array<const char*, N>& names, int def) {
        const json* v = Get(key, false);
        if (!v) return def;
        if (v->is_string())
            for (size_t i = 0; i < N; ++i)
                if (v->get<std::string>() == names[i]) return static_cast<int>(i);
        Fault(key, fmt::format("unknown value {} (one of {})", v->dump(), Join(names)));
        return def;
    }
    /// A plan point [x, z].
    std::optional<glm::vec2> Point(const char* key, bool required) {
        const json* v = Get(key, required);
        if (!v) return std::nullopt;
        return PointOf(*v, key);
    }
    std::optional<glm::vec2> PointOf(const json& v, const char* key) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            Fault(key, "expected [x, z]");
            return std::nullopt;
        }
        return glm::vec2(v[0].get<float>(), v[1].get<float>());
    }
    std::vector<glm::vec2> Points(const char* key, bool required = false) {
        std::vector<glm::vec2> out;
        const json* v = Get(key, required);
        if (!v) return out;
        if (!v->is_array()) {
            Fault(key, "expected a list of [x, z]");
            return out;
        }
        for (auto& e : *v)
            if (auto p = PointOf(e, key)) out.push_back(*p);
        return out;
    }
    std::optional<glm::vec3> Triple(const char* key, const char* shape) {
        const json* v = Get(key, false);
        if (!v) return std::nullopt;
        if (!v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() || !(*v)[2].is_number()) {
            Fault(key, fmt::format("expected {}", shape));
            return std::nullopt;
        }
        return glm::vec3((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>());
    }
    /// "#rrggbb" as 0..1.
    std::optional<glm::vec3> Color(const char* key) {
        const json* v = Get(key, false);
        if (!v) return std::nullopt;
        std::string s = v->is_string() ? v->get<std::string>() : "";
        unsigned r = 0, g = 0, b = 0;
        if (s.size() != 7 || s[0] != '#' || std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) != 3) {
            Fault(key, "expected a colour \"#rrggbb\"");
            return std::nullopt;
        }
        return glm::vec3(r, g, b) / 255.0f;
    }
    const json* List(const char* key, bool required = false) {
        const json* v = Get(key, required);
        if (v && !v->is_array()) {
            Fault(key, "expected a list");
            return nullptr;
        }
        return v;
    }
    void Finish() {
        if (!ok_) return;
        for (auto it = j_.begin(); it != j_.end(); ++it)
            if (!used_.count(it.key())) d_.Error(name_, it.key(), "unknown field");
    }

private:
    const json& j_;
    std::string name_;
    Diagnostics& d_;
    std::set<std::string> used_;
    bool ok_ = true;
};

std::string Named(const char* list, size_t i, const json& j, const char* idKey = "id") {
    std::string s = fmt::format("{}[{}]", list, i);
    if (j.is_object() && j.contains(idKey) && j[idKey].is_string())
        s += fmt::format(" \"{}\"", j[idKey].get<std::string>());
    return s;
}

HouseSource::Door ReadDoor(Record& r, bool leaf) {
    HouseSource::Door d;
    if (const json* b = r.Get("between", true)) {
        if (b->is_array() && b->size() == 2 && (*b)[0].is_string() && (*b)[1].is_string()) {
            d.roomA = (*b)[0].get<std::string>();
            d.roomB = (*b)[1].get<std::string>();
        } else {
            r.Fault("between", "expected two room ids [\"a\", \"b\"]");
        }
    }
    d.at = r.Point("at", true).value_or(glm::vec2(0));
    d.width = r.Num("width", leaf ? 0.86f : 1.2f, 0.5f, leaf ? 1.6f : 12.0f);
    if (leaf) {
        d.height = r.Num("height", 2.05f, 1.8f, 2.5f);
        std::string hinge = r.Str("hinge", std::string("left"));
        if (hinge != "left" && hinge != "right") r.Fault("hinge", "expected \"left\" or \"right\"");
        d.hingeLeft = hinge != "right";
        d.exterior = r.OptBool("exterior");
        d.locked = r.Bool("locked", false);
    }
    return d;
}
}   // namespace

const char* HouseReader::SurfaceName(SurfaceKind kind) { return kSurfaces[static_cast<size_t>(kind)]; }
const char* HouseReader::FloorName(FloorSound floor) { return kFloors[static_cast<size_t>(floor)]; }

HouseSource HouseReader::Parse(std::string_view text, Diagnostics& diag) {
    HouseSource h;
    h.file = diag.file;
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        diag.Error("", "", "not valid JSON");
        return h;
    }
    Record top(root, "house", diag);
    if (!top.Ok()) return h;
    h.id = top.Str("id");
    h.scene = top.Str("scene");
    h.name = top.Str("name");
    h.bootstrap = top.Str("bootstrap", std::string("GameBootstrap"));
    h.parTime = top.Num("parTime", 150.0f, 10.0f, 3600.0f);
    h.margin = top.Num("margin", 1.0f, 0.0f, 20.0f);
    h.roof = top.Bool("roof", true);
    if (const json* w = top.Get("walls", false)) {
        Record r(*w, "walls", diag);
        h.wallHeight = r.Num("height", 2.7f, 2.3f, 4.0f);
        // A wall is centred on its room boundary and may only reach into the two cells beside it.
        h.wallThickness = r.Num("thickness", 0.15f, 0.08f, 0.4f);
        h.outerThickness = r.Num("outerThickness", 0.25f, 0.08f, 0.4f);
        if (auto c = r.Color("color")) h.wallColor = *c;
        if (auto c = r.Color("outerColor")) h.outerWallColor = *c;
        if (auto c = r.Color("roofColor")) h.roofColor = *c;
        r.Finish();
    }

    if (const json* rooms = top.List("rooms", true)) {
        for (size_t i = 0; i < rooms->size(); ++i) {
            const json& j = (*rooms)[i];
            Record r(j, Named("rooms", i, j), diag);
            HouseSource::Room room;
            room.id = r.Str("id");
            room.label = r.Str("label");
            room.labelKo = r.Str("labelKo");
            room.outdoor = r.Bool("outdoor", false);
            room.floor = static_cast<FloorSound>(r.Enum("floor", kFloors, room.outdoor ? 4 : 0));
            room.fence = r.Num("fence", 0.0f, 0.0f, 2.5f);
            if (room.fence > 0 && !room.outdoor) r.Fault("fence", "only an outdoor room has a fence");
            room.floorColor = r.Color("floorColor");
            if (const json* rects = r.List("rects", true)) {
                for (auto& rc : *rects) {
                    if (!rc.is_array() || rc.size() != 4 ||
                        !std::all_of(rc.begin(), rc.end(), [](const json& n) { return n.is_number(); })) {
                        r.Fault("rects", "expected [x, z, width, depth]");
                        continue;
                    }
                    room.rects.push_back(
                        {rc[0].get<float>(), rc[1].get<float>(), rc[2].get<float>(), rc[3].get<float>()});
                }
                if (room.rects.empty()) r.Fault("rects", "a room needs at least one rectangle");
            }
            if (r.Has("samples")) room.samples = r.Points("samples");
            room.center = r.Point("center", false);
            r.Finish();
            h.rooms.push_back(std::move(room));
        }
    }
    if (const json* doors = top.List("doors")) {
        for (size_t i = 0; i < doors->size(); ++i) {
            Record r((*doors)[i], fmt::format("doors[{}]", i), diag);
            if (!r.Ok()) continue;
            h.doors.push_back(ReadDoor(r, true));
            r.Finish();
        }
    }
    if (const json* openings = top.List("openings")) {
        for (size_t i = 0; i < openings->size(); ++i) {
            Record r((*openings)[i], fmt::format("openings[{}]", i), diag);
            if (!r.Ok()) continue;
            h.openings.push_back(ReadDoor(r, false));
            r.Finish();
        }
    }
    if (const json* windows = top.List("windows")) {
        for (size_t i = 0; i < windows->size(); ++i) {
            Record r((*windows)[i], fmt::format("windows[{}]", i), diag);
            if (!r.Ok()) continue;
            HouseSource::Window w;
            w.at = r.Point("at", true).value_or(glm::vec2(0));
            w.width = r.Num("width", 1.2f, 0.3f, 4.0f);
            w.height = r.Num("height", 1.1f, 0.3f, 2.4f);
            w.sill = r.Num("sill", 0.9f, 0.0f, 3.5f);
            r.Finish();
            h.windows.push_back(w);
        }
    }
    if (const json* items = top.List("furniture")) {
        for (size_t i = 0; i < items->size(); ++i) {
            const json& j = (*items)[i];
            Record r(j, Named("furniture", i, j, "kind"), diag);
            if (!r.Ok()) continue;
            HouseSource::Item it;
            it.kind = r.Str("kind");
            it.at = r.Point("at", true).value_or(glm::vec2(0));
            it.yaw = r.Num("yaw", 0.0f, -360.0f, 360.0f);
            if (auto s = r.Triple("size", "[width, depth, height]")) {
                if (s->x <= 0 || s->y <= 0 || s->z <= 0 || s->z > 4)
                    r.Fault("size", "every extent must be above 0 and the height at most 4");
                else
                    it.size = s;
            }
            if (r.Has("surface")) it.surface = static_cast<SurfaceKind>(r.Enum("surface", kSurfaces, 0));
            it.blocksSight = r.OptBool("blocksSight");
            it.solid = r.OptBool("solid");
            it.color = r.Color("color");
            it.bakeOnly = r.Bool("bakeOnly", false);
            r.Finish();
            h.furniture.push_back(std::move(it));
        }
    }
    if (const json* p = top.Get("player", true)) {
        Record r(*p, "player", diag);
        h.player.at = r.Point("at", true).value_or(glm::vec2(0));
        h.player.yaw = r.Num("yaw", 0.0f, -360.0f, 360.0f);
        r.Finish();
    }
    if (const json* enemies = top.List("enemies")) {
        for (size_t i = 0; i < enemies->size(); ++i) {
            Record r((*enemies)[i], fmt::format("enemies[{}]", i), diag);
            if (!r.Ok()) continue;
            HouseSource::Enemy e;
            e.at = r.Point("at", true).value_or(glm::vec2(0));
            e.yaw = r.Num("yaw", 0.0f, -360.0f, 360.0f);
            e.kind = static_cast<EnemyKind>(r.Enum("kind", kKinds, 0));
            e.post = static_cast<EnemyPost>(r.Enum("post", kPosts, 0));
            e.route = r.Points("route");
            if (r.Has("look")) e.look = static_cast<int>(r.Num("look", 0.0f, 0.0f, 99.0f));
            r.Finish();
            h.enemies.push_back(std::move(e));
        }
    }
    if (const json* hostages = top.List("hostages")) {
        for (size_t i = 0; i < hostages->size(); ++i) {
            Record r((*hostages)[i], fmt::format("hostages[{}]", i), diag);
            if (!r.Ok()) continue;
            HouseSource::Spawn s;
            s.at = r.Point("at", true).value_or(glm::vec2(0));
            s.yaw = r.Num("yaw", 0.0f, -360.0f, 360.0f);
            r.Finish();
            h.hostages.push_back(s);
        }
    }
    h.reinforce = top.Points("reinforce");
    h.music = top.Points("music");
    h.menuFocus = top.Point("menuFocus", false);
    top.Finish();
    return h;
}

HouseSource HouseReader::Load(const std::string& path, Diagnostics& diag) {
    diag.file = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        diag.Error("", "", "cannot be read");
        HouseSource h;
        h.file = path;
        return h;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), diag);
}
