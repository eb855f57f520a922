#pragma once
// Floor plans drawn as flat coloured rectangles, built straight into UI mesh geometry:
//
//   PlanGraphic        a mission's room outlines (the lobby's preview): filled rectangles with
//                      edge lines, from the mission catalog's plan
//   FloorPlanGraphic   the HUD's mini plan of the live house: every indoor room tinted by its
//                      clearing state, rebuilt only when a room changes state
//
// Both turn the plan so that it lies as the mission camera shows the house (the camera's
// heading is −33°: its right-hand direction on the ground is 33° round from +x, so the plan
// turns the other way by 33° to put it along the screen's x), and both fit the turned plan
// into their rectangle, centred, keeping its proportions. Plan points are (x, z); the
// graphics draw them with z up.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/ui/Graphic.h"
#include "game/progression/MissionCatalog.h"
#include "game/world/MapRuntime.h"
#include "game/world/RoomTracker.h"

/// The shared geometry of both plans: the turn, the fit and the projection.
struct PlanFit {
    static constexpr float Cos = 0.83867055f;   ///< cos 33°
    static constexpr float Sin = 0.54463905f;   ///< sin 33°

    /// A plan vector turned into the camera's orientation (a clockwise turn by 33°).
    static glm::vec2 Rotate(glm::vec2 v) { return {v.x * Cos + v.y * Sin, -v.x * Sin + v.y * Cos}; }
    /// The axis-aligned extent of `bounds` once turned.
    static glm::vec2 TurnedExtent(const PlanRect& bounds);
    /// Fits `bounds` turned into `rect` (local units), times `margin`.
    void Fit(const PlanRect& bounds, const UiRect& rect, float margin);
    /// A plan point (x, z) in the graphic's local units.
    glm::vec2 Project(glm::vec2 plan) const { return Rotate(plan - center) * scale + offset; }

    glm::vec2 center{0};   ///< of the bounds
    float scale = 1;       ///< local units per plan unit
    glm::vec2 offset{0};   ///< local point of the bounds' centre
};

/// The lobby's preview of a mission's rooms.
class PlanGraphic final : public Graphic {
public:
    // the operations tab's preview colours
    static constexpr glm::vec4 LobbyFill{0.55f, 0.75f, 1, 0.08f};
    static constexpr glm::vec4 LobbyEdge{0.75f, 0.88f, 1, 0.5f};

    /// Takes the rooms, bounds them ((0, 0, 1, 1) for an empty plan) and asks for a rebuild.
    void Bind(const std::vector<PlanRoom>& plan);
    /// A plan point in local units, by the last fit.
    glm::vec2 Project(glm::vec2 world) const { return fit.Project(world); }
    static glm::vec2 Rotate(glm::vec2 v) { return PlanFit::Rotate(v); }
    /// A quad round the segment a–b, reaching w past both ends and w to each side.
    static void Line(VertexHelper& vh, glm::vec2 a, glm::vec2 b, float w, glm::vec4 color = glm::vec4(1));
    /// Four corners of one colour as triangles (0, 1, 2) and (0, 2, 3).
    static void Quad(VertexHelper& vh, glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, glm::vec4 color);
    /// The lobby preview's fill and edge colours.
    void UseLobbyStyle();

    // style; the graphic's own colour multiplies both
    glm::vec4 fill{1, 1, 1, 0.07f};
    glm::vec4 edge{1, 1, 1, 0.42f};
    float edgeWidth = 2;   ///< UI units

    std::vector<PlanRoom> rooms;
    PlanRect bounds{0, 0, 1, 1};
    PlanFit fit;
    int rebuilds = 0;   ///< mesh rebuilds so far

protected:
    void OnPopulateMesh(VertexHelper& vh, const UiRect& rect) override;
};

/// The HUD's mini plan of the live house.
class FloorPlanGraphic final : public Graphic {
public:
    static constexpr float Inset = 0.06f;   ///< plan units trimmed off every side of a room rectangle
    static constexpr glm::vec4 Unknown{1, 1, 1, 0.07f};
    static constexpr glm::vec4 Entered{1, 0.74f, 0.26f, 0.22f};
    static constexpr glm::vec4 Cleared{0.45f, 0.95f, 0.66f, 0.32f};
    static constexpr glm::vec4 Compromised{1, 0.32f, 0.26f, 0.4f};
    static glm::vec4 ColorOf(RoomState state);

    /// Watches the room tracker: a room whose state differs from what was drawn asks for a rebuild.
    void Update() override;

    /// Bounds the indoor rooms of `map` and asks for a rebuild; null draws nothing.
    void Bind(const MapRuntime* map);
    /// A plan point (x, z) in local units, by the last fit.
    glm::vec2 Project(glm::vec2 world) const { return fit.Project(world); }
    static glm::vec2 Rotate(glm::vec2 v) { return PlanFit::Rotate(v); }
    /// The rectangle shrunk by `inset` plan units on every side, projected, as one quad.
    void AddRect(VertexHelper& vh, const PlanRect& rect, float inset, glm::vec4 color) const;

    const MapRuntime* map = nullptr;
    const RoomTracker* tracker = nullptr;   ///< null: Game::Rooms
    PlanRect bounds{0, 0, 1, 1};
    PlanFit fit;
    std::vector<RoomState> drawn;   ///< each room's state as last drawn
    int rebuilds = 0;               ///< mesh rebuilds so far

protected:
    void OnPopulateMesh(VertexHelper& vh, const UiRect& rect) override;

private:
    const RoomTracker* Tracker() const;
};
