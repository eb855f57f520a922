/*
 * Checks which badges a mission earns and how repeated awards add up to levels. A baseline clear
 * that earns nothing is altered one rule at a time, so a badge that turns up can be traced to the
 * field that changed. `Badges::Award` both returns the awards and adds to counts held in the
 * profile, so the order of calls within a test decides the counts it sees. `Level` and `Progress`
 * are then checked against plain counts, without any award.
 */
#include "game/progression/Badges.h"
#include "ProgressionFixture.h"

namespace {
// A clear that meets no rule: slow, hit, with the carbine, no arrests, few shots.
MissionSummary Plain() {
    // One hit in five shots (20%) misses the marksman rule on both shots and accuracy, while
    // difficulty 1 and rating 2 stay below the elite and flawless rules. If a rule is loosened so
    // that this clear meets it, its badge shows up in the other rows too.
    MissionSummary s;
    s.cleared = true;
    s.time = 400;
    s.damage = 30;
    s.gun = GunKind::Carbine;
    s.shots = 5;
    s.hits = 1;
    s.difficulty = 1;
    s.rating = 2;
    return s;
}
std::vector<std::string> Ids(const std::vector<BadgeAward>& awards) {
    std::vector<std::string> ids;
    for (const auto& a : awards) ids.push_back(a.badge->id);
    return ids;
}
}   // namespace

TEST_F(ProgressionTest, EachRuleEarnsItsBadge) {
    struct Case {
        const char* badge;   // null: nothing
        void (*change)(MissionSummary&);
    };
    // The marksman rows bracket the shot minimum: 8 of 10 is 80% and earns the badge, 9 of 9 is
    // 100% but one shot short.
    const Case cases[] = {
        {nullptr, [](MissionSummary&) {}},
        {"badge.swift", [](MissionSummary& s) { s.time = 180; }},
        {"badge.sidearm", [](MissionSummary& s) { s.gun = GunKind::Pistol; }},
        {"badge.untouched", [](MissionSummary& s) { s.damage = 0; }},
        {"badge.book", [](MissionSummary& s) { s.arrests = 2; }},
        {nullptr, [](MissionSummary& s) { s.arrests = 3, s.excessive = 1; }},
        {"badge.marksman", [](MissionSummary& s) { s.shots = 10, s.hits = 8; }},
        {nullptr, [](MissionSummary& s) { s.shots = 9, s.hits = 9; }},
        {"badge.breacher", [](MissionSummary& s) { s.breaches = 1; }},
        {"badge.rescuer", [](MissionSummary& s) { s.rescued = 1; }},
        {nullptr, [](MissionSummary& s) { s.rescued = 2, s.hostagesLost = 1; }},
        {nullptr, [](MissionSummary& s) { s.rescued = 0; }},   // no hostages: never
        {"badge.closequarters", [](MissionSummary& s) { s.gun = GunKind::Shotgun; }},
        {"badge.elite", [](MissionSummary& s) { s.difficulty = 2; }},
        {"badge.flawless", [](MissionSummary& s) { s.rating = 4; }},
    };
    // The profile is not reset between rows, so counts may carry over; the rows compare ids and
    // leave counts alone.
    for (const auto& c : cases) {
        MissionSummary s = Plain();
        c.change(s);
        auto awards = Badges::Award(s);
        if (c.badge) {
            EXPECT_EQ(Ids(awards), std::vector<std::string>{c.badge});
        } else {
            EXPECT_TRUE(awards.empty()) << (awards.empty() ? "" : awards[0].badge->id);
        }
    }
}

TEST_F(ProgressionTest, AwardsComeInOrderAndOnlyForClears) {
    MissionSummary s = Plain();
    s.difficulty = 2;
    s.gun = GunKind::Pistol;
    s.time = 100;
    EXPECT_EQ(Ids(Badges::Award(s)), (std::vector<std::string>{"badge.swift", "badge.sidearm", "badge.elite"}));
    // A rating of 4 earns nothing without a clear, and the call leaves the counts as they were:
    // swift stays at 1, flawless at 0.
    s.cleared = false;
    s.rating = 4;
    EXPECT_TRUE(Badges::Award(s).empty());
    EXPECT_EQ(Badges::Count("badge.swift"), 1);
    EXPECT_EQ(Badges::Count("badge.flawless"), 0);
    EXPECT_EQ(Profile::Data().badges.size(), 3u);
    EXPECT_FALSE(Files::Exists(data.File("profile.json")));   // awarding does not save
}

TEST_F(ProgressionTest, LevelsRiseEveryTenAwards) {
    MissionSummary s = Plain();
    s.difficulty = 2;
    for (int n = 1; n <= 45; ++n) {
        auto awards = Badges::Award(s);
        ASSERT_EQ(awards.size(), 1u);
        EXPECT_EQ(awards[0].count, n);
        // 45 rounds run past the last step at 40, which shows that no further level follows there.
        bool expected = n == 1 || n == 10 || n == 20 || n == 30 || n == 40;
        EXPECT_EQ(awards[0].levelledUp, expected) << n;
    }
    struct Case {
        int count, level;
        const char* progress;
    };
    // The target is ten times the current level: 15 awards are level 2, so 15/20. From 40 on the
    // level stays 5 and the count stands alone. The first element names `Case` because bare braces
    // give the loop no type to deduce.
    for (auto [count, level, progress] : {Case{0, 0, "0/0"},
                                          {-3, 0, "-3/0"},
                                          {1, 1, "1/10"},
                                          {9, 1, "9/10"},
                                          {10, 2, "10/20"},
                                          {15, 2, "15/20"},
                                          {39, 4, "39/40"},
                                          {40, 5, "40"},
                                          {120, 5, "120"}}) {
        EXPECT_EQ(Badges::Level(count), level) << count;
        EXPECT_EQ(Badges::Progress(count), progress) << count;
    }
}

TEST_F(ProgressionTest, BadgeList) {
    const auto& all = Badges::All();
    EXPECT_EQ(all[0].id, "badge.swift");
    EXPECT_EQ(all[9].id, "badge.flawless");
    EXPECT_EQ(Badges::IndexOf(&all[7]), 7);
    BadgeDef stranger;
    stranger.id = "badge.none";
    EXPECT_EQ(Badges::IndexOf(&stranger), -1);
    EXPECT_EQ(Badges::IndexOf(nullptr), -1);
    EXPECT_EQ(all[4].Note(), "Clear at 75% accuracy or better.");
    Loc::Use("ko");
    EXPECT_EQ(all[4].Name(), "명사수");
    Loc::Use("en");
}
