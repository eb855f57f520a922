/*
 * Follows a mission's outcome through `Economy::Settle` into credits, XP, rank and records, then
 * covers the other ways credits come and go. `Settle` adds up the parts of the reward, takes off
 * the penalty, scales and rounds the rest, and writes the result to the profile. XP grows by the
 * single total, while credits grow by twice the total plus any rank bonus. Ratings, daily claims
 * and purchases are checked against the same profile. Tests that call `Profile::Forget` read the
 * profile again afterwards, which proves that the change had been saved.
 */
#include "game/progression/Economy.h"
#include "ProgressionFixture.h"

namespace {
// Leaves every combat count at zero, so a case that sets nothing more earns the clear pay, its
// rating bonus and, on a fresh profile, the first clear bonus.
MissionOutcome Cleared(const char* map, int difficulty, int rating) {
    MissionOutcome o;
    o.map = map;
    o.difficulty = difficulty;
    o.cleared = true;
    o.rating = rating;
    o.time = 200;
    return o;
}
}   // namespace

TEST_F(ProgressionTest, FailedMissionPaysCombatOnlyAndIsCreditedTwice) {
    MissionOutcome o;
    o.map = "house";
    o.rooms = 2;
    o.kills = 1;
    o.time = 80;
    o.shots = 12;
    o.hits = 5;
    int saves = 0;
    // The counter shows that settling announces the profile change once, not once for each field
    // it writes.
    Profile::Changed.Add([&] { ++saves; });
    LogCapture log;
    Reward r = Economy::Settle(o);
    // Two rooms at 3 and one kill at 4 make 10. The doubling shows in the credits (20) but not in
    // `total` or in XP.
    EXPECT_EQ(r.combat, 10);
    EXPECT_EQ(r.pay, 0);
    EXPECT_EQ(r.total, 10);
    EXPECT_TRUE(r.doubled);
    const ProfileData& p = Profile::Data();
    EXPECT_EQ(p.credits, 20);
    EXPECT_EQ(p.xp, 10);
    EXPECT_EQ(p.clears, 0);
    EXPECT_EQ(p.missions, 1);
    EXPECT_EQ(p.shots, 12);
    EXPECT_EQ(p.hits, 5);
    EXPECT_EQ(p.playSeconds, 80.0f);
    EXPECT_TRUE(p.records.empty());
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(log.Contains("[Economy] mission paid 10 x2 rank 1->1 credits=20"));
    Profile::Forget();
    EXPECT_EQ(Profile::Data().credits, 20);   // saved
}

TEST_F(ProgressionTest, SettlePaysByTheTable) {
    struct Case {
        const char* name;
        MissionOutcome o;
        int sum, total;
    };
    // Clear pay 120, rating bonus 100 and first clear 300 come to 520; four rooms and three kills
    // add 24, and the rescue and the arrest make up the other 60. Easy pays 0.75 × 604 = 453.
    MissionOutcome first = Cleared("a", 0, 4);
    first.rescued = 1;
    first.rooms = 4;
    first.kills = 3;
    first.arrests = 1;
    MissionOutcome halves = Cleared("b", 0, 0);   // 120 + 10 + first clear 300 − 320 = 110
    // Eight at 40 each make the penalty of 320.
    halves.excessive = 8;
    halves.rooms = 2;
    halves.kills = 1;
    MissionOutcome brutal = Cleared("c", 1, 2);
    // 50 × 40 = 2000 is far more than the mission earned. The total stops at 0, so the clear costs
    // the player nothing, and `doubled` is false because there is nothing to double.
    brutal.excessive = 50;
    MissionOutcome hard = Cleared("d", 2, 9);   // rating clamped to 4 for the bonus
    hard.situation = 1.25f;
    hard.bonus = 150;
    hard.disarmed = 2;
    // The rating of −3 is clamped to 0 and brings no bonus, which leaves 120 + 300 = 420. Were the
    // situation factor of 0 taken as it stands, the whole reward would vanish.
    MissionOutcome noSituation = Cleared("e", 1, -3);
    noSituation.situation = 0;
    const Case cases[] = {
        {"first clear on easy, S", first, 604, 453},
        {"x.5 rounds to even", halves, 110, 82},   // 0.75 × 110 = 82.5
        {"penalty over the rest", brutal, 0, 0},
        {"hard, hostage clock, bonus", hard, 120 + 100 + 300 + 150 + 30, 1312},   // 1.25 × (1.5 × 700) = 1312.5
        {"situation 0 counts as 1", noSituation, 420, 420},
    };
    for (const auto& c : cases) {
        // The rows need a new profile: the XP check expects a start from zero, and XP left from
        // earlier rows could add a rank bonus.
        Fresh();
        int64_t before = Profile::Data().credits;
        Reward r = Economy::Settle(c.o);
        int sum = r.pay + r.ratingBonus + r.rescueBonus + r.combat + r.arrestBonus + r.trapBonus + r.firstClear +
                  r.bonus - r.penalty;
        // The parts are unscaled, so they are compared with the sum before difficulty and
        // situation. The floor of 0 matches `Settle`, where the penalty can exceed the rest.
        EXPECT_EQ(std::max(0, sum), c.sum) << c.name;
        EXPECT_EQ(r.total, c.total) << c.name;
        EXPECT_EQ(r.doubled, r.total > 0) << c.name;
        EXPECT_EQ(Profile::Data().credits - before, 2 * r.total + r.rankBonus) << c.name;
        EXPECT_EQ(Profile::Data().xp, r.total) << c.name;
    }
}

// Rating and time are kept apart, so the best of each may come from different runs: here the
// rating of 4 is from the 170-second run and the time of 90 from the run rated 1.
TEST_F(ProgressionTest, RecordsKeepBestRatingAndFastestTime) {
    MissionOutcome o = Cleared("house", 1, 2);
    o.time = 150;
    EXPECT_EQ(Economy::Settle(o).firstClear, 300);
    o.rating = 4;
    o.time = 170;
    EXPECT_EQ(Economy::Settle(o).firstClear, 0);
    o.rating = 1;
    o.time = 90;
    Economy::Settle(o);
    const MissionRecord* r = Profile::Record("house", 1, false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->clears, 3);
    EXPECT_EQ(r->bestRating, 4);
    EXPECT_EQ(r->bestTime, 90.0f);
    EXPECT_EQ(Profile::Data().clears, 3);
    EXPECT_EQ(Profile::Record("house", 2, false), nullptr);
    // Another difficulty has its own record, so the same map pays its first clear bonus again.
    EXPECT_EQ(Economy::Settle(Cleared("house", 2, 1)).firstClear, 300);   // per difficulty
}

TEST_F(ProgressionTest, DailyOpPaysDoubleOncePerDay) {
    MissionOutcome failed;
    failed.map = "house";
    failed.daily = true;
    failed.rooms = 1;
    // The failed run must not use up the day either: `dailyOp` stays empty, and the clear that
    // follows still gets the factor of 2.
    EXPECT_EQ(Economy::Settle(failed).daily, 1.0f);   // a failed daily never uses the double
    EXPECT_EQ(Profile::Data().dailyOp, "");
    MissionOutcome o = Cleared("house", 1, 1);
    o.daily = true;
    Reward first = Economy::Settle(o);
    EXPECT_EQ(first.daily, 2.0f);
    EXPECT_EQ(Profile::Data().dailyOp, "2024-03-05");
    // The stored day equals today, so the second clear pays the plain rate. Moving `today` on
    // makes the two differ again and brings the double back.
    EXPECT_EQ(Economy::Settle(o).daily, 1.0f);
    today = {2024, 3, 6};
    EXPECT_EQ(Economy::Settle(o).daily, 2.0f);
    o.daily = false;
    today = {2024, 3, 7};
    EXPECT_EQ(Economy::Settle(o).daily, 1.0f);
}

TEST_F(ProgressionTest, RanksGainedPayTheirBonus) {
    struct Case {
        int64_t xpBefore;
        int rooms;   // 3 credits each on normal: total = 3 × rooms
        int before, after, bonus;
    };
    // Crossing several ranks pays for each one, at 100 times its number. 4790 + 3 × 1070 = 8000
    // lands exactly on rank 5, so ranks 4 and 5 pay 400 + 500 = 900. At rank 50 there is nothing
    // left to gain.
    for (auto [xp, rooms, before, after, bonus] : {Case{2400, 1, 3, 3, 0},
                                                   {4790, 4, 3, 4, 400},
                                                   {4790, 1070, 3, 5, 900},
                                                   {980000, 100, 50, 50, 0},
                                                   {0, 300, 1, 2, 200}}) {
        Fresh();
        Profile::Data().xp = xp;
        MissionOutcome o;
        o.rooms = rooms;
        Reward r = Economy::Settle(o);
        EXPECT_EQ(r.rankBefore, before) << xp;
        EXPECT_EQ(r.rankAfter, after) << xp;
        EXPECT_EQ(r.rankBonus, bonus) << xp;
        EXPECT_EQ(Profile::Data().xp, xp + r.total);   // the rank bonus is credits only
        EXPECT_EQ(Profile::Data().credits, 2 * r.total + bonus);
    }
}

TEST_F(ProgressionTest, RatingRule) {
    struct Case {
        bool cleared;
        float elapsed, par, damage;
        int shots, hits, lost, excessive;
        int rating;
    };
    // The trailing comments give the score out of 100. Accuracy is worth 22 points, so 5 hits in
    // 10 lose 11 and leave 89; one lost hostage costs 40. A score of 80 still earns the top
    // rating, and a tenth of a second more drops it. A mission not cleared rates 0 however good
    // its numbers.
    const Case cases[] = {
        {true, 100, 150, 0, 10, 10, 0, 0, 4},   // 100
        {true, 100, 150, 0, 0, 0, 0, 0, 3},     // no shot: accuracy 0, 100 − 22 = 78
        {true, 100, 150, 0, 10, 5, 0, 0, 4},    // 89
        {true, 230, 150, 0, 10, 10, 0, 0, 4},   // 80 exactly
        {true, 230.1f, 150, 0, 10, 10, 0, 0, 3}, {true, 100, 150, 0, 10, 10, 1, 0, 2},   // 60
        {true, 100, 150, 40, 10, 10, 0, 1, 2},                                           // 61
        {true, 100, 150, 0, 4, 1, 1, 1, 1},      {false, 10, 150, 0, 10, 10, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int got = Economy::Rate(c.cleared, c.elapsed, c.par, c.damage, c.shots, c.hits, c.lost, c.excessive);
        EXPECT_EQ(got, c.rating) << c.elapsed << " " << c.shots << " " << c.lost;
    }
    EXPECT_EQ(Economy::RatingLetter(4), "S");
    EXPECT_EQ(Economy::RatingLetter(1), "C");
    EXPECT_EQ(Economy::RatingLetter(0), "-");
    // Ratings outside 1 to 4 show a dash, and a difficulty outside 0 to 2 counts as normal.
    EXPECT_EQ(Economy::RatingLetter(5), "-");
    EXPECT_EQ(Economy::DifficultyMultiplier(0), 0.75f);
    EXPECT_EQ(Economy::DifficultyMultiplier(1), 1.0f);
    EXPECT_EQ(Economy::DifficultyMultiplier(2), 1.5f);
    EXPECT_EQ(Economy::DifficultyMultiplier(7), 1.0f);
}

TEST_F(ProgressionTest, DailySupply) {
    EXPECT_TRUE(Economy::DailyFreeReady());
    EXPECT_TRUE(Economy::ClaimDailyFree());
    EXPECT_FALSE(Economy::ClaimDailyFree());
    EXPECT_EQ(Profile::Data().credits, 200);
    // The count is read before the claim, so it runs 3, 2, 1; the fourth claim is refused and pays
    // nothing.
    for (int left : {3, 2, 1}) {
        EXPECT_EQ(Economy::DailyAdsLeft(), left);
        EXPECT_TRUE(Economy::ClaimDailyAd());
    }
    EXPECT_EQ(Economy::DailyAdsLeft(), 0);
    EXPECT_FALSE(Economy::ClaimDailyAd());
    EXPECT_EQ(Profile::Data().credits, 200 + 3 * 150);
    Profile::Forget();
    EXPECT_EQ(Profile::Data().credits, 650);   // each claim saved
    EXPECT_FALSE(Economy::DailyFreeReady());
    // A new day restores both the free supply and the three ad claims.
    today = {2024, 3, 6};
    EXPECT_TRUE(Economy::DailyFreeReady());
    EXPECT_EQ(Economy::DailyAdsLeft(), 3);
}

TEST_F(ProgressionTest, BuyingAndEquipping) {
    const ItemDef* arctic = Catalog::Item("outfit.arctic");
    const ItemDef* suppressor = Catalog::Item("muzzle.suppressor");
    EXPECT_FALSE(Economy::Buy(arctic));   // 6000 credits needed
    EXPECT_FALSE(Economy::Buy(nullptr));
    EXPECT_FALSE(Economy::CanAfford(nullptr));
    Profile::Data().credits = 6500;
    EXPECT_FALSE(Economy::Buy(Catalog::Item("outfit.vanguard")));   // free: already owned
    EXPECT_EQ(Profile::Data().credits, 6500);
    LogCapture log;
    // Buying also puts the item on: the outfit changes without a call to `Equip`.
    EXPECT_TRUE(Economy::Buy(arctic));
    EXPECT_TRUE(log.Contains("[Economy] bought outfit.arctic for 6000"));
    EXPECT_EQ(Profile::Data().credits, 500);
    EXPECT_EQ(Profile::Data().outfit, "outfit.arctic");
    EXPECT_FALSE(Economy::Buy(arctic));   // owned
    // A refused purchase leaves the credits alone, whether the item is already owned or costs more
    // than the 500 left.
    EXPECT_FALSE(Economy::Buy(suppressor));
    EXPECT_EQ(Profile::Data().credits, 500);

    Economy::Equip(suppressor);   // not owned: nothing
    EXPECT_EQ(Profile::Data().muzzle, "muzzle.open");
    Economy::Equip(Catalog::Item("outfit.vanguard"));
    EXPECT_EQ(Profile::Data().outfit, "outfit.vanguard");
    Profile::Forget();
    EXPECT_EQ(Profile::Data().outfit, "outfit.vanguard");   // saved
    EXPECT_TRUE(Profile::Owns("outfit.arctic"));

    // Works on a copy, so the catalog's own item keeps its kind. The id has to be added to the
    // owned list first, or `Equip` would turn it away before the kind matters.
    ItemDef odd = *Catalog::Item("laser.green");
    odd.kind = static_cast<ItemKind>(12);
    Profile::Data().owned.push_back("laser.green");
    Economy::Equip(&odd);   // any other kind writes the laser slot
    EXPECT_EQ(Profile::Data().laser, "laser.green");
}
