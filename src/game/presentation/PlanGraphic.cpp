/*
 * Builds two floor plans as flat quads: a preview with outlined rooms, and a mini plan coloured by
 * room state. Each Bind works out the plan's bounds and marks the mesh dirty; OnPopulateMesh later
 * fits those bounds to the given rectangle before projecting any corner. The mini plan's Update
 * compares the tracker's states with the last ones it saw and asks for a rebuild only when one
 * differs.
 */
#include "game/presentation/PlanGraphic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/core/Game.h"

namespace {
/// Grows `lo`–`hi` over a rectangle.
void Enclose(glm::vec2& lo, glm::vec2& hi, const PlanRect& r) {
    lo = glm::min(lo, glm::vec2(r.x, r.z));
    hi = glm::max(hi, glm::vec2(r.XMax(), r.ZMax()));
}
// Bounds start inverted, lo at Huge and hi at -Huge, so the first rectangle sets both. If none is
// enclosed lo stays above hi, which both Bind methods test for.
constexpr float Huge = std::numeric_limits<float>::max();
}   // namespace

// ---- the shared fit ----

glm::vec2 PlanFit::TurnedExtent(const PlanRect& b) {
    // Only the size is wanted, so the corners are turned about the origin and the rectangle's
    // position is left out.
    glm::vec2 half{b.width * 0.5f, b.height * 0.5f};
    glm::vec2 lo{Huge}, hi{-Huge};
    for (glm::vec2 corner : {glm::vec2(-half.x, -half.y), glm::vec2(half.x, -half.y), glm::vec2(half.x, half.y),
                             glm::vec2(-half.x, half.y)}) {
        glm::vec2 t = Rotate(corner);
        lo = glm::min(lo, t), hi = glm::max(hi, t);
    }
    return hi - lo;
}

void PlanFit::Fit(const PlanRect& b, const UiRect& rect, float margin) {
    center = {b.x + b.width * 0.5f, b.z + b.height * 0.5f};
    glm::vec2 extent = TurnedExtent(b);
    // An empty extent gives scale 0 instead of a division by zero. The smaller ratio keeps the
    // whole plan inside: extent 20 by 10 in a 200 by 200 rectangle gives 10 and 20, so 10 times
    // the margin.
    float sx = extent.x > 0 ? rect.width / extent.x : 0;
    float sy = extent.y > 0 ? rect.height / extent.y : 0;
    scale = std::min(sx, sy) * margin;
    // The turned corners lie symmetric about the bounds' centre, so the turned extent is
    // centred on it: the centre goes to the rectangle's centre.
    offset = rect.Center();
}

// ---- the lobby's preview ----

void PlanGraphic::Bind(const std::vector<PlanRoom>& plan) {
    rooms = plan;
    glm::vec2 lo{Huge}, hi{-Huge};
    for (const PlanRoom& room : rooms)
        for (const PlanRect& r : room.rects) Enclose(lo, hi, r);
    if (lo.x > hi.x || hi.x - lo.x <= 0)
        bounds = {0, 0, 1, 1};
    else
        bounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    SetVerticesDirty();
}

void PlanGraphic::UseLobbyStyle() {
    fill = LobbyFill;
    edge = LobbyEdge;
    SetVerticesDirty();
}

void PlanGraphic::Quad(VertexHelper& vh, glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, glm::vec4 color) {
    // Indices count from the vertices already present, so quads can be appended in turn. The
    // corners must go round the outline, as both triangles share the a–c diagonal.
    uint32_t i = vh.CurrentVertCount();
    vh.AddVert(a, color);
    vh.AddVert(b, color);
    vh.AddVert(c, color);
    vh.AddVert(d, color);
    vh.AddTriangle(i, i + 1, i + 2);
    vh.AddTriangle(i, i + 2, i + 3);
}

void PlanGraphic::Line(VertexHelper& vh, glm::vec2 a, glm::vec2 b, float w, glm::vec4 color) {
    glm::vec2 d = b - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A zero-length line falls back to the x axis and draws a small square.
    glm::vec2 along = len > 1e-6f ? d / len : glm::vec2(1, 0);
    glm::vec2 side{-along.y, along.x};
    // `w` is half the thickness. Each end also grows by `w` so that outlines meet without notches:
    // length 10 with `w` 1 draws 12 by 2.
    glm::vec2 a0 = a - along * w, b0 = b + along * w;
    Quad(vh, a0 - side * w, b0 - side * w, b0 + side * w, a0 + side * w, color);
}

void PlanGraphic::OnPopulateMesh(VertexHelper& vh, const UiRect& rect) {
    ++rebuilds;
    vh.Clear();
    if (rooms.empty()) return;
    fit.Fit(bounds, rect, 0.94f);
    auto corners = [&](const PlanRect& r, glm::vec2(&c)[4]) {
        c[0] = Project({r.x, r.z}), c[1] = Project({r.XMax(), r.z});
        c[2] = Project({r.XMax(), r.ZMax()}), c[3] = Project({r.x, r.ZMax()});
    };
    glm::vec2 c[4];
    for (const PlanRoom& room : rooms)
        for (const PlanRect& r : room.rects) {
            corners(r, c);
            Quad(vh, c[0], c[1], c[2], c[3], fill);
        }
    float w = edgeWidth * 0.5f;
    // A second pass, so that no room's fill covers a neighbour's outline.
    for (const PlanRoom& room : rooms)
        for (const PlanRect& r : room.rects) {
            corners(r, c);
            for (int i = 0; i < 4; ++i) Line(vh, c[i], c[(i + 1) % 4], w, edge);
        }
}

// ---- the HUD's mini plan ----

glm::vec4 FloorPlanGraphic::ColorOf(RoomState state) {
    switch (state) {
    case RoomState::Entered: return Entered;
    case RoomState::Cleared: return Cleared;
    case RoomState::Compromised: return Compromised;
    default: return Unknown;
    }
}

const RoomTracker* FloorPlanGraphic::Tracker() const { return tracker ? tracker : Game::Rooms; }

void FloorPlanGraphic::Bind(const MapRuntime* m) {
    // Only the pointer is kept, so the map must outlive this binding; PlanGraphic copies its rooms
    // instead.
    map = m;
    glm::vec2 lo{Huge}, hi{-Huge};
    if (map)
        for (const RoomInfo& room : map->rooms)
            if (!room.outdoor)
                for (const PlanRect& r : room.rects) Enclose(lo, hi, r);
    bounds = lo.x <= hi.x ? PlanRect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y} : PlanRect{0, 0, 1, 1};
    // Starting from Unknown makes the next Update pick up every room already in another state.
    drawn.assign(map ? map->rooms.size() : 0, RoomState::Unknown);
    SetVerticesDirty();
}

void FloorPlanGraphic::Update() {
    const RoomTracker* t = Tracker();
    if (!map || !t) return;
    const std::vector<RoomState>& states = t->States();
    bool changed = false;
    for (size_t i = 0; i < drawn.size() && i < states.size(); ++i)
        if (states[i] != drawn[i]) {
            drawn[i] = states[i];
            changed = true;
        }
    if (changed) SetVerticesDirty();
}

void FloorPlanGraphic::AddRect(VertexHelper& vh, const PlanRect& r, float inset, glm::vec4 color) const {
    // The inset comes off all four sides, so rooms that touch show a gap of twice its size.
    float x0 = r.x + inset, z0 = r.z + inset, x1 = r.XMax() - inset, z1 = r.ZMax() - inset;
    PlanGraphic::Quad(vh, Project({x0, z0}), Project({x1, z0}), Project({x1, z1}), Project({x0, z1}), color);
}

void FloorPlanGraphic::OnPopulateMesh(VertexHelper& vh, const UiRect& rect) {
    ++rebuilds;
    vh.Clear();
    if (!map) return;
    fit.Fit(bounds, rect, 1);
    const RoomTracker* t = Tracker();
    const std::vector<RoomState>* states = t ? &t->States() : nullptr;
    for (size_t i = 0; i < map->rooms.size(); ++i) {
        const RoomInfo& room = map->rooms[i];
        if (room.outdoor) continue;
        // Rooms and states share one index, outdoor rooms included. A room with no tracker or no
        // state entry is drawn as Unknown.
        RoomState s = states && i < states->size() ? (*states)[i] : RoomState::Unknown;
        glm::vec4 color = ColorOf(s);
        for (const PlanRect& r : room.rects) AddRect(vh, r, Inset, color);
    }
}
