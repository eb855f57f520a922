// Every text that must fit on one line fits its box in every language: the lobby's tabs,
// overlays and their states and the mission HUD's title, gameplay, pause, revive and debrief
// are built for real in the language, and each single-line label (and each state-only text put
// into its label: round line, callouts, banners, toasts) is measured with the real fonts. A
// label may shrink to 60 % of its designed size; more than that is an overflow, named with its
// language, screen, node, text, key and by how much. Every glyph must come from the face of its
// script: no boxes, no CJK drawn by another language's face, no Latin or Cyrillic from a
// fallback. A language whose table is not there yet is skipped.
#include <iostream>
#include <map>

#include "LocRun.h"

namespace {
class LocFit : public ::testing::TestWithParam<std::string> {};

void Expect(const std::string& what, const std::string& lang) {
    locrun::Findings english = locrun::English(what);
    locrun::Findings f = lang == "en" ? english : locrun::Run(what, lang);
    std::string title = "the " + what + " in " + lang;
    EXPECT_TRUE(f.done) << title << ": the run did not walk all its steps";
    EXPECT_GT(f.labels, 20) << title << ": too few labels measured";
    std::string lines, known;
    std::vector<locrun::Overflow> beyond = locrun::BeyondEnglish(f, english, &known);
    size_t n = beyond.size();
    for (const auto& o : beyond) lines += "\n  " + o.message;
    if (!known.empty()) std::cout << "overflows the English layout has too (not counted):" << known << "\n";
    EXPECT_EQ(n, 0u) << n << " label(s) overflow in " << title << ":" << lines;
    lines.clear();
    for (const auto& l : f.glyph) lines += "\n  " + l;
    EXPECT_TRUE(f.glyph.empty()) << f.glyph.size() << " glyph(s) from the wrong face in " << title << ":" << lines;
    lines.clear();
    for (const auto& l : f.missing) lines += "\n  " + l;
    EXPECT_TRUE(f.missing.empty()) << title << ": labels the check looks for are gone:" << lines;
}
}   // namespace

TEST_P(LocFit, LobbyLabelsFitTheirBoxes) {
    if (!locrun::HasTable(GetParam())) GTEST_SKIP() << "no table content/loc/" << GetParam() << ".txt yet";
    Expect("lobby", GetParam());
}

TEST_P(LocFit, HudLabelsFitTheirBoxes) {
    if (!locrun::HasTable(GetParam())) GTEST_SKIP() << "no table content/loc/" << GetParam() << ".txt yet";
    Expect("hud", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Languages, LocFit, ::testing::ValuesIn(locrun::Languages()), [](const auto& info) {
    std::string n = info.param;
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
});
