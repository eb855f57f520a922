/*
 * Checks how a floor plan is turned, scaled into a box and drawn as quads. The fixture builds a
 * canvas and a map whose room 0 is outdoors; tests add rooms, create a graphic under the canvas,
 * bind it to its rooms and then draw, which counts the vertices of the whole UI. Rooms go in
 * before Bind, because the bounds are checked straight after it. The tests without the fixture
 * work on the fitting maths, a camera rig or a bare vertex list and need no canvas.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/Device.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/presentation/CameraRig.h"
#include "game/presentation/PlanGraphic.h"
#include "game/presentation/Ui.h"
#include "support/TestSupport.h"

namespace {
class PlanFixture : public SceneFixture {
protected:
    PlanFixture() {
        Screen::width = 1728, Screen::height = 1080;
        Node* n = scene.CreateNode("Canvas");
        root = n->AddComponent<RectTransform>();
        n->AddComponent<Canvas>();
        map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
        RoomInfo outside;
        outside.id = "outside";
        // Room 0 is taken by this outdoor area, so the first AddRoom returns 1.
        outside.outdoor = true;
        map->rooms.push_back(outside);
    }
    // Tests store scene components in Game's static pointers, so the reset runs after each test,
    // before the base fixture is torn down.
    ~PlanFixture() override { Game::Reset(); }
    // Returns the new room's index in map->rooms; the same index reads the tracker's States() and
    // the mini plan's drawn list.
    int AddRoom(bool outdoor, std::vector<PlanRect> rects) {
        RoomInfo r;
        r.id = "r" + std::to_string(map->rooms.size());
        r.outdoor = outdoor;
        r.rects = std::move(rects);
        map->rooms.push_back(r);
        return static_cast<int>(map->rooms.size()) - 1;
    }
    template <typename T>
    T* Graphic(glm::vec2 size) {
        RectTransform* r = Ui::Place(Ui::Node(root, "Plan"), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
        return r->GetNode().AddComponent<T>();
    }
    /// Draws every canvas once, as a frame does.
    void Draw() {
        // A fresh batcher makes the count that of this one call, at four vertices per quad. The
        // fixture's drawn is a vertex count, while plan->drawn holds room states.
        UiBatcher batcher;
        UiSystem::Build(batcher, Screen::width, Screen::height);
        drawn = batcher.List().vertices.size();
    }
    RectTransform* root = nullptr;
    MapRuntime* map = nullptr;
    size_t drawn = 0;
};
}   // namespace

TEST(PlanFit, TwentyByTenInItsBoxScalesToAboutElevenPointFour) {
    PlanRect b{0, 0, 20, 10};
    glm::vec2 e = PlanFit::TurnedExtent(b);
    EXPECT_NEAR(e.x, 22.2f, 0.05f);
    EXPECT_NEAR(e.y, 19.3f, 0.05f);
    PlanFit fit;
    // The box allows 300 / 22.2 ≈ 13.5 across and 220 / 19.3 ≈ 11.4 up. The smaller factor wins,
    // so the turned plan fits both ways.
    fit.Fit(b, UiRect{-150, -110, 300, 220}, 1);
    EXPECT_NEAR(fit.scale, 11.4f, 0.05f);
    // the bounds' centre lands on the box's centre
    EXPECT_NEAR(glm::distance(fit.Project({10, 5}), glm::vec2(0, 0)), 0, 1e-4f);
}

TEST(PlanFit, TurnsThePlanAsTheMissionCameraSeesIt) {
    // The camera's right-hand direction on the ground must come out along the plan's +x and
    // its flat forward along +y, so the mini plan reads like the view around it.
    Scene scene{"Cam"};
    Node* n = scene.CreateNode("Camera");
    auto* cam = n->AddComponent<Camera>();
    auto* rig = n->AddComponent<CameraRig>();
    rig->Init(cam);
    glm::vec3 right = rig->RightFlat(), fwd = rig->ForwardFlat();
    // Ground directions go in as (x, z), since height plays no part in the plan. Rotate keeps
    // their length, so the unit vectors must come out as (1, 0) and (0, 1).
    glm::vec2 r = PlanFit::Rotate({right.x, right.z}), f = PlanFit::Rotate({fwd.x, fwd.z});
    EXPECT_NEAR(r.x, 1, 1e-4f);
    EXPECT_NEAR(r.y, 0, 1e-4f);
    EXPECT_NEAR(f.x, 0, 1e-4f);
    EXPECT_NEAR(f.y, 1, 1e-4f);
    // and the rendered view agrees: a step to the camera's right moves right on the screen
    n->SetLocalRotation(rig->baseRot);
    // The camera stands 14 up and 10 back from the origin, so both probe points lie in front of
    // it. A step along its right keeps the depth, hence the same screen height within half a
    // pixel.
    n->SetLocalPosition(glm::vec3(0, 14, 0) - rig->ForwardFlat() * 10.0f);
    glm::vec3 a = cam->WorldToScreenPoint({0, 0, 0}), b = cam->WorldToScreenPoint(right);
    EXPECT_GT(b.x - a.x, 0);
    EXPECT_NEAR(b.y - a.y, 0, 0.5f);
}

TEST_F(PlanFixture, MiniPlanDrawsIndoorRoomsOnlyAndBoundsThem) {
    AddRoom(false, {{0, 0, 12, 10}});
    AddRoom(false, {{12, 0, 8, 6}, {12, 6, 8, 4}});
    AddRoom(true, {{-30, -30, 20, 80}});   // the yard: neither bounded nor drawn
    auto* plan = Graphic<FloorPlanGraphic>({300, 220});
    plan->Bind(map);
    EXPECT_EQ(plan->bounds, (PlanRect{0, 0, 20, 10}));
    // The state list has an entry for outdoor rooms too, so a room index can be used on it
    // directly without a mapping to the drawn rooms.
    EXPECT_EQ(plan->drawn.size(), map->rooms.size());
    Draw();
    EXPECT_EQ(drawn, 3u * 4u);   // three indoor rectangles, one quad each
    EXPECT_NEAR(plan->fit.scale, 11.4f, 0.05f);
}

TEST_F(PlanFixture, MiniPlanRedrawsTheFrameAfterAStateChangeAndOtherwiseNever) {
    int hall = AddRoom(false, {{0, 0, 10, 10}});
    AddRoom(false, {{10, 0, 10, 10}});
    auto* tracker = scene.CreateNode("Rooms")->AddComponent<RoomTracker>();
    tracker->Init(map);
    Game::Rooms = tracker;
    auto* player = scene.CreateNode("Operator")->AddComponent<PlayerController>();
    player->GetNode().SetLocalPosition({30, 0, 30});   // off the grid: no room yet
    Game::Player = player;
    // 80 by 40 cells of 0.25 cover 20 by 10 units, matching the two rooms. Column 40 is x = 10,
    // where the values change from room 1 to room 2.
    map->gridW = 80, map->gridH = 40, map->cellSize = 0.25f;
    map->roomGrid.assign(80 * 40, 0);
    for (int z = 0; z < 40; ++z)
        for (int x = 0; x < 80; ++x) map->roomGrid[x + z * 80] = x < 40 ? 1 : 2;

    auto* plan = Graphic<FloorPlanGraphic>({300, 220});
    plan->Bind(map);
    // The first frame may still build the plan, so the baseline for rebuilds is taken after it.
    Step();
    Draw();
    int built = plan->rebuilds;
    for (int i = 0; i < 5; ++i) Step(), Draw();
    EXPECT_EQ(plan->rebuilds, built) << "nothing changed, nothing rebuilt";

    // Position (5, 5) falls in cell (20, 20), index 20 + 20 * 80 = 1620, which holds 1, the hall.
    player->GetNode().SetLocalPosition({5, 0, 5});   // walks into the hall
    Step();
    // If the tracker had not noticed the move, the rebuild counts below would say nothing about
    // the plan, so the test stops here.
    ASSERT_EQ(tracker->States()[hall], RoomState::Entered);
    Step();   // the plan sees the change in its own frame check
    Draw();
    EXPECT_EQ(plan->rebuilds, built + 1);
    EXPECT_EQ(plan->drawn[hall], RoomState::Entered);
    Step(), Draw();
    EXPECT_EQ(plan->rebuilds, built + 1);
}

TEST_F(PlanFixture, MiniPlanColoursFollowTheRoomStates) {
    struct Case {
        RoomState state;
        glm::vec4 color;
    };
    // The first element names Case, which fixes the type of the list; the other braces are
    // converted to it.
    for (auto [s, c] : {Case{RoomState::Unknown, {1, 1, 1, 0.07f}},
                        {RoomState::Entered, {1, 0.74f, 0.26f, 0.22f}},
                        {RoomState::Cleared, {0.45f, 0.95f, 0.66f, 0.32f}},
                        {RoomState::Compromised, {1, 0.32f, 0.26f, 0.4f}}})
        EXPECT_EQ(FloorPlanGraphic::ColorOf(s), c) << static_cast<int>(s);
}

TEST_F(PlanFixture, MiniPlanInsetsEveryRectangle) {
    AddRoom(false, {{0, 0, 10, 10}});
    auto* plan = Graphic<FloorPlanGraphic>({300, 300});
    plan->Bind(map);
    VertexHelper vh;
    // Fitting by hand replaces the canvas pass, so AddRect can be called on a bare vertex list.
    plan->fit.Fit(plan->bounds, UiRect{-150, -150, 300, 300}, 1);
    plan->AddRect(vh, map->rooms[1].rects[0], FloorPlanGraphic::Inset, glm::vec4(1));
    ASSERT_EQ(vh.vertices.size(), 4u);
    float side = glm::distance(vh.vertices[0].position, vh.vertices[1].position);
    // Turning keeps lengths, so dividing by the scale gives back plan units: 10 less 0.06 at both
    // ends is 9.88.
    EXPECT_NEAR(side / plan->fit.scale, 10 - 2 * 0.06f, 1e-3f);
}

TEST_F(PlanFixture, LobbyPreviewFillsThenEdgesAndDrawsNothingForAnEmptyPlan) {
    auto* plan = Graphic<PlanGraphic>({400, 300});
    plan->Bind({});
    // With no rooms the bounds fall back to a unit square, not a zero-sized one.
    EXPECT_EQ(plan->bounds, (PlanRect{0, 0, 1, 1}));
    Draw();
    EXPECT_EQ(drawn, 0u);

    plan->UseLobbyStyle();
    EXPECT_EQ(plan->fill, (glm::vec4{0.55f, 0.75f, 1, 0.08f}));
    EXPECT_EQ(plan->edge, (glm::vec4{0.75f, 0.88f, 1, 0.5f}));
    plan->Bind({PlanRoom{{{0, 0, 6, 4}}}, PlanRoom{{{6, 0, 4, 4}, {6, 4, 4, 3}}}});
    EXPECT_EQ(plan->bounds, (PlanRect{0, 0, 10, 7}));
    Draw();
    // That is 12 + 48 = 60 vertices. Neighbouring rectangles don't share edges, so a common wall
    // is drawn by both.
    EXPECT_EQ(drawn, 3u * 4 + 3u * 4 * 4);   // three fills, then four edge lines each
    // fitted with a margin: the turned extent spans 94 % of the tighter side
    glm::vec2 e = PlanFit::TurnedExtent(plan->bounds) * plan->fit.scale;
    EXPECT_NEAR(std::max(e.x / 400, e.y / 300), 0.94f, 1e-3f);
}

TEST(PlanGraphicMesh, LineReachesPastBothEndsAndQuadWindsTwoTriangles) {
    VertexHelper vh;
    PlanGraphic::Line(vh, {0, 0}, {10, 0}, 1, glm::vec4(1));
    ASSERT_EQ(vh.vertices.size(), 4u);
    // The width argument acts as a half width: 1 widens the line to y from -1 to 1 and lengthens
    // it by 1 at both ends, so lines meeting at a corner leave no notch.
    EXPECT_EQ(vh.vertices[0].position, glm::vec2(-1, -1));
    EXPECT_EQ(vh.vertices[2].position, glm::vec2(11, 1));
    // Both triangles share the diagonal from vertex 0 to vertex 2, so those two must be opposite
    // corners.
    EXPECT_EQ(vh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
}
