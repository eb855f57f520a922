// The authored houses and the mission catalog, baked and checked the way a build does it, plus
// what a playable operation needs beyond the baker's own checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HouseBaker.h"
#include "MissionSync.h"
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
}   // namespace

TEST(HouseContent, EveryHouseBakesClean) {
    ASSERT_GE(All().size(), 5u);   // four operations and the lobby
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
    auto missions = Catalog()["missions"];
    ASSERT_EQ(missions.size(), 4u);
    int lastRooms = 0, lastHostiles = 0;
    for (auto& m : missions) {
        const Baked* b = House(m["id"]);
        ASSERT_TRUE(b) << m["id"];
        int rooms = m["rooms"], hostiles = m["hostiles"];
        EXPECT_GT(rooms, lastRooms) << m["id"];
        EXPECT_GT(hostiles, lastHostiles) << m["id"];
        EXPECT_GE(m["hostages"].get<int>(), 1) << m["id"];
        lastRooms = rooms;
        lastHostiles = hostiles;
        EXPECT_EQ(b->house.bootstrap, "GameBootstrap");
    }
    EXPECT_GE(lastRooms, 12);
    EXPECT_LE(missions[0]["rooms"].get<int>(), 5);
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
