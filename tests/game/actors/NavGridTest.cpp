// Walking paths on small walk grids drawn as text: '#' blocked, '.' open; the first line is the
// highest z, so the picture reads like the plan seen from above.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "game/actors/NavGrid.h"
#include "game/world/MapRuntime.h"

namespace {
MapData Grid(const std::vector<std::string>& rows, float cell = 0.25f) {
    MapData m;
    m.cellSize = cell;
    m.gridH = static_cast<int>(rows.size());
    m.gridW = static_cast<int>(rows.front().size());
    m.walkGrid.assign(static_cast<size_t>(m.gridW * m.gridH), 0);
    m.roomGrid.assign(m.walkGrid.size(), 1);
    for (int z = 0; z < m.gridH; ++z)
        for (int x = 0; x < m.gridW; ++x) m.walkGrid[m.Index(x, z)] = rows[m.gridH - 1 - z][x] == '#' ? 1 : 0;
    return m;
}

std::vector<glm::vec3> Path(const MapData& m, GridCell from, GridCell to, bool* ok = nullptr) {
    std::vector<glm::vec3> path;
    bool found = NavGrid::FindPath(m, m.CellCenter(from.x, from.z), m.CellCenter(to.x, to.z), path);
    if (ok) *ok = found;
    return path;
}
}   // namespace

TEST(NavGrid, SameCellGivesThatCellCentre) {
    MapData m = Grid({"....", "....", "...."});
    std::vector<glm::vec3> path;
    ASSERT_TRUE(NavGrid::FindPath(m, {0.30f, 1, 0.30f}, {0.45f, 0, 0.26f}, path));
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0], m.CellCenter(1, 1));
}

TEST(NavGrid, GoalInAWallMovesToTheNearestOpenCellScanningFromTheLowestRow) {
    // the goal (2, 2) is blocked; on its ring of radius 1 the open cells are (3, 1) in the lowest
    // row and (1, 2) to its left: rows come first, so (3, 1) wins
    MapData m = Grid({".......", ".#####.", ".#...#.", ".#...#.",
                      "..###..",   // z = 2
                      ".##....",   // z = 1
                      "......."});
    EXPECT_EQ(NavGrid::NearestOpen(m, {2, 2}), (GridCell{3, 1}));
    EXPECT_EQ(NavGrid::NearestOpen(m, {4, 4}), (GridCell{4, 4}));   // open: itself
    bool ok = false;
    auto path = Path(m, {6, 0}, {2, 2}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(path.back(), m.CellCenter(3, 1));
    // nothing open within nine cells: no path
    MapData solid = Grid(std::vector<std::string>(21, std::string(21, '#')));
    solid.walkGrid[solid.Index(0, 0)] = 0;
    EXPECT_EQ(NavGrid::NearestOpen(solid, {20, 20}), (GridCell{20, 20}));
    EXPECT_TRUE(Path(solid, {0, 0}, {20, 20}).empty());
}

TEST(NavGrid, DiagonalSqueezeIsNoPassageAndIsAnsweredWithoutASearch) {
    MapData m = Grid({"..#...", "..#...",
                      "...#..",   // the two halves touch only at a corner
                      "...#..", "...#.."});
    // (2, 2) and (3, 3) touch diagonally with (2, 3) and (3, 2) blocked
    int64_t before = NavGrid::Searches();
    bool ok = true;
    auto path = Path(m, {0, 0}, {5, 4}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(NavGrid::Connected(m, {2, 2}, {3, 3}));
    EXPECT_EQ(NavGrid::Searches(), before) << "an unreachable goal needs no search";

    // opening a side cell joins the halves; the regions follow the changed grid
    m.walkGrid[m.Index(2, 2 + 1)] = 0;
    path = Path(m, {0, 0}, {5, 4}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(NavGrid::Searches(), before + 1);
    EXPECT_EQ(path.front(), m.CellCenter(0, 0));
    EXPECT_EQ(path.back(), m.CellCenter(5, 4));
    // closing it again cuts them apart again
    m.walkGrid[m.Index(2, 3)] = 1;
    EXPECT_TRUE(Path(m, {0, 0}, {5, 4}).empty());
    EXPECT_EQ(NavGrid::Searches(), before + 1);
}

TEST(NavGrid, StraightCorridorSmoothsToItsEnds) {
    MapData m = Grid({"##########", "..........", "##########"});
    auto path = Path(m, {0, 1}, {9, 1});
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0], m.CellCenter(0, 1));
    EXPECT_EQ(path[1], m.CellCenter(9, 1));
}

TEST(NavGrid, OneCornerKeepsOneCornerPoint) {
    // along the bottom corridor, then up the right one
    MapData m = Grid({"#######.", "#######.", "#######.", "........"});
    auto path = Path(m, {0, 0}, {7, 3});
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[0], m.CellCenter(0, 0));
    EXPECT_EQ(path[1], m.CellCenter(7, 0));   // the last centre the start sees in a straight walk
    EXPECT_EQ(path[2], m.CellCenter(7, 3));
    // every leg of the smoothed path is walkable
    for (size_t i = 1; i < path.size(); ++i) EXPECT_TRUE(NavGrid::Clear(m, path[i - 1], path[i]));
}

TEST(NavGrid, PathsGoAroundBlocksAndNeverCutCorners) {
    MapData m = Grid({"..........", "..######..", "..#....#..", "..#.##.#..", "..#.#..#..", "....#....."});
    bool ok = false;
    auto path = Path(m, {0, 0}, {5, 1}, &ok);
    ASSERT_TRUE(ok);
    for (size_t i = 1; i < path.size(); ++i)
        EXPECT_TRUE(NavGrid::Clear(m, path[i - 1], path[i])) << "leg " << i << " crosses a blocked cell";
    EXPECT_EQ(path.back(), m.CellCenter(5, 1));
}

TEST(NavGrid, ClearTestsThePointsBetweenTheEnds) {
    MapData m = Grid({"....", ".#..", "...."});
    // the ends may sit on blocked cells; the points between may not
    EXPECT_TRUE(NavGrid::Clear(m, m.CellCenter(1, 1), m.CellCenter(1, 1)));
    EXPECT_TRUE(NavGrid::Clear(m, m.CellCenter(1, 1), m.CellCenter(2, 1)));
    EXPECT_FALSE(NavGrid::Clear(m, m.CellCenter(0, 1), m.CellCenter(3, 1)));
    EXPECT_TRUE(NavGrid::Clear(m, m.CellCenter(0, 0), m.CellCenter(3, 0)));
}

TEST(NavGrid, HeapPopsInKeyOrderAndDropsPushesWhenFull) {
    MapData m = Grid({"........", "........"});
    NavGrid::Ensure(m);
    while (NavGrid::HeapCount() > 0) NavGrid::Pop();
    std::mt19937 rng(7);
    for (int i = 0; i < 24; ++i) {   // 16 cells + 8: full at 24
        int key = static_cast<int>(rng() % 50);
        NavGrid::Push(key * 100 + i, key);
    }
    NavGrid::Push(-1, -1);   // dropped: the heap is full
    ASSERT_EQ(NavGrid::HeapCount(), 24);
    int last = -1;
    while (NavGrid::HeapCount() > 0) {
        int item = NavGrid::Pop();
        ASSERT_GE(item, 0) << "a push into a full heap must be dropped";
        EXPECT_GE(item / 100, last);
        last = item / 100;
    }
}
