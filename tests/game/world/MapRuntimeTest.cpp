#include <gtest/gtest.h>

#include <limits>

#include "game/world/MapRuntime.h"

namespace {
// A 4 × 3 grid at the origin (0, 0) with 0.5 m cells:
//   z=2  0 2 2 0
//   z=1  1 1 2 9     (9 names no listed room)
//   z=0  1 1 0 3
MapData Grid(glm::vec2 origin = {0, 0}) {
    MapData m;
    m.gridOrigin = origin;
    m.cellSize = 0.5f;
    m.gridW = 4;
    m.gridH = 3;
    m.roomGrid = {1, 1, 0, 3, 1, 1, 2, 9, 0, 2, 2, 0};
    m.walkGrid = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    m.rooms.resize(4);
    m.rooms[0].outdoor = false;   // entry 0 authored wrongly: grid value 0 must still not count as indoor
    m.rooms[3].outdoor = true;
    return m;
}
}   // namespace

TEST(MapRuntime, CellOfTakesTheFloorWithoutClamping) {
    MapData m = Grid();
    struct Case {
        glm::vec3 p;
        GridCell cell;
    };
    for (auto [p, cell] : {Case{{0.1f, 7, 0.1f}, {0, 0}},
                           {{-0.1f, 0, 0.2f}, {-1, 0}},
                           {{0.2f, 0, -0.01f}, {0, -1}},
                           {{-0.6f, 0, -1.2f}, {-2, -3}},
                           {{2.0f, 0, 1.5f}, {4, 3}},
                           {{1.99f, 0, 1.49f}, {3, 2}},
                           {{0.5f, 0, 0.5f}, {1, 1}}})
        EXPECT_EQ(m.CellOf(p), cell) << p.x << ", " << p.z;
}

TEST(MapRuntime, FarAndNonsensePointsLieOutsideTheGrid) {
    MapData m = Grid();
    for (float v : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        GridCell c = m.CellOf({v, 0, v});
        EXPECT_FALSE(m.InGrid(c.x, c.z)) << v;
        EXPECT_EQ(m.RoomAt({v, 0, 0.2f}), 0) << v;
    }
}

TEST(MapRuntime, RoomAtIsZeroOffTheGridAndIgnoresHeight) {
    MapData m = Grid({-1, 2});
    struct Case {
        glm::vec3 p;
        int room;
    };
    for (auto [p, room] : {Case{{-0.9f, 0, 2.1f}, 1},
                           {{-0.9f, 40, 2.1f}, 1},
                           {{0.6f, 0, 2.2f}, 3},
                           {{0.2f, 0, 3.4f}, 2},
                           // just left of and below the origin: truncation would say cell 0
                           {{-1.1f, 0, 2.1f}, 0},
                           {{-0.9f, 0, 1.9f}, 0},
                           // on and past the far edges
                           {{1.0f, 0, 2.1f}, 0},
                           {{-0.9f, 0, 3.5f}, 0},
                           {{0.9f, 0, 3.4f}, 0}})
        EXPECT_EQ(m.RoomAt(p), room) << p.x << ", " << p.z;
}

TEST(MapRuntime, WalkableIsFalseOutsideTheGrid) {
    MapData m = Grid();
    EXPECT_TRUE(m.Walkable(0, 0));
    EXPECT_FALSE(m.Walkable(1, 0));
    EXPECT_TRUE(m.Walkable(3, 2));
    for (auto [x, z] : {std::pair{-1, 0}, {m.gridW, 0}, {0, -1}, {0, m.gridH}, {-1, -1}})
        EXPECT_FALSE(m.Walkable(x, z)) << x << ", " << z;
}

TEST(MapRuntime, CellCenterSitsOnTheFloor) {
    MapData m = Grid({-1, 2});
    EXPECT_EQ(m.CellCenter(0, 0), glm::vec3(-0.75f, 0, 2.25f));
    EXPECT_EQ(m.CellCenter(3, 2), glm::vec3(0.75f, 0, 3.25f));
    EXPECT_EQ(m.CellCenter(-1, 5), glm::vec3(-1.25f, 0, 4.75f));   // outside the grid, still y = 0
    GridCell c = m.CellOf(m.CellCenter(2, 1));
    EXPECT_EQ(c, (GridCell{2, 1}));
}

TEST(MapRuntime, IndoorNeedsAListedRoomThatIsNotOutdoor) {
    MapData m = Grid();
    struct Case {
        glm::vec3 p;
        bool indoor;
    };
    for (auto [p, indoor] : {Case{{0.2f, 0, 0.2f}, true},   // room 1
                             {{1.2f, 0, 0.2f}, false},      // grid value 0, whatever entry 0 says
                             {{1.7f, 0, 0.2f}, false},      // room 3 is outdoor
                             {{1.7f, 0, 0.7f}, false},      // 9: no such room
                             {{-3.0f, 0, 0.2f}, false}})    // off the grid
        EXPECT_EQ(m.Indoor(p), indoor) << p.x << ", " << p.z;
}

TEST(MapRuntime, ShortGridsAnswerAsOutside) {
    // a grid whose arrays were cut short must not be read past their end
    MapData m = Grid();
    m.roomGrid.resize(5);
    m.walkGrid.resize(5);
    EXPECT_EQ(m.RoomAt({1.7f, 0, 1.2f}), 0);
    EXPECT_FALSE(m.Walkable(3, 2));
    EXPECT_TRUE(m.Walkable(0, 1));
}
