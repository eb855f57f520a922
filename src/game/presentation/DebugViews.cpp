/*
 * Keeps a registry of named draw functions and runs the chosen ones each frame against the active
 * scene's map. A view writes into a DebugCanvas: lines go straight to a LineBatch, while labels
 * are only collected, and LateUpdate then projects them through the main camera onto pooled UI
 * labels. Install registers the built-in views before it checks the names from the command line.
 * The overlay's own nodes sit in the persistent scene and are created on the first frame that has
 * a view and a map to draw.
 */
#include "game/presentation/DebugViews.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/LineBatch.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/actors/EnemyBrain.h"
#include "game/core/Game.h"
#include "game/world/DoorController.h"
#include "game/world/MapRuntime.h"
#include "game/world/RoomTracker.h"

namespace {
struct Registry {
    std::vector<std::pair<std::string, DebugViews::Draw>> views;   // in registration order
    DebugViews* instance = nullptr;
};
// A function-local static is built on first use, so a view can be registered during static
// initialisation, before any other code here has run.
Registry& R() {
    static Registry r;
    return r;
}

// Splits at commas, trims spaces and drops empty pieces: "walk, ,nav" gives walk and nav.
std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    // With a trailing comma, start equals the size here; the last pass then finds an empty piece,
    // drops it and stops.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // For a piece of spaces alone, find_first_not_of returns npos and the erase clears the
        // whole string.
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (!name.empty()) out.push_back(name);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// The pointer reaches into the registry's vector, so it goes stale once Register adds a view; use
// it at once and do not keep it.
const DebugViews::Draw* Find(const std::string& name) {
    for (auto& [n, draw] : R().views)
        if (n == name) return &draw;
    return nullptr;
}

// ---- the built-in views -------------------------------------------------------------------

constexpr glm::vec4 kGrid{0.55f, 0.75f, 1.0f, 0.18f};
constexpr glm::vec4 kBlocked{1.0f, 0.25f, 0.2f, 0.4f};
constexpr glm::vec4 kSight{1.0f, 0.85f, 0.2f, 0.9f};
constexpr glm::vec4 kDoor{1.0f, 0.45f, 0.1f, 1.0f};

/// The blocked cells of the walk grid as runs along each row.
void BlockedCells(DebugCanvas& c, glm::vec4 colour) {
    const MapRuntime& m = *c.map;
    float cs = m.cellSize;
    glm::vec2 o = m.gridOrigin;
    for (int z = 0; z < m.gridH; ++z) {
        int run = -1;
        // x goes one past the last column, where blocked is false, so a run that touches the
        // grid's edge is still closed. Cells 2 to 4 blocked give run = 2, closed at x = 5, and a
        // line from 2 to 5 cell sizes.
        for (int x = 0; x <= m.gridW; ++x) {
            bool blocked = x < m.gridW && !m.Walkable(x, z);
            if (blocked && run < 0) run = x;
            if (!blocked && run >= 0) {
                // The line follows the middle of the row and is 0.9 of a cell wide, which leaves a
                // gap between neighbouring rows.
                float zc = o.y + (z + 0.5f) * cs;
                c.PlanLine({o.x + run * cs, zc}, {o.x + x * cs, zc}, colour, cs * 0.9f, 0.04f);
                run = -1;
            }
        }
    }
}

/// The walk grid: faint cell lines, and the blocked cells as red runs along each row.
void WalkView(DebugCanvas& c) {
    const MapRuntime& m = *c.map;
    float cs = m.cellSize;
    glm::vec2 o = m.gridOrigin;
    for (int x = 0; x <= m.gridW; ++x)
        c.PlanLine({o.x + x * cs, o.y}, {o.x + x * cs, o.y + m.gridH * cs}, kGrid, 0.01f, 0.03f);
    for (int z = 0; z <= m.gridH; ++z)
        c.PlanLine({o.x, o.y + z * cs}, {o.x + m.gridW * cs, o.y + z * cs}, kGrid, 0.01f, 0.03f);
    BlockedCells(c, kBlocked);
}

glm::vec4 HostileColour(const EnemyBrain& e) {
    switch (e.state) {
    case EnemyBrain::State::Engage: return {1.0f, 0.3f, 0.25f, 1};
    case EnemyBrain::State::Investigate:
    case EnemyBrain::State::Search: return {1.0f, 0.8f, 0.25f, 1};
    case EnemyBrain::State::Patrol: return {0.35f, 0.9f, 1.0f, 1};
    default: return {0.8f, 0.8f, 0.85f, 1};
    }
}

/// The hostiles' paths: from each living hostile through the waypoints it has still to reach,
/// a cross on each and a ring at the goal, coloured by its state and labelled with it; under
/// them, faintly, the blocked cells the paths keep clear of.
void NavView(DebugCanvas& c) {
    BlockedCells(c, {1.0f, 0.25f, 0.2f, 0.1f});
    for (const EnemyBrain* e : Game::Enemies) {
        if (!e || !e->Alive()) continue;
        const glm::vec4 colour = HostileColour(*e);
        const glm::vec3 at = e->GetNode().Position();
        const glm::vec2 from{at.x, at.z};
        const float y = 0.08f;
        std::string text = EnemyBrain::StateName(e->state);
        // Without a goal or waypoints left, a hostile gets its state label alone.
        if (e->hasGoal && e->pathIndex < static_cast<int>(e->path.size())) {
            glm::vec2 prev = from;
            // A negative pathIndex passes the test above, so it is raised to 0 before it becomes
            // an unsigned index.
            for (size_t k = static_cast<size_t>(std::max(e->pathIndex, 0)); k < e->path.size(); ++k) {
                const glm::vec2 p{e->path[k].x, e->path[k].z};
                c.PlanLine(prev, p, colour, 0.07f, y);
                // Two diagonal strokes, each reaching 0.1 m either side of the waypoint on both
                // axes, make the cross.
                c.PlanLine(p - glm::vec2(0.1f, 0.1f), p + glm::vec2(0.1f, 0.1f), colour, 0.03f, y);
                c.PlanLine(p - glm::vec2(0.1f, -0.1f), p + glm::vec2(0.1f, -0.1f), colour, 0.03f, y);
                prev = p;
            }
            // the goal: a small octagon
            const glm::vec2 g{e->path.back().x, e->path.back().z};
            // 0.785398 is an eighth of a turn in radians, so each side starts where the one before
            // it ended.
            for (int i = 0; i < 8; ++i) {
                float a0 = static_cast<float>(i) * 0.785398f, a1 = a0 + 0.785398f;
                c.PlanLine(g + 0.25f * glm::vec2(std::cos(a0), std::sin(a0)),
                           g + 0.25f * glm::vec2(std::cos(a1), std::sin(a1)), colour, 0.03f, y);
            }
            // The count shows progress: 2/7 means waypoints 0 and 1 are behind it and the next is
            // index 2 of seven.
            text += fmt::format(" {}/{}", e->pathIndex, e->path.size());
        }
        c.Label({at.x, 2.1f, at.z}, text, colour);
    }
}

/// The static sight segments, and each door's leaf where it stands now.
void SightView(DebugCanvas& c) {
    // A segment packs two plan points into one vector: x, y hold the first and z, w the second.
    // Door leaves are drawn 0.05 m higher, so they do not coincide with these lines.
    for (const glm::vec4& s : c.map->visionSegments) c.PlanLine({s.x, s.y}, {s.z, s.w}, kSight, 0.05f, 1.2f);
    for (size_t i = 0; i < c.map->doors.size(); ++i) {
        const DoorController* d = c.map->doors[i];
        if (!d) continue;
        glm::vec4 s = d->Segment();
        c.PlanLine({s.x, s.y}, {s.z, s.w}, kDoor, 0.08f, 1.25f);
        // The label stands at the segment's first end and shows the door's index in the map's
        // list; skipped null entries still use up their number.
        c.Label({s.x, 1.3f, s.y}, fmt::format("door {}{}", i, d->Trapped ? " trap" : ""), kDoor);
    }
}

const char* StateName(RoomState s) {
    switch (s) {
    case RoomState::Unknown: return "unknown";
    case RoomState::Entered: return "entered";
    case RoomState::Cleared: return "cleared";
    case RoomState::Compromised: return "compromised";
    }
    // Reached only by a value outside the four enumerators.
    return "?";
}

glm::vec4 StateColor(RoomState s) {
    switch (s) {
    case RoomState::Cleared: return {0.3f, 1.0f, 0.45f, 0.9f};
    case RoomState::Compromised: return {1.0f, 0.3f, 0.3f, 0.9f};
    case RoomState::Entered: return {1.0f, 0.85f, 0.3f, 0.9f};
    default: return {0.7f, 0.8f, 1.0f, 0.8f};
    }
}

/// Each room's outline, id and state (with its clearing coverage once a mission tracks it) and
/// its clearing samples.
void RoomsView(DebugCanvas& c) {
    const MapRuntime& m = *c.map;
    const RoomTracker* tracker = Game::Rooms;
    // Index 0 is left out, and the same r indexes the map's rooms and the tracker's states and
    // coverage.
    for (size_t r = 1; r < m.rooms.size(); ++r) {
        const RoomInfo& room = m.rooms[r];
        // Without a tracker, or with one whose list is shorter than the map's, a room counts as
        // unknown.
        RoomState state = tracker && r < tracker->States().size() ? tracker->States()[r] : RoomState::Unknown;
        glm::vec4 colour = room.outdoor ? glm::vec4(0.6f, 0.6f, 0.6f, 0.7f) : StateColor(state);
        // Each rectangle is outlined on its own, so a room made of several also shows the edges
        // where they meet.
        for (const PlanRect& rc : room.rects) {
            glm::vec2 a{rc.x, rc.z}, b{rc.XMax(), rc.z}, d{rc.XMax(), rc.ZMax()}, e{rc.x, rc.ZMax()};
            c.PlanLine(a, b, colour, 0.05f, 0.06f);
            c.PlanLine(b, d, colour, 0.05f, 0.06f);
            c.PlanLine(d, e, colour, 0.05f, 0.06f);
            c.PlanLine(e, a, colour, 0.05f, 0.06f);
        }
        for (glm::vec2 s : room.samples) {
            c.PlanLine(s - glm::vec2(0.08f, 0), s + glm::vec2(0.08f, 0), colour, 0.05f, 0.07f);
            c.PlanLine(s - glm::vec2(0, 0.08f), s + glm::vec2(0, 0.08f), colour, 0.05f, 0.07f);
        }
        // Coverage is a fraction, so 0.4 prints as 40%. Outdoor rooms show neither state nor
        // coverage, and untracked ones show their sample count instead.
        std::string text = fmt::format("{} {}", r, room.id);
        if (room.outdoor)
            text += " (outdoor)";
        else if (tracker && r < tracker->Coverage().size())
            text += fmt::format("\n{} {:.0f}%", StateName(state), tracker->Coverage()[r] * 100);
        else
            text += fmt::format("\n{} samples", room.samples.size());
        c.Label({room.center.x, 0.1f, room.center.y}, text, colour);
    }
}
}   // namespace

// ---- canvas -------------------------------------------------------------------------------

void DebugCanvas::Line(glm::vec3 a, glm::vec3 b, glm::vec4 color, float width) {
    // Without a batch the line is dropped, so a view can run on a default canvas and still yield
    // its labels.
    if (lines_) lines_->Add(a, b, color, width);
}

void DebugCanvas::PlanLine(glm::vec2 a, glm::vec2 b, glm::vec4 color, float width, float y) {
    Line({a.x, y, a.y}, {b.x, y, b.y}, color, width);
}

// Only records the request; the caller reads it back through Texts once the views have run.
void DebugCanvas::Label(glm::vec3 at, std::string text, glm::vec4 color) {
    texts_.push_back({at, std::move(text), color});
}

// ---- the overlay --------------------------------------------------------------------------

void DebugViews::Register(std::string name, Draw draw) {
    // A replaced view keeps its place in the list, so the order that Known returns stays the same.
    for (auto& [n, d] : R().views)
        if (n == name) {
            d = std::move(draw);
            return;
        }
    R().views.emplace_back(std::move(name), std::move(draw));
}

std::vector<std::string> DebugViews::Known() {
    std::vector<std::string> names;
    for (auto& [n, d] : R().views) names.push_back(n);
    return names;
}

DebugViews* DebugViews::Instance() { return R().instance; }

// Returns false for a canvas without a map as well; the built-in views dereference the map
// unchecked and rely on this test.
bool DebugViews::DrawView(const std::string& name, DebugCanvas& canvas) {
    const Draw* draw = Find(name);
    if (!draw || !canvas.map) return false;
    (*draw)(canvas);
    return true;
}

// Names already taken are left alone, so a view registered earlier under a built-in name wins and
// repeated calls change nothing.
void DebugViews::RegisterBuiltIn() {
    if (!Find("walk")) Register("walk", WalkView);
    if (!Find("sight")) Register("sight", SightView);
    if (!Find("rooms")) Register("rooms", RoomsView);
    if (!Find("nav")) Register("nav", NavView);
}

void DebugViews::Install() {
    RegisterBuiltIn();
    // A second call stops here, so there is one overlay and the command line is read once.
    if (R().instance) return;
    Node* node = SceneManager::Persistent().CreateNode("DebugViews");
    DebugViews* views = node->AddComponent<DebugViews>();
    R().instance = views;
    if (auto list = CommandLine::After("--debug")) {
        std::vector<std::string> names;
        for (auto& name : Split(*list)) {
            if (Find(name))
                names.push_back(name);
            else
                QB_WARN("Debug", "unknown debug view \"{}\" (known: {}); ignored", name, fmt::join(Known(), ", "));
        }
        // Kept apart from shown, which F3 empties, so that the next press can restore the same
        // list. If every name was unknown this stays empty and F3 shows all known views.
        views->requested = names;
        views->Show(names);
    } else if (CommandLine::Has("--debug")) {
        QB_WARN("Debug", "--debug wants a list of views ({}); none shown", fmt::join(Known(), ", "));
    }
}

// An empty list hides the overlay at once; any other takes effect at the next LateUpdate.
void DebugViews::Show(std::vector<std::string> names) {
    shown = std::move(names);
    if (shown.empty()) Hide();
}

// Runs its body once, with lines as the mark that it is done. The batch gets a raw pointer to the
// material, which this component owns and must keep while the batch draws.
void DebugViews::Build() {
    if (lines) return;
    Scene& scene = GetScene();
    Node* lineNode = scene.CreateNode("DebugLines", NodePtr());
    lines = lineNode->AddComponent<LineBatch>();
    if (!material) material = std::make_unique<Material>(Shader::Find("overlay"), "DebugLines");
    lines->SetMaterial(material.get());
    Node* canvasNode = scene.CreateNode("DebugLabels", NodePtr());
    canvasNode->AddComponent<RectTransform>();
    canvas = canvasNode->AddComponent<::Canvas>();
    canvas->sortingOrder = 1000;   // over the game's own interface
}

// Switches things off but keeps them for reuse. Before Build has run there are no lines or labels,
// so nothing happens.
void DebugViews::Hide() {
    if (lines) {
        lines->Clear();
        lines->SetEnabled(false);
    }
    for (::Label* l : labels) l->GetNode().SetActive(false);
}

void DebugViews::LateUpdate() {
    if (Input::GetKeyDown(Key::F3))
        Show(shown.empty() ? (requested.empty() ? Known() : requested) : std::vector<std::string>{});
    if (shown.empty()) return;
    Scene* active = SceneManager::Active();
    // Looked up every frame, because the active scene can change while this component lives on in
    // the persistent one.
    MapRuntime* map = active ? active->FindComponent<MapRuntime>() : nullptr;
    if (!map) {
        Hide();
        return;
    }
    Build();
    lines->SetEnabled(true);
    lines->Clear();
    DebugCanvas c(lines);
    c.map = map;
    c.scene = active;
    for (const auto& name : shown) DrawView(name, c);

    // Labels: one pooled text per request, placed where the main camera sees its point.
    Camera* cam = Camera::Main();
    Font* font = Font::ForRole(FontRole::Mono);
    size_t used = 0;
    for (const auto& t : c.Texts()) {
        // Without a main camera the lines are still submitted, but used stays 0 and the loop at
        // the end turns every label off.
        if (!cam) break;
        glm::vec3 p = cam->WorldToScreenPoint(t.at);
        if (p.z <= 0) continue;   // behind the camera
        // The pool grows only when a frame asks for more labels than any before it.
        if (used == labels.size()) {
            Node* n = GetScene().CreateNode("DebugLabel", &canvas->GetNode());
            auto* r = n->AddComponent<RectTransform>();
            r->SetAnchors({0, 0}, {0, 0});
            r->SetPivot({0.5f, 0.5f});
            r->SetSizeDelta({320, 60});
            ::Label* l = n->AddComponent<::Label>();
            l->SetFont(font);
            l->SetFontSize(18);
            l->SetAlignment(TextAlign::Center);
            l->raycastTarget = false;
            labels.push_back(l);
        }
        ::Label* l = labels[used++];
        l->GetNode().SetActive(true);
        // Screen pixels are divided by the canvas scale to get canvas units: at scale 1.5, pixel
        // 960 becomes 640. The label's anchors are at the bottom-left corner, where the pixels
        // also start.
        l->GetNode().GetComponent<RectTransform>()->SetAnchoredPosition(glm::vec2(p) / canvas->ScaleFactor());
        if (l->Text() != t.text) l->SetText(t.text);
        l->color = t.color;
    }
    // Labels left from a busier frame are hidden: after 12 and then 9 requests, the last three go
    // off.
    for (size_t i = used; i < labels.size(); ++i) labels[i]->GetNode().SetActive(false);
}

// Both are defined here because the header only forward-declares Material, and unique_ptr needs
// the complete type to delete it.
DebugViews::DebugViews() = default;
DebugViews::~DebugViews() = default;

void DebugViews::OnDestroy() {
    // The test keeps an instance that was never the registered one from clearing the pointer to
    // another.
    if (R().instance == this) R().instance = nullptr;
}
