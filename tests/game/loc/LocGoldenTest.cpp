// Reference pictures of the lobby's operations tab and the mission HUD in Japanese, Thai,
// Russian and German, drawn headless for real: every glyph from its script's face (the checker
// runs on the very frame that is pictured: no boxes, no CJK from another language's face, no
// Latin or Cyrillic from a fallback) and no label past its box. Without a GPU the comparison
// skips. QB_UPDATE_GOLDEN=1 writes the pictures anew.
#include "../../engine/ui/GoldenCompare.h"
#include "LocRun.h"

namespace {
class LocGolden : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {};
}   // namespace

TEST_P(LocGolden, MatchesItsPicture) {
    auto [what, lang] = GetParam();
    if (!locrun::HasTable(lang)) GTEST_SKIP() << "no table content/loc/" << lang << ".txt yet";
    TempDir dir;
    std::string name = (what == "lobby" ? "ops_" : "hud_gameplay_") + lang + ".png";
    std::string shot = dir.File(name);
    locrun::Findings f = locrun::Run(what, lang, shot);
    ASSERT_TRUE(f.done) << "the run did not reach its picture";
    EXPECT_GT(f.labels, 10);
    for (const auto& o : locrun::BeyondEnglish(f, locrun::English(what))) ADD_FAILURE() << "overflow: " << o.message;
    for (const auto& g : f.glyph) ADD_FAILURE() << "glyph: " << g;
    if (!std::filesystem::exists(shot)) GTEST_SKIP() << "no GL ES 3.0 context here";
    GoldenDiff diff = CompareWithGolden(shot, std::string(QB_TEST_DIR) + "/fixtures/loc/" + name, 24);
    ASSERT_EQ(diff.error, "");
    EXPECT_LT(diff.off, 60u) << "channels that differ by more than 24";
    EXPECT_LT(diff.mean, 0.3) << "mean difference per channel";
}

INSTANTIATE_TEST_SUITE_P(Pictures, LocGolden,
                         ::testing::Combine(::testing::Values("lobby", "hud"),
                                            ::testing::Values("ja", "th", "ru", "de")),
                         [](const auto& info) {
                             std::string n = std::get<0>(info.param) + "_" + std::get<1>(info.param);
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });
