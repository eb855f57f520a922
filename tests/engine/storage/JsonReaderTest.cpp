/*
 * Checks how JSON records hand out typed fields: a field that cannot be used yields its default or
 * an empty result, and the reason is added to a shared JsonDiagnostics. Nested records write to
 * the same list under their own path, so the tests compare the complete list, its order included,
 * after reading.
 */
#include "engine/storage/JsonReader.h"

#include <gtest/gtest.h>

namespace {
using nlohmann::json;
}   // namespace

TEST(JsonReader, TypedFieldsTakeTheirDefaultAndSayWhy) {
    json j = json::parse(R"({"name":"door","count":3.0,"big":1e30,"neg":-5,"wide":99999999999999999999,
        "flag":"yes","ratio":0.5,"far":2e9,"nothing":null,"at":[1,2],"bad":[1,"x"],"kind":"Pistol",
        "tone":"#ff8000","list":[[0,1],[2],[3,4]],"extra":1})");
    JsonDiagnostics d;
    d.file = "f.json";
    JsonRecord r(j, "doors[0]", d);
    EXPECT_EQ(r.String("name"), "door");
    EXPECT_EQ(r.Int("count", -1, 0, 10), 3) << "a whole number written as 3.0";
    EXPECT_EQ(r.Int("big", 7, 0, 10), 7);
    EXPECT_EQ(r.Int("neg", 7, 0, 10, JsonNeed::Optional, true), 0) << "clamped without a problem";
    // Twenty nines exceed 64 bits, so the parser holds a floating-point number; clamping still has
    // to bring it to 100.
    EXPECT_EQ(r.Int("wide", 7, 0, 100, JsonNeed::Optional, true), 100);
    EXPECT_EQ(r.Bool("flag", true), true);
    EXPECT_EQ(r.Float("ratio", 0, 0, 1), 0.5f);
    EXPECT_EQ(r.Float("far", 4, -10, 10), 4.0f);
    EXPECT_EQ(r.String("nothing", "none", JsonNeed::Required), "none") << "null counts as missing";
    EXPECT_EQ(r.Vec<2>("at"), glm::vec2(1, 2));
    EXPECT_FALSE(r.Vec<2>("bad"));
    EXPECT_EQ(r.Enum("kind", std::array<const char*, 3>{"Rifle", "Pistol", "Shotgun"}, 0), 1);
    // The green byte 0x80 is 128, divided by 255.
    EXPECT_EQ(r.Color("tone")->g, 128.0f / 255.0f);
    // [2] has one number where two are needed, so two of the three elements remain.
    EXPECT_EQ(r.VecList<2>("list").size(), 2u) << "a bad element is left out";
    EXPECT_EQ(r.Float("missing", 2), 2.0f);
    // Reports fields that nobody asked for, here "extra", so it has to follow the last read.
    r.Finish();
    const std::vector<std::string> want = {
        "f.json: doors[0]: big: 1e+30 is outside 0..10",   "f.json: doors[0]: flag: expected true or false",
        "f.json: doors[0]: far: 2e+09 is outside -10..10", "f.json: doors[0]: nothing: missing",
        "f.json: doors[0]: bad: expected 2 numbers",       "f.json: doors[0]: list: expected 2 numbers",
        "f.json: doors[0]: extra: unknown field",
    };
    // Clamped values and the absent optional field leave no entry.
    EXPECT_EQ(d.errors, want);
    EXPECT_EQ(d.PathOf(0), "doors[0].big");
}

TEST(JsonReader, NestedRecordsCarryTheirPathAndNonObjectsAreProblems) {
    json j = json::parse(R"({"missions":[{"id":"a","plan":[{"n":"x"},5]},"oops"],"map":{"rooms":[{"id":1}]}})");
    JsonDiagnostics d;
    JsonRecord top(j, "", d);
    int seen = 0;
    top.Records("missions", [&](JsonRecord& m, size_t) {
        ++seen;
        // Runs for the object only: "x" is no number, so Int gives 0, while the bare 5 is reported
        // without a call.
        m.Records("plan", [&](JsonRecord& p, size_t) { EXPECT_EQ(p.Int("n", 0, 0, 9), 0); });
    });
    if (auto map = top.Child("map"))
        map->Records(
            "rooms", [&](JsonRecord& room, size_t) { room.String("id"); }, JsonNeed::Required, "id");
    EXPECT_EQ(seen, 1);
    const std::vector<std::string> want = {
        "missions[0].plan[0]: n: expected a whole number",
        "missions[0].plan[1]: expected an object",
        "missions[1]: expected an object",
        "map.rooms[0]: id: expected a text",
    };
    // No file name was set, so no message has a file prefix. The problems inside missions[0] come
    // before missions[1], because each element is read to its end first.
    EXPECT_EQ(d.errors, want);
    JsonDiagnostics bad;
    EXPECT_FALSE(JsonReader::Parse("{\"a\":", bad));
    EXPECT_EQ(bad.errors, std::vector<std::string>{"not valid JSON"});
    JsonRecord notObject(json::array(), "top", bad);
    EXPECT_FALSE(notObject.Ok());
    // A record over a non-object can still be read and gives defaults.
    EXPECT_EQ(notObject.Float("x", 3), 3.0f);
}
