// The baker on a small fixture house: a yard along the south, a hall and a room behind it, a
// door from the yard into the hall and one from the hall into the room, a window from the room
// onto the yard, a table and a tall bookshelf in the room.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "HouseBaker.h"
#include "game/core/Layers.h"
#include "game/world/BakedHouse.h"

namespace {
std::string Fixture(const std::string& name) { return std::string(QB_TEST_DIR) + "/fixtures/houses/" + name; }

// Zero when the two vectors are parallel, and its sign flips when they are swapped. SegmentsCross
// uses it both to detect parallel segments and to solve for the crossing point.
float Cross(glm::vec2 v, glm::vec2 w) { return v.x * w.y - v.y * w.x; }
/// Whether segment p–q crosses a–b (touching end points count).
bool SegmentsCross(glm::vec2 p, glm::vec2 q, glm::vec2 a, glm::vec2 b) {
    // Solves p + t*r = a + u*s; the segments meet only if t and u both lie in 0..1. For a sight
    // line (1, 2) to (4, 2) and a wall (2.5, 1.5) to (2.5, 2.57), r is (3, 0), s is (0, 1.07) and
    // den is 3.21, which gives t = 0.5 and u = 0.47, so they cross.
    glm::vec2 r = q - p, s = b - a;
    float den = Cross(r, s);
    // Parallel segments have no single crossing and would divide by almost zero below. They count
    // as not crossing, even when one lies on top of the other.
    if (std::abs(den) < 1e-7f) return false;
    float t = Cross(a - p, s) / den, u = Cross(a - p, r) / den;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

class SmallHouse : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Baking runs once for the suite and the tests only read the result. The messages are
        // copied out because d ends with this function, and a failed bake has to be reported from
        // SetUp.
        Diagnostics d;
        house = new BakedHouse(HouseBaker::BakeFile(Fixture("small_house.json"), d));
        errors = d.errors;
    }
    static void TearDownTestSuite() { delete house; }
    // A fatal failure in SetUp keeps the test body from running, so a bad bake shows its first
    // message instead of a string of follow-on failures. The streamed front() is evaluated only on
    // failure, when the list is not empty.
    void SetUp() override { ASSERT_TRUE(errors.empty()) << errors.front(); }

    const MapData& Map() const { return house->map; }
    // Looks up the baked index by id, so the tests do not depend on the order of the rooms. An
    // unknown id gives -1, so callers that index rooms with the result must pass an id the fixture
    // has.
    int Room(const char* id) const {
        for (size_t i = 0; i < Map().rooms.size(); ++i)
            if (Map().rooms[i].id == id) return static_cast<int>(i);
        return -1;
    }
    // Goes through CellOf, so the answer holds for the whole 0.25 m cell containing the point, not
    // for the exact point. At x = 2.4 the cell spans 2.25 to 2.5.
    bool WalkableAt(float x, float z) const {
        GridCell c = Map().CellOf({x, 0, z});
        return Map().Walkable(c.x, c.z);
    }
    bool SightBlocked(glm::vec2 a, glm::vec2 b) const {
        // A vision segment packs two plan points into one vec4: x and y are the start, z and w the
        // end. The second plan coordinate is world z.
        for (auto& s : Map().visionSegments)
            if (SegmentsCross(a, b, {s.x, s.y}, {s.z, s.w})) return true;
        return false;
    }

    // Shared by the whole suite and owned by it: set in SetUpTestSuite, deleted in
    // TearDownTestSuite.
    static inline BakedHouse* house = nullptr;
    static inline std::vector<std::string> errors;
};
}   // namespace

TEST_F(SmallHouse, GridCoversTheRoomsWithAMargin) {
    // Cell size, origin and counts must agree: 32 cells of 0.25 m are 8 m, from x = -1 to 7, and
    // 26 cells are 6.5 m, from z = -1 to 5.5. The world rectangle holds the same extent as a
    // corner followed by a size.
    EXPECT_FLOAT_EQ(Map().cellSize, 0.25f);
    EXPECT_EQ(Map().gridOrigin, glm::vec2(-1, -1));
    EXPECT_EQ(Map().gridW, 32);   // 6 m of rooms + 1 m either side
    EXPECT_EQ(Map().gridH, 26);
    EXPECT_EQ(Map().worldRect, (PlanRect{-1, -1, 8, 6.5f}));
    // The three rooms of the house plus the outside entry at index 0, which shifts each room one
    // up from its place in the source file.
    ASSERT_EQ(Map().rooms.size(), 4u);
    EXPECT_TRUE(Map().rooms[0].outdoor);   // entry 0 stands for grid value 0
    EXPECT_EQ(Map().rooms[Room("room")].label, "Room 2");
    EXPECT_EQ(Map().rooms[Room("room")].floor, FloorSound::Carpet);
}

TEST_F(SmallHouse, RoomIndexPerCell) {
    struct Case {
        float x, z;
        const char* room;
    };
    // Only the first entry names Case; the element type of the list is deduced from it, and the
    // bare braces after it convert. The points sit close to boundaries on purpose: x = 2.49 falls
    // in the cell 2.25 to 2.5 and is hall, while 2.5 starts the next cell and is room. In the same
    // way 6.0 starts a cell beyond the east wall and is already outside.
    for (auto [x, z, room] : {Case{3, 0.7f, "yard"},
                              {1, 3, "hall"},
                              {4, 3, "room"},
                              // cells starting on a boundary belong to the room above it
                              {2.5f, 3, "room"},
                              {2.49f, 3, "hall"},
                              {1, 1.5f, "hall"},
                              {1, 1.49f, "yard"},
                              {-0.5f, 2, "outside"},
                              {3, 4.6f, "outside"},
                              {6.0f, 2, "outside"}})
        EXPECT_EQ(Map().RoomAt({x, 0, z}), Room(room)) << x << ", " << z;
}

TEST_F(SmallHouse, WalkGridBlocksWallsFurnitureAndTheOutsideButNotDoorways) {
    struct Case {
        float x, z;
        bool walkable;
        const char* what;
    };
    // The inner wall lies on the cell boundary x = 2.5, so it has to block a cell on both sides:
    // 2.4 falls in 2.25 to 2.5 and 2.6 in 2.5 to 2.75. A doorway must likewise open the cells on
    // both sides, or no path could lead through it. The two doorways are therefore probed in
    // pairs.
    for (auto [x, z, walkable, what] : {Case{1.0f, 3.0f, true, "hall floor"},
                                        {4.0f, 2.25f, true, "room floor"},
                                        {3.0f, 0.75f, true, "yard"},
                                        {2.4f, 2.0f, false, "hall side of the inner wall"},
                                        {2.6f, 2.0f, false, "room side of the inner wall"},
                                        {2.4f, 3.0f, true, "inner doorway"},
                                        {2.6f, 3.0f, true, "inner doorway"},
                                        {1.25f, 1.4f, true, "front doorway"},
                                        {1.25f, 1.6f, true, "front doorway"},
                                        {0.7f, 1.4f, false, "beside the front door"},
                                        {4.5f, 1.6f, false, "under the window (the sill is solid)"},
                                        {4.0f, 3.25f, false, "under the table"},
                                        {3.6f, 3.1f, false, "table corner"},
                                        {5.6f, 3.5f, false, "under the bookshelf"},
                                        {-0.5f, 2.0f, false, "outside every room"},
                                        {3.0f, 0.1f, false, "yard edge against the void"}})
        EXPECT_EQ(WalkableAt(x, z), walkable) << what << " at " << x << ", " << z;
}

TEST_F(SmallHouse, SightSegmentsLeaveGapsAtDoorwaysAndWindows) {
    // The pairs differ in where they meet the same wall. The inner door spans z = 2.57 to 3.43, so
    // a line at z = 3 passes and one at z = 2 does not. The front door spans x = 0.82 to 1.68,
    // which lets x = 1.25 through and stops x = 0.3.
    EXPECT_FALSE(SightBlocked({1.0f, 3.0f}, {4.0f, 3.0f})) << "hall to room through the doorway";
    EXPECT_TRUE(SightBlocked({1.0f, 2.0f}, {4.0f, 2.0f})) << "hall to room through the wall";
    EXPECT_FALSE(SightBlocked({1.25f, 0.75f}, {1.25f, 3.5f})) << "yard to hall through the front door";
    EXPECT_TRUE(SightBlocked({0.3f, 0.75f}, {0.3f, 3.5f})) << "yard to hall through the wall";
    EXPECT_FALSE(SightBlocked({4.5f, 0.75f}, {4.5f, 2.5f})) << "yard to room through the window";
    EXPECT_TRUE(SightBlocked({4.8f, 3.5f}, {6.5f, 3.5f})) << "behind the tall bookshelf";
    EXPECT_FALSE(SightBlocked({3.0f, 3.25f}, {5.0f, 3.25f})) << "the low table blocks no sight";
    // a segment ends exactly on the doorway's edge, where the door's own leaf takes over
    bool edge = false;
    // The inner wall runs along x = 2.5 and the door is 0.86 m wide around z = 3, so its south
    // edge is 3.0 - 0.43 = 2.57. The test looks at the end point's z in w, which also fixes the
    // direction in which the segment is stored.
    for (auto& s : Map().visionSegments) edge = edge || (std::abs(s.x - 2.5f) < 1e-4f && std::abs(s.w - 2.57f) < 1e-4f);
    EXPECT_TRUE(edge);
}

TEST_F(SmallHouse, ChunkNormalsPointIntoRoomB) {
    // The count is fixed because the id range and the cut id lookup further down rely on it.
    ASSERT_EQ(Map().chunks.size(), 7u);
    for (auto& c : Map().chunks) {
        glm::vec2 mid = (c.a + c.b) * 0.5f;
        EXPECT_FLOAT_EQ(glm::length(c.normal), 1.0f);
        // The exact comparison with zero works because the fixture's walls run along the axes, so
        // one factor of each product is zero.
        EXPECT_EQ(glm::dot(c.normal, c.b - c.a), 0.0f);
        // A step of 0.3 m is longer than a 0.25 m cell and clears the wall's half thickness, so
        // both probes land in a cell of the room beside the wall. The normal must lead to roomB
        // and its opposite to roomA.
        glm::vec2 b = mid + c.normal * 0.3f, a = mid - c.normal * 0.3f;
        EXPECT_EQ(Map().RoomAt({b.x, 0, b.y}), c.roomB) << "chunk " << c.id;
        EXPECT_EQ(Map().RoomAt({a.x, 0, a.y}), c.roomA) << "chunk " << c.id;
        EXPECT_GT(c.id, 0);   // 0 is what surfaces without a wall carry
        EXPECT_FLOAT_EQ(c.height, 2.7f);
    }
    // every wall piece carries the cut id of a chunk; doors and windows too
    int walls = 0;
    for (auto& p : house->pieces) {
        if (p.name != "Wall") continue;
        ++walls;
        EXPECT_TRUE(p.cutId >= 1 && p.cutId <= 7) << p.cutId;
    }
    // Openings split a wall into several pieces that share their chunk's id, so there are more
    // wall pieces than chunks.
    EXPECT_GT(walls, 7);
    for (auto& d : house->doors) {
        // Ids start at 1, so chunk n is stored at index n - 1. A door may name its two rooms in
        // the other order than its chunk does, so both orders are accepted.
        const WallChunk& c = Map().chunks[static_cast<size_t>(d.cutId - 1)];
        EXPECT_TRUE((c.roomA == d.roomA && c.roomB == d.roomB) || (c.roomA == d.roomB && c.roomB == d.roomA));
    }
    EXPECT_EQ(house->windows.at(0).cutId, 5);
}

TEST_F(SmallHouse, SamplesLieOnWalkableFloorOfTheirOwnRoom) {
    // Starts at 1 because entry 0 is the outside and has no floor to sample.
    for (int r = 1; r < static_cast<int>(Map().rooms.size()); ++r) {
        const RoomInfo& room = Map().rooms[r];
        // Outdoor rooms such as the yard must carry no samples at all, and the checks below apply
        // to indoor rooms only.
        if (room.outdoor) {
            EXPECT_TRUE(room.samples.empty()) << room.id;
            continue;
        }
        EXPECT_GE(room.samples.size(), 9u) << room.id;
        for (glm::vec2 s : room.samples) {
            EXPECT_EQ(Map().RoomAt({s.x, 0, s.y}), r) << room.id;
            EXPECT_TRUE(WalkableAt(s.x, s.y)) << room.id << " " << s.x << ", " << s.y;
        }
        EXPECT_EQ(Map().RoomAt({room.center.x, 0, room.center.y}), r) << room.id;
    }
    // The middle of the hall's rectangle, x from 0 to 2.5 and z from 1.5 to 4.5.
    EXPECT_EQ(Map().rooms[Room("hall")].center, glm::vec2(1.25f, 3.0f));
}

TEST_F(SmallHouse, DoorsSitAtTheHingeWithForwardAlongTheLeaf) {
    ASSERT_EQ(house->doors.size(), 2u);
    for (auto& d : house->doors) {
        float yaw = glm::radians(d.yaw);
        // Yaw turns about the vertical axis from +z toward +x. At 0 forward is (0, 1) and right is
        // (1, 0); at 90 forward is (1, 0) and right is (0, -1).
        glm::vec2 hinge{d.hinge.x, d.hinge.z}, forward{std::sin(yaw), std::cos(yaw)},
            right{std::cos(yaw), -std::sin(yaw)};
        // Half a width along the leaf from the hinge is the middle of the doorway. The front door
        // has its hinge at (0.82, 1.5) and yaw 90, so its center is (1.25, 1.5), and the probes
        // 0.4 m to either side land at z = 1.1 in the yard and z = 1.9 in the hall.
        glm::vec2 center = hinge + forward * (d.width * 0.5f);
        // across the doorway the two sides are the door's two rooms
        int a = Map().RoomAt({center.x + right.x * 0.4f, 0, center.y + right.y * 0.4f});
        int b = Map().RoomAt({center.x - right.x * 0.4f, 0, center.y - right.y * 0.4f});
        EXPECT_TRUE((a == d.roomA && b == d.roomB) || (a == d.roomB && b == d.roomA));
        EXPECT_EQ(d.hinge.y, 0.0f);
    }
    // the front door: hinged on the left seen from the yard, so at the west jamb, opening east
    EXPECT_NEAR(house->doors[0].hinge.x, 1.25f - 0.43f, 1e-5f);
    // The leaf runs along its wall when closed: the front door's wall follows x, hence 90, and the
    // inner door's follows z, hence 0.
    EXPECT_NEAR(house->doors[0].yaw, 90.0f, 1e-4f);
    EXPECT_TRUE(house->doors[0].exterior);
    EXPECT_FALSE(house->doors[1].exterior);
    // the inner door: hinged on the right seen from the hall, so at its south jamb
    EXPECT_NEAR(house->doors[1].hinge.z, 3.0f - 0.43f, 1e-5f);
    EXPECT_NEAR(house->doors[1].yaw, 0.0f, 1e-4f);
}

TEST_F(SmallHouse, SpawnsAndPointsComeThroughOnTheFloor) {
    // The source gives plan points; baking lifts them to y = 0. The coordinates have exact binary
    // values, so comparing without a tolerance is sound.
    EXPECT_EQ(Map().playerSpawn, glm::vec3(1.25f, 0, 0.75f));
    ASSERT_EQ(Map().enemies.size(), 2u);
    EXPECT_EQ(Map().enemies[0].kind, EnemyKind::Pistol);
    EXPECT_EQ(Map().enemies[0].look, 0);
    EXPECT_EQ(Map().enemies[1].post, EnemyPost::Patrol);
    EXPECT_EQ(Map().enemies[1].route.size(), 2u);
    EXPECT_EQ(Map().enemies[1].look, 1);
    ASSERT_EQ(Map().hostages.size(), 1u);
    EXPECT_EQ(Map().hostages[0].yaw, 90.0f);
    EXPECT_EQ(Map().reinforce.size(), 1u);
    EXPECT_EQ(Map().music.size(), 1u);
    EXPECT_FLOAT_EQ(Map().parTime, 60.0f);
    EXPECT_EQ(Map().menuCameraFocus, glm::vec3(3, 0, 3));
    EXPECT_EQ(house->scene, "SmallHouse");
    EXPECT_EQ(house->bootstrap, "GameBootstrap");
}

TEST_F(SmallHouse, GeometryPutsCollidersOnTheirLayers) {
    int tagged = 0, furniture = 0, roof = 0;
    for (auto& p : house->pieces) {
        // The group decides the layer: furniture goes on LevelExtra and must have a collider,
        // everything else goes on Level. Roof slabs have none, so they exist for the eye only.
        if (p.group == BakedGroup::Furniture) {
            ++furniture;
            EXPECT_EQ(p.layer, Layers::LevelExtra) << p.name;
            EXPECT_FALSE(p.colliders.empty()) << p.name;
        } else {
            EXPECT_EQ(p.layer, Layers::Level) << p.name;
        }
        if (p.group == BakedGroup::Roof) {
            ++roof;
            EXPECT_TRUE(p.colliders.empty());
        }
        if (p.cutId > 0) ++tagged;
    }
    EXPECT_EQ(furniture, 2);
    EXPECT_EQ(roof, 2);   // one slab per indoor rectangle
    EXPECT_GT(tagged, 0);
    bool shelfBlocksSight = false;
    for (auto& p : house->pieces) shelfBlocksSight = shelfBlocksSight || (p.name == "bookshelf" && p.sightBlocker);
    EXPECT_TRUE(shelfBlocksSight);
}

TEST_F(SmallHouse, BakedFileReadsBackTheSame) {
    // The single comparisons show which part went wrong, while the last one, text against text,
    // covers whatever else Write puts out.
    std::string text = BakedHouseIo::Write(*house);
    std::string error;
    auto back = BakedHouseIo::Read(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->map.roomGrid, Map().roomGrid);
    EXPECT_EQ(back->map.walkGrid, Map().walkGrid);
    EXPECT_EQ(back->map.visionSegments, Map().visionSegments);
    ASSERT_EQ(back->map.rooms.size(), Map().rooms.size());
    EXPECT_EQ(back->map.rooms[2].samples, Map().rooms[2].samples);
    // Text outside ASCII has to survive both directions.
    EXPECT_EQ(back->map.rooms[2].labelKo, "복도");
    EXPECT_EQ(back->map.enemies[1].route, Map().enemies[1].route);
    EXPECT_EQ(back->pieces.size(), house->pieces.size());
    EXPECT_EQ(back->doors.size(), 2u);
    EXPECT_EQ(back->doors[0].yaw, house->doors[0].yaw);
    EXPECT_EQ(BakedHouseIo::Write(*back), text);
}

TEST(BakedHouseIo, RefusesDamagedFiles) {
    Diagnostics d;
    BakedHouse house = HouseBaker::BakeFile(Fixture("small_house.json"), d);
    ASSERT_TRUE(d.Ok());
    std::string good = BakedHouseIo::Write(house);
    // Replaces the first match in a good file, so each case carries one fault. The search is
    // checked because a pattern that no longer occurs would leave nothing damaged. It uses EXPECT
    // since the ASSERT macros cannot be used in a function that returns a value.
    auto damaged = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        const char* why;
    };
    // Each damage breaks one rule. With gridW at 31 the rows are still 32 long, and the z stands
    // in the grid's first row, where a known room digit belongs.
    for (auto& [text, why] : {Case{"", "empty"},
                              {good.substr(0, good.size() / 2), "cut short"},
                              {damaged("\"format\": 1", "\"format\": 7"), "another format"},
                              {damaged("\"gridW\": 32", "\"gridW\": 31"), "rows of the wrong length"},
                              {damaged("\"0000000000000000", "\"000000000000000z"), "a room that is not listed"},
                              {damaged("\"rooms\": [", "\"roomz\": ["), "a missing field"},
                              // the cut-away texture would be sized by it
                              {damaged("\"id\": 7,", "\"id\": 1073741824,"), "a cut id out of range"}}) {
        std::string error;
        // A refusal must come with a reason, so the error text is checked along with the missing
        // result.
        EXPECT_FALSE(BakedHouseIo::Read(text, error)) << why;
        EXPECT_FALSE(error.empty()) << why;
    }
}

TEST(HouseBaker, BrokenHousesFailWithTheMessageThatNamesTheirFault) {
    struct Case {
        const char* file;
        const char* message;
    };
    // Indices count entries of the source file, so the room called rooms[2] here is entry 3 once
    // baked. The blocked spots follow from the layout: (4, 3.25) is under the table, and (2.5, 2)
    // falls in a cell against the inner wall. The sample at (1.25, 0.75) lies in the yard, not in
    // the hall.
    for (auto [file, message] :
         {Case{"broken_overlap.json", "rooms[2] \"room\": rects: overlaps room \"hall\""},
          {"broken_unreached.json", "rooms[3] \"closet\": no door reaches it from the player's spawn"},
          {"broken_spawn_blocked.json", "enemies[0]: at: (4, 3.25) is on a blocked cell"},
          {"broken_route_blocked.json", "enemies[1]: route: (2.5, 2) is on a blocked cell"},
          {"broken_door_off_wall.json", "doors[1]: at: (3.5, 3) is not on a wall between \"hall\" and \"room\""},
          {"broken_window_inner.json", "windows[1]: at: (2.5, 2.25) is not on an outer wall"},
          {"broken_sample_outside.json", "rooms[1] \"hall\": samples: (1.25, 0.75) lies outside the room"},
          {"broken_unknown_field.json", "doors[0]: hinges: unknown field"},
          {"broken_json.json", "not valid JSON"}}) {
        Diagnostics d;
        HouseBaker::BakeFile(Fixture(file), d);
        ASSERT_FALSE(d.Ok()) << file;
        bool found = false;
        // Both conditions must hold for the same message. The rfind at position 0 is a test for
        // the prefix, so the message has to open with the path of the file at fault.
        for (auto& e : d.errors)
            found = found || (e.find(message) != std::string::npos && e.rfind(Fixture(file) + ": ", 0) == 0);
        EXPECT_TRUE(found) << file << " said: " << d.errors.front();
    }
}

TEST(HouseBaker, AuthoringFaultsAreCaught) {
    // small edits of the fixture, each with the fault it must report
    struct Case {
        std::function<void(HouseSource&)> edit;
        const char* message;
    };
    std::vector<Case> cases = {
        {[](HouseSource& h) { h.rooms[1].rects[0].x = 0.1f; }, "is not on the 0.25 m grid"},
        {[](HouseSource& h) { h.rooms[2].id = "hall"; }, "\"hall\" is used twice"},
        {[](HouseSource& h) {
             // The 0.86 m door would start at z = 1.57, only 0.07 m from the corner at 1.5.
             h.doors[1].at = {2.5f, 2.0f};
         },
         "runs into the corner of its wall"},
        {[](HouseSource& h) { h.doors[0].exterior = false; }, "exterior: the door leads outside"},
        {[](HouseSource& h) { h.doors[1].roomB = "attic"; }, "between: no room \"attic\""},
        {[](HouseSource& h) {
             h.windows.push_back(h.windows[0]);
             // Both windows are 1.2 m wide: the first covers x = 3.9 to 5.1 and the copy 4.2 to
             // 5.4.
             h.windows[1].at.x = 4.8f;
         },
         "windows[1]: at: overlaps windows[0]"},
        {[](HouseSource& h) {
             h.furniture[0].at = {4.0f, 1.85f};
         },
         "runs into a wall"},
        {[](HouseSource& h) {
             // Right on the line between hall and room, so the table belongs to neither.
             h.furniture[0].at = {2.5f, 4.0f};
         },
         "does not stand inside one room"},
        {[](HouseSource& h) {
             // The table's center is about 0.98 m from the hinge at (2.5, 2.57), farther than the
             // 0.86 m leaf reaches, so it is the table's extent that counts.
             h.furniture[0].at = {3.2f, 3.25f};
         },
         "stands in the swing of doors[1]"},
        {[](HouseSource& h) { h.furniture[0].kind = "throne"; }, "unknown furniture"},
        {[](HouseSource& h) {
             // In the margin west of the yard: inside the grid but in no room.
             h.player.at = {-0.5f, 0.5f};
         },
         "player: at: (-0.5, 0.5) is outside every room"},
        {[](HouseSource& h) { h.enemies[1].route.resize(1); }, "a patrol needs at least two points"},
        {[](HouseSource& h) { h.id = "other"; }, "must match the file name"},
        {[](HouseSource& h) { h.windows[0].height = 2.0f; }, "above the wall"},
    };
    for (auto& c : cases) {
        Diagnostics d;
        // The fixture is loaded afresh for each case, so one edit never carries over into the
        // next. The edit is made between loading and baking, with one Diagnostics collecting from
        // both.
        HouseSource s = HouseReader::Load(Fixture("small_house.json"), d);
        c.edit(s);
        HouseBaker::Bake(s, d);
        bool found = false;
        // One matching message is enough, since a single edit may cause further complaints.
        for (auto& e : d.errors) found = found || e.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << c.message
                           << " — said: " << (d.errors.empty() ? std::string("nothing") : d.errors.front());
    }
}
