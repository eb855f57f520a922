/*
 * Checks how the player's profile is created, written as JSON, read back, repaired and kept whole
 * when a file is damaged or a save stops midway. The tests put text into a temporary data folder
 * or change the object behind Profile::Data(), run a load or a save, and compare files and fields
 * with what should be there. The profile is static state shared by the tests, so the fixture
 * forgets it before and after each one. Within a test, Profile::Forget() has to come before
 * Profile::Data() when the values must come from disk, since otherwise the object in memory
 * answers.
 */
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "ProgressionFixture.h"

namespace fs = std::filesystem;

namespace {
// Builds the text through the real writer, so it can be compared byte for byte with a saved file
// whose profile differs from the defaults in its credits alone.
std::string WithCredits(int64_t credits) {
    ProfileData d;
    d.credits = credits;
    return Profile::ToJson(d);
}
}   // namespace

TEST_F(ProgressionTest, FirstStartIsANewProfileAndWritesNothing) {
    ProfileData& d = Profile::Data();
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.credits, 0);
    EXPECT_EQ(d.outfit, "outfit.night");
    EXPECT_EQ(d.finish, "finish.standard");
    EXPECT_EQ(d.laser, "laser.red");
    EXPECT_EQ(d.weapon, "gun.carbine");
    EXPECT_EQ(d.muzzle, "muzzle.open");
    EXPECT_EQ(d.dailyDate, "");
    EXPECT_EQ(Profile::Rank(), 1);
    // Callers may hold the reference across calls: a second access returns the same object and
    // does not load again.
    EXPECT_EQ(&Profile::Data(), &d);
    EXPECT_FALSE(Exists("profile.json"));
    EXPECT_FALSE(Exists("profile.bak"));
}

TEST_F(ProgressionTest, WritesCompactJsonInFieldOrder) {
    // Comparing the whole string makes field order, missing spaces and "0.0" for a float part of
    // the format, so a new ProfileData field that is written has to be added here too.
    EXPECT_EQ(Profile::ToJson(ProfileData{}),
              R"({"version":1,"credits":0,"xp":0,"owned":[],"outfit":"outfit.night","finish":"finish.standard",)"
              R"("laser":"laser.red","weapon":"gun.carbine","muzzle":"muzzle.open","badges":[],"howToSeen":false,)"
              R"("records":[],"missions":0,"clears":0,"kills":0,"rescues":0,"shots":0,"hits":0,"playSeconds":0.0,)"
              R"("dailyDate":"","dailyFree":false,"dailyAds":0,"dailyOp":""})");
}

TEST_F(ProgressionTest, EveryFieldSurvivesARoundTrip) {
    ProfileData d;
    // Larger than any 32-bit integer (4,294,967,295 at most), so a writer or reader that narrows
    // credits is caught.
    d.credits = 5'000'000'000;
    d.xp = 123456;
    d.owned = {"gun.smg", "laser.green"};
    d.outfit = "outfit.vanguard";
    d.finish = "finish.gilded";
    d.laser = "laser.green";
    d.weapon = "gun.smg";
    d.muzzle = "muzzle.open";
    d.badges = {{"badge.swift", 12}, {"badge.elite", 1}};
    d.howToSeen = true;
    d.records = {{"house.a", 2, 4, 97.3f, 5}, {"house.b", 0, 1, 0, 1}};
    d.missions = 9;
    d.clears = 6;
    d.kills = 40;
    d.rescues = 3;
    d.shots = 500;
    d.hits = 321;
    d.playSeconds = 1234.5678f;
    d.dailyDate = "2024-03-05";
    d.dailyFree = true;
    d.dailyAds = 2;
    d.dailyOp = "2024-03-04";
    std::string text = Profile::ToJson(d);
    // Floats near 1234 lie about 0.000122 apart, and the one nearest to 1234.5678 is
    // 1234.56774902. The short text 1234.5677 still reads back as that same float, which the
    // playSeconds comparison below confirms.
    EXPECT_NE(text.find("\"playSeconds\":1234.5677,"), std::string::npos) << text;
    std::string error;
    auto back = Profile::FromJson(text, error);
    ASSERT_TRUE(back) << error;
    // Equal texts cover the written fields in one go, but a writer that rounded a number would
    // produce the same text twice. The checks below therefore compare against the original values.
    EXPECT_EQ(Profile::ToJson(*back), text);
    EXPECT_EQ(back->playSeconds, d.playSeconds);
    EXPECT_EQ(back->records[0].bestTime, 97.3f);
    EXPECT_EQ(back->credits, 5'000'000'000);
    EXPECT_EQ(back->badges[0].count, 12);
}

TEST_F(ProgressionTest, LoadFallsBackToTheBackup) {
    struct Case {
        const char* main;      // null: no file
        const char* warning;   // null: none expected
        int64_t credits;       // from the backup (77) or the main file
    };
    // The main file holds 500 and the backup 77, so the credits alone tell which file was loaded.
    const std::string good = WithCredits(500);
    const std::string truncated = good.substr(0, good.size() / 2);
    const Case cases[] = {
        {nullptr, nullptr, 77},
        {"{\"credits\": 500", "[Profile] warning: could not read profile.json: ", 77},
        {truncated.c_str(), "[Profile] warning: could not read profile.json: ", 77},
        {"not json at all", "[Profile] warning: could not read profile.json: ", 77},
        {"[1, 2, 3]", "[Profile] warning: could not read profile.json: the text is a JSON array, not a profile object",
         77},
        {"\"text\"", "[Profile] warning: could not read profile.json: the text is a JSON string, not a profile object",
         77},
        {"", nullptr, 77},   // holds no profile: no warning
        {"null", nullptr, 77},
        {good.c_str(), nullptr, 500},
    };
    for (const auto& c : cases) {
        // Clears what the previous case wrote, so the missing-file case does not depend on its
        // place in the table.
        fs::remove(data.File("profile.json"));
        if (c.main) Write("profile.json", c.main);
        Write("profile.bak", WithCredits(77));
        LogCapture log;
        // Load() reads the disk again even though the previous case left a profile in memory.
        // Without that, the last case would still see 77.
        Profile::Load();
        EXPECT_EQ(Profile::Data().credits, c.credits) << (c.main ? c.main : "(missing)");
        if (c.warning) {
            EXPECT_EQ(log.Warnings(), 1) << c.main;
            ASSERT_FALSE(log.Lines().empty());
            // rfind with start position 0 can match only at the beginning, so this is a prefix
            // test. The parser's own reason after the colon is left open.
            EXPECT_EQ(log.Lines()[0].rfind(c.warning, 0), 0u) << log.Lines()[0];
        } else {
            EXPECT_EQ(log.Warnings(), 0) << (c.main ? c.main : "(missing)");
        }
    }
}

TEST_F(ProgressionTest, BothFilesBadGiveANewProfileThatTheNextSaveReplaces) {
    Write("profile.json", "{oops");
    Write("profile.bak", "{\"credits\":");
    LogCapture log;
    // This first access does the load: the main file fails, then the backup fails, giving one
    // warning each and a profile with the defaults.
    EXPECT_EQ(Profile::Data().credits, 0);
    EXPECT_EQ(log.Warnings(), 2);
    EXPECT_TRUE(log.Contains("could not read profile.bak: "));
    Profile::Data().credits = 10;
    Profile::Save();
    EXPECT_EQ(Text("profile.bak"), "{oops");   // the bad main file became the backup
    // Drops the object in memory, so the 10 below can come only from the new main file.
    Profile::Forget();
    EXPECT_EQ(Profile::Data().credits, 10);
}

TEST_F(ProgressionTest, FieldsOfTheWrongKindKeepTheRest) {
    Write("profile.json", R"({"credits":"lots","xp":900,"owned":["gun.smg",5],"weapon":"gun.smg",)"
                          R"("records":[{"map":"a","clears":"x","bestRating":3},7],"badges":"none","extra":{"x":1}})");
    LogCapture log;
    ProfileData& d = Profile::Data();
    EXPECT_EQ(d.credits, 0);
    EXPECT_EQ(d.xp, 900);
    // A bad list entry is left out while its neighbours stay. In records, an object with one bad
    // field is kept with that field at its default, but the bare 7 is dropped.
    EXPECT_EQ(d.owned, std::vector<std::string>{"gun.smg"});
    EXPECT_EQ(d.weapon, "gun.smg");
    ASSERT_EQ(d.records.size(), 1u);
    EXPECT_EQ(d.records[0].bestRating, 3);
    EXPECT_EQ(d.records[0].clears, 0);
    EXPECT_TRUE(d.badges.empty());
    // One line sums up the five problems, and the unknown key "extra" is not among them.
    EXPECT_EQ(log.Warnings(), 1);
    // The names follow the order in which fields are written, not their order in the file: badges
    // comes before records here, although the text has it last of the two.
    EXPECT_TRUE(log.Contains("[Profile] warning: profile.json: kept the defaults of fields of the wrong kind: "
                             "credits, owned[1], badges, records[0].clears, records[1]"));
}

TEST_F(ProgressionTest, SanitizeRepairsSlotsAndCredits) {
    struct Case {
        const char* json;
        int64_t credits;
        const char* outfit;
        const char* weapon;
        const char* laser;
    };
    // A slot falls back to its default when its id is unknown, belongs to another kind of item, or
    // names a priced item that is not owned. In the second case laser.green is owned, yet it
    // cannot be a weapon, so the slot returns to gun.carbine.
    const Case cases[] = {
        {R"({"credits":-50})", 0, "outfit.night", "gun.carbine", "laser.red"},
        {R"({"weapon":"laser.green","owned":["laser.green"]})", 0, "outfit.night", "gun.carbine", "laser.red"},
        {R"({"outfit":"outfit.arctic"})", 0, "outfit.night", "gun.carbine", "laser.red"},   // priced, not owned
        {R"({"outfit":"outfit.arctic","owned":["outfit.arctic"]})", 0, "outfit.arctic", "gun.carbine", "laser.red"},
        {R"({"outfit":"outfit.vanguard"})", 0, "outfit.vanguard", "gun.carbine", "laser.red"},   // free: owned
        {R"({"weapon":"gun.removed","laser":"","credits":12})", 12, "outfit.night", "gun.carbine", "laser.red"},
        {R"({"laser":"laser.cyan","owned":["laser.cyan"],"credits":9007199254740993})", 9007199254740993,
         "outfit.night", "gun.carbine", "laser.cyan"},
    };
    for (const auto& c : cases) {
        Write("profile.json", c.json);
        Profile::Load();
        const ProfileData& d = Profile::Data();
        // 9007199254740993 is 2^53 + 1, which a double cannot hold. Read through a double it would
        // end in 992, so this case shows that credits stay an integer all the way.
        EXPECT_EQ(d.credits, c.credits) << c.json;
        EXPECT_EQ(d.outfit, c.outfit) << c.json;
        EXPECT_EQ(d.weapon, c.weapon) << c.json;
        EXPECT_EQ(d.laser, c.laser) << c.json;
        EXPECT_TRUE(d.badges.empty());   // no "badges" key: an empty list
    }
    // This and the next line read the profile left by the last case, so the laser.cyan case must
    // stay last in the table. A kind cast from 9 is answered with the laser slot.
    EXPECT_EQ(Profile::EquippedItem(ItemKind::Laser).id, "laser.cyan");
    EXPECT_EQ(Profile::Equipped(static_cast<ItemKind>(9)), "laser.cyan");
}

TEST_F(ProgressionTest, OwnsAndRecords) {
    EXPECT_TRUE(Profile::Owns("outfit.night"));
    EXPECT_FALSE(Profile::Owns("outfit.urban"));
    EXPECT_FALSE(Profile::Owns("nothing"));
    Profile::Data().owned.push_back("outfit.urban");
    Profile::Data().owned.push_back("nothing");
    EXPECT_TRUE(Profile::Owns("outfit.urban"));
    // An entry in owned is not enough by itself: "outfit.urban" counts once it is listed, while
    // the id "nothing" does not.
    EXPECT_FALSE(Profile::Owns("nothing"));

    EXPECT_EQ(Profile::Record("house", 1, false), nullptr);
    EXPECT_TRUE(Profile::Data().records.empty());
    MissionRecord* r = Profile::Record("house", 1, true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->map, "house");
    EXPECT_EQ(r->difficulty, 1);
    EXPECT_EQ(r->clears, 0);
    // Asking again with creation allowed returns the existing record instead of adding a
    // duplicate. Map and difficulty together form the key, so difficulty 2 of the same house is
    // still absent.
    EXPECT_EQ(Profile::Record("house", 1, true), r);
    EXPECT_EQ(Profile::Record("house", 2, false), nullptr);
    EXPECT_EQ(Profile::Data().records.size(), 1u);
    EXPECT_FALSE(Exists("profile.json"));   // creating a record does not save
}

TEST_F(ProgressionTest, TouchDailyRollsTheCountersOverToToday) {
    ProfileData& d = Profile::Data();
    d.dailyDate = "2024-03-04";
    d.dailyFree = true;
    d.dailyAds = 3;
    d.dailyOp = "2024-03-04";
    // The fixture's today is 2024-03-05, one day after the stored date, so the free flag and the
    // ad count start over. dailyOp holds a date of its own and is left alone.
    Profile::TouchDaily();
    EXPECT_EQ(d.dailyDate, "2024-03-05");
    EXPECT_FALSE(d.dailyFree);
    EXPECT_EQ(d.dailyAds, 0);
    EXPECT_EQ(d.dailyOp, "2024-03-04");
    d.dailyAds = 2;
    Profile::TouchDaily();   // same day: untouched
    EXPECT_EQ(d.dailyAds, 2);
    EXPECT_FALSE(Exists("profile.json"));
}

TEST_F(ProgressionTest, TwoSavesLeaveTheFirstInTheBackup) {
    int changed = 0;
    // The handler refers to a local variable, so it must not outlive this test. The fixture's
    // TearDown clears the list before another test can save.
    Profile::Changed.Add([&] { ++changed; });
    Profile::Data().credits = 1;
    Profile::Save();
    std::string first = Text("profile.json");
    // The first save has no earlier main file to keep, so a backup appears only with the second.
    EXPECT_FALSE(Exists("profile.bak"));
    Profile::Data().credits = 2;
    Profile::Save();
    EXPECT_EQ(Text("profile.bak"), first);
    EXPECT_EQ(Text("profile.json"), Profile::ToJson(Profile::Data()));
    EXPECT_FALSE(Exists("profile.json.tmp"));
    EXPECT_EQ(changed, 2);
    Profile::Forget();
    EXPECT_EQ(Profile::Data().credits, 2);
}

TEST_F(ProgressionTest, FailedSaveKeepsTheDataAndStillRaisesChanged) {
    // A read-only folder; when running as root (which may write anyway), a folder path that
    // runs through a regular file.
    Profile::Data().credits = 5;
    Profile::Save();
    fs::permissions(data.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    // Creating a file is the real check: root can write despite the permission bits, and then the
    // folder did not become read-only.
    bool readOnly = !std::ofstream(data.File("probe")).is_open();
    std::string blocked = data.File("profile.json") + "/inside";
    if (!readOnly) {
        fs::permissions(data.Path(), fs::perms::owner_all);
        // profile.json is a regular file, so no folder can exist beneath it and the save fails for
        // root as well.
        dataEnv.emplace("QB_DATA_DIR", blocked);
    }
    int changed = 0;
    Profile::Changed.Add([&] { ++changed; });
    Profile::Data().credits = 6;
    LogCapture log;
    Profile::Save();
    // Listeners are told although nothing reached the disk, because the profile in memory did
    // change.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Profile::Data().credits, 6);
    EXPECT_TRUE(log.Contains("[Profile] warning: save failed: ")) << (log.Lines().empty() ? "" : log.Lines()[0]);
    // One warning per attempt, carrying the system's reason ("...: Permission denied").
    EXPECT_EQ(log.Warnings(), 1);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_GT(log.Lines()[0].rfind(": "), log.Lines()[0].find("save failed: ")) << log.Lines()[0];
    // Write access has to return before the retry below can succeed.
    fs::permissions(data.Path(), fs::perms::owner_all);
    dataEnv.emplace("QB_DATA_DIR", data.Path());
    EXPECT_EQ(Text("profile.json"), WithCredits(5));   // the file on disk is the last good save
    Profile::Save();                                   // the next change tries again
    EXPECT_EQ(Text("profile.json"), Profile::ToJson(Profile::Data()));
}

TEST_F(ProgressionTest, ACrashAtAnyStepOfASaveLeavesAWholeProfile) {
    using Step = Profile::SaveStep;
    for (Step crashAt : {Step::WriteTemp, Step::BackUp, Step::Replace}) {
        for (bool tornLeftovers : {false, true}) {
            // Each of the six combinations starts from an empty folder. Leftover temporary files
            // or a backup from the previous pass would otherwise blur which step produced what.
            fs::remove_all(data.Path());
            fs::create_directories(data.Path());
            // Needed along with the empty folder, since the profile in memory still holds values
            // from the previous pass.
            Profile::Forget();
            Profile::Data().credits = 100;
            Profile::Save();   // the old profile
            Profile::Data().credits = 100;
            Profile::Save();   // ... also in the backup
            std::string old = Text("profile.json");
            Profile::Data().credits = 200;
            std::string fresh = Profile::ToJson(Profile::Data());
            // The probe is asked before a step is carried out, and false ends the save there. That
            // is why even a stop at Replace leaves the old main file in place.
            Profile::saveProbe = [&](Step step) {
                if (step != crashAt) return true;
                if (tornLeftovers) {   // a write cut short where the crash struck
                    // Twenty characters of the new text end inside a key, at {"version":1,"credit,
                    // so a load that picked up this file would fail to parse it.
                    std::ofstream(data.File("profile.json.tmp")) << fresh.substr(0, 20);
                    std::ofstream(data.File("profile.bak.tmp")) << old.substr(0, 20);
                }
                return false;
            };
            Profile::Save();
            Profile::saveProbe = nullptr;
            std::string main = Text("profile.json");
            EXPECT_TRUE(main == old || main == fresh) << static_cast<int>(crashAt);
            std::string error;
            EXPECT_TRUE(Profile::FromJson(Text("profile.bak"), error)) << error;
            // Capturing starts after the interrupted save, so the count covers the reload alone.
            LogCapture log;
            Profile::Forget();
            EXPECT_EQ(Profile::Data().credits, 100);   // the crash struck before the new text was in place
            EXPECT_EQ(log.Warnings(), 0);
        }
    }
    // Without a crash the flushed temporary file itself becomes the main file (renamed, not
    // copied into it), and no temporary file is left.
    struct stat tempStat {};
    Profile::saveProbe = [&](Step step) {
        if (step == Step::Replace) {
            // Taken just before the rename, while the finished temporary file still has its own
            // name.
            EXPECT_EQ(::stat(data.File("profile.json.tmp").c_str(), &tempStat), 0);
        }
        return true;
    };
    Profile::Data().credits = 300;
    Profile::Save();
    // The struct keyword is required, because the function stat has the same name and hides the
    // type.
    struct stat mainStat {};
    ASSERT_EQ(::stat(data.File("profile.json").c_str(), &mainStat), 0);
    // A rename keeps the inode number, whereas copying into the existing main file would keep that
    // file's own number.
    EXPECT_EQ(mainStat.st_ino, tempStat.st_ino);
    Profile::Forget();
    EXPECT_EQ(Profile::Data().credits, 300);
    EXPECT_FALSE(Exists("profile.json.tmp"));
}

TEST_F(ProgressionTest, ASaveBeforeTheFirstLoadKeepsThePlayersFile) {
    // Nothing read yet: the save loads the player's file first instead of writing a blank one.
    Write("profile.json", WithCredits(750));
    Profile::Forget();
    Profile::Save();
    EXPECT_EQ(Text("profile.json"), WithCredits(750));
    // The save moved the player's file to the backup and wrote the same profile again, so both
    // hold the same text.
    EXPECT_EQ(Text("profile.bak"), WithCredits(750));
    EXPECT_EQ(Profile::Data().credits, 750);
}
