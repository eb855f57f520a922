/*
 * Turns an authored house description into the baked form: a map with grids, sight lines and
 * spawns, plus wall, floor, furniture and roof pieces. Rooms are painted onto a grid of cells, and
 * each line between cells is classified as wall, fence, barrier or nothing, then merged into runs.
 * Doors and windows are located on those runs and cut holes in them. The results feed the walk
 * grid, a flood fill from the player's spawn, and the checks on samples and spawns. One Baker
 * object holds the shared state, and later steps depend on lists filled by earlier ones. Problems
 * go to the diagnostics with the record and usually the field at fault.
 */
#include "HouseBaker.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <queue>
#include <set>

#include "Furniture.h"

namespace {
constexpr float kCs = HouseBaker::kCellSize;
// Tolerance for positions measured in cells, so authored decimals that land a hair off a grid line
// still count as on it.
constexpr float kEps = 1e-3f;

// A Barrier is an invisible collider where outdoor ground ends without a fence; only a Wall gets a
// cut id and blocks sight.
enum class EdgeKind { None, Wall, Fence, Barrier };

/// The boundary between two neighbouring cells, as the baker sees it.
struct Edge {
    EdgeKind kind = EdgeKind::None;
    // Index 0 stands for the outside, and authored room i in the source list has index i + 1.
    int neg = 0, pos = 0;    ///< rooms on the lower and the higher side of the line
    bool exterior = false;   ///< a wall between the house and the outside
};

/// A hole in a wall or fence: a doorway, an arch or gate, or a window.
struct Opening {
    enum class Type { Door, Arch, Window };
    Type type = Type::Door;
    size_t index = 0;   ///< in its source list
    std::string record;
    bool vertical = false;   ///< on a line of constant x
    int line = 0;
    // These are world z values on a line of constant x, and world x values on a line of constant
    // z.
    float lo = 0, hi = 0;   ///< extent along the line (world coordinate)
    float bottom = 0, top = 0;
    size_t run = 0;   ///< the run it sits in
};

/// A maximal stretch of one line whose edges all have the same kind and rooms.
struct WallRun {
    bool vertical = false;
    int line = 0;
    // Half-open, so two neighbouring runs share a boundary number but no cell: [0, 4) is followed
    // by [4, 9).
    int k0 = 0, k1 = 0;   ///< cells along the line, [k0, k1)
    Edge edge;
    float thickness = 0;
    // The id of the wall chunk this run is cut with. It stays -1 for fences and barriers, which
    // have no chunk.
    int cutId = -1;
    float extLo = 0, extHi = 0;   ///< how far the run reaches past its ends into corners
};

/// An oriented rectangle in the plan.
struct Obb {
    glm::vec2 c{0}, r{1, 0}, f{0, 1};
    float hw = 0, hd = 0;
    std::array<glm::vec2, 4> Corners() const {
        // Neighbouring corners in this order share a side. Overlap and the sight segments both
        // walk the list as a closed outline, so the order must be kept.
        return {c - r * hw - f * hd, c + r * hw - f * hd, c + r * hw + f * hd, c - r * hw + f * hd};
    }
};

std::array<glm::vec2, 4> RectCorners(float x0, float z0, float x1, float z1) {
    return {glm::vec2(x0, z0), glm::vec2(x1, z0), glm::vec2(x1, z1), glm::vec2(x0, z1)};
}

/// Separating-axis overlap of two convex quads, counting only overlaps deeper than `margin`.
bool Overlap(const std::array<glm::vec2, 4>& a, const std::array<glm::vec2, 4>& b, float margin) {
    // Two convex shapes are apart exactly when the normal of some side of one of them separates
    // their projections, so testing the sides of both quads is enough.
    for (const auto* poly : {&a, &b}) {
        for (int i = 0; i < 4; ++i) {
            glm::vec2 e = (*poly)[(i + 1) % 4] - (*poly)[i];
            // The axis has unit length so that the projected overlap, and with it the margin, is
            // in metres.
            glm::vec2 axis = glm::normalize(glm::vec2(-e.y, e.x));
            float aMin = 1e9f, aMax = -1e9f, bMin = 1e9f, bMax = -1e9f;
            for (auto& p : a) aMin = std::min(aMin, glm::dot(p, axis)), aMax = std::max(aMax, glm::dot(p, axis));
            for (auto& p : b) bMin = std::min(bMin, glm::dot(p, axis)), bMax = std::max(bMax, glm::dot(p, axis));
            // A touch or a shallow overlap counts as apart. With a margin of 0.005, a cupboard
            // that sinks 3 mm into a wall passes, and one that sinks 8 mm does not.
            if (aMax - bMin <= margin || bMax - aMin <= margin) return false;
        }
    }
    return true;
}

float DistanceToObb(glm::vec2 p, const Obb& o) {
    glm::vec2 d = p - o.c;
    // The excess beyond each half size is clamped at 0, so a point inside the box has distance 0.
    // A point 0.3 m past the side and 0.4 m past the front is 0.5 m away.
    float u = std::max(std::abs(glm::dot(d, o.r)) - o.hw, 0.0f);
    float v = std::max(std::abs(glm::dot(d, o.f)) - o.hd, 0.0f);
    return std::sqrt(u * u + v * v);
}

// Compares in cells and not in metres. With 0.25 m cells, 2.5 is 10 cells and passes, while 2.6 is
// 10.4 cells and is refused.
bool OnGrid(float v) { return std::abs(v / kCs - std::round(v / kCs)) < kEps; }

constexpr glm::vec3 Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f};
}

glm::vec3 FloorColor(FloorSound f) {
    switch (f) {
    case FloorSound::Wood: return Hex(0x9a7650);
    case FloorSound::Tile: return Hex(0xcfcabe);
    case FloorSound::Carpet: return Hex(0x6f7a8c);
    case FloorSound::Concrete: return Hex(0x8e8e8a);
    case FloorSound::Grass: return Hex(0x5d7a4a);
    }
    return Hex(0x9a7650);
}

SurfaceKind FloorSurface(FloorSound f) {
    switch (f) {
    case FloorSound::Wood: return SurfaceKind::Wood;
    case FloorSound::Tile: return SurfaceKind::Tile;
    case FloorSound::Carpet: return SurfaceKind::Fabric;
    case FloorSound::Concrete:
    case FloorSound::Grass: return SurfaceKind::Concrete;
    }
    return SurfaceKind::Plaster;
}

std::string Pt(glm::vec2 p) { return fmt::format("({:g}, {:g})", p.x, p.y); }

class Baker {
public:
    // The map is a reference into the house being built, so filling m_ fills h_.map. A copied or
    // moved Baker would still refer to the first one's house.
    Baker(const HouseSource& s, Diagnostics& d) : s_(s), d_(d), m_(h_.map) {}

    BakedHouse Bake() {
        Header();
        Rooms();
        // Errors already present in the diagnostics, such as those from reading the source, stop
        // the bake here too. Past this point errors no longer stop it, so the author gets the
        // later problems in one run and the caller must check the diagnostics before using the
        // house. The explicit move is needed because returning a member would copy it.
        if (!d_.Ok() || m_.gridW == 0) return std::move(h_);
        Edges();
        for (size_t i = 0; i < s_.doors.size(); ++i) PlaceDoor(i, s_.doors[i], false);
        for (size_t i = 0; i < s_.openings.size(); ++i) PlaceDoor(i, s_.openings[i], true);
        for (size_t i = 0; i < s_.windows.size(); ++i) PlaceWindow(i);
        // The order from here on is fixed. Wall geometry records the boxes furniture is tested
        // against, furniture records what blocks walking and sight, the walk grid must exist
        // before the flood fill, and samples and spawns read both results.
        WallGeometry();
        Floors();
        FurnitureItems();
        Roof();
        WalkGrid();
        SightSegments();
        Reachability();
        Samples();
        Spawns();
        return std::move(h_);
    }

private:
    // --- the house as a whole -------------------------------------------------------------------
    void Header() {
        h_.scene = s_.scene;
        h_.bootstrap = s_.bootstrap;
        // Only the file name is stored, so the baked result does not depend on the folder it was
        // built from.
        h_.source = std::filesystem::path(s_.file).filename().string();
        m_.mapId = s_.id;
        m_.displayName = s_.name;
        m_.parTime = s_.parTime;
        m_.cellSize = kCs;
        auto idOk = !s_.id.empty() && std::all_of(s_.id.begin(), s_.id.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        });
        if (!idOk) d_.Error("house", "id", fmt::format("\"{}\" must be lower-case letters, digits and _", s_.id));
        std::string stem = std::filesystem::path(s_.file).stem().string();
        // A source without a file name skips this test, and so does a malformed id, which has
        // already been reported.
        if (!s_.file.empty() && idOk && stem != s_.id)
            d_.Error("house", "id", fmt::format("\"{}\" must match the file name \"{}\"", s_.id, stem));
        if (s_.scene.empty()) d_.Error("house", "scene", "must not be empty");
        if (s_.name.empty()) d_.Error("house", "name", "must not be empty");
        if (s_.bootstrap.empty()) d_.Error("house", "bootstrap", "must not be empty");
    }

    // --- rooms and the room grid ---------------------------------------------------------------
    void Rooms() {
        // Index 0 must be the outside, because the room grid is filled with 0 and any lookup off
        // the grid also gives 0. Its rectangle list stays empty.
        RoomInfo outside;
        outside.id = "outside";
        outside.label = "Outside";
        outside.labelKo = "바깥";
        outside.outdoor = true;
        outside.floor = FloorSound::Concrete;
        m_.rooms.push_back(outside);
        if (s_.rooms.empty()) {
            d_.Error("house", "rooms", "a house needs at least one room");
            return;
        }
        if (static_cast<int>(s_.rooms.size()) > BakedHouseIo::kMaxRoomIndex)
            d_.Error("house", "rooms", fmt::format("at most {} rooms", BakedHouseIo::kMaxRoomIndex));

        float x0 = 1e9f, z0 = 1e9f, x1 = -1e9f, z1 = -1e9f;
        for (size_t i = 0; i < s_.rooms.size(); ++i) {
            // Each authored room keeps its place in m_.rooms even when it has errors, so index r
            // always matches s_.rooms[r - 1]. Fence, Floors and Samples depend on that pairing.
            const auto& r = s_.rooms[i];
            std::string rec = RoomRecord(static_cast<int>(i + 1));
            if (r.id.empty())
                d_.Error(rec, "id", "must not be empty");
            else if (!index_.emplace(r.id, static_cast<int>(i + 1)).second || r.id == "outside")
                d_.Error(rec, "id", fmt::format("\"{}\" is used twice", r.id));
            if (r.label.empty()) d_.Error(rec, "label", "must not be empty");
            if (r.labelKo.empty()) d_.Error(rec, "labelKo", "must not be empty");
            for (auto& rc : r.rects) {
                if (rc.width <= 0 || rc.height <= 0)
                    d_.Error(rec, "rects", "a rectangle needs a width and a depth above 0");
                else if (!OnGrid(rc.x) || !OnGrid(rc.z) || !OnGrid(rc.width) || !OnGrid(rc.height))
                    d_.Error(rec, "rects",
                             fmt::format("[{:g}, {:g}, {:g}, {:g}] is not on the {:g} m grid", rc.x, rc.z, rc.width,
                                         rc.height, kCs));
                x0 = std::min(x0, rc.x), z0 = std::min(z0, rc.z);
                x1 = std::max(x1, rc.XMax()), z1 = std::max(z1, rc.ZMax());
            }
            RoomInfo info;
            info.id = r.id;
            info.label = r.label;
            info.labelKo = r.labelKo;
            info.outdoor = r.outdoor;
            info.floor = r.floor;
            info.rects = r.rects;
            m_.rooms.push_back(std::move(info));
        }
        if (!d_.Ok()) return;

        // Rounds the margin up to whole cells; the small tolerance keeps an exact value from
        // gaining one. With 0.25 m cells, 1.1 becomes 1.25, while 1.0 stays 1.0 because 4 - 0.001
        // rounds up to 4.
        float margin = std::ceil(s_.margin / kCs - kEps) * kCs;
        m_.gridOrigin = {std::round((x0 - margin) / kCs) * kCs, std::round((z0 - margin) / kCs) * kCs};
        // Sized in floating point first: a far-off rectangle must not overflow the cell count.
        double cellsW = (static_cast<double>(x1) + margin - m_.gridOrigin.x) / kCs;
        double cellsH = (static_cast<double>(z1) + margin - m_.gridOrigin.y) / kCs;
        // Written as a negated test so that a value that is not a number fails it too, since
        // comparisons with it are false.
        if (!(cellsW <= 1024.5 && cellsH <= 1024.5 && cellsW >= 0 && cellsH >= 0)) {
            d_.Error("house", "rooms", "the house is larger than 256 m");
            m_.gridW = m_.gridH = 0;
            return;
        }
        m_.gridW = static_cast<int>(std::lround(cellsW));
        m_.gridH = static_cast<int>(std::lround(cellsH));
        // A size of exactly 1024.5 cells passes the test above yet rounds to 1025, so the whole
        // number is checked again.
        if (m_.gridW > 1024 || m_.gridH > 1024) {
            d_.Error("house", "rooms", "the house is larger than 256 m");
            m_.gridW = m_.gridH = 0;
            return;
        }
        m_.worldRect = {m_.gridOrigin.x, m_.gridOrigin.y, m_.gridW * kCs, m_.gridH * kCs};
        // From here a cell with value 0 belongs to no room, which is also how the overlap test
        // below recognises a free cell.
        m_.roomGrid.assign(static_cast<size_t>(m_.gridW) * m_.gridH, 0);
        // Remembers each pair of rooms already named, so an overlap of many cells gives one
        // message for the pair and not one for each cell.
        std::set<std::pair<int, int>> reported;
        for (int r = 1; r < static_cast<int>(m_.rooms.size()); ++r) {
            for (auto& rc : m_.rooms[r].rects) {
                // The end cells are exclusive, so two rectangles that share an edge claim no
                // common cell. With the grid starting at 0 and 0.25 m cells, x 1 to 3 covers cells
                // 4 to 11.
                int cx0 = CellX(rc.x), cx1 = CellX(rc.XMax()), cz0 = CellZ(rc.z), cz1 = CellZ(rc.ZMax());
                for (int z = cz0; z < cz1; ++z)
                    for (int x = cx0; x < cx1; ++x) {
                        uint8_t& cell = m_.roomGrid[m_.Index(x, z)];
                        if (cell != 0 && reported.insert({cell, r}).second) {
                            if (cell == r)
                                d_.Error(RoomRecord(r), "rects", "its rectangles overlap each other");
                            else
                                d_.Error(
                                    RoomRecord(r), "rects",
                                    fmt::format("overlaps room \"{}\" at {}", m_.rooms[cell].id, Pt(Center(x, z))));
                        }
                        // The byte can hold the index because too many rooms have already been
                        // reported as an error, and Rooms returns on errors before it reaches this
                        // loop.
                        cell = static_cast<uint8_t>(r);
                    }
            }
        }
    }

    // --- wall edges and runs ---------------------------------------------------------------------
    int Room(int x, int z) const { return m_.InGrid(x, z) ? m_.roomGrid[m_.Index(x, z)] : 0; }
    bool Indoor(int r) const { return r > 0 && !m_.rooms[r].outdoor; }
    // A room's authored fence height, or 0 for the outside; an edge takes the higher value of its
    // two sides.
    float Fence(int r) const { return r > 0 ? s_.rooms[r - 1].fence : 0.0f; }
    int Along(bool vertical) const { return vertical ? m_.gridH : m_.gridW; }
    // There is one line more than there are cells across, because both outer borders of the grid
    // count.
    int Lines(bool vertical) const { return (vertical ? m_.gridW : m_.gridH) + 1; }
    float LinePos(bool vertical, int line) const { return (vertical ? m_.gridOrigin.x : m_.gridOrigin.y) + line * kCs; }
    float AlongPos(bool vertical, int k) const { return (vertical ? m_.gridOrigin.y : m_.gridOrigin.x) + k * kCs; }
    int CellX(float x) const { return Cell((x - m_.gridOrigin.x) / kCs); }
    int CellZ(float z) const { return Cell((z - m_.gridOrigin.y) / kCs); }
    /// A cell line from a position in cells, kept to just outside the grid so that a point far
    /// away (or not a number) lands off the grid instead of overflowing an int.
    static int Cell(float cells) {
        // The negated tests catch a value that is not a number: it fails the first comparison and
        // becomes -2.
        if (!(cells > -2.0f)) return -2;
        if (!(cells < 4096.0f)) return 4096;
        return static_cast<int>(std::lround(cells));
    }
    glm::vec2 Center(int x, int z) const {
        glm::vec3 c = m_.CellCenter(x, z);
        return {c.x, c.z};
    }

    // Line n lies between cells n - 1 and n. On the outer borders one of them is off the grid and
    // reads as room 0, so a room that touches the border still gets its wall or fence. A line or
    // cell number out of range gives no edge.
    Edge EdgeAt(bool vertical, int line, int k) const {
        if (k < 0 || k >= Along(vertical) || line < 0 || line >= Lines(vertical)) return {};
        int neg = vertical ? Room(line - 1, k) : Room(k, line - 1);
        int pos = vertical ? Room(line, k) : Room(k, line);
        if (neg == pos) return {};
        // Two indoor rooms give an inner wall. If only one side is indoor, the other is an outdoor
        // room or nothing, and the wall is exterior.
        if (Indoor(neg) || Indoor(pos)) return {EdgeKind::Wall, neg, pos, !(Indoor(neg) && Indoor(pos))};
        // outdoor rooms run into each other freely; where one ends at nothing, a fence or a barrier
        if (neg != 0 && pos != 0) return {};
        return {std::max(Fence(neg), Fence(pos)) > 0 ? EdgeKind::Fence : EdgeKind::Barrier, neg, pos, false};
    }
    // The exterior flag need not be compared, because it follows from the two rooms.
    static bool Same(const Edge& a, const Edge& b) { return a.kind == b.kind && a.neg == b.neg && a.pos == b.pos; }

    float Thickness(const Edge& e) const {
        switch (e.kind) {
        case EdgeKind::Wall: return e.exterior ? s_.outerThickness : s_.wallThickness;
        case EdgeKind::Fence: return 0.1f;
        case EdgeKind::Barrier: return 0.1f;
        case EdgeKind::None: break;
        }
        return 0;
    }

    /// How far a run reaches past its end at cell boundary k: nothing where the line carries on
    /// with more of the same, else half the widest crossing wall so that corners close.
    float Extension(const WallRun& run, int k, int beyond) const {
        // The cell just past the end decides. More of the same kind carries on without a gap even
        // if its rooms differ, and a fence that meets a wall in line with it stops there.
        Edge next = EdgeAt(run.vertical, run.line, beyond);
        if (next.kind == run.edge.kind || (next.kind == EdgeKind::Wall && run.edge.kind != EdgeKind::Barrier)) return 0;
        float widest = 0;
        // The crossing line has this run's boundary number k, and the cells on it to either side
        // are line - 1 and line.
        for (int side : {run.line - 1, run.line}) {
            Edge cross = EdgeAt(!run.vertical, k, side);
            if (cross.kind == EdgeKind::Wall || cross.kind == run.edge.kind)
                widest = std::max(widest, Thickness(cross));
        }
        // An end that meets a crossing wall 0.2 m thick is pushed out by 0.1 m, which fills the
        // corner. With no crossing edge that counts, half the run's own thickness is used.
        return (widest > 0 ? widest : run.thickness) * 0.5f;
    }

    void Edges() {
        for (bool vertical : {true, false}) {
            for (int line = 0; line < Lines(vertical); ++line) {
                int k = 0;
                while (k < Along(vertical)) {
                    Edge e = EdgeAt(vertical, line, k);
                    int k1 = k + 1;
                    while (k1 < Along(vertical) && Same(EdgeAt(vertical, line, k1), e)) ++k1;
                    // A stretch of empty edges is merged like the others but makes no run, so
                    // runs_ holds only edges that need geometry.
                    if (e.kind != EdgeKind::None) {
                        WallRun run{vertical, line, k, k1, e, Thickness(e), -1, 0, 0};
                        if (e.kind == EdgeKind::Wall) {
                            WallChunk c;
                            // Ids follow the order of creation, vertical lines first, so the same
                            // source always gets the same numbers.
                            c.id = static_cast<int32_t>(m_.chunks.size() + 1);   // 0 is left for "no wall"
                            float p = LinePos(vertical, line), a = AlongPos(vertical, k), b = AlongPos(vertical, k1);
                            c.a = vertical ? glm::vec2(p, a) : glm::vec2(a, p);
                            c.b = vertical ? glm::vec2(p, b) : glm::vec2(b, p);
                            // The normal points to the higher side of the line, from roomA towards
                            // roomB, since roomA is the room on the lower side.
                            c.normal = vertical ? glm::vec2(1, 0) : glm::vec2(0, 1);
                            c.roomA = e.neg;
                            c.roomB = e.pos;
                            c.height = s_.wallHeight;
                            run.cutId = c.id;
                            m_.chunks.push_back(c);
                        }
                        runs_.push_back(run);
                    }
                    k = k1;
                }
            }
        }
        if (static_cast<int>(m_.chunks.size()) > BakedHouseIo::kMaxCutId)
            d_.Error("house", "rooms",
                     fmt::format("{} wall pieces; at most {}", m_.chunks.size(), BakedHouseIo::kMaxCutId));
        for (auto& run : runs_) {
            run.extLo = Extension(run, run.k0, run.k0 - 1);
            run.extHi = Extension(run, run.k1, run.k1);
        }
    }

    /// The run holding cell k of a line, or -1.
    int RunAt(bool vertical, int line, int k) const {
        for (size_t i = 0; i < runs_.size(); ++i)
            if (runs_[i].vertical == vertical && runs_[i].line == line && k >= runs_[i].k0 && k < runs_[i].k1)
                return static_cast<int>(i);
        return -1;
    }

    // --- doors, openings and windows ------------------------------------------------------------
    int RoomNamed(const std::string& rec, const std::string& id) {
        auto it = index_.find(id);
        // Room 0 is not in this map, so a door can name only authored rooms, and a door out of the
        // house leads to an outdoor one.
        if (it != index_.end()) return it->second;
        d_.Error(rec, "between", fmt::format("no room \"{}\"", id));
        return -1;
    }

    /// Finds the line under a doorway or window whose edges all satisfy `fits`; -1 run if none.
    struct Placement {
        // A value of -1 means no usable place was found; the other fields must not be relied on
        // then.
        int run = -1;
        bool vertical = false;
        int line = 0;
        float lo = 0, hi = 0, across = 0;
    };
    template <typename Fits>
    Placement Locate(glm::vec2 at, float width, Fits fits) const {
        Placement found;
        int candidates = 0;
        // Tries the point as lying on a line of constant x and then on one of constant z. The
        // point must be on the line itself, and each cell edge the opening covers has to satisfy
        // the caller's test.
        for (bool vertical : {true, false}) {
            float across = vertical ? at.x : at.y, along = vertical ? at.y : at.x;
            float lineF = (across - (vertical ? m_.gridOrigin.x : m_.gridOrigin.y)) / kCs;
            // Off the grid (or not a number at all): no wall there, and no int overflow below.
            if (!(lineF >= 0 && lineF <= static_cast<float>(Lines(vertical)) && std::abs(along) < 1e5f && width >= 0 &&
                  width < 1e5f))
                continue;
            if (std::abs(lineF - std::round(lineF)) > kEps) continue;
            int line = static_cast<int>(std::lround(lineF));
            float lo = along - width / 2, hi = along + width / 2, o = vertical ? m_.gridOrigin.y : m_.gridOrigin.x;
            // Finds the first and last cell the opening touches. With 0.25 m cells and the grid
            // starting at 0, a width of 1.0 centred at 2.0 runs from 1.5 to 2.5 and covers cells 6
            // to 9. Without the tolerance, a tiny rounding excess at 2.5 would pull in cell 10.
            int kLo = static_cast<int>(std::floor((lo - o) / kCs + kEps)),
                kHi = static_cast<int>(std::ceil((hi - o) / kCs - kEps)) - 1;
            if (kLo < 0 || kHi >= Along(vertical) || kHi < kLo) continue;
            bool ok = true;
            for (int k = kLo; k <= kHi && ok; ++k) ok = fits(EdgeAt(vertical, line, k));
            if (!ok) continue;
            ++candidates;
            found = {RunAt(vertical, line, kLo), vertical, line, lo, hi, LinePos(vertical, line)};
        }
        // At a crossing both directions can fit, and then the point does not say which wall is
        // meant, so two matches are refused like none.
        if (candidates != 1) found.run = -1;
        return found;
    }

    bool SingleRun(const Placement& p) const {
        // Locate stored the run at the first cell, and this compares it with the run at the last.
        // Runs are unbroken stretches, so if both ends are in the same one, everything between is
        // too.
        float o = AlongPos(p.vertical, 0);
        int kHi = static_cast<int>(std::ceil((p.hi - o) / kCs - kEps)) - 1;
        return RunAt(p.vertical, p.line, kHi) == p.run;
    }

    bool CheckFit(const Placement& p, const std::string& rec, Opening::Type type) {
        const WallRun& run = runs_[p.run];
        if (type != Opening::Type::Arch) {
            // Half the thicker wall covers the part of a corner taken up by a crossing wall, and 5
            // cm more leaves room beside it. With walls of 0.12 and 0.2 a door or window must stay
            // 0.15 m from the end of its run. Arches are exempt and may use the full length.
            float clearance = std::max(s_.wallThickness, s_.outerThickness) / 2 + 0.05f;
            if (p.lo < AlongPos(run.vertical, run.k0) + clearance ||
                p.hi > AlongPos(run.vertical, run.k1) - clearance) {
                d_.Error(rec, "at", "runs into the corner of its wall; move it along the wall");
                return false;
            }
        }
        for (auto& o : openings_) {
            if (o.vertical != p.vertical || o.line != p.line) continue;
            // Two arches may touch, but 0.1 m is kept whenever a door or window is involved. With
            // that gap, a door ending at 2.0 refuses a window that starts at 2.05.
            float gap = (o.type == Opening::Type::Arch && type == Opening::Type::Arch) ? 0.0f : 0.1f;
            if (p.lo < o.hi + gap && o.lo < p.hi + gap) {
                d_.Error(rec, "at", fmt::format("overlaps {}", o.record));
                return false;
            }
        }
        return true;
    }

    void PlaceDoor(size_t i, const HouseSource::Door& src, bool arch) {
        std::string rec = fmt::format("{}[{}]", arch ? "openings" : "doors", i);
        // Both names are looked up before returning, so two wrong names give two messages.
        int a = RoomNamed(rec, src.roomA), b = RoomNamed(rec, src.roomB);
        if (a < 0 || b < 0) return;
        if (a == b) {
            d_.Error(rec, "between", "names the same room twice");
            return;
        }
        auto fits = [&](const Edge& e) {
            bool kind = e.kind == EdgeKind::Wall || (arch && e.kind != EdgeKind::None);
            // The order of the two names does not matter for the fit; it matters only for which
            // way the door faces.
            return kind && ((e.neg == a && e.pos == b) || (e.neg == b && e.pos == a));
        };
        Placement p = Locate(src.at, src.width, fits);
        if (p.run >= 0 && !SingleRun(p)) p.run = -1;
        if (p.run < 0) {
            d_.Error(rec, "at",
                     fmt::format("{} is not on a {} between \"{}\" and \"{}\"", Pt(src.at),
                                 arch ? "wall or fence" : "wall", src.roomA, src.roomB));
            return;
        }
        Opening::Type type = arch ? Opening::Type::Arch : Opening::Type::Door;
        if (!CheckFit(p, rec, type)) return;
        const WallRun& run = runs_[p.run];
        // An arch takes a fixed height of 2.25 m, lowered to the wall's height in a lower house,
        // while a door uses its authored height.
        float top = arch ? std::min(2.25f, s_.wallHeight) : src.height;
        openings_.push_back({type, i, rec, p.vertical, p.line, p.lo, p.hi, 0, top, static_cast<size_t>(p.run)});
        if (arch) return;

        bool outA = !Indoor(a), outB = !Indoor(b);
        BakedDoor door;
        // Without an authored value the flag follows from the rooms. An authored value that
        // disagrees with them is reported below, but the door is still added.
        door.exterior = src.exterior.value_or(outA || outB);
        if (src.exterior && *src.exterior && !outA && !outB)
            d_.Error(rec, "exterior", "the door joins two indoor rooms");
        if (src.exterior && !*src.exterior && (outA || outB)) d_.Error(rec, "exterior", "the door leads outside");
        door.locked = src.locked;
        door.width = src.width;
        door.height = src.height;
        door.cutId = std::max(run.cutId, 0);
        door.roomA = a;
        door.roomB = b;
        glm::vec2 n = p.vertical ? glm::vec2(1, 0) : glm::vec2(0, 1);
        // The normal n points from the lower side to the higher one, so it is reversed when room A
        // is on the higher side.
        glm::vec2 facing = run.edge.neg == a ? n : -n;   // from room A into room B
        glm::vec2 right{facing.y, -facing.x};
        glm::vec2 c = p.vertical ? glm::vec2(p.across, (p.lo + p.hi) / 2) : glm::vec2((p.lo + p.hi) / 2, p.across);
        // Left and right are as seen by someone going from room A into room B. Facing +x, the
        // right is -z, so a left hinge lies half a width towards +z from the centre.
        glm::vec2 hinge = c + (src.hingeLeft ? -right : right) * (src.width / 2);
        glm::vec2 forward = glm::normalize(c - hinge);
        door.hinge = {hinge.x, 0, hinge.y};
        // The yaw is the direction from the hinge to the middle of the doorway, measured so that 0
        // looks along +z. In that example the leaf runs towards -z and the yaw is 180.
        door.yaw = glm::degrees(std::atan2(forward.x, forward.y));
        h_.doors.push_back(door);
    }

    void PlaceWindow(size_t i) {
        const auto& w = s_.windows[i];
        std::string rec = fmt::format("windows[{}]", i);
        // Any outer wall fits here. A window that spans the walls of two rooms passes this test
        // for each cell, and the SingleRun test after it refuses the window.
        auto outer = [&](const Edge& e) { return e.kind == EdgeKind::Wall && e.exterior; };
        Placement p = Locate(w.at, w.width, outer);
        if (p.run >= 0 && !SingleRun(p)) p.run = -1;   // one outer wall of one room along the whole width
        if (p.run < 0) {
            d_.Error(rec, "at", fmt::format("{} is not on an outer wall", Pt(w.at)));
            return;
        }
        // At least 0.1 m of wall must remain above the glass for the head piece. With walls of 2.7
        // m, a sill at 0.9 and a height of 1.8 reach 2.7 and are refused; a height of 1.6 reaches
        // 2.5 and fits.
        if (w.sill + w.height > s_.wallHeight - 0.1f) {
            d_.Error(rec, "height",
                     fmt::format("sill + height reach {:g} m, above the wall less 0.1 m", w.sill + w.height));
            return;
        }
        if (!CheckFit(p, rec, Opening::Type::Window)) return;
        openings_.push_back({Opening::Type::Window, i, rec, p.vertical, p.line, p.lo, p.hi, w.sill, w.sill + w.height,
                             static_cast<size_t>(p.run)});
        BakedWindow bw;
        float mid = (p.lo + p.hi) / 2;
        bw.center = p.vertical ? glm::vec3(p.across, w.sill + w.height / 2, mid)
                               : glm::vec3(mid, w.sill + w.height / 2, p.across);
        bw.yaw = p.vertical ? -90.0f : 0.0f;   // the node's right axis runs along the wall
        bw.size = {w.width, w.height, 0.02f};
        bw.cutId = std::max(runs_[p.run].cutId, 0);
        h_.windows.push_back(bw);
    }

    // --- geometry ---------------------------------------------------------------------------------
    BakedShape Slab(bool vertical, int line, float s, float e, float offset, float t, float y0, float y1,
                    glm::vec3 color) const {
        // A box along a grid line, from s to e along it, t thick across it, and shifted sideways
        // by the offset. Length and thickness swap axes with the line's direction, so the box is
        // axis-aligned and needs no yaw.
        BakedShape b;
        float p = LinePos(vertical, line) + offset, mid = (s + e) / 2;
        b.center = vertical ? glm::vec3(p, (y0 + y1) / 2, mid) : glm::vec3(mid, (y0 + y1) / 2, p);
        b.size = vertical ? glm::vec3(t, y1 - y0, e - s) : glm::vec3(e - s, y1 - y0, t);
        b.color = glm::vec4(color, 0);
        return b;
    }
    BakedCollider Box(const BakedShape& b) const { return {b.center, b.size, 0}; }

    /// One solid piece of a run's wall between along-positions s and e and heights y0 and y1.
    void WallPiece(const WallRun& run, const char* name, float s, float e, float y0, float y1, bool cap) {
        // Drops slivers under 5 mm in length or height. Callers can therefore ask for the wall on
        // both sides of every hole without checking whether any is left.
        if (e - s < 0.005f || y1 - y0 < 0.005f) return;
        BakedPiece piece;
        piece.name = name;
        piece.cutId = run.cutId;
        float t = run.thickness;
        if (run.edge.kind == EdgeKind::Fence) {
            // Fences and barriers replace the name passed in and ignore y0, y1 and the cap; their
            // height comes from the fence setting or is fixed.
            piece.name = "Fence";
            piece.surface = static_cast<int32_t>(SurfaceKind::Wood);
            glm::vec3 wood = Hex(0xb8a58a);
            float top = std::max(Fence(run.edge.neg), Fence(run.edge.pos));
            piece.shapes.push_back(Slab(run.vertical, run.line, s, e, 0, 0.04f, 0.08f, top - 0.08f, wood));
            for (float y : {0.25f, top - 0.15f})
                piece.shapes.push_back(Slab(run.vertical, run.line, s, e, 0, 0.07f, y, y + 0.08f, wood * 0.85f));
            // One bay for each full 1.5 m, with a post at both ends. A fence of 4 m gets 2 bays
            // and posts at 0, 2 and 4.
            int posts = std::max(1, static_cast<int>((e - s) / 1.5f));
            for (int i = 0; i <= posts; ++i) {
                float x = s + (e - s) * static_cast<float>(i) / posts;
                // End posts are clipped to the piece, so they are half as wide as the inner ones
                // and do not stick out past its ends.
                piece.shapes.push_back(Slab(run.vertical, run.line, std::max(s, x - 0.05f), std::min(e, x + 0.05f), 0,
                                            0.1f, 0, top + 0.05f, wood * 0.7f));
            }
            piece.colliders.push_back(Box(Slab(run.vertical, run.line, s, e, 0, t, 0, top, wood)));
        } else if (run.edge.kind == EdgeKind::Barrier) {
            piece.name = "Barrier";
            piece.surface = static_cast<int32_t>(SurfaceKind::Concrete);
            // A collider with no shape: it stops movement at the edge of the ground and nothing is
            // drawn.
            piece.colliders.push_back(Box(Slab(run.vertical, run.line, s, e, 0, t, 0, 2.5f, glm::vec3(0))));
        } else if (run.edge.exterior) {
            piece.surface = static_cast<int32_t>(SurfaceKind::Concrete);
            // The normal side is the higher one, so an indoor room on the lower side puts the
            // inner face at a negative offset.
            float inner = Indoor(run.edge.neg) ? -1.0f : 1.0f;   // towards the house
            // The wall is drawn as two half-thick layers so that each side has its own colour. At
            // t 0.2 they are 0.1 thick and centred 0.05 to either side of the line. The collider
            // below is still one box of the full thickness.
            piece.shapes.push_back(Slab(run.vertical, run.line, s, e, inner * t / 4, t / 2, y0, y1, s_.wallColor));
            piece.shapes.push_back(
                Slab(run.vertical, run.line, s, e, -inner * t / 4, t / 2, y0, y1, s_.outerWallColor));
            if (cap)
                piece.shapes.push_back(Slab(run.vertical, run.line, s, e, 0, t + 0.004f, y1 - 0.004f, y1 + 0.012f,
                                            s_.outerWallColor * 0.45f));
            piece.colliders.push_back(Box(Slab(run.vertical, run.line, s, e, 0, t, y0, y1, s_.wallColor)));
        } else {
            piece.surface = static_cast<int32_t>(SurfaceKind::Plaster);
            piece.shapes.push_back(Slab(run.vertical, run.line, s, e, 0, t, y0, y1, s_.wallColor));
            if (cap)
                piece.shapes.push_back(
                    Slab(run.vertical, run.line, s, e, 0, t + 0.004f, y1 - 0.004f, y1 + 0.012f, s_.wallColor * 0.45f));
            // Uses the first shape, which must remain the wall itself; the cap is pushed after it
            // and is not solid.
            piece.colliders.push_back(Box(piece.shapes.front()));
        }
        // Keeps the plan outline of each collider and drops its height. Sills and lintels are
        // included, so furniture may not stand within the wall's thickness under a lintel.
        for (auto& c : piece.colliders)
            wallBoxes_.push_back(RectCorners(c.center.x - c.size.x / 2, c.center.z - c.size.z / 2,
                                             c.center.x + c.size.x / 2, c.center.z + c.size.z / 2));
        h_.pieces.push_back(std::move(piece));
    }

    /// Visual trim around a doorway or window: no colliders, cut with its wall.
    void Trim(const WallRun& run, const Opening& o) {
        BakedPiece piece;
        piece.name = o.type == Opening::Type::Window ? "WindowFrame" : "DoorFrame";
        piece.cutId = run.cutId;
        piece.surface = static_cast<int32_t>(SurfaceKind::Wood);
        glm::vec3 frame = Hex(0xeee8dc);
        float t = run.thickness + 0.03f, f = 0.06f;
        // The frame lies outside the opening, 6 cm to each side, and is 3 cm thicker than the wall
        // so that it stands out on both faces. Door posts start at the floor and window posts at
        // the sill.
        piece.shapes.push_back(Slab(run.vertical, run.line, o.lo - f, o.lo, 0, t,
                                    o.type == Opening::Type::Window ? o.bottom : 0, o.top + f, frame));
        piece.shapes.push_back(Slab(run.vertical, run.line, o.hi, o.hi + f, 0, t,
                                    o.type == Opening::Type::Window ? o.bottom : 0, o.top + f, frame));
        piece.shapes.push_back(Slab(run.vertical, run.line, o.lo - f, o.hi + f, 0, t, o.top, o.top + f, frame));
        if (o.type == Opening::Type::Window) {
            // A window also gets a ledge 10 cm deeper than the wall, a bottom rail and a centre
            // bar.
            piece.shapes.push_back(Slab(run.vertical, run.line, o.lo - f, o.hi + f, 0, run.thickness + 0.1f,
                                        o.bottom - 0.04f, o.bottom, frame));
            piece.shapes.push_back(
                Slab(run.vertical, run.line, o.lo, o.hi, 0, 0.05f, o.bottom, o.bottom + 0.05f, frame * 0.9f));
            piece.shapes.push_back(Slab(run.vertical, run.line, (o.lo + o.hi) / 2 - 0.025f, (o.lo + o.hi) / 2 + 0.025f,
                                        0, 0.05f, o.bottom, o.top, frame * 0.9f));
        }
        h_.pieces.push_back(std::move(piece));
    }

    void WallGeometry() {
        for (size_t ri = 0; ri < runs_.size(); ++ri) {
            const WallRun& run = runs_[ri];
            float s = AlongPos(run.vertical, run.k0) - run.extLo, e = AlongPos(run.vertical, run.k1) + run.extHi;
            float height = s_.wallHeight;
            std::vector<const Opening*> holes;
            for (auto& o : openings_)
                if (o.run == ri) holes.push_back(&o);
            std::sort(holes.begin(), holes.end(), [](auto* a, auto* b) { return a->lo < b->lo; });
            // The cursor walks from hole to hole. A wall from 0 to 5 with a door from 2 to 3 gives
            // wall 0 to 2, a lintel over 2 to 3, and wall 3 to 5. The holes must be sorted and
            // must not overlap, which CheckFit has made sure of.
            float at = s;
            for (const Opening* o : holes) {
                WallPiece(run, "Wall", at, o->lo, 0, height, true);
                if (run.edge.kind == EdgeKind::Wall) {
                    if (o->type == Opening::Type::Window) WallPiece(run, "Sill", o->lo, o->hi, 0, o->bottom, false);
                    WallPiece(run, o->type == Opening::Type::Window ? "Head" : "Lintel", o->lo, o->hi, o->top, height,
                              true);
                    if (o->type != Opening::Type::Arch) Trim(run, *o);
                }
                at = o->hi;
            }
            WallPiece(run, "Wall", at, e, 0, height, true);
        }
    }

    void Floors() {
        for (int r = 1; r < static_cast<int>(m_.rooms.size()); ++r) {
            const auto& room = m_.rooms[r];
            glm::vec3 color = s_.rooms[r - 1].floorColor.value_or(FloorColor(room.floor));
            // The factor cycles with the room number: room 1 gets 1.0, room 2 gets 1.05 and room 3
            // gets 0.95.
            color *= 0.95f + 0.05f * static_cast<float>((r * 7) % 3);   // neighbours of one kind still read apart
            for (auto& rc : room.rects) {
                BakedPiece piece;
                piece.name = "Floor";
                piece.surface = static_cast<int32_t>(FloorSurface(room.floor));
                BakedShape b;
                // The slab is 2 cm thick and centred 1 cm down, so its top is at height 0. The
                // collider is 20 cm thick with its top at the same height.
                b.center = {rc.x + rc.width / 2, -0.01f, rc.z + rc.height / 2};
                b.size = {rc.width, 0.02f, rc.height};
                b.color = glm::vec4(color, 0);
                piece.shapes.push_back(b);
                piece.colliders.push_back({{b.center.x, -0.1f, b.center.z}, {rc.width, 0.2f, rc.height}, 0});
                h_.pieces.push_back(std::move(piece));
            }
        }
        BakedPiece ground;
        ground.name = "Ground";
        ground.surface = static_cast<int32_t>(SurfaceKind::Concrete);
        const PlanRect& w = m_.worldRect;
        BakedShape g;
        // The ground's top is at -0.03, below the floor's underside at -0.02, so the two do not
        // flicker against each other. It reaches 10 m past the grid on every side.
        g.center = {w.x + w.width / 2, -0.04f, w.z + w.height / 2};
        g.size = {w.width + 20, 0.02f, w.height + 20};
        g.color = glm::vec4(Hex(0x3a3d38), 0);
        ground.shapes.push_back(g);
        ground.colliders.push_back({{g.center.x, -0.15f, g.center.z}, {w.width + 20, 0.2f, w.height + 20}, 0});
        h_.pieces.push_back(std::move(ground));
    }

    Obb ItemBox(const HouseSource::Item& it, glm::vec3 size) const {
        float r = glm::radians(it.yaw);
        Obb o;
        o.c = it.at;
        o.f = {std::sin(r), std::cos(r)};
        o.r = {std::cos(r), -std::sin(r)};
        o.hw = size.x / 2;
        // An item's size is width, depth, height, so the plan's second half size comes from y and
        // not from z.
        o.hd = size.y / 2;
        return o;
    }

    void FurnitureItems() {
        for (size_t i = 0; i < s_.furniture.size(); ++i) {
            const auto& it = s_.furniture[i];
            std::string rec = fmt::format("furniture[{}] \"{}\"", i, it.kind);
            const FurnitureKind* kind = Furniture::Find(it.kind);
            if (!kind) {
                d_.Error(rec, "kind", fmt::format("unknown furniture (one of {})", Furniture::Names()));
                continue;
            }
            // Authored values replace the kind's defaults one at a time, so an item may change its
            // size and keep the rest.
            glm::vec3 size = it.size.value_or(kind->size);
            bool solid = it.solid.value_or(kind->solid);
            bool sight = it.blocksSight.value_or(kind->blocksSight);
            Obb box = ItemBox(it, size);
            // inside one room, clear of its walls
            int room = m_.RoomAt({it.at.x, 0, it.at.y});
            bool inside = room > 0;
            for (glm::vec2 c : box.Corners()) {
                // Each corner is pulled 2 cm towards the centre before its room is looked up,
                // because a corner exactly on a cell boundary could be counted in the next room.
                // The tiny added vector keeps the direction defined for a box of no size.
                glm::vec2 in = c + glm::normalize(box.c - c + glm::vec2(1e-6f)) * 0.02f;
                inside = inside && m_.RoomAt({in.x, 0, in.y}) == room;
            }
            if (!inside) {
                d_.Error(rec, "at", fmt::format("{} does not stand inside one room", Pt(it.at)));
                continue;
            }
            bool clear = true;
            for (auto& wall : wallBoxes_)
                if (Overlap(box.Corners(), wall, 0.005f)) clear = false;
            if (!clear) {
                d_.Error(rec, "at", fmt::format("{} runs into a wall", Pt(it.at)));
                continue;
            }
            // Walk-through and bake-only items may stand in a door's swing. The item is still
            // built after this error, so one that blocks two doors is reported for both.
            if (solid && !it.bakeOnly)
                for (size_t di = 0; di < h_.doors.size(); ++di) {
                    const BakedDoor& door = h_.doors[di];
                    if (room != door.roomA && room != door.roomB) continue;   // the leaf never swings through a wall
                    // Tests the full circle the leaf could sweep about its hinge, whichever way
                    // the door opens. A door 0.9 m wide needs 0.88 m between its hinge and the
                    // nearest point of the item.
                    if (DistanceToObb({door.hinge.x, door.hinge.z}, box) < door.width - 0.02f)
                        d_.Error(rec, "at", fmt::format("stands in the swing of doors[{}]", di));
                }
            BakedPiece piece;
            piece.name = it.kind;
            piece.group = it.bakeOnly ? BakedGroup::BakeOnly : BakedGroup::Furniture;
            piece.layer = 11;
            piece.surface = static_cast<int32_t>(it.surface.value_or(kind->surface));
            piece.sightBlocker = sight && !it.bakeOnly;
            // Screens are collected apart first, so those of a bake-only television can be dropped
            // while its body is kept.
            std::vector<BakedTv> tvs;
            Furniture::Build(*kind, it.at, it.yaw, size, it.color.value_or(kind->color), piece.shapes, tvs);
            if (!it.bakeOnly) h_.tvs.insert(h_.tvs.end(), tvs.begin(), tvs.end());
            // The collider wants width, height, depth, so the last two parts of the size swap
            // places. It is a single box of the item's size, whatever its shapes look like.
            if (solid) piece.colliders.push_back({{it.at.x, size.z / 2, it.at.y}, {size.x, size.z, size.y}, it.yaw});
            // These two lists are how furniture reaches the later steps: solids_ blocks cells in
            // WalkGrid and sightBoxes_ adds lines in SightSegments. Bake-only items join neither.
            if (solid && !it.bakeOnly) solids_.push_back(box);
            if (piece.sightBlocker) sightBoxes_.push_back(box);
            h_.pieces.push_back(std::move(piece));
        }
    }

    void Roof() {
        if (!s_.roof) return;
        // Measured from the line in the middle of the outer wall, so half its thickness is added
        // and 0.2 m shows beyond the face. With a wall of 0.3 the roof reaches 0.35 m past the
        // room's rectangle.
        float overhang = s_.outerThickness / 2 + 0.2f;
        for (int r = 1; r < static_cast<int>(m_.rooms.size()); ++r) {
            if (m_.rooms[r].outdoor) continue;
            for (auto& rc : m_.rooms[r].rects) {
                BakedPiece piece;
                piece.name = "Roof";
                piece.group = BakedGroup::Roof;
                BakedShape b;
                b.center = {rc.x + rc.width / 2, s_.wallHeight + 0.1f, rc.z + rc.height / 2};
                b.size = {rc.width + 2 * overhang, 0.2f, rc.height + 2 * overhang};
                b.bevel = 0.03f;
                b.color = glm::vec4(s_.roofColor, 0);
                piece.shapes.push_back(b);
                h_.pieces.push_back(std::move(piece));
            }
        }
    }

    // --- grids and segments ------------------------------------------------------------------------
    void Block(int x, int z) {
        // Callers may pass cells off the grid, as happens for walls on its border; those are
        // ignored.
        if (m_.InGrid(x, z)) m_.walkGrid[m_.Index(x, z)] = 1;
    }

    void WalkGrid() {
        m_.walkGrid.assign(m_.roomGrid.size(), 0);
        for (size_t i = 0; i < m_.roomGrid.size(); ++i)
            if (m_.roomGrid[i] == 0) m_.walkGrid[i] = 1;
        // Walls, fences and barriers block the two cells beside their line wherever a cell's
        // centre lies along the solid part; doorways and gates stay open.
        for (size_t ri = 0; ri < runs_.size(); ++ri) {
            const WallRun& run = runs_[ri];
            float s = AlongPos(run.vertical, run.k0) - run.extLo, e = AlongPos(run.vertical, run.k1) + run.extHi;
            // Looks one cell past each end, because a run may reach into a corner. That cell is
            // blocked only if the extension covers its centre: with 0.25 m cells it has to reach
            // at least 0.125 m.
            for (int k = run.k0 - 1; k <= run.k1; ++k) {
                float c = AlongPos(run.vertical, k) + kCs / 2;
                if (c < s - 1e-4f || c > e + 1e-4f) continue;
                bool open = false;
                // Windows are left out, so the wall under them still blocks. With 0.25 m cells and
                // the grid starting at 0, a door from 1.55 to 2.45 opens the four cells with
                // centres from 1.625 to 2.375.
                for (auto& o : openings_)
                    if (o.run == ri && o.type != Opening::Type::Window && c > o.lo && c < o.hi) open = true;
                if (open) continue;
                if (run.vertical)
                    Block(run.line - 1, k), Block(run.line, k);
                else
                    Block(k, run.line - 1), Block(k, run.line);
            }
        }
        for (const Obb& o : solids_) {
            // The bounding box only narrows the search. A turned item covers less than that box,
            // so each cell in it is tested against the real outline.
            glm::vec2 lo(1e9f), hi(-1e9f);
            for (auto& c : o.Corners()) lo = glm::min(lo, c), hi = glm::max(hi, c);
            for (int z = m_.CellOf({0, 0, lo.y}).z; z <= m_.CellOf({0, 0, hi.y}).z; ++z)
                for (int x = m_.CellOf({lo.x, 0, 0}).x; x <= m_.CellOf({hi.x, 0, 0}).x; ++x) {
                    float x0 = m_.gridOrigin.x + x * kCs, z0 = m_.gridOrigin.y + z * kCs;
                    // A cell is blocked when the item enters it by more than 1 cm on every axis
                    // tested, so furniture set flush on a grid line does not take the next row.
                    if (Overlap(o.Corners(), RectCorners(x0, z0, x0 + kCs, z0 + kCs), 0.01f)) Block(x, z);
                }
        }
    }

    void SightSegments() {
        for (bool vertical : {true, false}) {
            for (int line = 0; line < Lines(vertical); ++line) {
                int k = 0;
                while (k < Along(vertical)) {
                    if (EdgeAt(vertical, line, k).kind != EdgeKind::Wall) {
                        ++k;
                        continue;
                    }
                    // Joins wall edges across changes of room, unlike the runs, because only the
                    // outline matters for sight. Fences and barriers end a stretch and block no
                    // view.
                    int k1 = k + 1;
                    while (k1 < Along(vertical) && EdgeAt(vertical, line, k1).kind == EdgeKind::Wall) ++k1;
                    std::vector<std::pair<float, float>> holes;
                    // All three types of opening let sight through, so windows count here although
                    // they do not count as open for walking.
                    for (auto& o : openings_)
                        if (o.vertical == vertical && o.line == line) holes.push_back({o.lo, o.hi});
                    std::sort(holes.begin(), holes.end());
                    float at = AlongPos(vertical, k), end = AlongPos(vertical, k1), p = LinePos(vertical, line);
                    auto emit = [&](float a, float b) {
                        if (b - a < 1e-3f) return;
                        m_.visionSegments.push_back(vertical ? glm::vec4(p, a, p, b) : glm::vec4(a, p, b, p));
                    };
                    for (auto& [lo, hi] : holes) {
                        // The list covers the whole line, so holes that belong to another stretch
                        // of it are skipped.
                        if (hi <= at || lo >= end) continue;
                        emit(at, lo);
                        at = hi;
                    }
                    emit(at, end);
                    k = k1;
                }
            }
        }
        // A sight-blocking item adds its four sides as segments, with the last corner joined back
        // to the first.
        for (const Obb& o : sightBoxes_) {
            auto c = o.Corners();
            for (int i = 0; i < 4; ++i)
                m_.visionSegments.push_back({c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y});
        }
    }

    // --- reach, samples, spawns --------------------------------------------------------------------
    bool WalkableAt(glm::vec2 p) const {
        GridCell c = m_.CellOf({p.x, 0, p.y});
        return m_.Walkable(c.x, c.z);
    }

    /// On a cell the flood from the player's spawn reached (true when that flood could not start).
    bool Reached(glm::vec2 p) const {
        GridCell c = m_.CellOf({p.x, 0, p.y});
        GridCell start = m_.CellOf({s_.player.at.x, 0, s_.player.at.y});
        // If the spawn itself is blocked, nothing was reached and every other point would look
        // walled in. Returning true leaves only the error about the spawn.
        return !m_.Walkable(start.x, start.z) || (m_.InGrid(c.x, c.z) && reached_[m_.Index(c.x, c.z)]);
    }

    void Reachability() {
        reached_.assign(m_.walkGrid.size(), 0);
        GridCell start = m_.CellOf({s_.player.at.x, 0, s_.player.at.y});
        if (!m_.Walkable(start.x, start.z)) return;   // reported with the spawns
        std::queue<GridCell> open;
        open.push(start);
        // Cells are marked when they are queued and not when they are taken out, so no cell enters
        // the queue twice.
        reached_[m_.Index(start.x, start.z)] = 1;
        while (!open.empty()) {
            GridCell c = open.front();
            open.pop();
            // Steps go only to the four side neighbours, so the flood cannot slip diagonally
            // between two blocked cells. Locked doors do not stop it, since the walk grid leaves
            // every doorway open.
            for (auto [dx, dz] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                int x = c.x + dx, z = c.z + dz;
                if (!m_.Walkable(x, z) || reached_[m_.Index(x, z)]) continue;
                reached_[m_.Index(x, z)] = 1;
                open.push({x, z});
            }
        }
        std::vector<int> walkable(m_.rooms.size(), 0), reached(m_.rooms.size(), 0);
        for (size_t i = 0; i < m_.walkGrid.size(); ++i) {
            if (m_.walkGrid[i] != 0) continue;
            // Cells of room 0 are all blocked, so each cell counted here belongs to an authored
            // room.
            ++walkable[m_.roomGrid[i]];
            if (reached_[i]) ++reached[m_.roomGrid[i]];
        }
        for (int r = 1; r < static_cast<int>(m_.rooms.size()); ++r) {
            if (walkable[r] == 0)
                d_.Error(RoomRecord(r), "rects", "the room has no walkable floor");
            else if (reached[r] == 0)
                d_.Error(RoomRecord(r), "", "no door reaches it from the player's spawn");
        }
    }

    void Samples() {
        for (int r = 1; r < static_cast<int>(m_.rooms.size()); ++r) {
            RoomInfo& room = m_.rooms[r];
            const auto& src = s_.rooms[r - 1];
            std::string rec = RoomRecord(r);
            // Authored samples replace the generated ones completely, and bad points are reported
            // and left out.
            if (src.samples) {
                for (glm::vec2 p : *src.samples) {
                    if (m_.RoomAt({p.x, 0, p.y}) != r)
                        d_.Error(rec, "samples", fmt::format("{} lies outside the room", Pt(p)));
                    else if (!WalkableAt(p))
                        d_.Error(rec, "samples", fmt::format("{} is on a blocked cell", Pt(p)));
                    else
                        room.samples.push_back(p);
                }
            } else if (!room.outdoor) {
                // Starts with wide spacing and tightens it until at least four samples fit. Each
                // pass begins again from an empty list, so samples from different spacings are not
                // mixed. Step 1 is the last try, and its result is kept even if there are fewer
                // than four.
                for (int step = HouseBaker::kSampleStep; step >= 1 && room.samples.size() < 4; --step) {
                    room.samples.clear();
                    for (auto& rc : room.rects) {
                        // the rectangle less its border cells, which are under the walls
                        int x0 = CellX(rc.x) + 1, x1 = CellX(rc.XMax()) - 1, z0 = CellZ(rc.z) + 1,
                            z1 = CellZ(rc.ZMax()) - 1;
                        // Splits the leftover cells between both ends so the samples sit
                        // centrally. With inner cells 1 to 9 and a step of 3, the remainder is 8 %
                        // 3 = 2 and the offset 1, giving cells 2, 5 and 8.
                        int ox = x1 > x0 ? ((x1 - x0 - 1) % step) / 2 : 0,
                            oz = z1 > z0 ? ((z1 - z0 - 1) % step) / 2 : 0;
                        for (int z = z0 + oz; z < z1; z += step)
                            for (int x = x0 + ox; x < x1; x += step)
                                if (m_.Walkable(x, z) && Room(x, z) == r) room.samples.push_back(Center(x, z));
                    }
                }
            }
            if (!room.outdoor && room.samples.empty())
                d_.Error(rec, src.samples ? "samples" : "rects",
                         "no clearing sample on its floor: the room could never be cleared");
            // centre: authored, else the area centroid, else the sample nearest to it
            glm::vec2 sum(0);
            float area = 0;
            for (auto& rc : room.rects)
                sum += glm::vec2(rc.x + rc.width / 2, rc.z + rc.height / 2) * rc.Area(), area += rc.Area();
            // Weights each rectangle's middle by its area. For an L made of x 0 to 4, z 0 to 1 and
            // x 0 to 1, z 1 to 4, the result is about (1.36, 1.36), which lies outside both; the
            // nearest sample is used in such a case.
            room.center = area > 0 ? sum / area : glm::vec2(0);
            if (src.center) {
                if (m_.RoomAt({src.center->x, 0, src.center->y}) != r)
                    d_.Error(rec, "center", fmt::format("{} lies outside the room", Pt(*src.center)));
                room.center = *src.center;
            } else if (m_.RoomAt({room.center.x, 0, room.center.y}) != r && !room.samples.empty()) {
                glm::vec2 best = room.samples.front();
                for (auto& p : room.samples)
                    if (glm::distance(p, room.center) < glm::distance(best, room.center)) best = p;
                room.center = best;
            }
        }
    }

    /// A spawn point on a walkable floor cell, else an error naming it.
    glm::vec3 Spot(glm::vec2 p, const std::string& rec, const char* field) {
        // The tests run from the plainest cause to the subtlest, and only the first that fails is
        // reported. The point is returned even then, so lists of spawns keep their length and
        // order.
        if (m_.RoomAt({p.x, 0, p.y}) == 0)
            d_.Error(rec, field, fmt::format("{} is outside every room", Pt(p)));
        else if (!WalkableAt(p))
            d_.Error(rec, field, fmt::format("{} is on a blocked cell", Pt(p)));
        else if (!Reached(p))
            d_.Error(rec, field, fmt::format("{} is walled in: no way leads there from the player's spawn", Pt(p)));
        return {p.x, 0, p.y};
    }

    void Spawns() {
        m_.playerSpawn = Spot(s_.player.at, "player", "at");
        m_.playerYaw = s_.player.yaw;
        for (size_t i = 0; i < s_.enemies.size(); ++i) {
            const auto& e = s_.enemies[i];
            std::string rec = fmt::format("enemies[{}]", i);
            EnemySpawn spawn;
            spawn.pos = Spot(e.at, rec, "at");
            spawn.yaw = e.yaw;
            spawn.kind = e.kind;
            spawn.post = e.post;
            // Looks left open cycle through 0 to 4 by position in the list, so the eighth hostile,
            // with index 7, gets 2.
            spawn.look = e.look.value_or(static_cast<int>(i % 5));
            if (e.post == EnemyPost::Patrol && e.route.size() < 2)
                d_.Error(rec, "route", "a patrol needs at least two points");
            if (e.post != EnemyPost::Patrol && !e.route.empty())
                d_.Error(rec, "route", "only a Patrol hostile follows a route");
            // Every route point is held to the same rules as a spawn, but the path between two
            // points is not checked here.
            for (glm::vec2 p : e.route) spawn.route.push_back(Spot(p, rec, "route"));
            m_.enemies.push_back(std::move(spawn));
        }
        for (size_t i = 0; i < s_.hostages.size(); ++i)
            m_.hostages.push_back({Spot(s_.hostages[i].at, fmt::format("hostages[{}]", i), "at"), s_.hostages[i].yaw});
        for (size_t i = 0; i < s_.reinforce.size(); ++i)
            m_.reinforce.push_back(Spot(s_.reinforce[i], fmt::format("reinforce[{}]", i), ""));
        for (size_t i = 0; i < s_.music.size(); ++i) {
            glm::vec2 p = s_.music[i];
            if (m_.RoomAt({p.x, 0, p.y}) == 0)
                d_.Error(fmt::format("music[{}]", i), "", fmt::format("{} is outside every room", Pt(p)));
            // Music needs only to be inside a room, not on walkable floor, and plays from 1.2 m
            // up.
            m_.music.push_back({p.x, 1.2f, p.y});
        }
        if (s_.menuFocus) {
            m_.menuCameraFocus = {s_.menuFocus->x, 0, s_.menuFocus->y};
        } else {
            // Starts with the limits reversed, so the first rectangle sets both. If the house has
            // no indoor room they stay reversed, and the test below falls back to the origin.
            glm::vec2 lo(1e9f), hi(-1e9f);
            for (auto& room : m_.rooms)
                if (!room.outdoor)
                    for (auto& rc : room.rects)
                        lo = glm::min(lo, glm::vec2(rc.x, rc.z)), hi = glm::max(hi, glm::vec2(rc.XMax(), rc.ZMax()));
            glm::vec2 c = lo.x <= hi.x ? (lo + hi) / 2.0f : glm::vec2(0);
            m_.menuCameraFocus = {c.x, 0, c.y};
        }
    }

    std::string RoomRecord(int r) const {
        // Takes the map's room index, where 1 is the first authored room, and prints the source's
        // index, which starts at 0: room 3 is shown as rooms[2].
        return fmt::format("rooms[{}] \"{}\"", r - 1,
                           r - 1 < static_cast<int>(s_.rooms.size()) ? s_.rooms[r - 1].id : "");
    }

    const HouseSource& s_;
    Diagnostics& d_;
    BakedHouse h_;
    MapData& m_;
    std::map<std::string, int> index_;
    std::vector<WallRun> runs_;
    std::vector<Opening> openings_;
    std::vector<std::array<glm::vec2, 4>> wallBoxes_;
    std::vector<Obb> solids_, sightBoxes_;
    std::vector<uint8_t> reached_;
};
}   // namespace

// Makes a new Baker for each house. One object can bake only once, because its lists are never
// cleared and the finished house is moved out of it.
BakedHouse HouseBaker::Bake(const HouseSource& source, Diagnostics& diag) { return Baker(source, diag).Bake(); }

BakedHouse HouseBaker::BakeFile(const std::string& path, Diagnostics& diag) {
    HouseSource source = HouseReader::Load(path, diag);
    // A source that did not read properly is not baked, and the caller gets an empty house with
    // the errors in the diagnostics.
    if (!diag.Ok()) return {};
    return Bake(source, diag);
}
