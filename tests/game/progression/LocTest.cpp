/*
 * Checks how a text gets from its English source to the chosen language: parsing a table, looking
 * up an entry, filling its placeholders, choosing the language and ordering the fallback fonts.
 * `Loc::Use` sets the current language, and the translation, room label and font calls that follow
 * depend on it. Outside English and Korean, the English text is the key into a table; Korean is
 * passed in by the caller. `Loc::Chosen` names a language without switching to it. The fixture
 * swaps content directory, settings, command line and device language for its own and puts shared
 * state back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ProgressionFixture.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Device.h"
#include "engine/scene/Resources.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Font.h"
#include "game/progression/Loc.h"
#include "game/world/MapRuntime.h"

namespace {
class LocTest : public ::testing::Test {
protected:
    // The environment variable has to be set before `Reload`, so that the settings are read from
    // the temporary directory and not from the user's own.
    void SetUp() override {
        savedContent = Resources::ContentDir();
        Resources::SetContentDir(std::string(QB_TEST_DIR) + "/fixtures/progression");
        configEnv.emplace("QB_CONFIG_DIR", config.Path());
        SettingsStore::Reload();
        CommandLine::Set({"quellbrook"});
        Device::systemLanguageSource = [this] { return deviceLanguage; };
    }
    void TearDown() override {
        Loc::Use("en");
        // The lambda captures this test object, so it has to be gone before the object is
        // destroyed.
        Device::systemLanguageSource = nullptr;
        CommandLine::Set({"quellbrook"});
        // Ends the override before the reload, so that later tests do not go on with settings from
        // the temporary directory.
        configEnv.reset();
        SettingsStore::Reload();
        Resources::SetContentDir(savedContent);
    }
    static RoomInfo Room(std::string label, std::string ko = "방") {
        RoomInfo r;
        r.label = std::move(label);
        r.labelKo = std::move(ko);
        return r;
    }

    // Declared before `configEnv` and therefore destroyed after it, so the variable does not
    // outlive the directory it names.
    TempDir config;
    // Optional so that `SetUp` and `TearDown` decide when the override begins and ends, rather
    // than the object's lifetime.
    std::optional<ScopedEnv> configEnv;
    std::string savedContent;
    std::string deviceLanguage = "en-US";
};
}   // namespace

TEST_F(LocTest, TableParseRules) {
    struct Case {
        const char* text;
        const char* key;
        const char* value;   // null: no entry
    };
    // Some texts appear twice with different keys, to show both what the parser stores and what it
    // does not. In the row with `A\\B`, the file holds two backslashes that become one in the key,
    // while the unknown escape `\q` loses its backslash.
    const Case cases[] = {
        {"DEPLOY\tA\r\n", "DEPLOY", "A"},   // CR at the line end dropped
        {"DEPLOY\tA\r\n", "DEPLOY\r", nullptr},
        {"# DEPLOY\tA\n", "# DEPLOY", nullptr},           // comment even with a tab
        {"\tDEPLOY\tA\n", "DEPLOY", nullptr},             // tab first
        {"DEPLOY A\n", "DEPLOY A", nullptr},              // no tab
        {"DEPLOY\t\tnote\n", "DEPLOY", nullptr},          // empty translation
        {"DEPLOY\tA\tnote\tmore\n", "DEPLOY", "A"},       // note column ignored
        {"LINE\\nTWO\tX\\tY\n", "LINE\nTWO", "X\tY"},     // escapes in key and value
        {"A\\\\B\tC\\qD\n", "A\\B", "CqD"},               // backslash + other char
        {"END\tslash\\\n", "END", "slash\\"},             // a final backslash stays
        {"K\tfirst\nK\tsecond\n", "K", "second"},         // the later wins
        {"K\tfirst\nK\t\n", "K", "first"},                // an empty later line is skipped
        {" credits\tA\ncredits\tB\n", " credits", "A"},   // keys are not trimmed
        {" credits\tA\ncredits\tB\n", "credits", "B"},
        {"NOEOL\tlast", "NOEOL", "last"},   // no final line feed
        {"\n\n\r\nK\tV\n", "K", "V"},       // empty lines skipped
    };
    for (const auto& c : cases) {
        Loc::Table t = Loc::Parse(c.text);
        auto it = t.find(c.key);
        if (c.value) {
            // Has to be an assertion that stops the test, as the next line reads through the
            // iterator.
            ASSERT_NE(it, t.end()) << c.text;
            EXPECT_EQ(it->second, c.value) << c.text;
        } else {
            EXPECT_EQ(it, t.end()) << c.text;
        }
    }
    // Four lines, each faulty in its own way, leave an empty table: a comment, a leading tab, no
    // tab and an empty translation.
    EXPECT_EQ(Loc::Parse("# a\n\tb\nno tab\nx\t\n").size(), 0u);
    EXPECT_EQ(Loc::Unescape("plain"), "plain");
}

TEST_F(LocTest, TranslatesByEnglishText) {
    Loc::Use("ja");
    EXPECT_EQ(Loc::Code(), "ja");
    EXPECT_TRUE(Loc::Wide());
    EXPECT_FALSE(Loc::Korean());
    EXPECT_EQ(Loc::T("DEPLOY", "돌입"), "出撃");
    // Without a Japanese entry the English text is shown, not the Korean one passed beside it.
    EXPECT_EQ(Loc::T("HARD", "어려움"), "HARD");
    EXPECT_EQ(Loc::F(" {0} credits", " {0} 크레딧", 1200), " 1200 クレジット");
    // The translation places `{0}` in the middle of the sentence, so word order belongs to the
    // table and not to the caller.
    EXPECT_EQ(Loc::F("Clear {0} first.", "{0} 먼저", "OP 01"), "先にOP 01をクリア。");

    Loc::Use("ko");
    EXPECT_TRUE(Loc::Korean());
    EXPECT_EQ(Loc::T("DEPLOY", "돌입"), "돌입");
    EXPECT_EQ(Loc::T("DEPLOY", ""), "");   // Korean even when empty
    // Korean needs no table, since its text comes as the second argument.
    EXPECT_EQ(Loc::CurrentTable(), nullptr);

    Loc::Use("es");   // a table written with CR LF
    // A carriage return left on the value would make this comparison fail.
    EXPECT_EQ(Loc::T("DEPLOY", "돌입"), "DESPLEGAR");
    EXPECT_FALSE(Loc::Wide());

    // A known language without a table keeps its code, unlike the unknown `xx` below, which turns
    // into `en`.
    Loc::Use("fr");   // no table resource: English
    EXPECT_EQ(Loc::Code(), "fr");
    EXPECT_EQ(Loc::CurrentTable(), nullptr);
    EXPECT_EQ(Loc::T("DEPLOY", "돌입"), "DEPLOY");

    Loc::Use("xx");
    EXPECT_EQ(Loc::Code(), "en");
    EXPECT_EQ(Loc::T("", "빈"), "");
}

TEST_F(LocTest, FaultyTranslatedFormatFallsBackToEnglish) {
    Loc::Use("ja");
    // The Japanese entry for this key has a format that cannot be filled. The caller still gets a
    // readable English text with its argument, and one warning is logged.
    LogCapture log;
    EXPECT_EQ(Loc::F("BAD FORMAT {0}", "잘못 {0}", 7), "BAD FORMAT 7");
    EXPECT_EQ(log.Warnings(), 1);
}

TEST_F(LocTest, CompositeFormattingIsInvariant) {
    struct Case {
        const char* format;
        std::string expected;
    };
    // The digit before the colon or comma is the argument's index in `args`, and what follows is a
    // pattern or a width. A positive width pads on the left and a negative one on the right, so 7
    // in `{5,4}` becomes three spaces and a 7. Doubled braces print one brace, which turns
    // `{{{5}}}` into `{7}`.
    const Case cases[] = {
        {"{0}", "1234567"}, {"{0:N0}", "1,234,567"}, {"{0:#,0}", "1,234,567"}, {"{1}", "1.9"},
        {"{1:0.0}", "1.9"}, {"{1:F2}", "1.90"},      {"{2:0.0#}", "0.75"},     {"{3:0.0#}", "1.0"},
        {"{4:F1}", "2.3"},   // halves away from zero
        {"{4:F0}", "2"},    {"{5:00}", "07"},        {"{5:D3}", "007"},        {"{5,4}|{5,-4}|", "   7|7   |"},
        {"{{{5}}}", "{7}"}, {"{6}", "-3"},           {"{6:N1}", "-3.0"},       {"{7} {8}", "True text"},
        {"{9}", "1E+20"},   {"{5:X2}", "07"},        {"{5:abc}", "abc"},   // no placeholder: the pattern is text
    };
    std::string out;
    for (const auto& c : cases) {
        // `out` is shared by the rows, so `TryFormat` has to replace what it holds rather than
        // append. The float 1.9f must print as 1.9, without the extra digits it would show as a
        // double.
        const LocArg args[] = {1234567, 1.9f, 0.75, 1.0, 2.25, 7, -3, true, "text", 1e20};
        ASSERT_TRUE(Loc::TryFormat(c.format, args, out)) << c.format;
        EXPECT_EQ(out, c.expected) << c.format;
    }
    const LocArg one[] = {1};
    // In order: an index past the single argument, a missing close, a stray close, an index that
    // is no number, an empty width, and a brace inside a pattern. They are reported by the return
    // value, which `Loc::F` can answer with its English fallback.
    for (const char* bad : {"{1}", "{0", "}", "{x}", "{0,}", "{0:{}"})
        EXPECT_FALSE(Loc::TryFormat(bad, one, out)) << bad;
}

TEST_F(LocTest, RoomLabelsKeepTheirNumber) {
    Loc::Use("ja");
    EXPECT_EQ(Loc::Room(Room("LIVING ROOM")), "リビング");
    // One entry with a `{0}` serves any number: the digits are taken off the label, the rest is
    // translated and the number is put back, both digits in the case of 12.
    EXPECT_EQ(Loc::Room(Room("BEDROOM 2")), "寝室2");
    EXPECT_EQ(Loc::Room(Room("BEDROOM 12")), "寝室12");
    EXPECT_EQ(Loc::Room(Room("GARAGE")), "GARAGE");   // no digits, no entry
    EXPECT_EQ(Loc::Room(Room("BATH 2")), "BATH 2");   // "{0}" form missing too
    Loc::Use("ko");
    // Korean comes from the room's own `labelKo`, and English shows the label as it is.
    EXPECT_EQ(Loc::Room(Room("BEDROOM 2", "침실 2")), "침실 2");
    Loc::Use("en");
    EXPECT_EQ(Loc::Room(Room("BEDROOM 2", "침실 2")), "BEDROOM 2");
}

TEST_F(LocTest, ChoiceOrderSwitchesThenSettingThenDevice) {
    struct Case {
        std::vector<std::string> args;
        const char* stored;
        const char* device;
        const char* chosen;
    };
    // Of two switches the first on the line wins, as the first two rows show. The stored setting
    // comes next, where an empty string counts as none, and the device's language is asked last.
    const Case cases[] = {
        {{"-qbko", "-qblang", "ja"}, "", "en", "ko"},
        {{"-qblang", "ja", "-qbko"}, "", "en", "ja"},
        {{"-qblang"}, "de", "en", "de"},               // a last -qblang is ignored
        {{"-x", "-qblang", "zz"}, "de", "en", "zz"},   // passed on; Use then falls back
        {{}, "fr", "ja-JP", "fr"},
        {{}, "", "ja-JP", "ja"},
        {{}, "", "nl-NL", "en"},
    };
    for (const auto& c : cases) {
        // The program name leads the list, as on a real command line, so the switches begin at the
        // second word.
        std::vector<std::string> words{"quellbrook"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        CommandLine::Set(words);
        SettingsStore::SetString("qb.lang", c.stored);
        deviceLanguage = c.device;
        EXPECT_EQ(Loc::Chosen(), c.chosen) << c.stored << " " << c.device;
    }
    CommandLine::Set({"quellbrook", "-qblang", "zz"});
    Loc::Use(Loc::Chosen());
    EXPECT_EQ(Loc::Code(), "en");
}

TEST_F(LocTest, DeviceLanguageMapping) {
    struct Case {
        const char* tag;
        const char* code;
    };
    // For Chinese a script named in the tag outranks the region: `zh-HK` is Traditional, but
    // `zh-Hans-HK` is Simplified. The POSIX form with an underscore and an encoding is read too.
    // For the other languages the region is dropped, and one that is not offered becomes English.
    const Case cases[] = {
        {"zh", "zh-Hans"},
        {"zh-CN", "zh-Hans"},
        {"zh-Hans-CN", "zh-Hans"},
        {"zh-SG", "zh-Hans"},
        {"zh-Hant", "zh-Hant"},
        {"zh-TW", "zh-Hant"},
        {"zh-HK", "zh-Hant"},
        {"zh_TW.UTF-8", "zh-Hant"},
        {"zh-Hans-HK", "zh-Hans"},
        {"fr-CA", "fr"},
        {"de", "de"},
        {"id-ID", "id"},
        {"ja-JP", "ja"},
        {"ko-KR", "ko"},
        {"pt-BR", "pt"},
        {"ru", "ru"},
        {"es-419", "es"},
        {"th-TH", "th"},
        {"tr-TR", "tr"},
        {"vi-VN", "vi"},
        {"en-GB", "en"},
        {"nl", "en"},
        {"", "en"},
    };
    for (const auto& c : cases) {
        deviceLanguage = c.tag;
        EXPECT_EQ(Loc::Device(), c.code) << c.tag;
    }
}

TEST_F(LocTest, LanguageList) {
    ASSERT_EQ(Loc::All().size(), 14u);
    // The positions are pinned as well as the codes, so a language put in between would fail here.
    EXPECT_EQ(Loc::All()[3].code, "zh-Hans");
    EXPECT_EQ(Loc::All()[13].code, "fr");
    EXPECT_EQ(Loc::NameOf("ko"), "한국어");
    // An unknown code is returned as its own name, so there is still something to show.
    EXPECT_EQ(Loc::NameOf("xx"), "xx");
}

TEST_F(LocTest, FallbackFontsPutTheLanguagesOwnScriptFirst) {
    LocFonts fonts = LocFonts::Installed();
    ASSERT_FALSE(fonts.japanese->Missing()) << "the CJK faces are part of the build's fonts";
    Font* kr = fonts.korean;
    Font* jp = fonts.japanese;
    Font* sc = fonts.chineseSimplified;
    Font* tc = fonts.chineseTraditional;
    Font* th = fonts.thai;
    struct Case {
        const char* code;
        std::vector<Font*> order;
    };
    // The base order is Korean, Japanese, Simplified, Traditional, Thai. The language's own font
    // moves to the front and the others keep their order; Vietnamese has none of its own here and
    // keeps the base order.
    const Case cases[] = {
        {"en", {kr, jp, sc, tc, th}},      {"ko", {kr, jp, sc, tc, th}},      {"ja", {jp, kr, sc, tc, th}},
        {"zh-Hans", {sc, kr, jp, tc, th}}, {"zh-Hant", {tc, kr, jp, sc, th}}, {"th", {th, kr, jp, sc, tc}},
        {"vi", {kr, jp, sc, tc, th}},
    };
    for (const auto& c : cases) {
        Loc::Use(c.code);
        EXPECT_EQ(Loc::FallbackOrder(fonts), c.order) << c.code;
    }
    // Missing fonts are left out of the list without leaving a null: Traditional still leads,
    // followed by Japanese and Simplified.
    LocFonts partial = fonts;
    partial.korean = nullptr;
    partial.thai = nullptr;
    Loc::Use("zh-Hant");
    EXPECT_EQ(Loc::FallbackOrder(partial), (std::vector<Font*>{tc, jp, sc}));

    Loc::ApplyFonts(partial);
    EXPECT_EQ(fonts.display->Fallbacks(), (std::vector<Font*>{tc, jp, sc}));
    EXPECT_EQ(fonts.mono->Fallbacks(), (std::vector<Font*>{tc, jp, sc}));
    EXPECT_EQ(Font::DefaultLanguage(), "zh-Hant");
    // No fallback font at all leaves the fonts as they were.
    Loc::ApplyFonts({fonts.display, fonts.body, fonts.mono});
    EXPECT_EQ(fonts.body->Fallbacks(), (std::vector<Font*>{tc, jp, sc}));
    Loc::Use("en");
    // Puts the full set back on fonts that still carry the shortened list. `Use` has to come
    // first, because the order is worked out from the current language.
    Loc::ApplyFonts(fonts);
    EXPECT_EQ(fonts.body->Fallbacks(), (std::vector<Font*>{kr, jp, sc, tc, th}));
}
