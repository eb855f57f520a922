/*
 * Checks how a Round is rolled and what follows from it: situation, bonus goal, lights, traps,
 * clock text and the daily mission. Most tests build a round from a fixed seed, change a field if
 * needed, and compare the result with a table or with a second generator seeded the same way. The
 * fixture points storage at a temporary directory and supplies the date itself, so a player's
 * saved data and the real calendar play no part. The current round, the profile and the settings
 * are global and are reset around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "../progression/ScopedEnv.h"
#include "FixtureHouse.h"
#include "engine/core/Random.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/Game.h"
#include "game/core/Round.h"
#include "game/progression/Loc.h"
#include "game/progression/MissionCatalog.h"
#include "game/progression/Profile.h"
#include "support/TestSupport.h"

namespace {
class RoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both variables must be set before Reload and Forget, so that whatever is read afterwards
        // comes from the temporary directory.
        dataEnv.emplace("QB_DATA_DIR", data.Path());
        configEnv.emplace("QB_CONFIG_DIR", data.Path());
        SettingsStore::Reload();
        Profile::Forget();
        // The lambda reads the member on every call, so a test changes the date just by assigning
        // `today`. It holds `this`, which is why TearDown has to remove it before the fixture is
        // gone.
        Profile::todaySource = [this] { return today; };
        Round::ClearCurrent();
        Loc::Use("en");
        map = fixture::BuildHouse(scene);
    }
    void TearDown() override {
        Round::ClearCurrent();
        Profile::todaySource = nullptr;
        Profile::Forget();
        // The variables are released before the Reload below, otherwise the store would read the
        // temporary directory once more.
        dataEnv.reset();
        configEnv.reset();
        SettingsStore::Reload();
    }
    // One clear at any difficulty makes a house known, and that is what lets Roll shuffle it and
    // DailyMission choose it.
    static void Clear(const std::string& id, int difficulty = 1) { Profile::Record(id, difficulty, true)->clears = 1; }

    TempDir data;
    std::optional<ScopedEnv> dataEnv, configEnv;
    Scene scene{"Round"};
    MapRuntime* map = nullptr;
    LocalDate today{2024, 3, 5};
};
}   // namespace

TEST_F(RoundTest, NeverClearedHousePlaysUnshuffled) {
    LogCapture log;
    Round& r = Round::Roll("fixture");
    EXPECT_EQ(Round::Current(), &r);
    EXPECT_FALSE(r.shuffled);
    EXPECT_EQ(r.situation, Situation::Standard);
    EXPECT_EQ(r.bonus, BonusGoal::None);
    EXPECT_GE(r.seed, 1);
    EXPECT_TRUE(log.Contains("[Round] fixture seed=" + std::to_string(r.seed) +
                             " shuffled=False situation=Standard bonus=None"));
    r.RollLights(*map);
    // An unshuffled round leaves the list unset instead of filling it with lit rooms, and LightAt
    // then answers the neutral 1.0 for every index.
    EXPECT_FALSE(r.lit.has_value());
    for (int room = 0; room < 8; ++room) EXPECT_EQ(r.LightAt(room), 1.0f);
    EXPECT_TRUE(r.RollTraps(*map, 2).empty());
    EXPECT_EQ(r.BonusName(map), "");
    EXPECT_FALSE(r.BonusMet(0, 150, 0, 0));
}

TEST_F(RoundTest, KnownHouseShufflesFromItsSeed) {
    Clear("fixture", 2);   // a clear at any difficulty counts
    EXPECT_TRUE(Round::Known("fixture"));
    EXPECT_FALSE(Round::Known("other"));
    Round& r = Round::Roll("fixture");
    EXPECT_TRUE(r.shuffled);
    EXPECT_NE(r.bonus, BonusGoal::None);
    // The seed in the log line is enough to replay a round: FromSeed with the same map and seed
    // gives the same situation and bonus.
    Round again = Round::FromSeed("fixture", r.seed, true);
    EXPECT_EQ(again.situation, r.situation);
    EXPECT_EQ(again.bonus, r.bonus);

    // Over many seeds every situation comes up near its share.
    int counts[4] = {};
    // The enum's numeric value is the index into counts. The seeds are fixed, so the shares come
    // out the same on every run; 0.03 of 4000 allows 120 rounds either way.
    for (int seed = 1; seed <= 4000; ++seed) ++counts[static_cast<int>(Round::FromSeed("m", seed, true).situation)];
    EXPECT_NEAR(counts[0] / 4000.0, 0.45, 0.03);
    EXPECT_NEAR(counts[1] / 4000.0, 0.15, 0.03);
    EXPECT_NEAR(counts[2] / 4000.0, 0.20, 0.03);
    EXPECT_NEAR(counts[3] / 4000.0, 0.20, 0.03);
}

TEST_F(RoundTest, ForKeepsTheCurrentRoundOfTheSameHouse) {
    Round& first = Round::For("fixture");
    // Copied as a number, because `first` is a reference to a round that a later call may replace.
    int seed = first.seed;
    EXPECT_EQ(Round::For("fixture").seed, seed);
    // Asking for another house rolls a new round and makes it the current one, so the round for
    // "fixture" is not kept beside it.
    EXPECT_EQ(Round::For("other").map, "other");
    EXPECT_EQ(Round::Current()->map, "other");
}

TEST_F(RoundTest, TrapCountFollowsDifficultyAndCandidates) {
    // Candidates on N interior doors of one big indoor room, far from the spawn.
    struct Case {
        int doors, difficulty, traps;
    };
    // The expected numbers fit one trap per three candidates, rounded down, with a cap of
    // difficulty + 1. Five doors give 5 / 3 = 1 and two give none; twelve would give 4, but
    // difficulty 2 caps them at 3.
    for (auto [doors, difficulty, expected] :
         {Case{5, 2, 1}, {2, 2, 0}, {3, 0, 1}, {9, 0, 1}, {9, 1, 2}, {9, 2, 3}, {12, 2, 3}, {6, 2, 2}, {0, 2, 0}}) {
        Scene s{"Traps"};
        fixture::HouseBuilder b(s, 30, 10);
        b.Room("HALL", false, {{0, 0, 30, 10}});
        // The nearest door is at x = 8, z = 4.5, about 7.8 m from the spawn at (1, 1), so the 5 m
        // rule removes none of them and every door is a candidate.
        for (int i = 0; i < doors; ++i) b.Door({8.0f + 2 * i, 0, 4.5f}, 0);
        MapRuntime* m = b.Bake();
        m->playerSpawn = {1, 0, 1};
        Round r = Round::FromSeed("traps", 77, true);
        auto traps = r.RollTraps(*m, difficulty);
        EXPECT_EQ(static_cast<int>(traps.size()), expected) << doors << " doors, difficulty " << difficulty;
        // The set drops repeats, so equal sizes mean no door was trapped twice.
        std::set<int> unique(traps.begin(), traps.end());
        EXPECT_EQ(unique.size(), traps.size());
    }
}

TEST_F(RoundTest, TrapsOnlyOnInteriorUnlockedDoorsAwayFromTheSpawn) {
    Round r = Round::FromSeed("fixture", 5, true);
    // Five candidates (D1–D5): one trap on every difficulty, never D0 (exterior) or D6 (locked).
    std::set<int> seen;
    for (int seed = 1; seed <= 300; ++seed) {
        // RollTraps reads the seed when it is called, so one round can be reused for many draws.
        r.seed = seed;
        auto traps = r.RollTraps(*map, 2);
        ASSERT_EQ(traps.size(), 1u);
        seen.insert(traps[0]);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
    // A spawn within 5 m of a door takes it out of the candidates: four left, one trap.
    map->playerSpawn = {9, 0, 3};
    // Door 1 is the one now too close. Four candidates still give 4 / 3 = 1 trap, and it must land
    // on another door for every seed.
    for (int seed = 1; seed <= 100; ++seed) {
        r.seed = seed;
        auto traps = r.RollTraps(*map, 2);
        ASSERT_EQ(traps.size(), 1u);
        EXPECT_NE(traps[0], 1);
    }
    // The draw is the k-th of the remaining candidates from the traps generator.
    map->playerSpawn = {2, 0, 6};
    r.seed = 1234;
    // Traps have a generator of their own, seeded with the round's seed plus 7919, here 9153.
    // Next(5) picks 0 to 4, and adding 1 turns that into a door index because the candidates start
    // at door 1. Changing the offset or the number of draws would change the traps of every
    // existing seed.
    Rng g(1234 + 7919);
    EXPECT_EQ(r.RollTraps(*map, 0), std::vector<int>{1 + g.Next(5)});
}

TEST_F(RoundTest, FitDropsSituationsTheHouseCannotHold) {
    struct Case {
        Situation rolled;
        bool hostages, entries;
        Situation played;
    };
    const Case cases[] = {
        {Situation::HostageClock, false, true, Situation::Standard},
        {Situation::HostageClock, true, false, Situation::HostageClock},
        {Situation::Reinforcements, true, false, Situation::Standard},
        {Situation::Reinforcements, false, true, Situation::Reinforcements},
        {Situation::Blackout, false, false, Situation::Blackout},
    };
    for (const auto& c : cases) {
        // One default entry is enough, since the cases turn only on whether each list is empty.
        map->hostages.assign(c.hostages ? 1 : 0, HostageSpawn{});
        map->reinforce.assign(c.entries ? 1 : 0, glm::vec3(0));
        Round r = Round::Daily("fixture");
        // The daily round's own situation is overwritten, so its seed does not matter here; Daily
        // is used for the flag checked at the end.
        r.situation = c.rolled;
        r.Fit(*map);
        EXPECT_EQ(r.situation, c.played) << static_cast<int>(c.rolled);
        EXPECT_TRUE(r.daily);   // a fitted daily round stays daily
    }
}

TEST_F(RoundTest, LightsDrawOnlyForIndoorRooms) {
    Round r = Round::FromSeed("fixture", 99, true);
    r.RollLights(*map);
    ASSERT_TRUE(r.lit.has_value());
    ASSERT_EQ(r.lit->size(), map->rooms.size());
    Rng g(99 + 4447);
    for (size_t i = 0; i < map->rooms.size(); ++i) {
        // The order of the two operands matters. For an outdoor room the || stops before
        // NextDouble, so no number is used up; the other way round, every later room would get a
        // different draw.
        bool expected = map->rooms[i].outdoor || g.NextDouble() < 0.55;   // outdoor rooms draw nothing
        EXPECT_EQ((*r.lit)[i], expected) << i;
        if (i > 0) {
            // Lit rooms answer 1.15 and dark ones 0.85. Room 0 is left out because LightAt gives
            // it the neutral 1.0 whatever its entry says.
            EXPECT_EQ(r.LightAt(static_cast<int>(i)), expected ? 1.15f : 0.85f);
        }
    }
    EXPECT_TRUE((*r.lit)[0] && (*r.lit)[1]);
    EXPECT_EQ(r.LightAt(0), 1.0f);
    // An index one past the end or below zero is allowed and gives the neutral value, so callers
    // may pass the number of a room that does not exist.
    EXPECT_EQ(r.LightAt(static_cast<int>(map->rooms.size())), 1.0f);
    EXPECT_EQ(r.LightAt(-1), 1.0f);
    // A seed near the top of the range wraps instead of overflowing.
    r.seed = 2147483646;
    // 2147483646 + 4447 is beyond the int maximum of 2147483647, and overflow of a signed int is
    // undefined in C++, so the addition must not be done as a plain int sum.
    r.RollLights(*map);
    EXPECT_EQ(r.lit->size(), map->rooms.size());
}

TEST_F(RoundTest, ClockRoundsHalvesToEven) {
    struct Case {
        float seconds;
        const char* text;
    };
    // A half goes to the even neighbour: 59.5 becomes 60 and carries into the minutes, while 58.5
    // falls to 58 and 0.5 to 0. A negative time keeps its sign in front of the minutes. The first
    // element names Case so that the type of the whole list can be deduced.
    for (auto [s, text] : {Case{59.5f, "1:00"},
                           {58.5f, "0:58"},
                           {0, "0:00"},
                           {65, "1:05"},
                           {120, "2:00"},
                           {600, "10:00"},
                           {0.5f, "0:00"},
                           {1.5f, "0:02"},
                           {-5, "-0:05"}})
        EXPECT_EQ(Round::Clock(s), text) << s;
}

TEST_F(RoundTest, UnderParNamesAndMeetsEightTenthsOfPar) {
    Round r = Round::FromSeed("fixture", 1, true);
    r.bonus = BonusGoal::UnderPar;
    // The limit is 0.8 of par: 0.8 x 150 s = 120 s, shown as 2:00. With no map at all, par counts
    // as 0.
    EXPECT_EQ(r.BonusName(map), "UNDER 2:00");
    EXPECT_EQ(r.BonusName(nullptr), "UNDER 0:00");
    Game::Map = map;   // while a mission is loaded, no map named means the current one
    EXPECT_EQ(r.BonusName(), "UNDER 2:00");
    // Game::Map is global and would otherwise still point at this test's map after the scene is
    // gone.
    Game::Map = nullptr;
    // The arguments are elapsed time, par, damage taken and grenades used. Exactly 120 s still
    // passes, and damage and grenades do not count for this goal.
    EXPECT_TRUE(r.BonusMet(120, 150, 50, 3));
    EXPECT_FALSE(r.BonusMet(120.01f, 150, 0, 0));
    EXPECT_EQ(r.BonusCredits(), 120);
    r.bonus = BonusGoal::NoDamage;
    EXPECT_TRUE(r.BonusMet(999, 150, 0, 4));
    EXPECT_FALSE(r.BonusMet(0, 150, 0.5f, 0));
    r.bonus = BonusGoal::NoGrenades;
    EXPECT_TRUE(r.BonusMet(999, 150, 10, 0));
    EXPECT_FALSE(r.BonusMet(0, 150, 0, 1));
    // The name is looked up when it is asked for, so the same round changes language without being
    // rolled again.
    Loc::Use("ko");
    EXPECT_EQ(r.BonusName(map), "투척물 미사용");
    r.bonus = BonusGoal::UnderPar;
    EXPECT_EQ(r.BonusName(map), "2:00 안에 클리어");
    Loc::Use("en");
}

TEST_F(RoundTest, SituationTablesFollowDifficulty) {
    struct Case {
        int difficulty;
        float clock, delay;
        int count;
    };
    for (auto [d, clock, delay, count] : {Case{0, 165, 75, 2}, {1, 135, 60, 2}, {2, 110, 48, 3}}) {
        // The three tables take no argument and read the stored difficulty, so each case writes
        // the setting first.
        SettingsStore::SetInt("qb.difficulty", d);
        EXPECT_EQ(Round::ClockSeconds(), clock);
        EXPECT_EQ(Round::ReinforceDelay(), delay);
        EXPECT_EQ(Round::ReinforceCount(), count);
    }
    SettingsStore::SetInt("qb.difficulty", 2);
    // A default round will do, because the line, the name and the multiplier depend only on its
    // situation and the stored difficulty. The 110 s in the text is the clock for difficulty 2.
    Round r;
    r.situation = Situation::HostageClock;
    EXPECT_EQ(r.SituationLine(), "The first shot starts the clock: 110 s to reach the hostage.");
    EXPECT_EQ(r.SituationName(), "HOSTAGE CLOCK");
    EXPECT_FLOAT_EQ(r.Multiplier(), 1.25f);
    r.situation = Situation::Blackout;
    EXPECT_FLOAT_EQ(r.Multiplier(), 1.2f);
    r.situation = Situation::Standard;
    EXPECT_EQ(r.SituationLine(), "");
    EXPECT_EQ(r.Multiplier(), 1.0f);
}

TEST_F(RoundTest, DailyRoundComesFromTheDate) {
    // The literal values pin the date-to-seed formula. Any change to it would give players a
    // different daily round for the same date.
    EXPECT_EQ(Round::DailySeedFor(2024, 3, 5), 1686293090);
    EXPECT_EQ(Round::DailySeedFor(2024, 12, 31), 825031464);
    EXPECT_EQ(Round::DailySeed(), 1686293090);
    EXPECT_EQ(Round::Today(), "2024-03-05");
    for (int day = 1; day <= 28; ++day) {
        int seed = Round::DailySeedFor(2025, 2, day);
        EXPECT_GE(seed, 1);
        EXPECT_LE(seed, 2147483000);
        // Daily takes its date from the fixture's source, so this assignment has to come before
        // the call.
        today = {2025, 2, day};
        Round r = Round::Daily("fixture");
        EXPECT_EQ(r.seed, seed);
        EXPECT_TRUE(r.shuffled && r.daily);
        // A daily round is drawn without the Standard situation, unlike an ordinary shuffled one,
        // where about 45 percent are Standard.
        EXPECT_NE(r.situation, Situation::Standard);
        EXPECT_NE(r.bonus, BonusGoal::None);
    }
    LogCapture log;
    Round& d = Round::StartDaily("fixture");
    EXPECT_EQ(Round::Current(), &d);
    EXPECT_TRUE(log.Contains("[Round] daily fixture seed=" + std::to_string(d.seed) + " situation="));

    EXPECT_FALSE(Round::DailyPaid());
    // Payment is remembered as the date string, so storing today's date is what marks the daily
    // round as paid.
    Profile::Data().dailyOp = Round::Today();
    EXPECT_TRUE(Round::DailyPaid());
}

TEST_F(RoundTest, DailyMissionIsAClearedHouse) {
    MissionCatalog catalog;
    for (const char* id : {"a", "b", "c", "d"}) {
        MissionInfo m;
        m.id = id;
        catalog.missions.push_back(m);
    }
    EXPECT_EQ(Round::DailyMission(nullptr), nullptr);
    EXPECT_EQ(Round::DailyMission(&catalog), nullptr);   // nothing cleared yet
    Clear("b");
    Clear("d", 0);
    const MissionInfo* m = Round::DailyMission(&catalog);
    ASSERT_NE(m, nullptr);
    // The choice is the daily seed modulo the number of cleared houses, counted in catalog order:
    // b is 0 and d is 1. The seed for this date, 1686293090, is even, so b is picked.
    EXPECT_EQ(m->id, Round::DailySeed() % 2 == 0 ? "b" : "d");
    // It changes with the date, never to an uncleared house.
    std::set<std::string> picked;
    // Twenty dates are enough for both cleared houses to turn up, while a and c must never appear.
    for (int day = 1; day <= 20; ++day) {
        today = {2024, 6, day};
        picked.insert(Round::DailyMission(&catalog)->id);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"b", "d"}));
}
