// The debug views draw what the house holds: every blocked walk cell once, every sight segment
// and door leaf, every room with its label, the hostiles' paths; a later system's view is one
// registration.
#include "game/presentation/DebugViews.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../core/FixtureHouse.h"
#include "engine/render/LineBatch.h"
#include "engine/scene/Scene.h"
#include "game/actors/EnemyBrain.h"
#include "game/core/Game.h"

namespace {
// Shared state for the view tests: the fixture house and one LineBatch that every canvas draws
// into. The built-in views must be registered before DrawView can find them by name.
struct Views : ::testing::Test {
    Views() {
        DebugViews::RegisterBuiltIn();
        map = fixture::BuildHouse(scene);
        lines = scene.CreateNode("Lines")->AddComponent<LineBatch>();
    }
    // Clears the batch first, so the segment counts after a DrawView belong to that view alone.
    // The canvas before it loses its lines, but keeps its own texts.
    DebugCanvas Canvas() {
        lines->Clear();
        DebugCanvas c(lines);
        c.map = map;
        c.scene = &scene;
        return c;
    }
    Scene scene{"Views"};
    MapRuntime* map = nullptr;
    LineBatch* lines = nullptr;
};
}   // namespace

TEST_F(Views, WalkCoversEveryBlockedCellOnceBesideTheGridLines) {
    DebugCanvas c = Canvas();
    ASSERT_TRUE(DebugViews::DrawView("walk", c));
    int blocked = 0;
    for (int z = 0; z < map->gridH; ++z)
        for (int x = 0; x < map->gridW; ++x) blocked += !map->Walkable(x, z);
    ASSERT_GT(blocked, 0);
    // A grid of W by H cells has W + 1 lines one way and H + 1 the other. They are drawn first, so
    // the blocked runs start at this index; a 10 by 8 grid would put them from segment 11 + 9 = 20
    // on.
    size_t gridLines = static_cast<size_t>(map->gridW) + 1 + static_cast<size_t>(map->gridH) + 1;
    ASSERT_GT(lines->Segments().size(), gridLines);
    float covered = 0;
    for (size_t i = gridLines; i < lines->Segments().size(); ++i) {
        const auto& s = lines->Segments()[i];
        EXPECT_FLOAT_EQ(s.a.z, s.b.z) << "runs go along a row";
        // Neighbouring blocked cells are merged into one run, so cells are counted by length: a
        // run of 0.75 with cells of 0.25 covers three.
        covered += std::abs(s.b.x - s.a.x) / map->cellSize;
    }
    EXPECT_NEAR(covered, static_cast<float>(blocked), 0.01f);
}

TEST_F(Views, SightAndRoomsDrawTheMapsSegmentsDoorsAndRooms) {
    DebugCanvas sight = Canvas();
    ASSERT_TRUE(DebugViews::DrawView("sight", sight));
    EXPECT_EQ(lines->Segments().size(), map->visionSegments.size() + map->doors.size());
    EXPECT_EQ(sight.Texts().size(), map->doors.size());   // one label per door

    DebugCanvas rooms = Canvas();
    ASSERT_TRUE(DebugViews::DrawView("rooms", rooms));
    ASSERT_EQ(rooms.Texts().size(), map->rooms.size() - 1);   // every room but "outside"
    // Room 0 is the outside and gets no label, so the first text belongs to room 1.
    EXPECT_NE(rooms.Texts()[0].text.find(map->rooms[1].id), std::string::npos);
    // An unknown name is reported by the return value.
    EXPECT_FALSE(DebugViews::DrawView("nowhere", rooms));
}

TEST_F(Views, ALaterViewIsOneRegistration) {
    int drawn = 0;
    DebugViews::Register("test.nav", [&](DebugCanvas& c) {
        ++drawn;
        c.Line({0, 0, 0}, {1, 0, 0}, {1, 1, 1, 1});
    });
    auto known = DebugViews::Known();
    EXPECT_NE(std::find(known.begin(), known.end(), "test.nav"), known.end());
    DebugCanvas c = Canvas();
    EXPECT_TRUE(DebugViews::DrawView("test.nav", c));
    EXPECT_EQ(drawn, 1);
    // The callback's single line is all the batch holds, since Canvas() emptied it just before.
    EXPECT_EQ(lines->Segments().size(), 1u);
}

TEST_F(Views, NavDrawsWhatEachLivingHostileHasStillToWalk) {
    // A first pass without hostiles gives the number of segments for the blocked cells; what the
    // walker adds is measured from there.
    DebugCanvas bare = Canvas();
    ASSERT_TRUE(DebugViews::DrawView("nav", bare));
    const size_t blockedRuns = lines->Segments().size();
    ASSERT_GT(blockedRuns, 0u);
    EXPECT_TRUE(bare.Texts().empty()) << "no hostiles, nothing but the blocked cells";

    auto* walker = scene.CreateNode("Walker")->AddComponent<EnemyBrain>();
    walker->GetNode().SetPosition({1, 0, 1});
    walker->state = EnemyBrain::State::Investigate;
    walker->path = {{1.5f, 0, 1}, {2.5f, 0, 1}, {2.5f, 0, 2.5f}};
    // Index 1 of three waypoints leaves two to walk, the ones at x = 2.5.
    walker->pathIndex = 1;   // the first waypoint is behind it
    walker->hasGoal = true;
    auto* dead = scene.CreateNode("Dead")->AddComponent<EnemyBrain>();
    dead->state = EnemyBrain::State::Dead;
    // The dead hostile gets the same path and goal, so its state alone can be what keeps it out of
    // the view.
    dead->path = walker->path;
    dead->hasGoal = true;
    Game::Enemies = {walker, dead};

    DebugCanvas c = Canvas();
    ASSERT_TRUE(DebugViews::DrawView("nav", c));
    // The list is global and holds pointers into this test's scene, so it is emptied before an
    // assertion can leave the test early.
    Game::Enemies.clear();
    // per waypoint still ahead: the leg to it and a cross; the goal's ring of eight
    ASSERT_EQ(lines->Segments().size(), blockedRuns + 2 * 3 + 8);
    // The path's segments follow the blocked runs. With a leg and two strokes of a cross per
    // waypoint, 2 x 3 + 8 makes 14 more.
    const auto& firstLeg = lines->Segments()[blockedRuns];
    EXPECT_FLOAT_EQ(firstLeg.a.x, 1);
    EXPECT_FLOAT_EQ(firstLeg.b.x, 2.5f) << "the leg runs from the hostile to its next waypoint";
    ASSERT_EQ(c.Texts().size(), 1u) << "the dead one is left out";
    EXPECT_NE(c.Texts()[0].text.find(EnemyBrain::StateName(EnemyBrain::State::Investigate)), std::string::npos);
    // The label carries the path index and the path's length.
    EXPECT_NE(c.Texts()[0].text.find("1/3"), std::string::npos);
}
