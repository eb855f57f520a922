/*
 * Pins the catalog's contents and the way its lookups treat unknown input. Items, guns and ranks
 * are read through static `Catalog` calls and compared with fixed values, so a change of price or
 * balance has to be made here as well. Missions come from JSON instead: the parser is fed text
 * with good and faulty entries, then `Load` is pointed at a directory with a catalog and at one
 * without. Language and content directory are shared state, which the tests put back after
 * changing them.
 */
#include "game/progression/Catalog.h"
#include "ProgressionFixture.h"
#include "engine/scene/Resources.h"
#include "game/progression/MissionCatalog.h"

TEST_F(ProgressionTest, ItemsAndDefaults) {
    EXPECT_EQ(Catalog::Items().size(), 24u);
    // An unknown id gives null here, whereas `Catalog::Gun` falls back to the carbine, so callers
    // of `Item` have to check.
    EXPECT_EQ(Catalog::Item("nothing"), nullptr);
    const ItemDef* urban = Catalog::Item("outfit.urban");
    ASSERT_NE(urban, nullptr);
    EXPECT_EQ(urban->price, 1500);
    EXPECT_EQ(urban->colors.size(), 6u);
    EXPECT_EQ(Catalog::Item("finish.fde")->colors.size(), 3u);
    EXPECT_TRUE(Catalog::Item("laser.violet")->hasLaser);
    EXPECT_EQ(Catalog::Item("laser.violet")->laser, glm::vec4(0.72f, 0.3f, 1, 1));
    struct Case {
        ItemKind kind;
        const char* id;
    };
    // The last row casts a number outside the named kinds and expects the laser default, so
    // `Default` has an item to return even then.
    for (auto [kind, id] : {Case{ItemKind::Outfit, "outfit.night"},
                            {ItemKind::Finish, "finish.standard"},
                            {ItemKind::Laser, "laser.red"},
                            {ItemKind::Weapon, "gun.carbine"},
                            {ItemKind::Muzzle, "muzzle.open"},
                            {static_cast<ItemKind>(7), "laser.red"}})
        EXPECT_EQ(Catalog::Default(kind).id, id);
    std::vector<std::string> guns;
    for (const ItemDef* item : Catalog::OfKind(ItemKind::Weapon)) guns.push_back(item->id);
    // The comparison is of whole lists, so the order of the weapons counts as well as their
    // number.
    EXPECT_EQ(guns, (std::vector<std::string>{"gun.carbine", "gun.pistol", "gun.smg", "gun.shotgun", "gun.battle"}));
    EXPECT_EQ(Catalog::OfKind(ItemKind::Outfit).size(), 7u);
    EXPECT_EQ(Catalog::Hex(0xA9832F), glm::u8vec4(0xA9, 0x83, 0x2F, 255));
    EXPECT_EQ(Catalog::Item("gun.shotgun")->Name(), "SHOTGUN");
}

TEST_F(ProgressionTest, GunsAndRates) {
    struct Case {
        const char* id;
        int rpm, maxReserve;
    };
    // The rates are compared as whole numbers, so a small change to a gun's timing can move them.
    for (auto [id, rpm, maxReserve] : {Case{"gun.carbine", 732, 150},
                                       {"gun.pistol", 375, 90},
                                       {"gun.smg", 923, 192},
                                       {"gun.shotgun", 120, 56},
                                       {"gun.battle", 500, 120}}) {
        EXPECT_EQ(Catalog::Gun(id).id, id);
        EXPECT_EQ(Catalog::Gun(id).Rpm(), rpm) << id;
        EXPECT_EQ(Catalog::Gun(id).MaxReserve(), maxReserve) << id;
    }
    EXPECT_EQ(Catalog::Gun("gun.laser").id, "gun.carbine");
    const GunDef& shotgun = Catalog::Gun("gun.shotgun");
    EXPECT_EQ(shotgun.pellets, 8);
    EXPECT_EQ(shotgun.kind, GunKind::Shotgun);
    EXPECT_EQ(shotgun.kick, 1.8f);
    EXPECT_EQ(Catalog::Gun("gun.battle").speed, 0.94f);
    EXPECT_EQ(Catalog::Gun("gun.pistol").volume, 0.8f);
    EXPECT_EQ(Catalog::Gun("gun.smg").reserve, 128);
}

TEST_F(ProgressionTest, RankLadder) {
    struct Case {
        int64_t xp;
        int rank;
    };
    // Thresholds are inclusive: 799 is still rank 1 and 800 is rank 2. The steps tested fit 400 ×
    // r × (r − 1), as in 400 × 10 × 9 = 36000 for rank 10. XP below zero stays at rank 1 and XP
    // beyond 980000 at rank 50.
    for (auto [xp, rank] :
         {Case{-5, 1}, {0, 1}, {799, 1}, {800, 2}, {2400, 3}, {36000, 10}, {979999, 49}, {980000, 50}, {5000000, 50}})
        EXPECT_EQ(Catalog::RankForXp(xp), rank) << xp;
    EXPECT_EQ(Catalog::XpForRank(1), 0);
    EXPECT_EQ(Catalog::XpForRank(50), 980000);
    struct Title {
        int rank;
        const char* title;
    };
    // A title holds until a higher one begins, so ranks 26 and 50 share theirs; rank 0, below the
    // ladder, gets the first title.
    for (auto [rank, title] :
         {Title{0, "RECRUIT"}, {2, "RECRUIT"}, {4, "OPERATOR"}, {11, "TEAM LEADER"}, {26, "LEGEND"}, {50, "LEGEND"}})
        EXPECT_EQ(Catalog::RankTitle(rank), title) << rank;
    Loc::Use("ko");
    EXPECT_EQ(Catalog::RankTitle(12), "돌입 전문가");
    Loc::Use("en");
}

TEST_F(ProgressionTest, MissionCatalogReadsItsEntries) {
    // The entries mix sound and faulty data. A rectangle may be an array of four numbers or an
    // object with named sides. The entry without an id is dropped, text in place of a number reads
    // as 0, and the three-number rectangle is left out while its plan stays.
    auto catalog = MissionCatalog::Parse(R"({"missions":[
        {"id":"house.one","scene":"HouseOne","nameEn":"OP ONE","nameKo":"작전 하나","placeEn":"Elm St",
         "hostiles":6,"hostages":1,"rooms":7,"plan":[{"rects":[[0,0,4,3],{"x":4,"y":0,"width":2,"height":3}]}]},
        {"id":"house.two","hostiles":"many","plan":[]},
        {"scene":"NoId"},
        {"id":"house.three","plan":[{"rects":[[0,0,1]]}]}]})");
    ASSERT_TRUE(catalog);
    ASSERT_EQ(catalog->missions.size(), 3u);
    const MissionInfo* one = catalog->Find("house.one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->scene, "HouseOne");
    EXPECT_EQ(one->Name(), "OP ONE");
    EXPECT_EQ(one->Place(), "Elm St");
    EXPECT_EQ(one->Brief(), "");
    EXPECT_EQ(one->hostiles, 6);
    ASSERT_EQ(one->plan.size(), 1u);
    ASSERT_EQ(one->plan[0].rects.size(), 2u);
    EXPECT_EQ(one->plan[0].rects[1].x, 4.0f);
    EXPECT_EQ(one->plan[0].rects[1].height, 3.0f);
    EXPECT_EQ(catalog->Find("house.two")->hostiles, 0);
    EXPECT_TRUE(catalog->Find("house.two")->plan.empty());
    EXPECT_TRUE(catalog->Find("house.three")->plan[0].rects.empty());
    EXPECT_EQ(catalog->Find("missing"), nullptr);
    EXPECT_EQ(catalog->missions[2].id, "house.three");   // lobby order kept
    // A root that is not an object fails the parse, but an object without missions is a valid,
    // empty catalog.
    EXPECT_FALSE(MissionCatalog::Parse("[1]"));
    EXPECT_TRUE(MissionCatalog::Parse("{}")->missions.empty());

    std::string saved = Resources::ContentDir();
    Resources::SetContentDir(std::string(QB_TEST_DIR) + "/fixtures/progression");
    auto loaded = MissionCatalog::Load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->missions.size(), 1u);
    // The test's own data directory holds no catalog, so `Load` has to report failure rather than
    // return an empty list.
    Resources::SetContentDir(data.Path());
    EXPECT_FALSE(MissionCatalog::Load());
    Resources::SetContentDir(saved);
}
