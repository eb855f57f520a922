#include "game/world/BakedHouse.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {
constexpr std::string_view kRoomChars = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

json V2(glm::vec2 v) { return json::array({v.x, v.y}); }
json V3(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }
json V4(glm::vec4 v) { return json::array({v.x, v.y, v.z, v.w}); }
json Rect(const PlanRect& r) { return json::array({r.x, r.z, r.width, r.height}); }

template <int N>
glm::vec<N, float> Vec(const json& j) {
    if (!j.is_array() || j.size() != N) throw std::runtime_error("expected " + std::to_string(N) + " numbers");
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i) v[i] = j.at(i).get<float>();
    return v;
}
PlanRect ReadRect(const json& j) {
    glm::vec4 v = Vec<4>(j);
    return {v.x, v.y, v.z, v.w};
}
template <int N>
std::vector<glm::vec<N, float>> VecList(const json& j) {
    std::vector<glm::vec<N, float>> out;
    for (auto& e : j) out.push_back(Vec<N>(e));
    return out;
}
template <int N>
json VecListJson(const std::vector<glm::vec<N, float>>& list) {
    json out = json::array();
    for (auto& v : list) {
        json e = json::array();
        for (int i = 0; i < N; ++i) e.push_back(v[i]);
        out.push_back(std::move(e));
    }
    return out;
}

json ShapeJson(const BakedShape& s) {
    if (s.kind == BakedShape::Kind::Cylinder)
        return {{"cyl", true}, {"a", V3(s.a)},      {"b", V3(s.b)},        {"ra", s.ra},
                {"rb", s.rb},  {"seg", s.segments}, {"color", V4(s.color)}};
    return {{"c", V3(s.center)}, {"s", V3(s.size)}, {"yaw", s.yaw}, {"bevel", s.bevel}, {"color", V4(s.color)}};
}
BakedShape ReadShape(const json& j) {
    BakedShape s;
    s.color = Vec<4>(j.at("color"));
    if (j.value("cyl", false)) {
        s.kind = BakedShape::Kind::Cylinder;
        s.a = Vec<3>(j.at("a"));
        s.b = Vec<3>(j.at("b"));
        s.ra = j.at("ra").get<float>();
        s.rb = j.at("rb").get<float>();
        s.segments = j.at("seg").get<int32_t>();
        if (s.segments < 3 || s.segments > 64) throw std::runtime_error("cylinder sides out of range");
    } else {
        s.center = Vec<3>(j.at("c"));
        s.size = Vec<3>(j.at("s"));
        s.yaw = j.at("yaw").get<float>();
        s.bevel = j.at("bevel").get<float>();
    }
    return s;
}

std::vector<std::string> EncodeGrid(const MapData& m, const std::vector<uint8_t>& grid, bool walk) {
    std::vector<std::string> rows;
    for (int z = 0; z < m.gridH; ++z) {
        std::string row(static_cast<size_t>(m.gridW), '0');
        for (int x = 0; x < m.gridW; ++x) {
            uint8_t v = grid[m.Index(x, z)];
            row[static_cast<size_t>(x)] =
                walk ? (v == 0 ? '.' : '#') : kRoomChars[std::min<int>(v, BakedHouseIo::kMaxRoomIndex)];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<uint8_t> DecodeGrid(const json& rows, int w, int h, bool walk) {
    if (!rows.is_array() || static_cast<int>(rows.size()) != h)
        throw std::runtime_error("grid has the wrong number of rows");
    std::vector<uint8_t> grid(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int z = 0; z < h; ++z) {
        const std::string& row = rows[static_cast<size_t>(z)].get_ref<const std::string&>();
        if (static_cast<int>(row.size()) != w)
            throw std::runtime_error("grid row " + std::to_string(z) + " has the wrong length");
        for (int x = 0; x < w; ++x) {
            char c = row[static_cast<size_t>(x)];
            size_t i = static_cast<size_t>(x) + static_cast<size_t>(z) * static_cast<size_t>(w);
            if (walk) {
                if (c != '.' && c != '#') throw std::runtime_error("bad walk cell");
                grid[i] = c == '.' ? 0 : 1;
            } else {
                size_t v = kRoomChars.find(c);
                if (v == std::string_view::npos) throw std::runtime_error("bad room cell");
                grid[i] = static_cast<uint8_t>(v);
            }
        }
    }
    return grid;
}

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

MapData ReadMap(const json& j) {
    MapData m;
    m.mapId = j.at("mapId").get<std::string>();
    m.displayName = j.at("displayName").get<std::string>();
    m.worldRect = ReadRect(j.at("worldRect"));
    m.gridOrigin = Vec<2>(j.at("gridOrigin"));
    m.cellSize = j.at("cellSize").get<float>();
    m.gridW = j.at("gridW").get<int32_t>();
    m.gridH = j.at("gridH").get<int32_t>();
    if (!(m.cellSize > 0) || m.gridW < 0 || m.gridH < 0 || m.gridW > 4096 || m.gridH > 4096)
        throw std::runtime_error("grid size out of range");
    m.roomGrid = DecodeGrid(j.at("roomGrid"), m.gridW, m.gridH, false);
    m.walkGrid = DecodeGrid(j.at("walkGrid"), m.gridW, m.gridH, true);
    for (auto& r : j.at("rooms")) {
        RoomInfo room;
        room.id = r.at("id").get<std::string>();
        room.label = r.at("label").get<std::string>();
        room.labelKo = r.at("labelKo").get<std::string>();
        room.outdoor = r.at("outdoor").get<bool>();
        int32_t floor = r.at("floor").get<int32_t>();
        if (floor < 0 || floor > 4) throw std::runtime_error("room " + room.id + ": floor kind out of range");
        room.floor = static_cast<FloorSound>(floor);
        for (auto& rc : r.at("rects")) room.rects.push_back(ReadRect(rc));
        room.samples = VecList<2>(r.at("samples"));
        room.center = Vec<2>(r.at("center"));
        m.rooms.push_back(std::move(room));
    }
    if (m.rooms.empty()) throw std::runtime_error("no rooms (entry 0 is missing)");
    for (uint8_t v : m.roomGrid)
        if (v >= m.rooms.size()) throw std::runtime_error("room grid names a room that is not listed");
    m.visionSegments = VecList<4>(j.at("visionSegments"));
    for (auto& c : j.at("chunks")) {
        WallChunk w;
        w.id = c.at("id").get<int32_t>();
        if (w.id < 0 || w.id > BakedHouseIo::kMaxCutId) throw std::runtime_error("cut id out of range");
        w.a = Vec<2>(c.at("a"));
        w.b = Vec<2>(c.at("b"));
        w.normal = Vec<2>(c.at("normal"));
        w.roomA = c.at("roomA").get<int32_t>();
        w.roomB = c.at("roomB").get<int32_t>();
        w.height = c.at("height").get<float>();
        m.chunks.push_back(w);
    }
    m.playerSpawn = Vec<3>(j.at("playerSpawn"));
    m.playerYaw = j.at("playerYaw").get<float>();
    for (auto& e : j.at("enemies")) {
        EnemySpawn s;
        s.pos = Vec<3>(e.at("pos"));
        s.yaw = e.at("yaw").get<float>();
        int32_t kind = e.at("kind").get<int32_t>(), post = e.at("post").get<int32_t>();
        if (kind < 0 || kind > 2 || post < 0 || post > 3) throw std::runtime_error("hostile kind or post out of range");
        s.kind = static_cast<EnemyKind>(kind);
        s.post = static_cast<EnemyPost>(post);
        s.route = VecList<3>(e.at("route"));
        s.look = e.at("look").get<int32_t>();
        m.enemies.push_back(std::move(s));
    }
    for (auto& h : j.at("hostages")) m.hostages.push_back({Vec<3>(h.at("pos")), h.at("yaw").get<float>()});
    m.reinforce = VecList<3>(j.at("reinforce"));
    m.music = VecList<3>(j.at("music"));
    m.menuCameraFocus = Vec<3>(j.at("menuCameraFocus"));
    m.parTime = j.at("parTime").get<float>();
    return m;
}
}   // namespace

std::vector<std::string> BakedHouseIo::EncodeRooms(const MapData& map) { return EncodeGrid(map, map.roomGrid, false); }
std::vector<std::string> BakedHouseIo::EncodeWalk(const MapData& map) { return EncodeGrid(map, map.walkGrid, true); }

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
    return root.dump(1) + "\n";
}

std::optional<BakedHouse> BakedHouseIo::Read(std::string_view text, std::string& error) {
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "not JSON";
        return std::nullopt;
    }
    try {
        BakedHouse h;
        h.format = root.at("format").get<int32_t>();
        if (h.format != kBakedHouseFormat) {
            error = "baked with format " + std::to_string(h.format) + ", this build reads " +
                    std::to_string(kBakedHouseFormat);
            return std::nullopt;
        }
        h.scene = root.at("scene").get<std::string>();
        h.bootstrap = root.at("bootstrap").get<std::string>();
        h.source = root.value("source", "");
        h.map = ReadMap(root.at("map"));
        for (auto& p : root.at("pieces")) {
            BakedPiece piece;
            piece.name = p.at("name").get<std::string>();
            int32_t group = p.at("group").get<int32_t>();
            if (group < 0 || group > 3) throw std::runtime_error("piece group out of range");
            piece.group = static_cast<BakedGroup>(group);
            piece.layer = p.at("layer").get<int32_t>();
            if (piece.layer < 0 || piece.layer > 31) throw std::runtime_error("piece layer out of range");
            piece.surface = p.at("surface").get<int32_t>();
            piece.cutId = p.at("cutId").get<int32_t>();
            piece.sightBlocker = p.at("sight").get<bool>();
            for (auto& s : p.at("shapes")) piece.shapes.push_back(ReadShape(s));
            for (auto& c : p.at("colliders"))
                piece.colliders.push_back({Vec<3>(c.at("c")), Vec<3>(c.at("s")), c.at("yaw").get<float>()});
            h.pieces.push_back(std::move(piece));
        }
        for (auto& d : root.at("doors")) {
            BakedDoor door;
            door.hinge = Vec<3>(d.at("hinge"));
            door.yaw = d.at("yaw").get<float>();
            door.width = d.at("width").get<float>();
            door.height = d.at("height").get<float>();
            door.thickness = d.at("thickness").get<float>();
            door.cutId = d.at("cutId").get<int32_t>();
            door.roomA = d.at("roomA").get<int32_t>();
            door.roomB = d.at("roomB").get<int32_t>();
            door.exterior = d.at("exterior").get<bool>();
            door.locked = d.at("locked").get<bool>();
            door.color = Vec<4>(d.at("color"));
            h.doors.push_back(door);
        }
        for (auto& w : root.at("windows"))
            h.windows.push_back(
                {Vec<3>(w.at("center")), w.at("yaw").get<float>(), Vec<3>(w.at("size")), w.at("cutId").get<int32_t>()});
        for (auto& t : root.at("tvs"))
            h.tvs.push_back({Vec<3>(t.at("center")), t.at("yaw").get<float>(), Vec<2>(t.at("size"))});
        return h;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}
