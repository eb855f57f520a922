// The authored houses and the mission catalog, baked and checked the way a build does it, plus
// what a playable operation needs beyond the baker's own checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HouseBaker.h"
#include "MissionSync.h"
#include "engine/scene/Scene.h"
#include "game/core/Round.h"
#include "game/world/DoorController.h"
#include "game/world/MapRuntime.h"
#include "nlohmann/json.hpp"

namespace fs = std::filesystem;

namespace {
std::string ContentDir() { return std::string(QB_SOURCE_DIR) + "/content"; }

std::vector<std::string> HouseFiles() {
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(ContentDir() + "/houses"))
        if (e.path().extension() == ".json") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Baked {
    HouseSource source;
    BakedHouse house;
};

const std::vector<Baked>& All() {
    static std::vector<Baked> all = [] {
        std::vector<Baked> out;
        for (auto& file : HouseFiles()) {
            Diagnostics d;
            Baked b;
            b.source = HouseReader::Load(file, d);
            b.house = HouseBaker::Bake(b.source, d);
            for (auto& e : d.errors) ADD_FAILURE() << e;
            out.push_back(std::move(b));
        }
        return out;
    }();
    return all;
}

const Baked* House(const std::string& id) {
    for (auto& b : All())
        if (b.house.map.mapId == id) return &b;
    return nullptr;
}

nlohmann::json Catalog() { return nlohmann::json::parse(Read(ContentDir() + "/missions.json")); }

/// The baked house as a scene holds it: the map description with its doors placed.
MapRuntime* Place(Scene& scene, const Baked& b) {
    MapRuntime* map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
    static_cast<MapData&>(*map) = b.house.map;
    for (const auto& d : b.house.doors) {
        Node* n = scene.CreateNode("Door");
        n->SetLocalPosition(d.hinge);
        n->SetLocalEuler({0, d.yaw, 0});
        auto* door = n->AddComponent<DoorController>();
        door->width = d.width;
        door->exterior = d.exterior;
        door->locked = d.locked;
        map->doors.push_back(door);
    }
    return map;
}
}   // namespace

TEST(HouseContent, EveryHouseBakesClean) {
    ASSERT_GE(All().size(), 9u);   // eight operations and the lobby
    for (auto& b : All()) EXPECT_FALSE(b.house.map.rooms.empty()) << b.source.file;
}

TEST(HouseContent, CatalogAgreesWithTheHouses) {
    std::vector<HouseSource> sources;
    for (auto& b : All()) sources.push_back(b.source);
    std::string text = Read(ContentDir() + "/missions.json");
    Diagnostics d;
    d.file = "missions.json";
    MissionSync::Sync(text, sources, false, d);
    for (auto& e : d.errors) ADD_FAILURE() << e;
}

TEST(HouseContent, OperationsGrowInSizeAndDifficulty) {
    // The catalog's order is the unlock chain: each operation holds more hostiles than the one
    // before it, never fewer rooms, and gives the player longer to clear it.
    auto missions = Catalog()["missions"];
    ASSERT_EQ(missions.size(), 8u);
    int lastRooms = 0, lastHostiles = 0;
    float lastPar = 0;
    for (auto& m : missions) {
        const Baked* b = House(m["id"]);
        ASSERT_TRUE(b) << m["id"];
        int rooms = m["rooms"], hostiles = m["hostiles"];
        EXPECT_GE(rooms, lastRooms) << m["id"];
        EXPECT_GT(hostiles, lastHostiles) << m["id"];
        EXPECT_GT(b->house.map.parTime, lastPar) << m["id"];
        EXPECT_GE(m["hostages"].get<int>(), 1) << m["id"];
        lastRooms = rooms;
        lastHostiles = hostiles;
        lastPar = b->house.map.parTime;
        EXPECT_EQ(b->house.bootstrap, "GameBootstrap");
        EXPECT_FALSE(m["briefEn"].get<std::string>().empty()) << m["id"];
        EXPECT_FALSE(m["briefKo"].get<std::string>().empty()) << m["id"];
    }
    EXPECT_GE(lastRooms, 13);
    EXPECT_GE(lastHostiles, 11);
    EXPECT_LE(missions[0]["rooms"].get<int>(), 5);
}

TEST(HouseContent, EveryOperationHasPatrolsAmbushesAndAWayInForReinforcements) {
    nlohmann::json catalog = Catalog();
    for (auto& m : catalog["missions"]) {
        const Baked* b = House(m["id"]);
        ASSERT_TRUE(b);
        const MapData& map = b->house.map;
        auto posted = [&](EnemyPost post) {
            return std::count_if(map.enemies.begin(), map.enemies.end(), [&](auto& e) { return e.post == post; });
        };
        EXPECT_GE(posted(EnemyPost::Patrol), 1) << map.mapId;
        EXPECT_GE(posted(EnemyPost::Ambush), 1) << map.mapId;
        for (auto& e : map.enemies) {
            if (e.post == EnemyPost::Patrol) {
                EXPECT_GE(e.route.size(), 2u) << map.mapId;
            }
        }
        // reinforcements walk in from outside the house, not out of a room the player has cleared
        EXPECT_FALSE(map.reinforce.empty()) << map.mapId;
        for (auto& p : map.reinforce) EXPECT_FALSE(map.Indoor(p)) << map.mapId << " " << p.x << ", " << p.z;
    }
}

TEST(HouseContent, HarderOperationsCanTrapMoreDoors) {
    // A shuffled round on hard arms min(3, candidates / 3) doors. The first operation is small
    // enough to play without traps; every later one can hide at least one, and the last three
    // three on hard. Easy always arms at most one.
    auto missions = Catalog()["missions"];
    for (size_t i = 0; i < missions.size(); ++i) {
        const Baked* b = House(missions[i]["id"]);
        ASSERT_TRUE(b);
        Scene scene{"Traps"};
        MapRuntime* map = Place(scene, *b);
        Round round = Round::FromSeed(map->mapId, 4447, true);
        size_t easy = round.RollTraps(*map, 0).size(), hard = round.RollTraps(*map, 2).size();
        EXPECT_LE(easy, 1u) << map->mapId;
        if (i >= 1) {
            EXPECT_GE(hard, 1u) << map->mapId;
        }
        if (i + 3 >= missions.size()) {
            EXPECT_EQ(hard, 3u) << map->mapId;
        }
        for (int32_t door : round.RollTraps(*map, 2)) {
            EXPECT_FALSE(map->doors[door]->exterior) << map->mapId;
            EXPECT_GE(glm::distance(map->doors[door]->Center(), map->playerSpawn), 5.0f) << map->mapId;
        }
    }
}

TEST(HouseContent, EveryOperationIsPlayable) {
    nlohmann::json catalog = Catalog();
    for (auto& m : catalog["missions"]) {
        const Baked* b = House(m["id"]);
        ASSERT_TRUE(b);
        const MapData& map = b->house.map;
        // the operator starts outside and a door leads in
        EXPECT_FALSE(map.Indoor(map.playerSpawn)) << map.mapId;
        EXPECT_TRUE(std::any_of(b->house.doors.begin(), b->house.doors.end(), [](auto& d) { return d.exterior; }))
            << map.mapId;
        // every indoor room has enough clearing samples to be cleared by looking at it
        for (auto& room : map.rooms) {
            if (room.outdoor) continue;
            EXPECT_GE(room.samples.size(), 4u) << map.mapId << " " << room.id;
        }
        // hostiles and hostages stand inside the house; windows exist; tall cover exists
        for (auto& e : map.enemies) EXPECT_TRUE(map.Indoor(e.pos)) << map.mapId;
        for (auto& h : map.hostages) EXPECT_TRUE(map.Indoor(h.pos)) << map.mapId;
        EXPECT_FALSE(b->house.windows.empty()) << map.mapId;
        EXPECT_TRUE(std::any_of(b->house.pieces.begin(), b->house.pieces.end(), [](auto& p) { return p.sightBlocker; }))
            << map.mapId;
    }
    // the larger houses call in reinforcements
    EXPECT_FALSE(House("quarry_road")->house.map.reinforce.empty());
    EXPECT_FALSE(House("meridian_offices")->house.map.reinforce.empty());
}

TEST(HouseContent, LobbyStagesTheOperator) {
    const Baked* lobby = House("lobby");
    ASSERT_TRUE(lobby);
    EXPECT_EQ(lobby->house.scene, "Lobby");
    EXPECT_EQ(lobby->house.bootstrap, "LobbyBootstrap");
    EXPECT_TRUE(std::any_of(lobby->house.pieces.begin(), lobby->house.pieces.end(),
                            [](auto& p) { return p.group == BakedGroup::BakeOnly; }));
    // the camera shots stand 4.5–5 m in front of the spot (Home, Side); they must be in the room
    const MapData& m = lobby->house.map;
    float yaw = glm::radians(m.playerYaw);
    glm::vec3 f{std::sin(yaw), 0, std::cos(yaw)}, r{std::cos(yaw), 0, -std::sin(yaw)};
    for (glm::vec3 shot : {m.playerSpawn + 4.5f * f + 0.75f * r, m.playerSpawn + 5.0f * f + 1.0f * r})
        EXPECT_TRUE(m.Indoor(shot)) << shot.x << ", " << shot.z;
}
