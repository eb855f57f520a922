// A round and its deployment depend on nothing but the seed: a fixed list of seeds maps, for
// each house, to a stored hash of everything drawn (situation, bonus, lights, traps on every
// difficulty, every spawn). A change to any draw, or to the order of the draws, shows here.
// When a change is meant, the failure message gives the new hash to store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <map>
#include <nlohmann/json.hpp>

#include "FixtureHouse.h"
#include "engine/storage/Files.h"
#include "game/core/Deployment.h"
#include "game/core/Round.h"
#include "game/progression/Profile.h"

#if __has_include("game/world/BakedHouse.h")
#include "game/world/BakedHouse.h"
#define QB_HAVE_BAKED_HOUSES 1
#endif

namespace fs = std::filesystem;

namespace {
constexpr int kSeeds[] = {1, 2, 3, 17, 4447, 7919, 65535, 1000003, 123456789, 2147483646};

struct Fnv {
    uint64_t h = 0xcbf29ce484222325ull;
    void Add(std::string_view s) {
        for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
    }
};

/// Everything a round draws on the house, as text.
std::string Describe(const MapRuntime& map, Round r) {
    std::string out = fmt::format("seed {} shuffled {} daily {} ", r.seed, r.shuffled, r.daily);
    r.Fit(map);
    r.RollLights(map);
    out += fmt::format("situation {} bonus {} lit", static_cast<int>(r.situation), static_cast<int>(r.bonus));
    if (r.lit)
        for (bool on : *r.lit) out += on ? '1' : '0';
    for (int d = 0; d <= 2; ++d) {
        out += fmt::format(" traps{}:", d);
        for (int door : r.RollTraps(map, d)) out += fmt::format("{},", door);
    }
    std::vector<EnemySpawn> enemies;
    std::vector<HostageSpawn> hostages;
    Deployment::Build(map, r, enemies, hostages);
    for (const auto& e : enemies)
        out += fmt::format(" E({:.3f},{:.3f},{:.3f} {:.2f} {} {} {} {})", e.pos.x, e.pos.y, e.pos.z, e.yaw,
                           static_cast<int>(e.kind), static_cast<int>(e.post), e.look, e.route.size());
    for (const auto& h : hostages)
        out += fmt::format(" H({:.3f},{:.3f},{:.3f} {:.2f})", h.pos.x, h.pos.y, h.pos.z, h.yaw);
    return out + "\n";
}

std::string HashOf(const MapRuntime& map) {
    Fnv f;
    for (int seed : kSeeds) {
        f.Add(Describe(map, Round::FromSeed(map.mapId, seed, true)));
        f.Add(Describe(map, Round::FromSeed(map.mapId, seed, false)));
    }
    Profile::todaySource = [] { return LocalDate{2024, 3, 5}; };
    f.Add(Describe(map, Round::Daily(map.mapId)));
    Profile::todaySource = nullptr;
    return fmt::format("{:016x}", f.h);
}
}   // namespace

TEST(Determinism, FixtureHouseRoundsAndDeploymentsAreStable) {
    Scene scene{"Determinism"};
    MapRuntime* map = fixture::BuildHouse(scene);
    std::string hash = HashOf(*map);
    EXPECT_EQ(hash, HashOf(*map));   // the same seeds again
    EXPECT_EQ(hash, "27a93d0efce784ca") << "the draws changed; if that is meant, store the new hash " << hash;
}

#ifdef QB_HAVE_BAKED_HOUSES
// Every house baked from content/houses, built into a MapRuntime the way a scene holds it.
TEST(Determinism, ContentHousesRoundsAndDeploymentsAreStable) {
    fs::path baked = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "houses";
    auto stored = nlohmann::json::parse(
        Files::Read(std::string(QB_TEST_DIR) + "/fixtures/progression/round_hashes.json").value_or("{}"), nullptr,
        false);
    std::error_code ec;
    int houses = 0;
    std::vector<std::string> missing;
    for (const auto& entry : fs::directory_iterator(baked, ec)) {
        if (entry.path().extension() != ".json" || entry.path().filename() == "scenes.json") continue;
        std::string error;
        auto house = BakedHouseIo::Read(Files::Read(entry.path().string()).value_or(""), error);
        ASSERT_TRUE(house) << entry.path() << ": " << error;
        Scene scene{"Determinism"};
        MapRuntime* map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
        static_cast<MapData&>(*map) = house->map;
        for (const auto& d : house->doors) {
            Node* n = scene.CreateNode("Door");
            n->SetLocalPosition(d.hinge);
            n->SetLocalEuler({0, d.yaw, 0});
            auto* door = n->AddComponent<DoorController>();
            door->width = d.width;
            door->exterior = d.exterior;
            door->locked = d.locked;
            map->doors.push_back(door);
        }
        ++houses;
        std::string hash = HashOf(*map);
        if (!stored.is_object() || !stored.contains(map->mapId)) {
            missing.push_back(fmt::format("\"{}\": \"{}\"", map->mapId, hash));
            continue;
        }
        EXPECT_EQ(hash, stored[map->mapId].get<std::string>())
            << map->mapId << ": the draws changed; if that is meant, store the new hash " << hash;
    }
    if (houses == 0) GTEST_SKIP() << "no baked houses in " << baked;
    EXPECT_TRUE(missing.empty()) << "houses without a stored hash in tests/fixtures/progression/round_hashes.json: "
                                 << fmt::format("{}", fmt::join(missing, ", "));
}
#endif
