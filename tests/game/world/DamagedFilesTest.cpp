// One damaged file of each kind the game and its tools read (profile, mission catalog, house
// source, baked house), each through the one typed JSON reader: every problem is reported with
// the file, the record and the field, the rest of the file is read, and nothing throws.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

#include "HouseBaker.h"
#include "engine/storage/Files.h"
#include "engine/storage/JsonReader.h"
#include "game/progression/MissionCatalog.h"
#include "game/progression/Profile.h"
#include "game/world/BakedHouse.h"
#include "support/TestSupport.h"

namespace {
// The fixtures are found through a folder set at build time. Messages may carry this whole path,
// so the expected texts below start at the bare file name and are searched for as substrings.
std::string Damaged(const std::string& name) { return std::string(QB_TEST_DIR) + "/fixtures/damaged/" + name; }

// Sets an environment variable for one scope and puts the earlier state back afterwards. The name
// is kept as a bare pointer, so it must outlive the guard, as the string literal used here does.
struct EnvGuard {
    EnvGuard(const char* name, const std::string& value) : name_(name) {
        // The old value is copied because setenv may invalidate the pointer getenv returned. If
        // the variable was not set, old_ stays without a value and the destructor removes the
        // variable again; one set to an empty text is restored as empty.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvGuard() { old_ ? (void)setenv(name_, old_->c_str(), 1) : (void)unsetenv(name_); }
    const char* name_;
    std::optional<std::string> old_;
};

/// What one kind of file said: its warning or error lines, and a check of what it read.
struct Outcome {
    std::vector<std::string> lines;
    // Runs after the reading function has returned and its temporary folder and log are gone, so
    // it must capture copies. It returns void because ASSERT macros may be used only in void
    // functions, which rules them out in a function returning an Outcome.
    std::function<void()> check;
};
}   // namespace

TEST(DamagedFiles, EachKindReportsFileRecordAndFieldAndKeepsTheRest) {
    struct Case {
        const char* kind;
        std::function<Outcome()> read;
        std::vector<std::string> expected;   // each must appear in one line
    };
    std::vector<Case> cases = {
        {"profile",
         [] {
             // Declared before the guard, so destruction in reverse order restores the variable
             // before the folder goes away.
             TempDir data;
             EnvGuard env("QB_DATA_DIR", data.Path());
             EXPECT_TRUE(Files::Copy(Damaged("profile.json"), data.File("profile.json")));
             LogCapture log;
             // Another test in the same program may have left a profile loaded. Without this the
             // damaged file would not be read.
             Profile::Forget();
             // Copied by value, because the next line drops the shared profile while the check
             // still needs its fields.
             ProfileData d = Profile::Data();
             Profile::Forget();
             return Outcome{log.Lines(), [d] {
                                EXPECT_EQ(d.credits, 0);
                                EXPECT_EQ(d.xp, 1200);
                                EXPECT_EQ(d.owned, std::vector<std::string>{"gun.smg"});
                                ASSERT_EQ(d.records.size(), 1u);
                                EXPECT_EQ(d.records[0].difficulty, 1);
                                EXPECT_EQ(d.records[0].bestRating, 0);
                                EXPECT_EQ(d.records[0].clears, 2);
                                EXPECT_EQ(d.playSeconds, 0.0f);
                                EXPECT_EQ(d.dailyAds, 0);
                                EXPECT_FALSE(d.howToSeen);
                            }};
         },
         // The profile sums its problems up in one line (one warning per damaged file).
         {"[Profile] warning: profile.json: kept the defaults of fields of the wrong kind: credits, owned[1], "
          "howToSeen, records[0].bestRating, records[1], playSeconds, dailyAds"}},
        {"mission catalog",
         [] {
             LogCapture log;
             auto text = Files::Read(Damaged("missions.json"));
             auto catalog = MissionCatalog::Parse(text.value_or(""), Damaged("missions.json"));
             return Outcome{log.Lines(), [catalog] {
                                ASSERT_TRUE(catalog);
                                // The entry at missions[1] has no usable id and is dropped, so the
                                // file's missions[2] becomes index 1 here. The messages use
                                // positions in the file, the checks below positions in the result.
                                ASSERT_EQ(catalog->missions.size(), 2u);
                                const MissionInfo& one = catalog->missions[0];
                                EXPECT_EQ(one.scene, "HouseOne");
                                EXPECT_EQ(one.hostiles, 0);
                                EXPECT_EQ(one.hostages, 1);
                                EXPECT_EQ(one.rooms, 0);
                                // A plan entry without rects is left out altogether, while plan[0]
                                // stays and loses just its bad rectangles, rects[1] and rects[2].
                                ASSERT_EQ(one.plan.size(), 1u);
                                EXPECT_EQ(one.plan[0].rects.size(), 1u);
                                EXPECT_EQ(catalog->missions[1].id, "house.two");
                                EXPECT_EQ(catalog->missions[1].nameKo, "");
                                EXPECT_TRUE(catalog->missions[1].plan.empty());
                            }};
         },
         {"missions.json: missions[0]: hostiles: -3 is outside 0..2147483647",
          "missions.json: missions[0]: rooms: expected a whole number",
          "missions.json: missions[0].plan[0]: rects[1]: expected a rectangle [x, y, width, height]",
          "missions.json: missions[0].plan[0].rects[2]: height: missing",
          "missions.json: missions[0].plan[1]: rects: missing", "missions.json: missions[1]: id: expected a text",
          "missions.json: missions[2]: nameKo: expected a text", "missions.json: missions[2]: plan: expected a list"}},
        {"house source",
         [] {
             Diagnostics d;
             HouseSource source = HouseReader::Load(Damaged("house_source.json"), d);
             // Counted before baking, because the baker adds to the same list. The check can then
             // show that the reader itself reported problems.
             size_t read = d.errors.size();
             HouseBaker::Bake(source, d);   // and the baker takes what was read without a crash
             return Outcome{d.errors, [source, read] {
                                EXPECT_GT(read, 0u);
                                EXPECT_EQ(source.parTime, 150.0f);
                                ASSERT_EQ(source.rooms.size(), 3u);
                                // A room whose rectangle is refused stays in the list with no
                                // rectangles, so all three rooms keep their positions and the
                                // baker has to cope with an empty one.
                                EXPECT_TRUE(source.rooms[1].rects.empty());
                                EXPECT_EQ(source.rooms[0].rects.size(), 1u);
                                ASSERT_EQ(source.windows.size(), 1u);
                                // The file's width lies far above the limit of 4, yet the result
                                // is 1.2 and not 4: a refused number is replaced by the default,
                                // not clamped to the range.
                                EXPECT_EQ(source.windows[0].width, 1.2f);
                            }};
         },
         {"house_source.json: house: parTime: expected a number",
          "house_source.json: rooms[0] \"yard\": floor: unknown value \"Lava\"",
          "house_source.json: rooms[1] \"hall\": rects: 1e+30 is outside -10000..10000",
          "house_source.json: rooms[2] \"room\": rects: 1e+09 is outside -10000..10000",
          "house_source.json: doors[0]: at: 3.65e+10 is outside -10000..10000",
          "house_source.json: windows[0]: width: 2.14748e+09 is outside 0.3..4"}},
        {"baked house",
         [] {
             JsonDiagnostics d;
             // Set before parsing, so that each message can name the file.
             d.file = Damaged("baked_house.json");
             auto json = JsonReader::Parse(Files::Read(d.file).value_or(""), d);
             EXPECT_TRUE(json);
             BakedHouse h = json ? BakedHouseIo::Read(*json, d) : BakedHouse{};
             std::string error;
             // The same text is read a second time through the strict overload. The first call
             // returns what could be read along with a list of problems, while this one returns no
             // house as soon as there are problems.
             bool refused = !BakedHouseIo::Read(Files::Read(d.file).value_or(""), error);
             return Outcome{d.errors, [h, refused, error] {
                                EXPECT_TRUE(refused) << "a damaged baked house is never half-built";
                                // The message quotes one problem and counts the rest: three are
                                // expected in this file, which leaves 2 more.
                                EXPECT_NE(error.find("(and 2 more)"), std::string::npos) << error;
                                EXPECT_EQ(h.map.rooms.size(), 2u);
                                EXPECT_EQ(h.map.gridW, 2);
                                ASSERT_EQ(h.map.enemies.size(), 1u);
                                EXPECT_EQ(h.map.enemies[0].kind, EnemyKind::Rifle);
                                ASSERT_EQ(h.doors.size(), 1u);
                                EXPECT_EQ(h.doors[0].hinge, glm::vec3(0));
                            }};
         },
         {"baked_house.json: map: parTime: expected a number",
          "baked_house.json: map.enemies[0]: kind: 7 is outside 0..2",
          "baked_house.json: doors[0]: hinge: 1e+30 is outside -10000..10000"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Outcome out = c.read();
        for (const auto& want : c.expected) {
            bool found = false;
            // A match in any line is enough, so neither the order of the messages nor extra ones
            // matter.
            for (const auto& line : out.lines) found = found || line.find(want) != std::string::npos;
            EXPECT_TRUE(found) << "missing: " << want;
        }
        out.check();
    }
}

TEST(DamagedFiles, TheBakerSurvivesAnyNumberInARoomDoorOrWindow) {
    // Values the reader would refuse, put straight into a read house: each is an error, never a
    // crash, an uncaught exception or an int overflow (the sanitizers watch this test).
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The values cover different failures: 2147483648 is 2^31, one more than an int can hold,
    // infinity stays infinite through sums, and NaN compares false with every bound, so a test for
    // "too small or too large" lets it pass.
    std::vector<std::function<void(HouseSource&)>> edits = {
        [](HouseSource& h) { h.rooms[1].rects[0].width = 1e30f; },
        [](HouseSource& h) { h.rooms[1].rects[0].width = 2147483648.0f; },
        [](HouseSource& h) { h.rooms[2].rects[0].z = 1e9f; },
        [&](HouseSource& h) { h.rooms[2].rects[0].x = -inf; },
        [&](HouseSource& h) {
            h.doors[0].at = {inf, 1.5f};
        },
        [](HouseSource& h) {
            h.doors[1].at = {2.5f, 3.65e10f};
        },
        [&](HouseSource& h) {
            h.windows[0].at = {nan, 1.5f};
        },
        [](HouseSource& h) {
            h.windows[0].at = {3.65e10f, 1.5f};
        },
        [&](HouseSource& h) { h.doors[0].width = inf; },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        Diagnostics d;
        // Loaded anew for each edit, so exactly one value is wrong at a time and an error can be
        // tied to its index.
        HouseSource s = HouseReader::Load(std::string(QB_TEST_DIR) + "/fixtures/houses/small_house.json", d);
        // Both steps share one list, so it has to be empty here for the final check to prove that
        // the baker raised the error.
        ASSERT_TRUE(d.Ok());
        // The edits index without checking, so the house file needs at least three rooms, two
        // doors and one window, with a rectangle in rooms 1 and 2.
        edits[i](s);
        HouseBaker::Bake(s, d);
        EXPECT_FALSE(d.Ok()) << "edit " << i << " baked without an error";
    }
}
