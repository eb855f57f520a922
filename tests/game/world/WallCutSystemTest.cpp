// The wall cut-away on a hand-made strip of rooms seen by the fixed mission camera: which pieces
// drop, how fast they move, and how their heights are encoded.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "game/actors/PlayerController.h"
#include "game/core/Game.h"
#include "game/presentation/CameraRig.h"
#include "game/world/MapRuntime.h"
#include "game/world/RoomTracker.h"
#include "game/world/WallCutSystem.h"
#include "support/TestSupport.h"

namespace {
//   z=5 +--------+-------------+-------------+
//       |  YARD  |   ROOM A    |   ROOM B    |      the camera looks from the south-east, so
//       |  (1)   0    (2)      1     (3)     |      piece 1 stands before room A; piece 5 is
//   z=0 +--------+-------------+-------------+      edge-on to it, inside room B
//       x=0      4             10            16
class WallFixture : public SceneFixture {
protected:
    static constexpr int Yard = 1, RoomA = 2, RoomB = 3;

    WallFixture() {
        Game::Reset();
        map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
        map->cellSize = 0.25f;
        map->gridW = 64;
        map->gridH = 20;
        map->worldRect = {0, 0, 16, 5};
        map->roomGrid.assign(64 * 20, 0);
        map->walkGrid.assign(64 * 20, 0);
        // Cells are 0.25 m wide, so column 16 begins at x=4 and column 40 at x=10, exactly where
        // pieces 0 and 1 stand.
        for (int z = 0; z < 20; ++z)
            for (int x = 0; x < 64; ++x) map->roomGrid[map->Index(x, z)] = x < 16 ? Yard : x < 40 ? RoomA : RoomB;
        // Room ids index this list, hence four entries for ids up to 3. Entry 0 stands for being
        // in no room; marking it outdoor is what lets the yard test place the operator at a
        // negative x.
        map->rooms.resize(4);
        map->rooms[0].outdoor = map->rooms[Yard].outdoor = true;
        glm::vec3 f = CameraRig::FixedForwardFlat();
        // The camera's flat forward turned by a quarter, so its dot product with the view
        // direction is zero. Piece 5 has room A on both sides, which leaves its angle as the
        // reason it stays up while the operator is in room A.
        glm::vec2 edgeOn = glm::normalize(glm::vec2(f.z, -f.x));
        map->chunks = {
            {0, {4, 0}, {4, 5}, {1, 0}, Yard, RoomA, 2.7f},      // far side: the yard
            {1, {10, 0}, {10, 5}, {1, 0}, RoomA, RoomB, 2.4f},   // far side: room A
            {5, {12, 1}, {12 + edgeOn.x, 1 + edgeOn.y}, edgeOn, RoomA, RoomA, 2.7f},
        };
        rooms = scene.CreateNode("Rooms")->AddComponent<RoomTracker>();
        rooms->Init(map);
        walls = scene.CreateNode("Walls")->AddComponent<WallCutSystem>();
        walls->Init(map);
        cam = scene.CreateNode("Camera")->AddComponent<CameraRig>();
        Node* op = scene.CreateNode("Operator");
        player = op->AddComponent<PlayerController>();
        player->Init(0);
        Game::Map = map;
        Game::Rooms = rooms;
        Game::Walls = walls;
        Game::Cam = cam;
        Game::Player = player;
    }
    // Game's pointers lead into this scene's components, so they must be reset along with it
    // before another test runs.
    ~WallFixture() override {
        scene.Clear();
        Game::Reset();
    }
    void Stand(glm::vec2 p) { player->GetNode().SetPosition({p.x, 0, p.y}); }
    // Indexed by cut id, not by place in the chunk list: piece 5 is the third chunk.
    float Height(int id) const { return walls->Heights()[id]; }

    MapRuntime* map = nullptr;
    RoomTracker* rooms = nullptr;
    WallCutSystem* walls = nullptr;
    CameraRig* cam = nullptr;
    PlayerController* player = nullptr;
};
}   // namespace

TEST(WallCutSystem, EncodesHeightsAsTexelsOfThirtyTwoDecimetres) {
    struct Case {
        float h;
        uint8_t v;
    };
    // The value is h / 3.2 * 255, clamped at both ends and rounded: 1.6 gives 127.5 and becomes
    // 128, while 0.32 as a float falls a hair under 25.5 and becomes 25. Naming Case in the first
    // entry fixes the element type for the bare braces after it.
    for (auto [h, v] : {Case{3.2f, 255}, {4.5f, 255}, {0.32f, 25}, {2.7f, 215}, {0, 0}, {-1, 0}, {1.6f, 128}}) {
        glm::u8vec4 c = WallCutSystem::Encode(h);
        EXPECT_EQ(c.r, v) << h;
        EXPECT_EQ(c.g, v);
        EXPECT_EQ(c.b, v);
        EXPECT_EQ(c.a, 255);
    }
    EXPECT_NEAR(WallCutSystem::DistanceToSegment({0, 3}, {-1, 0}, {1, 0}), 3, 1e-6f);
    // Past the end of the segment the distance is taken to the endpoint (1, 0), giving 3, where
    // the endless line would give 0. The next case has no length at all and must act as a point,
    // not divide by zero.
    EXPECT_NEAR(WallCutSystem::DistanceToSegment({4, 0}, {-1, 0}, {1, 0}), 3, 1e-6f);
    EXPECT_NEAR(WallCutSystem::DistanceToSegment({2, 2}, {1, 1}, {1, 1}), std::sqrt(2.0f), 1e-6f);
}

TEST_F(WallFixture, TextureHasOneTexelPerCutIdStartingAtTheInitialHeight) {
    ASSERT_NE(walls->Tex(), nullptr);
    EXPECT_EQ(walls->Tex()->Width(), 8) << "ids up to 5: the next power of two";
    EXPECT_EQ(walls->Tex()->Height(), 1);
    EXPECT_EQ(walls->Tex()->filter, FilterMode::Point);
    EXPECT_EQ(Shader::GetGlobalTexture("_QB_WallCutTex"), walls->Tex());
    EXPECT_EQ(Shader::GetGlobalFloat("_QB_WallCutMax"), 3.2f);
    // Every texel starts at 2.7 m (215), even that of id 1, whose height is already 2.4 and would
    // encode as 191.
    for (const auto& px : walls->Pixels()) EXPECT_EQ(px.r, 215);
    EXPECT_FLOAT_EQ(Height(1), 2.4f);
    // No chunk has id 3, yet its slot exists and holds the default height.
    EXPECT_FLOAT_EQ(Height(3), 2.7f);
}

TEST_F(WallFixture, WallBeforeTheOperatorsRoomDropsAndRisesAgain) {
    Stand({7, 2.5f});   // in room A, with wall 1 between him and the camera
    Step(0.1f);
    EXPECT_NEAR(Height(1), 2.4f - 0.65f, 1e-4f) << "drops at 6.5 m/s";
    // From 1.75 m the wall needs about 0.22 s to reach the kerb; the rest of the second shows that
    // it stops there.
    StepFor(1, 0.05f);
    EXPECT_FLOAT_EQ(Height(1), WallCutSystem::KerbHeight);
    EXPECT_EQ(walls->Pixels()[1].r, 25);
    EXPECT_EQ(walls->Tex()->GetPixel(1, 0).r, 25) << "the texture is uploaded";
    EXPECT_FLOAT_EQ(Height(0), 2.7f) << "its far side is the yard, and the operator is indoors";
    EXPECT_FLOAT_EQ(Height(5), 2.7f) << "edge-on to the camera: never lowered";

    walls->ForceUp = true;
    Step(0.1f);
    EXPECT_NEAR(Height(1), 0.32f + 0.4f, 1e-4f) << "rises at 4 m/s";
    // The climb from 0.32 to 2.4 m takes 0.52 s at 4 m/s, and it ends at this piece's own height,
    // not at the default 2.7.
    StepFor(1, 0.05f);
    EXPECT_FLOAT_EQ(Height(1), 2.4f);
    EXPECT_EQ(walls->Pixels()[1].r, WallCutSystem::Encode(2.4f).r);

    walls->ForceUp = false;
    StepFor(1, 0.05f);
    EXPECT_FLOAT_EQ(Height(1), WallCutSystem::KerbHeight);
    Stand({13, 2.5f});   // room B: the wall is behind him now
    Step(0.05f);
    EXPECT_NEAR(Height(1), 0.32f + 0.2f, 1e-4f);
}

TEST_F(WallFixture, YardWallsDropOnlyForAnOperatorOutdoorsAndNearby) {
    struct Case {
        glm::vec2 at;
        bool drops;
    };
    // At z=2.5 the nearest point of wall 0 is straight across, so the distance is just the
    // difference in x: 5.4 m is near enough and 5.6 m is not. The last case is only 3 m away but
    // indoors.
    for (auto [at, drops] :
         {Case{{2, 2.5f}, true}, {{4 - 5.4f, 2.5f}, true}, {{4 - 5.6f, 2.5f}, false}, {{7, 2.5f}, false}}) {
        // off the grid counts as outside every room, which is outdoor
        Stand(at);
        // Raises the wall fully first, so that a drop in the previous case can't leak into this
        // one. A second covers the 0.6 s climb, and the next one the 0.37 s fall.
        walls->ForceUp = true;
        StepFor(1, 0.05f);
        walls->ForceUp = false;
        StepFor(1, 0.05f);
        EXPECT_EQ(Height(0) < 1, drops) << at.x;
    }
}
