/*
 * Runs the spawn builder over many seeds and checks rules that must hold whichever spots are
 * drawn, rather than expecting one fixed layout. Build takes a map and a round and fills the enemy
 * and hostage lists passed to it; the tests then measure those lists against the map's grid, doors
 * and rooms. Each test gets a new fixture house, so it may change the map before building. Helpers
 * such as DeepRoom, PickRoom and Make are also called directly with a seeded Rng.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "FixtureHouse.h"
#include "game/core/Deployment.h"
#include "game/core/Round.h"
#include "game/world/DoorController.h"
#include "support/TestSupport.h"

namespace {
Round Shuffled(int seed) { return Round::FromSeed("fixture", seed, true); }

// Exact comparison is enough: the house's authored spots lie on whole metres and drawn ones on the
// centres of 0.25 m cells, so the two can't coincide.
bool Authored(const MapRuntime& map, glm::vec3 p) {
    for (const auto& e : map.enemies)
        if (e.pos == p) return true;
    for (const auto& h : map.hostages)
        if (h.pos == p) return true;
    return false;
}

float Plan(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

class DeploymentTest : public ::testing::Test {
protected:
    void SetUp() override { map = fixture::BuildHouse(scene); }
    Scene scene{"Deploy"};
    MapRuntime* map = nullptr;
    std::vector<EnemySpawn> enemies;
    std::vector<HostageSpawn> hostages;
};
}   // namespace

TEST_F(DeploymentTest, UnshuffledRoundUsesTheAuthoredSpawns) {
    // The leftover entries show that Build replaces the lists instead of adding to them.
    enemies.resize(9);
    hostages.resize(3);
    Deployment::Build(*map, Round::FromSeed("fixture", 42, false), enemies, hostages);
    ASSERT_EQ(enemies.size(), map->enemies.size());
    for (size_t i = 0; i < enemies.size(); ++i) {
        EXPECT_EQ(enemies[i].pos, map->enemies[i].pos);
        EXPECT_EQ(enemies[i].kind, map->enemies[i].kind);
        EXPECT_EQ(enemies[i].route, map->enemies[i].route);
    }
    ASSERT_EQ(hostages.size(), 1u);
    EXPECT_EQ(hostages[0].pos, map->hostages[0].pos);
}

TEST_F(DeploymentTest, SameSeedSameLists) {
    int differing = 0;
    // The largest seed still leaves room for seed + 1 below, which reaches the greatest 32-bit int
    // without overflowing.
    for (int seed : {1, 7, 1234, 99999, 2147483646}) {
        std::vector<EnemySpawn> e2;
        std::vector<HostageSpawn> h2;
        Deployment::Build(*map, Shuffled(seed), enemies, hostages);
        Deployment::Build(*map, Shuffled(seed), e2, h2);
        ASSERT_EQ(enemies.size(), e2.size()) << seed;
        for (size_t i = 0; i < enemies.size(); ++i) {
            EXPECT_EQ(enemies[i].pos, e2[i].pos);
            EXPECT_EQ(enemies[i].yaw, e2[i].yaw);
            EXPECT_EQ(enemies[i].kind, e2[i].kind);
            EXPECT_EQ(enemies[i].post, e2[i].post);
            EXPECT_EQ(enemies[i].look, e2[i].look);
        }
        ASSERT_EQ(hostages.size(), h2.size());
        for (size_t i = 0; i < hostages.size(); ++i) EXPECT_EQ(hostages[i].pos, h2[i].pos);
        Deployment::Build(*map, Shuffled(seed + 1), e2, h2);
        // Two seeds count as different if the list length, the first hostile or the last one
        // differs. One of the five pairs may still agree.
        differing += e2.size() != enemies.size() || e2[0].pos != enemies[0].pos || e2.back().pos != enemies.back().pos;
    }
    EXPECT_GE(differing, 4);
}

TEST_F(DeploymentTest, GeneratedSpawnsKeepTheirDistance) {
    int generated = 0, moved = 0;
    for (int seed = 1; seed <= 300; ++seed) {
        Deployment::Build(*map, Shuffled(seed), enemies, hostages);
        EXPECT_GE(enemies.size(), 3u);
        EXPECT_LE(enemies.size(), map->enemies.size() + 3);
        std::vector<glm::vec3> placed;
        // Hostages go in first, so an index below hostages.size() marks a moved hostage and the
        // rest are hostiles.
        for (const auto& h : hostages) placed.push_back(h.pos);
        for (const auto& e : enemies) placed.push_back(e.pos);
        for (size_t i = 0; i < placed.size(); ++i) {
            glm::vec3 p = placed[i];
            // Authored spots are exempt from the checks but stay in the list, so drawn spots must
            // keep their distance from them too.
            if (Authored(*map, p)) continue;
            (i < hostages.size() ? moved : generated) += 1;
            EXPECT_GE(glm::distance(p, map->playerSpawn), 6.0f) << seed;
            EXPECT_EQ(p.y, 0.0f);
            for (size_t j = 0; j < placed.size(); ++j) {
                if (j == i) continue;
                EXPECT_GE(glm::distance(p, placed[j]), 1.1f) << seed;
            }
            for (const auto* d : map->doors) EXPECT_GE(Plan(p, d->Center()), 1.1f) << seed;
            MapRuntime::Cell c = map->CellOf(p);
            EXPECT_EQ(map->CellCenter(c.x, c.z), p);
            EXPECT_TRUE(Deployment::Clear(*map, c));
            int room = map->RoomAt(p);
            EXPECT_GT(room, 0);
            EXPECT_FALSE(map->rooms[room].outdoor);
            EXPECT_NE(map->rooms[room].label, "CLOSET");   // no 3 × 3 block there away from its door
        }
        for (const auto& e : enemies) {
            EXPECT_GE(e.look, 0);
            EXPECT_LT(e.look, 5);
            if (!Authored(*map, e.pos)) {
                EXPECT_TRUE(e.post == EnemyPost::Ambush || e.post == EnemyPost::Stand);
                EXPECT_TRUE(e.route.empty());
            }
        }
    }
    // These totals prove that the checks above met enough drawn spots; with authored spots alone
    // the loop would pass without testing anything.
    EXPECT_GT(generated, 300);
    EXPECT_GT(moved, 60);
}

TEST_F(DeploymentTest, EveryHostageRoomGetsAGuard) {
    // With no authored hostiles the target is 3 and nothing is trimmed, so the guards stay.
    map->enemies.clear();
    // One hostage starts in the bedroom, the other in the hall. A move can change the room, so the
    // guard is looked for at the built position.
    map->hostages = {{{12, 0, 11}, 0}, {{7, 0, 10}, 0}};
    for (int seed = 1; seed <= 200; ++seed) {
        Deployment::Build(*map, Shuffled(seed), enemies, hostages);
        EXPECT_EQ(enemies.size(), 3u) << seed;
        for (const auto& h : hostages) EXPECT_GE(Deployment::CountIn(*map, enemies, map->RoomAt(h.pos)), 1) << seed;
    }
}

TEST_F(DeploymentTest, TargetNeverBelowThree) {
    map->enemies.resize(2);
    for (int seed = 1; seed <= 200; ++seed) {
        Deployment::Build(*map, Shuffled(seed), enemies, hostages);
        EXPECT_GE(enemies.size(), 3u) << seed;
        EXPECT_LE(enemies.size(), 5u) << seed;   // 2 + 2 and one more at most
    }
}

TEST_F(DeploymentTest, FailedHostageMoveKeepsTheAuthoredSpot) {
    // The hall lies too near the spawn (5 m < 0.45 × 14.4 m) and the far nook is too small
    // (3 m² < 4 m²): there is no deep room to move a hostage to.
    Scene s{"Small"};
    fixture::HouseBuilder b(s, 16, 6);
    b.Room("YARD", true, {{0, 0, 3, 6}});
    b.Room("HALL", false, {{3, 0, 6, 6}});
    b.Room("NOOK", false, {{14.5f, 0, 1.5f, 2}});
    MapRuntime* m = b.Bake();
    m->playerSpawn = {1, 0, 3};
    m->hostages = {{{6, 0, 3}, 45}};
    // Room 0 is the outside, so 2 is the hall (6 × 6 m) and 3 the nook.
    EXPECT_EQ(Deployment::Area(m->rooms[2]), 36.0f);
    Rng g(1);
    // 0, the outside, stands for no room found.
    EXPECT_EQ(Deployment::DeepRoom(*m, g), 0);
    // Only the rectangle changes and the grid is not baked again, so DeepRoom must be taking the
    // size from the rectangles.
    m->rooms[3].rects[0].height = 3;   // a 4.5 m² nook is deep enough
    EXPECT_EQ(Deployment::DeepRoom(*m, g), 3);
    // Set back before building, or the nook would qualify and the hostage could move there.
    m->rooms[3].rects[0].height = 2;
    for (int seed = 1; seed <= 50; ++seed) {
        Deployment::Build(*m, Shuffled(seed), enemies, hostages);
        ASSERT_EQ(hostages.size(), 1u);
        EXPECT_EQ(hostages[0].pos, glm::vec3(6, 0, 3));
        EXPECT_EQ(hostages[0].yaw, 45.0f);
    }
}

TEST_F(DeploymentTest, RoomQueries) {
    // Closet: every cell away from its door touches a wall.
    for (int z = 0; z < map->gridH; ++z)
        for (int x = 0; x < map->gridW; ++x) {
            glm::vec3 c = map->CellCenter(x, z);
            // Room 5 is the closet and doors[4] its door. Cells near the door are left out because
            // the opening makes wall cells walkable.
            if (map->RoomAt(c) == 5 && Plan(c, map->doors[4]->Center()) >= 1.1f) {
                EXPECT_FALSE(Deployment::Clear(*map, {x, z}));
            }
        }
    EXPECT_FALSE(Deployment::Clear(*map, {0, 0}));
    EXPECT_TRUE(Deployment::Clear(*map, map->CellOf({7, 0, 6})));
    EXPECT_EQ(Deployment::Area(map->rooms[6]), 4 * 9 + 3 * 3.0f);
    EXPECT_EQ(Deployment::CountIn(*map, map->enemies, 3), 1);
    EXPECT_EQ(Deployment::Flat({1, 2, 3}), glm::vec3(1, 0, 3));
    // D3 between kitchen (3) and bedroom (4), its leaf along +x.
    EXPECT_TRUE(Deployment::Opens(*map, *map->doors[3], 3));
    EXPECT_TRUE(Deployment::Opens(*map, *map->doors[3], 4));
    EXPECT_FALSE(Deployment::Opens(*map, *map->doors[3], 2));
    // PickRoom never gives the yard (outdoor, and the spawn's room) and favours empty rooms.
    Rng g(3);
    int picks[7] = {};
    std::vector<EnemySpawn> two(2);
    two[0].pos = two[1].pos = {13, 0, 2};   // two in the kitchen
    for (int i = 0; i < 3000; ++i) ++picks[Deployment::PickRoom(*map, two, g)];
    EXPECT_EQ(picks[0] + picks[1], 0);
    // Kitchen and bedroom are both 36 m², so size does not explain the gap between them.
    EXPECT_LT(picks[3], picks[4] / 5);
}

TEST_F(DeploymentTest, NewHostilesMostlyFaceADoorIntoTheirRoom) {
    Rng g(11);
    int facing = 0;
    glm::vec3 p = map->CellCenter(map->CellOf({12, 0, 9}).x, map->CellOf({12, 0, 9}).z);   // bedroom
    for (int i = 0; i < 400; ++i) {
        EnemySpawn e = Deployment::Make(*map, p, g);
        // The nearest door into the bedroom is D2 at (10, 9); D3 and D5 lie farther.
        float toD2 = glm::degrees(std::atan2(10 - p.x, 9 - p.z));
        // The remainder brings the difference into −180 to 180, so a yaw of 267 against −93 gives
        // 0 and not 360.
        float off = std::fabs(std::remainder(e.yaw - toD2, 360.0f));
        facing += off <= 20.0f;
    }
    // Over 400 draws this accepts roughly 272 to 328 facing the door.
    EXPECT_NEAR(facing / 400.0, 0.75, 0.07);
}
