/*
 * Reads an authored house from JSON into a HouseSource and checks its fields on the way. Load puts
 * the path into the diagnostics and hands the text to Parse, which wraps each JSON object in a
 * Record, pulls the fields by key and closes it with Finish. Since Finish reports the keys nobody
 * read, it has to follow the last read of its record. Reading goes on after a faulty field, so one
 * run can report several problems and the returned house may be partly filled; the diagnostics
 * tell whether it is usable.
 */
#include "HouseSource.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

using nlohmann::json;

namespace {
// Parse casts an index in this table to SurfaceKind and SurfaceName casts back, so the order has
// to follow the enum. The tables below are tied to FloorSound, EnemyKind and EnemyPost in the same
// way.
constexpr std::array<const char*, 6> kSurfaces = {"Plaster", "Wood", "Tile", "Metal", "Fabric", "Concrete"};
constexpr std::array<const char*, 5> kFloors = {"Wood", "Tile", "Carpet", "Concrete", "Grass"};
constexpr std::array<const char*, 3> kKinds = {"Rifle", "Pistol", "Shotgun"};
constexpr std::array<const char*, 4> kPosts = {"Stand", "Sit", "Patrol", "Ambush"};

// Coordinates of a house lie within this many metres of the origin; anything further is an
// authoring slip (or a damaged file) and would overflow the grid arithmetic.
constexpr float kFar = 1e4f;

/// One JSON object of a house file, read through the engine's typed reader. A field without a
/// default is required; Finish reports the keys nobody read, so that a misspelt field is an
/// error rather than a silent default.
class Record : public JsonRecord {
public:
    using JsonRecord::JsonRecord;

    const json* Get(const char* key, bool required) {
        return JsonRecord::Get(key, required ? JsonNeed::Required : JsonNeed::Optional);
    }
    // The presence of `def` decides, not its value: a default of "" still makes the key optional.
    std::string Str(const char* key, const std::optional<std::string>& def = std::nullopt) {
        return String(key, def.value_or(""), def ? JsonNeed::Optional : JsonNeed::Required);
    }
    float Num(const char* key, std::optional<float> def, float lo = -1e6f, float hi = 1e6f) {
        return Float(key, def.value_or(0), lo, hi, def ? JsonNeed::Optional : JsonNeed::Required);
    }
    /// A plan point [x, z].
    std::optional<glm::vec2> Point(const char* key, bool required) {
        return Vec<2>(key, required ? JsonNeed::Required : JsonNeed::Optional, -kFar, kFar, "[x, z]");
    }
    std::vector<glm::vec2> Points(const char* key, bool required = false) {
        return VecList<2>(key, required ? JsonNeed::Required : JsonNeed::Optional, -kFar, kFar, "[x, z]");
    }
    std::optional<glm::vec3> Triple(const char* key, const char* shape) {
        return Vec<3>(key, JsonNeed::Optional, -kFar, kFar, shape);
    }
    const json* List(const char* key, bool required = false) {
        return JsonRecord::List(key, required ? JsonNeed::Required : JsonNeed::Optional);
    }
};

// Builds the record name for messages, such as rooms[2] "kitchen", or plain rooms[2] when there is
// no string under `idKey`. Indexing a const json by a key it lacks is undefined, so the contains
// test has to come first.
std::string Named(const char* list, size_t i, const json& j, const char* idKey = "id") {
    std::string s = fmt::format("{}[{}]", list, i);
    if (j.is_object() && j.contains(idKey) && j[idKey].is_string())
        s += fmt::format(" \"{}\"", j[idKey].get<std::string>());
    return s;
}

// Shared by doors (`leaf` true) and openings. For an opening the height, hinge, exterior and
// locked keys are not read, so the caller's Finish reports them if written, and the Door keeps its
// defaults, such as a height of 2.05.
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
    // The origin stands in for a missing point so that the remaining fields are still read and
    // checked.
    d.at = r.Point("at", true).value_or(glm::vec2(0));
    d.width = r.Num("width", leaf ? 0.86f : 1.2f, 0.5f, leaf ? 1.6f : 12.0f);
    if (leaf) {
        d.height = r.Num("height", 2.05f, 1.8f, 2.5f);
        std::string hinge = r.Str("hinge", std::string("left"));
        if (hinge != "left" && hinge != "right") r.Fault("hinge", "expected \"left\" or \"right\"");
        // A misspelt hinge counts as left once its fault is reported.
        d.hingeLeft = hinge != "right";
        d.exterior = r.OptBool("exterior");
        d.locked = r.Bool("locked", false);
    }
    return d;
}
}   // namespace

// There is no range check: `kind` must be one of the table's entries, 0 to 5.
const char* HouseReader::SurfaceName(SurfaceKind kind) { return kSurfaces[static_cast<size_t>(kind)]; }
const char* HouseReader::FloorName(FloorSound floor) { return kFloors[static_cast<size_t>(floor)]; }

HouseSource HouseReader::Parse(std::string_view text, Diagnostics& diag) {
    HouseSource h;
    h.file = diag.file;
    auto parsed = JsonReader::Parse(text, diag);
    // Both early returns give a house with only `file` set and everything else at its defaults.
    if (!parsed) return h;
    const json& root = *parsed;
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
            // `outdoor` has to be read before this, as it picks the default: index 4, Grass,
            // outdoors and index 0, Wood, indoors.
            room.floor = static_cast<FloorSound>(r.Enum("floor", kFloors, room.outdoor ? 4 : 0));
            room.fence = r.Num("fence", 0.0f, 0.0f, 2.5f);
            if (room.fence > 0 && !room.outdoor) r.Fault("fence", "only an outdoor room has a fence");
            room.floorColor = r.Color("floorColor");
            if (const json* rects = r.List("rects", true)) {
                // The vector merely carries four numbers: [1, 2, 4, 3] means x 1, z 2, width 4 and
                // depth 3, so z sits in v->y and the width in v->z. A rejected entry is dropped
                // and the others are kept.
                for (auto& rc : *rects)
                    if (auto v = r.VecOf<4>(rc, "rects", -kFar, kFar, "[x, z, width, depth]"))
                        room.rects.push_back({v->x, v->y, v->z, v->w});
                // This also catches a list that had entries of which none was accepted.
                if (room.rects.empty()) r.Fault("rects", "a room needs at least one rectangle");
            }
            // Has keeps an empty list apart from an absent one: the empty list still sets the
            // optional and so replaces the generated samples with none.
            if (r.Has("samples")) room.samples = r.Points("samples");
            room.center = r.Point("center", false);
            r.Finish();
            h.rooms.push_back(std::move(room));
        }
    }
    if (const json* doors = top.List("doors")) {
        for (size_t i = 0; i < doors->size(); ++i) {
            Record r((*doors)[i], fmt::format("doors[{}]", i), diag);
            // A skipped entry shifts the ones after it: without doors[1], the file's doors[2]
            // lands in h.doors[1]. Messages keep the file's index.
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
            // Furniture has no id, so its kind identifies it in messages.
            Record r(j, Named("furniture", i, j, "kind"), diag);
            if (!r.Ok()) continue;
            HouseSource::Item it;
            it.kind = r.Str("kind");
            it.at = r.Point("at", true).value_or(glm::vec2(0));
            it.yaw = r.Num("yaw", 0.0f, -360.0f, 360.0f);
            if (auto s = r.Triple("size", "[width, depth, height]")) {
                // Triple's bounds allow negative numbers, so the sign is tested here. The third
                // number is the height: [2, 1, 4.5] is refused because of it, and `size` then
                // stays unset.
                if (s->x <= 0 || s->y <= 0 || s->z <= 0 || s->z > 4)
                    r.Fault("size", "every extent must be above 0 and the height at most 4");
                else
                    it.size = s;
            }
            // Without the Has test an item with no surface would come out as Plaster, index 0,
            // rather than unset.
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
            // The cast drops a fraction, so 2.7 becomes 2. `look` stays unset when the key is
            // absent, which differs from an explicit 0.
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
    // Has to stay below every read from `top`; a key read after it would be reported as unknown.
    top.Finish();
    return h;
}

HouseSource HouseReader::Load(const std::string& path, Diagnostics& diag) {
    // Set before anything can fail, since messages start with this name and Parse copies it into
    // the house.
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
