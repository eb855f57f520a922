/*
 * Turns a baked house into JSON text and back. Write assembles a json tree from the structure and
 * dumps it. Reading goes the other way through JsonRecord, which collects faults in one shared
 * JsonDiagnostics, so a single pass can report several problems. The text overload of Read returns
 * a house only when no fault was recorded; the json overload returns whatever it has filled in,
 * and its caller must check the diagnostics. Key names are spelled out separately in the writing
 * and reading halves, so a change to one needs the same change in the other.
 */
#include "game/world/BakedHouse.h"

#include <fmt/format.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/storage/JsonReader.h"
#include "game/actors/SurfaceTag.h"

using nlohmann::json;

namespace {
// A character's position is the room index it stands for: '0' is 0, 'a' is 10, 'A' is 36 and 'Z'
// is 61. Reordering them would change the meaning of files already baked, and kMaxRoomIndex must
// not go past 61.
constexpr std::string_view kRoomChars = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

json V2(glm::vec2 v) { return json::array({v.x, v.y}); }
json V3(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }
json V4(glm::vec4 v) { return json::array({v.x, v.y, v.z, v.w}); }
// The order x, z, width, height is the one RectOf expects when it reads the four numbers back as a
// vector.
json Rect(const PlanRect& r) { return json::array({r.x, r.z, r.width, r.height}); }

template <int N>
json VecListJson(const std::vector<glm::vec<N, float>>& list) {
    // Starting from an explicit array keeps an empty list as []. A default json value would be
    // written as null, which is not the list the reader requires.
    json out = json::array();
    for (auto& v : list) {
        json e = json::array();
        for (int i = 0; i < N; ++i) e.push_back(v[i]);
        out.push_back(std::move(e));
    }
    return out;
}

// Only cylinders carry the "cyl" mark. A box is recognised by its absence, so ReadShape reads that
// key as optional.
json ShapeJson(const BakedShape& s) {
    if (s.kind == BakedShape::Kind::Cylinder)
        return {{"cyl", true}, {"a", V3(s.a)},      {"b", V3(s.b)},        {"ra", s.ra},
                {"rb", s.rb},  {"seg", s.segments}, {"color", V4(s.color)}};
    return {{"c", V3(s.center)}, {"s", V3(s.size)}, {"yaw", s.yaw}, {"bevel", s.bevel}, {"color", V4(s.color)}};
}
// Writes one text per row z with one character per column x, so a room row of 0, 1, 10 becomes
// "01a". The grid must hold gridW * gridH cells.
std::vector<std::string> EncodeGrid(const MapData& m, const std::vector<uint8_t>& grid, bool walk) {
    std::vector<std::string> rows;
    for (int z = 0; z < m.gridH; ++z) {
        std::string row(static_cast<size_t>(m.gridW), '0');
        for (int x = 0; x < m.gridW; ++x) {
            uint8_t v = grid[m.Index(x, z)];
            // Walk cells keep only zero or non-zero, so a 5 comes back as 1. Room indices above
            // the limit are clamped to it, which keeps the lookup inside the character table.
            row[static_cast<size_t>(x)] =
                walk ? (v == 0 ? '.' : '#') : kRoomChars[std::min<int>(v, BakedHouseIo::kMaxRoomIndex)];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Enums are stored as their integer values, so renumbering an enumerator changes what existing
// files mean. The order of "rooms" matters as well, because the cells of roomGrid are positions in
// that list.
json MapJson(const MapData& m) {
    json rooms = json::array();
    for (auto& r : m.rooms) {
        json rects = json::array();
        for (auto& rc : r.rects) rects.push_back(Rect(rc));
        rooms.push_back({{"id", r.id},
                         {"label", r.label},
                         {"labelKo", r.labelKo},
                         {"outdoor", r.outdoor},
                         {"floor", static_cast<int32_t>(r.floor)},
                         {"rects", rects},
                         {"samples", VecListJson<2>(r.samples)},
                         {"center", V2(r.center)}});
    }
    json chunks = json::array();
    for (auto& c : m.chunks)
        chunks.push_back({{"id", c.id},
                          {"a", V2(c.a)},
                          {"b", V2(c.b)},
                          {"normal", V2(c.normal)},
                          {"roomA", c.roomA},
                          {"roomB", c.roomB},
                          {"height", c.height}});
    json enemies = json::array();
    for (auto& e : m.enemies)
        enemies.push_back({{"pos", V3(e.pos)},
                           {"yaw", e.yaw},
                           {"kind", static_cast<int32_t>(e.kind)},
                           {"post", static_cast<int32_t>(e.post)},
                           {"route", VecListJson<3>(e.route)},
                           {"look", e.look}});
    json hostages = json::array();
    for (auto& h : m.hostages) hostages.push_back({{"pos", V3(h.pos)}, {"yaw", h.yaw}});
    return {{"mapId", m.mapId},
            {"displayName", m.displayName},
            {"worldRect", Rect(m.worldRect)},
            {"gridOrigin", V2(m.gridOrigin)},
            {"cellSize", m.cellSize},
            {"gridW", m.gridW},
            {"gridH", m.gridH},
            {"roomGrid", EncodeGrid(m, m.roomGrid, false)},
            {"walkGrid", EncodeGrid(m, m.walkGrid, true)},
            {"rooms", rooms},
            {"visionSegments", VecListJson<4>(m.visionSegments)},
            {"chunks", chunks},
            {"playerSpawn", V3(m.playerSpawn)},
            {"playerYaw", m.playerYaw},
            {"enemies", enemies},
            {"hostages", hostages},
            {"reinforce", VecListJson<3>(m.reinforce)},
            {"music", VecListJson<3>(m.music)},
            {"menuCameraFocus", V3(m.menuCameraFocus)},
            {"parTime", m.parTime}};
}

// ---- reading: every field is required; any problem refuses the file ----

constexpr float kFar = 1e4f;   // m: no baked coordinate or size lies further out
constexpr JsonNeed kReq = JsonNeed::Required;

// The readers below share one pattern: a fault is recorded in the diagnostics and a harmless value
// is returned, so reading can go on and find further problems. Here that value is the zero vector.
template <int N>
glm::vec<N, float> V(JsonRecord& r, const char* key) {
    return r.Vec<N>(key, kReq, -kFar, kFar).value_or(glm::vec<N, float>(0));
}
float F(JsonRecord& r, const char* key, float lo = -kFar, float hi = kFar) { return r.Float(key, 0, lo, hi, kReq); }
int32_t I(JsonRecord& r, const char* key, int32_t lo, int32_t hi) {
    // The lower bound doubles as the fallback, so even a faulted field yields a number in range,
    // and the enum casts further down rely on that. Both bounds are int32_t, so the narrowing
    // loses nothing.
    return static_cast<int32_t>(r.Int(key, lo, lo, hi, kReq));
}
template <int N>
std::vector<glm::vec<N, float>> VL(JsonRecord& r, const char* key) {
    return r.VecList<N>(key, kReq, -kFar, kFar);
}
PlanRect RectOf(glm::vec4 v) { return {v.x, v.y, v.z, v.w}; }

BakedShape ReadShape(JsonRecord& j) {
    BakedShape s;
    s.color = V<4>(j, "color");
    // The mark decides which keys are required: a cylinder is not asked for "c" and "s", nor a box
    // for "a" and "b".
    if (j.Bool("cyl", false)) {
        s.kind = BakedShape::Kind::Cylinder;
        s.a = V<3>(j, "a");
        s.b = V<3>(j, "b");
        s.ra = F(j, "ra", 0, kFar);
        s.rb = F(j, "rb", 0, kFar);
        // Three segments are the fewest that enclose an area.
        s.segments = I(j, "seg", 3, 64);
    } else {
        s.center = V<3>(j, "c");
        s.size = V<3>(j, "s");
        s.yaw = F(j, "yaw");
        s.bevel = F(j, "bevel", 0, kFar);
    }
    return s;
}

std::vector<uint8_t> DecodeGrid(JsonRecord& r, const char* key, int w, int h, bool walk) {
    // The grid has its full size, filled with zeros, before anything is checked, so each early
    // return below still hands back w * h cells.
    std::vector<uint8_t> grid(static_cast<size_t>(w) * static_cast<size_t>(h));
    const json* rows = r.List(key, kReq);
    if (!rows) return grid;
    // Checking the row count here, and each row's length in the loop, is what keeps the indexing
    // below within bounds.
    if (static_cast<int>(rows->size()) != h) {
        r.Fault(key, "the grid has the wrong number of rows");
        return grid;
    }
    for (int z = 0; z < h; ++z) {
        const json& row = (*rows)[static_cast<size_t>(z)];
        if (!row.is_string() || static_cast<int>(row.get_ref<const std::string&>().size()) != w) {
            r.Fault(key, fmt::format("row {} is not a text of {} cells", z, w));
            return grid;
        }
        const std::string& text = row.get_ref<const std::string&>();
        for (int x = 0; x < w; ++x) {
            char c = text[static_cast<size_t>(x)];
            // Row-major order, which has to agree with MapData::Index, used when the grid is
            // written.
            size_t i = static_cast<size_t>(x) + static_cast<size_t>(z) * static_cast<size_t>(w);
            // The position found is the cell's value: '.' gives 0 and '#' gives 1 in a walk grid,
            // while 'b' gives 11 in a room grid.
            size_t v = walk ? std::string_view(".#").find(c) : kRoomChars.find(c);
            if (v == std::string_view::npos) {
                r.Fault(key, fmt::format("row {} has a bad cell '{}'", z, c));
                return grid;
            }
            grid[i] = static_cast<uint8_t>(v);
        }
    }
    return grid;
}

MapData ReadMap(JsonRecord& j) {
    MapData m;
    m.mapId = j.String("mapId", "", kReq);
    m.displayName = j.String("displayName", "", kReq);
    m.worldRect = RectOf(V<4>(j, "worldRect"));
    m.gridOrigin = V<2>(j, "gridOrigin");
    // The lower limit keeps the cell size above zero.
    m.cellSize = F(j, "cellSize", 0.01f, 10);
    // The two limits cap each grid at 4096 * 4096 cells, about 16.8 million bytes, before any
    // memory is reserved for it.
    m.gridW = I(j, "gridW", 0, 4096);
    m.gridH = I(j, "gridH", 0, 4096);
    // The diagnostics are shared, so a fault recorded earlier in the file stops here too. Going on
    // with a height that fell back to 0 would only add a misleading complaint about the number of
    // rows.
    if (!j.Diagnostics().Ok()) return m;   // the grids are sized by these
    m.roomGrid = DecodeGrid(j, "roomGrid", m.gridW, m.gridH, false);
    m.walkGrid = DecodeGrid(j, "walkGrid", m.gridW, m.gridH, true);
    j.Records(
        "rooms",
        [&](JsonRecord& r, size_t) {
            RoomInfo room;
            room.id = r.String("id", "", kReq);
            room.label = r.String("label", "", kReq);
            room.labelKo = r.String("labelKo", "", kReq);
            room.outdoor = r.Bool("outdoor", false, kReq);
            // The range has to cover the enum: a new floor sound needs a higher limit here, or
            // files that use it are refused.
            room.floor = static_cast<FloorSound>(I(r, "floor", 0, 4));
            for (auto& rc : VL<4>(r, "rects")) room.rects.push_back(RectOf(rc));
            room.samples = VL<2>(r, "samples");
            room.center = V<2>(r, "center");
            m.rooms.push_back(std::move(room));
        },
        kReq);
    // Zero is a valid cell value in any grid, so the list needs at least an entry 0.
    if (m.rooms.empty()) j.Fault("rooms", "no rooms (entry 0 is missing)");
    // Has to follow the reading of the rooms. With 7 rooms the valid cells are 0 to 6, so a '7' is
    // a fault. The first such cell ends the loop, giving one fault instead of one per cell, and an
    // empty list is skipped because it has just been reported.
    for (uint8_t v : m.roomGrid)
        if (v >= m.rooms.size() && !m.rooms.empty()) {
            j.Fault("roomGrid", "names a room that is not listed");
            break;
        }
    m.visionSegments = VL<4>(j, "visionSegments");
    const int32_t rooms = BakedHouseIo::kMaxRoomIndex;
    j.Records(
        "chunks",
        [&](JsonRecord& c, size_t) {
            WallChunk w;
            w.id = I(c, "id", 0, BakedHouseIo::kMaxCutId);
            w.a = V<2>(c, "a");
            w.b = V<2>(c, "b");
            w.normal = V<2>(c, "normal");
            w.roomA = I(c, "roomA", -1, rooms);
            w.roomB = I(c, "roomB", -1, rooms);
            w.height = F(c, "height", 0, kFar);
            m.chunks.push_back(w);
        },
        kReq);
    m.playerSpawn = V<3>(j, "playerSpawn");
    m.playerYaw = F(j, "playerYaw");
    j.Records(
        "enemies",
        [&](JsonRecord& e, size_t) {
            EnemySpawn s;
            s.pos = V<3>(e, "pos");
            s.yaw = F(e, "yaw");
            // As with the floor sounds, the limits for kind and post must grow along with their
            // enums.
            s.kind = static_cast<EnemyKind>(I(e, "kind", 0, 2));
            s.post = static_cast<EnemyPost>(I(e, "post", 0, 3));
            s.route = VL<3>(e, "route");
            s.look = I(e, "look", 0, 1 << 20);
            m.enemies.push_back(std::move(s));
        },
        kReq);
    j.Records(
        "hostages",
        [&](JsonRecord& h, size_t) {
            // Braces evaluate from left to right, so "pos" is read before "yaw" and faults come in
            // that order. The values must follow the order of the struct's members.
            m.hostages.push_back({V<3>(h, "pos"), F(h, "yaw")});
        },
        kReq);
    m.reinforce = VL<3>(j, "reinforce");
    m.music = VL<3>(j, "music");
    m.menuCameraFocus = V<3>(j, "menuCameraFocus");
    m.parTime = F(j, "parTime", 0, kFar);
    return m;
}
}   // namespace

std::vector<std::string> BakedHouseIo::EncodeRooms(const MapData& map) { return EncodeGrid(map, map.roomGrid, false); }
std::vector<std::string> BakedHouseIo::EncodeWalk(const MapData& map) { return EncodeGrid(map, map.walkGrid, true); }

// Writes the house as it stands, without checking ranges; limits such as kFar are applied only on
// reading.
std::string BakedHouseIo::Write(const BakedHouse& h) {
    json pieces = json::array();
    for (auto& p : h.pieces) {
        json shapes = json::array(), colliders = json::array();
        for (auto& s : p.shapes) shapes.push_back(ShapeJson(s));
        for (auto& c : p.colliders) colliders.push_back({{"c", V3(c.center)}, {"s", V3(c.size)}, {"yaw", c.yaw}});
        pieces.push_back({{"name", p.name},
                          {"group", static_cast<int32_t>(p.group)},
                          {"layer", p.layer},
                          {"surface", p.surface},
                          {"cutId", p.cutId},
                          {"sight", p.sightBlocker},
                          {"shapes", shapes},
                          {"colliders", colliders}});
    }
    json doors = json::array();
    for (auto& d : h.doors)
        doors.push_back({{"hinge", V3(d.hinge)},
                         {"yaw", d.yaw},
                         {"width", d.width},
                         {"height", d.height},
                         {"thickness", d.thickness},
                         {"cutId", d.cutId},
                         {"roomA", d.roomA},
                         {"roomB", d.roomB},
                         {"exterior", d.exterior},
                         {"locked", d.locked},
                         {"color", V4(d.color)}});
    json windows = json::array();
    for (auto& w : h.windows)
        windows.push_back({{"center", V3(w.center)}, {"yaw", w.yaw}, {"size", V3(w.size)}, {"cutId", w.cutId}});
    json tvs = json::array();
    for (auto& t : h.tvs) tvs.push_back({{"center", V3(t.center)}, {"yaw", t.yaw}, {"size", V2(t.size)}});
    json root = {{"format", h.format}, {"scene", h.scene},      {"bootstrap", h.bootstrap},
                 {"source", h.source}, {"map", MapJson(h.map)}, {"pieces", pieces},
                 {"doors", doors},     {"windows", windows},    {"tvs", tvs}};
    // Plain json sorts its keys by name, so equal houses give identical text whatever the order of
    // the initialisers above.
    return root.dump(1) + "\n";
}

std::optional<BakedHouse> BakedHouseIo::Read(std::string_view text, std::string& error) {
    JsonDiagnostics diag;
    auto parsed = JsonReader::Parse(text, diag);
    std::optional<BakedHouse> result;
    // Text that does not parse leaves `result` empty, and the reason is taken from the diagnostics
    // below.
    if (parsed) result = Read(*parsed, diag);
    if (!diag.Ok()) {
        // Reports the first fault in full and only counts the rest: three faults end in "(and 2
        // more)". `error` is left untouched when the read succeeds.
        error = diag.errors.front();
        if (diag.errors.size() > 1) error += fmt::format(" (and {} more)", diag.errors.size() - 1);
        return std::nullopt;
    }
    return result;
}

BakedHouse BakedHouseIo::Read(const nlohmann::json& root, JsonDiagnostics& diag) {
    BakedHouse h;
    JsonRecord top(root, "", diag);
    // A root that is not an object has no fields to read, so the empty house goes back with the
    // fault in `diag`.
    if (!top.Ok()) return h;
    h.format = static_cast<int32_t>(top.Int("format", 0, 0, std::numeric_limits<int32_t>::max(), kReq));
    // A missing or malformed format is already reported; comparing it as well would add a second
    // message about the same field.
    if (!diag.Ok()) return h;
    // The format is settled before any other field, because a file of another format may be laid
    // out differently and would bury the real cause under follow-up faults.
    if (h.format != kBakedHouseFormat) {
        top.Fault("format",
                  fmt::format("baked with format {}, this build reads {}; bake it again", h.format, kBakedHouseFormat));
        return h;
    }
    h.scene = top.String("scene", "", kReq);
    h.bootstrap = top.String("bootstrap", "", kReq);
    // Read without kReq, unlike its neighbours, so a file that lacks "source" is still accepted.
    h.source = top.String("source");
    // If the map is missing, h.map keeps its defaults and the remaining sections are still
    // checked.
    if (auto map = top.Child("map", kReq)) h.map = ReadMap(*map);
    top.Records(
        "pieces",
        [&](JsonRecord& p, size_t) {
            BakedPiece piece;
            piece.name = p.String("name", "", kReq);
            piece.group = static_cast<BakedGroup>(I(p, "group", 0, 3));
            piece.layer = I(p, "layer", 0, 31);
            // Concrete serves as the highest valid surface. An enumerator added after it would be
            // refused until this limit moves.
            piece.surface = I(p, "surface", 0, static_cast<int32_t>(SurfaceKind::Concrete));
            piece.cutId = I(p, "cutId", -1, kMaxCutId);
            piece.sightBlocker = p.Bool("sight", false, kReq);
            // The inner lists are read straight into the local piece through the capture, so it is
            // complete before it is moved into the house below.
            p.Records(
                "shapes", [&](JsonRecord& s, size_t) { piece.shapes.push_back(ReadShape(s)); }, kReq);
            p.Records(
                "colliders",
                [&](JsonRecord& c, size_t) {
                    piece.colliders.push_back({V<3>(c, "c"), V<3>(c, "s"), F(c, "yaw")});
                },
                kReq);
            h.pieces.push_back(std::move(piece));
        },
        kReq);
    const int32_t rooms = kMaxRoomIndex;
    top.Records(
        "doors",
        [&](JsonRecord& d, size_t) {
            BakedDoor door;
            door.hinge = V<3>(d, "hinge");
            door.yaw = F(d, "yaw");
            door.width = F(d, "width", 0, kFar);
            door.height = F(d, "height", 0, kFar);
            door.thickness = F(d, "thickness", 0, kFar);
            door.cutId = I(d, "cutId", -1, kMaxCutId);
            door.roomA = I(d, "roomA", -1, rooms);
            door.roomB = I(d, "roomB", -1, rooms);
            door.exterior = d.Bool("exterior", false, kReq);
            door.locked = d.Bool("locked", false, kReq);
            door.color = V<4>(d, "color");
            h.doors.push_back(door);
        },
        kReq);
    top.Records(
        "windows",
        [&](JsonRecord& w, size_t) {
            // The positions in the braces must match the member order of the window struct:
            // center, yaw, size, cutId.
            h.windows.push_back({V<3>(w, "center"), F(w, "yaw"), V<3>(w, "size"), I(w, "cutId", -1, kMaxCutId)});
        },
        kReq);
    top.Records(
        "tvs",
        [&](JsonRecord& t, size_t) {
            h.tvs.push_back({V<3>(t, "center"), F(t, "yaw"), V<2>(t, "size")});
        },
        kReq);
    return h;
}
