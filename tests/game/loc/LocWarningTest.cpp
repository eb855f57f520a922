// What the game says when text goes wrong, once each: a language whose table is missing, a
// table line that is not an entry, a key the table lacks (asked for any number of times), and a
// character no font can draw. The twelve-language runs fail on exactly these lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/Resources.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "game/progression/Loc.h"
#include "game/world/MapRuntime.h"
#include "support/TestSupport.h"

namespace {
class LocWarning : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Resources::ContentDir();
        std::filesystem::create_directories(dir.Path() + "/loc");
        Resources::SetContentDir(dir.Path());
    }
    void TearDown() override {
        Loc::Use("en");
        Resources::SetContentDir(saved);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir.Path() + "/loc/" + name, std::ios::binary) << text;
    }
    int Count(const LogCapture& log, const std::string& text) {
        int n = 0;
        for (const auto& l : log.Lines()) n += l.find(text) != std::string::npos;
        return n;
    }
    TempDir dir;
    std::string saved;
};
}   // namespace

TEST_F(LocWarning, MissingKeysAreToldOncePerLanguage) {
    // The file keeps the code's case in a lower-case folder ("Loc/zh-Hans" → loc/zh-Hans.txt).
    Write("zh-Hans.txt", "DEPLOY\t出击\nBedroom {0}\t卧室{0}\n");
    LogCapture log;
    Loc::Use("zh-Hans");
    ASSERT_NE(Loc::CurrentTable(), nullptr);
    EXPECT_EQ(Loc::T("DEPLOY", "돌입"), "出击");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Loc::T("HARD", "어려움"), "HARD");
    RoomInfo numbered{}, plain{};
    numbered.label = "Bedroom 2";
    plain.label = "Attic";
    EXPECT_EQ(Loc::Room(numbered), "卧室2");
    EXPECT_EQ(Loc::Room(plain), "Attic");
    EXPECT_EQ(Loc::Room(plain), "Attic");
    EXPECT_EQ(log.Warnings(), 2);
    EXPECT_EQ(Count(log, "the zh-Hans table has no text for \"HARD\""), 1);
    EXPECT_EQ(Count(log, "the zh-Hans table has no text for \"Attic\""), 1);

    // a new choice of language tells again; English and Korean need no table and say nothing
    Loc::Use("zh-Hans");
    Loc::T("HARD", "어려움");
    EXPECT_EQ(Count(log, "no text for \"HARD\""), 2);
    Loc::Use("en");
    Loc::T("HARD", "어려움");
    Loc::Use("ko");
    Loc::T("HARD", "어려움");
    EXPECT_EQ(log.Warnings(), 3);
}

TEST_F(LocWarning, AMissingTableAndLinesThatAreNotEntries) {
    Write("de.txt", "# comment\tand tab\n\nDEPLOY\tEINSATZ\nno tab here\n\tno key\nEASY\t\tnote only\nHARD\tSCHWER\n");
    LogCapture log;
    Loc::Use("th");
    EXPECT_EQ(Loc::CurrentTable(), nullptr);
    EXPECT_EQ(Count(log, "no table \"Loc/th\"; texts show in English"), 1);
    Loc::Use("de");
    ASSERT_NE(Loc::CurrentTable(), nullptr);
    EXPECT_EQ(Loc::CurrentTable()->size(), 2u);
    EXPECT_EQ(Count(log, "2 line(s) are not entries and were skipped (first: line 4)"), 1);
    EXPECT_EQ(log.Warnings(), 2);

    std::vector<int> skipped;
    Loc::Parse("a\tb\nbad\n\tc\r\n\nd\te\n", &skipped);
    EXPECT_EQ(skipped, (std::vector<int>{2, 3}));
}

TEST_F(LocWarning, ACharacterNoFontDrawsIsToldOnce) {
    Font* body = Font::ForRole(FontRole::Body);
    if (body->Missing()) GTEST_SKIP() << "no fonts here";
    LogCapture log;
    ShapeSettings s;
    s.font = body;
    TextLayout a, b;
    a.Shape("OK \U00012000\U00012000", s);   // cuneiform: in none of the game's faces
    b.Shape("\U00012000 again", s);
    EXPECT_EQ(Count(log, "no font has a glyph for U+12000"), 1);
    TextLayout c;
    c.Shape("Русский 日本語 ไทย 한국어", s);   // every script the game ships a face for
    EXPECT_EQ(log.Warnings(), 1);
}
