// Smoke: how a cloud spreads (through its room, through open doorways by path distance), grows
// and thins, and how it stops sight lines and the vision fan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "VisionFixture.h"
#include "engine/scene/Time.h"
#include "game/world/SmokeField.h"

namespace {
/// One open room of w × h cells of 0.25 m, origin at (0, 0), no sight test.
MapData OpenFloor(int w, int h) {
    MapData m;
    m.gridW = w;
    m.gridH = h;
    m.roomGrid.assign(static_cast<size_t>(w * h), 1);
    m.walkGrid.assign(m.roomGrid.size(), 0);
    RoomInfo outside, room;
    outside.outdoor = true;
    m.rooms = {outside, room};
    return m;
}

bool Covers(const SmokeField::Cloud& c, size_t cell) {
    return std::find(c.cells.begin(), c.cells.end(), static_cast<int>(cell)) != c.cells.end();
}
}   // namespace

TEST(SmokeField, SpreadGrowsHoldsAndShrinks) {
    struct Case {
        float age, radius;
    };
    for (auto [age, radius] :
         {Case{0, 0.6f}, {1.25f, 2.55f}, {2.5f, 3.2f}, {10, 3.2f}, {17, 3.2f}, {19.5f, 1.6f}, {22, 0}, {30, 0}})
        EXPECT_NEAR(SmokeField::Spread(age), radius, 1e-5f) << "age " << age;
}

TEST(SmokeField, AnyStaysFalseUntilTheNextTickAndTheCloudLivesTwentyTwoSeconds) {
    MapData m = OpenFloor(64, 64);
    SmokeField smoke(&m, nullptr);
    smoke.Add({8, 0, 8});
    EXPECT_EQ(smoke.CloudCount(), 1);
    EXPECT_FALSE(smoke.Any());
    EXPECT_EQ(smoke.CloudAt(0).active, 0);
    glm::vec3 p;
    int active = -1;
    EXPECT_FALSE(smoke.Sample(0, p, active));
    EXPECT_EQ(active, 0);

    smoke.Tick(0.02f);
    EXPECT_TRUE(smoke.Any());
    const SmokeField::Cloud& c = smoke.CloudAt(0);
    ASSERT_GT(c.active, 0);
    EXPECT_TRUE(std::is_sorted(c.dist.begin(), c.dist.end()));
    EXPECT_LE(c.dist.back(), SmokeField::MaxRadius);
    for (int i = 0; i < 20; ++i) {   // samples lie in an active cell's square
        ASSERT_TRUE(smoke.Sample(0, p, active));
        EXPECT_EQ(p.y, 0);
        GridCell cell = m.CellOf(p);
        size_t index = m.Index(cell.x, cell.z);
        EXPECT_TRUE(std::find(c.cells.begin(), c.cells.begin() + c.active, static_cast<int>(index)) !=
                    c.cells.begin() + c.active);
    }
    // the grid holds exactly the active cells
    int marked = 0;
    for (uint8_t v : smoke.Grid()) marked += v;
    EXPECT_EQ(marked, c.active);

    for (int i = 0; i < 2199; ++i) smoke.Tick(0.01f);   // 22.01 s in all
    EXPECT_EQ(smoke.CloudCount(), 0);
    EXPECT_FALSE(smoke.Any());
    EXPECT_EQ(std::count(smoke.Grid().begin(), smoke.Grid().end(), 1), 0);
}

TEST(SmokeField, CloudFillsByPathDistanceWithinItsRadius) {
    MapData m = OpenFloor(64, 64);
    SmokeField smoke(&m, nullptr);
    smoke.Add({8, 0, 8});
    smoke.Tick(3);   // full size
    const SmokeField::Cloud& c = smoke.CloudAt(0);
    EXPECT_EQ(c.active, static_cast<int>(c.cells.size()));
    EXPECT_EQ(c.cells.front(), static_cast<int>(m.Index(32, 32)));
    EXPECT_EQ(c.dist.front(), 0);
    // 2.5 m along a row is reached, 3.5 m is not
    EXPECT_TRUE(Covers(c, m.Index(32 + 10, 32)));
    EXPECT_FALSE(Covers(c, m.Index(32 + 14, 32)));
    // a point off the grid pops at the nearest edge cell
    SmokeField edge(&m, nullptr);
    edge.Add({-5, 0, 8});
    EXPECT_EQ(edge.CloudAt(0).cells.front(), static_cast<int>(m.Index(0, 32)));
}

TEST_F(VisionFixture, SmokeStaysBehindAClosedDoorAndPassesAnOpenOneAsFarAsItsPathAllows) {
    Step();                               // gathers the doors' segments
    const glm::vec3 pop{2.8f, 0, 5.0f};   // in the hall, 1.2 m from the door to the lounge
    auto loungeCells = [&](const SmokeField::Cloud& c) {
        int n = 0;
        for (int cell : c.cells) n += map->roomGrid[static_cast<size_t>(cell)] == Lounge ? 1 : 0;
        return n;
    };
    vision->Smoke->Add(pop);
    EXPECT_EQ(loungeCells(vision->Smoke->CloudAt(0)), 0) << "smoke went through a closed door";

    OpenDoor(1);
    Step();
    vision->Smoke->Add(pop);
    const SmokeField::Cloud& c = vision->Smoke->CloudAt(1);
    EXPECT_GT(loungeCells(c), 10) << "smoke should pour through the open doorway";
    // 2.6 m straight through the doorway is within the path radius; 3.4 m is not
    GridCell near = map->CellOf({pop.x + 2.6f, 0, pop.z});
    GridCell far = map->CellOf({pop.x + 3.4f, 0, pop.z});
    EXPECT_TRUE(Covers(c, map->Index(near.x, near.z)));
    EXPECT_FALSE(Covers(c, map->Index(far.x, far.z)));
    // a lounge cell behind the wall, near in a straight line but far by the doorway, stays clear
    GridCell behind = map->CellOf({4.3f, 0, 2.6f});
    EXPECT_FALSE(Covers(c, map->Index(behind.x, behind.z)));
    GridCell hallSide = map->CellOf({2.8f, 0, 2.4f});
    EXPECT_TRUE(Covers(c, map->Index(hallSide.x, hallSide.z)));
}

TEST(SmokeMarch, StopsAtTheFirstSmokeCellBeyondReach) {
    // smoke from x = 2 m on
    const int w = 40, h = 20;
    std::vector<uint8_t> grid(w * h, 0);
    for (int z = 0; z < h; ++z)
        for (int x = 8; x < w; ++x) grid[x + z * w] = 1;
    auto run = [&](glm::vec2 from, glm::vec2 dir, float max, float reach) {
        return SmokeMarch::Run(grid.data(), w, h, {0, 0}, 0.25f, from, dir, max, reach);
    };
    EXPECT_NEAR(run({0.1f, 1.3f}, {1, 0}, 24, 0.9f), 1.9f, 1e-5f);
    EXPECT_NEAR(run({0.1f, 1.3f}, {0.6f, 0.8f}, 24, 0.9f), 1.9f / 0.6f, 1e-4f);
    EXPECT_NEAR(run({0.1f, 1.3f}, {1, 0}, 1.5f, 0.9f), 1.5f, 1e-6f) << "short of the smoke";
    EXPECT_EQ(run({0.1f, 1.3f}, {-1, 0}, 24, 0.9f), 24) << "away from it";
    // inside the smoke the ray still goes `reach`
    EXPECT_NEAR(run({5.1f, 1.3f}, {1, 0}, 24, 0.9f), 0.9f, 1e-6f);
    EXPECT_NEAR(run({5.1f, 1.3f}, {0, 1}, 24, 0.9f), 0.9f, 1e-6f);
    EXPECT_NEAR(run({5.1f, 1.3f}, {1, 0}, 0.5f, 0.9f), 0.5f, 1e-6f);
}

TEST(SmokeField, ShortSightLinesAreNeverBlockedLongOnesThroughSmokeAre) {
    MapData m = OpenFloor(64, 32);
    SmokeField smoke(&m, nullptr);
    EXPECT_FALSE(smoke.Blocks({2, 4}, {14, 4})) << "no smoke yet";
    smoke.Add({8, 0, 4});
    smoke.Tick(3);
    EXPECT_FALSE(smoke.Blocks({7.4f, 4}, {8.6f, 4})) << "1.2 m through dense smoke";
    EXPECT_FALSE(smoke.Blocks({7.375f, 4}, {8.625f, 4})) << "1.25 m";
    EXPECT_TRUE(smoke.Blocks({6.5f, 4}, {9.5f, 4})) << "3 m across the middle";
    EXPECT_TRUE(smoke.Blocks({1, 4}, {15, 4}));
    EXPECT_FALSE(smoke.Blocks({1, 0.2f}, {15, 0.2f})) << "past the cloud";
    // a target standing just inside the cloud's edge is still seen (the line ends 0.35 m early)
    const SmokeField::Cloud& c = smoke.CloudAt(0);
    float edge = 4.0f;
    for (size_t i = 0; i < c.cells.size(); ++i)
        if (c.cells[i] / m.gridW == 16) edge = std::min(edge, m.CellCenter(c.cells[i] % m.gridW, 16).x - 0.125f);
    EXPECT_FALSE(smoke.Blocks({1, 4.1f}, {edge + 0.2f, 4.1f}));
}

TEST_F(VisionFixture, InsideACloudEveryRayEndsAtReach) {
    const glm::vec2 eye{8, 5};
    Look(eye, {1, 0});
    vision->Smoke->Add({eye.x, 0, eye.y});
    StepFor(3);
    const VisibilityJob& job = vision->Job();
    ASSERT_FALSE(job.Hits.empty());
    for (const glm::vec3& h : job.Hits) ASSERT_NEAR(h.z, SmokeField::Reach, 1e-5f);
    // the smoke clears with time and the walls stop the rays again
    StepFor(20);
    float longest = 0;
    for (const glm::vec3& h : vision->Job().Hits) longest = std::max(longest, h.z);
    EXPECT_GT(longest, 3.5f);
}
