/*
 * Shapes real strings, breaks them into lines, places them in boxes and checks the resulting
 * glyphs, faces, widths and positions, then checks font lookup and the glyph atlas. Shaping alone
 * decides the glyph, face and cluster of each character. Flow then makes the lines under a
 * FlowSettings, and Place sets them in a box, so tests that read Placed() or Underlines() call
 * Shape, Flow and Place in that order. The fallback lists stay on the role fonts after a test
 * ends, so a test that depends on their order installs its own before it shapes anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/FontFace.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/TextLayout.h"
#include "support/TestSupport.h"

namespace {
Font* Body() { return Font::ForRole(FontRole::Body); }

/// The fallback order the game installs for a language: its own face first, then the rest.
void InstallFallbacks(FontScript own) {
    // The leading face matters for text without a language. Thai, for example, gives Thai, Korean,
    // Japanese, Simplified, Traditional, with no face listed twice.
    std::vector<Font*> list{Font::ForScript(own)};
    for (auto s : {FontScript::Korean, FontScript::Japanese, FontScript::ChineseSimplified,
                   FontScript::ChineseTraditional, FontScript::Thai})
        if (s != own) list.push_back(Font::ForScript(s));
    // The roles share one list, so a test can shape with Body or Display and know which fallbacks
    // stand behind it.
    for (auto role : {FontRole::Display, FontRole::Body, FontRole::Mono}) Font::ForRole(role)->SetFallbacks(list);
}

// The features argument replaces the default pair rather than adding to it. An empty language
// leaves the choice of Han face to the fallback order, so InstallFallbacks has to run before this
// call.
TextLayout Shaped(const std::string& text, const std::string& lang = "",
                  std::vector<std::string> features = {"mark", "mkmk"}) {
    TextLayout t;
    ShapeSettings s;
    s.font = Body();
    s.language = lang;
    s.features = std::move(features);
    t.Shape(text, s);
    return t;
}

std::string FaceName(const FontFace* f) {
    if (!f) return "none";
    // With no slash in the path, rfind gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept. The index is added because the CJK faces share one file: index 1 of the regular
    // collection reads "NotoSansCJK-Regular.ttc#1".
    std::string file = f->file.substr(f->file.rfind('/') + 1);
    return file + "#" + std::to_string(f->index);
}
}   // namespace

TEST(Text, EveryScriptShapesFromItsOwnFace) {
    InstallFallbacks(FontScript::Korean);   // any order: the language of the text decides
    struct Case {
        const char* lang;
        const char* text;
        const char* face;
    };
    const Case cases[] = {
        {"en", "HOUSE CLEAR", "Inter-Medium.otf#0"},
        {"ru", "ДОМ ЗАЧИЩЕН", "Inter-Medium.otf#0"},
        {"vi", "Đã dọn sạch mọi phòng", "Inter-Medium.otf#0"},
        {"ko", "모든방을확보", "NotoSansCJK-Regular.ttc#1"},
        {"ja", "すべての部屋を確保", "NotoSansCJK-Regular.ttc#0"},
        {"zh-Hans", "所有房间已清理", "NotoSansCJK-Regular.ttc#2"},
        {"zh-Hant", "所有房間已清理", "NotoSansCJK-Regular.ttc#3"},
        {"th", "เคลียร์ทุกห้อง", "NotoSansThai-Regular.ttf#0"},
    };
    for (const Case& c : cases) {
        TextLayout t = Shaped(c.text, c.lang);
        // Without this an empty result would skip the loop below and pass.
        ASSERT_FALSE(t.Glyphs().empty()) << c.lang;
        for (const ShapedGlyph& g : t.Glyphs()) {
            EXPECT_NE(g.glyph, 0u) << c.lang << ": .notdef at character " << g.cluster;
            EXPECT_EQ(FaceName(g.face), c.face) << c.lang << " character " << g.cluster;
        }
    }
}

TEST(Text, HanFollowsTheFallbackOrderWhenTheLabelNamesNoLanguage) {
    // Traditional Chinese in use: its face leads the list, so Han without a language takes it.
    InstallFallbacks(FontScript::ChineseTraditional);
    TextLayout t = Shaped("房間");
    for (const ShapedGlyph& g : t.Glyphs()) EXPECT_EQ(FaceName(g.face), "NotoSansCJK-Regular.ttc#3");
    // Hangul always goes to the Korean face, whatever leads the list.
    TextLayout k = Shaped("방");
    // Traditional Chinese still leads the list here, so index 1 can only come from choosing by
    // script.
    EXPECT_EQ(FaceName(k.Glyphs()[0].face), "NotoSansCJK-Regular.ttc#1");
}

TEST(Text, FallbacksFollowTheWeightOfTheTextTheyStandIn) {
    InstallFallbacks(FontScript::Korean);
    TextLayout t;
    ShapeSettings s;
    // Shaped() fixes the font to Body, so this test fills in the settings itself.
    s.font = Font::ForRole(FontRole::Display);   // bold
    s.language = "ko";
    t.Shape("돌입", s);
    // Body and Display hold the same fallback list, so the bold file must come from the weight of
    // the font that asks, not from the list.
    for (const ShapedGlyph& g : t.Glyphs()) EXPECT_EQ(FaceName(g.face), "NotoSansCJK-Bold.ttc#1");
}

TEST(Text, ThaiMarksArePositionedByTheMarkFeatures) {
    InstallFallbacks(FontScript::Thai);
    // Po pla has a tall stem on its right: the vowel and tone mark above it must move left.
    TextLayout on = Shaped("ปี่", "th");
    // A leading minus switches a feature off, which gives the unpositioned form to compare with.
    TextLayout off = Shaped("ปี่", "th", {"-mark", "-mkmk"});
    ASSERT_EQ(on.Glyphs().size(), 3u);
    ASSERT_EQ(off.Glyphs().size(), 3u);
    EXPECT_GT(on.Glyphs()[0].advance, 0);
    // Glyph 0 is the consonant, 1 the vowel and 2 the tone mark, in the order of the text.
    for (int i : {1, 2}) {
        EXPECT_EQ(on.Glyphs()[i].advance, 0) << "marks take no room of their own";
        EXPECT_EQ(on.Glyphs()[i].cluster, 0u) << "one cluster: never split by a line break";
    }
    EXPECT_LT(on.Glyphs()[2].offset.x, -0.05f);
    // A zero offset here shows that the shift to the left comes from the features alone.
    EXPECT_EQ(off.Glyphs()[2].offset.x, 0);
}

TEST(Text, WrapsAtSpacesAndBetweenCjkCharacters) {
    InstallFallbacks(FontScript::Japanese);
    FlowSettings f;
    f.size = 40;
    TextLayout t = Shaped("one two three", "en");
    // Wrapping is still off, so this is the width of the text on one line. Sixty percent of it
    // forces a break but leaves room for two words.
    float whole = t.Measure(f).x;
    f.wrap = true;
    f.maxWidth = whole * 0.6f;
    t.Flow(f);
    ASSERT_EQ(t.Lines().size(), 2u);
    for (auto& l : t.Lines()) EXPECT_LE(l.width, f.maxWidth);
    // A line names its first glyph, and the glyph's cluster is an index into the characters. "one
    // two " takes 0 to 7, so the second line starts at 8.
    EXPECT_EQ(t.Glyphs()[t.Lines()[1].firstGlyph].cluster, 8u);   // "three"
    EXPECT_GT(t.Extent().y, t.Lines()[0].ascent + t.Lines()[0].descent);

    // Japanese breaks between characters, but never before a closing mark.
    TextLayout j = Shaped("部屋を確保、完了しました", "ja");
    // The limit is 220 and a full-width character takes 40, so five fit. The sixth character is
    // the mark, and a plain break after five would put it at the head of the next line, so the
    // break has to come earlier.
    f.maxWidth = 40 * 5.5f;
    j.Flow(f);
    ASSERT_GE(j.Lines().size(), 2u);
    for (auto& l : j.Lines()) {
        EXPECT_LE(l.width, f.maxWidth + 0.01f);
        EXPECT_NE(j.Characters()[j.Glyphs()[l.firstGlyph].cluster], U'、');
    }
    // Thai has no spaces between words: it breaks between syllables (a leading vowel starts one).
    FlowSettings one = f;
    // f still holds the Japanese limit, so the two words are measured with wrapping off.
    one.wrap = false;
    float twoWords = Shaped("แล้วเข้า", "th").Measure(one).x;
    TextLayout th = Shaped("แล้วเข้าไป", "th");
    // One unit more than two words leaves no room for the third. Its leading vowel must go down
    // with it, which is why the second line is expected to start with that vowel.
    f.maxWidth = twoWords + 1;
    th.Flow(f);
    ASSERT_EQ(th.Lines().size(), 2u);
    EXPECT_EQ(th.Characters()[th.Glyphs()[th.Lines()[1].firstGlyph].cluster], U'ไ');
    // A line feed always breaks; a word wider than the line breaks between its letters.
    TextLayout n = Shaped("A\nB", "en");
    // With wrapping off, only the line feed can make the second line.
    f.wrap = false;
    n.Flow(f);
    EXPECT_EQ(n.Lines().size(), 2u);
    TextLayout w = Shaped("ABCDEFGHIJKLMNOP", "en");
    f.wrap = true;
    f.maxWidth = 100;
    w.Flow(f);
    EXPECT_GE(w.Lines().size(), 4u);
    for (auto& l : w.Lines()) EXPECT_LE(l.width, 100.01f);
}

TEST(Text, LetterSpacingAndSizeScaleTheMeasure) {
    // One shaping serves all the measures below: size and spacing belong to the flow, not to the
    // shape.
    TextLayout t = Shaped("ABCD", "en");
    FlowSettings f;
    f.size = 40;
    glm::vec2 base = t.Measure(f);
    f.characterSpacing = 10;   // a tenth of an em between characters, none after the last
    // Spacing 10 at size 40 is 4 units, and four letters have three gaps, so the width grows by
    // 12, not 16.
    EXPECT_NEAR(t.Measure(f).x, base.x + 3 * 4, 1e-3f);
    // Cleared before the size changes, or the spacing would add 24 at size 80 and hide the plain
    // doubling.
    f.characterSpacing = 0;
    f.size = 80;
    EXPECT_NEAR(t.Measure(f).x, base.x * 2, 1e-3f);
    EXPECT_NEAR(t.Measure(f).y, base.y * 2, 1e-3f);
}

TEST(Text, RichTextSizeAndUnderlineTags) {
    FlowSettings f;
    f.size = 40;
    TextLayout plain = Shaped("abcd", "en");
    TextLayout rich = Shaped("<size=50%>ab</size>cd", "en");
    // Tags are taken out before shaping, so clusters count visible characters only.
    EXPECT_EQ(rich.Characters(), U"abcd");
    // The parts are shaped apart, which loses any kerning between b and c; the half-unit tolerance
    // below leaves room for that.
    float ab = Shaped("ab", "en").Measure(f).x, cd = Shaped("cd", "en").Measure(f).x;
    EXPECT_NEAR(rich.Measure(f).x, ab * 0.5f + cd, 0.5f);
    EXPECT_LT(rich.Measure(f).x, plain.Measure(f).x);

    // A bare number is a size in its own right: 20 against a flow size of 40 gives the same width
    // as 50%.
    TextLayout absolute = Shaped("<size=20>ab</size>", "en");
    EXPECT_NEAR(absolute.Measure(f).x, ab * 0.5f, 0.5f);

    TextLayout u = Shaped("x <u>under</u> y", "en");
    u.Flow(f);
    u.Place({0, 0, 1000, 100}, TextAlign::Left, TextOverflow::Overflow);
    // One rectangle spans the whole word, not one for each glyph.
    ASSERT_EQ(u.Underlines().size(), 1u);
    const UiRect& line = u.Underlines()[0];
    float under = Shaped("under", "en").Measure(f).x;
    EXPECT_NEAR(line.width, under, 0.5f);
    EXPECT_LT(line.YMax(), u.Lines()[0].baseline);   // below the baseline

    // Anything else in angle brackets is text, and a stray closing tag does no harm.
    EXPECT_EQ(Shaped("<b>1 < 2</size>", "en").Characters(), U"<b>1 < 2");
    // A size tag whose value is not a number stays in the text whole.
    EXPECT_EQ(Shaped("<size=abc>x", "en").Characters(), U"<size=abc>x");
}

TEST(Text, NineAlignmentsPlaceTheBlockInTheBox) {
    TextLayout t = Shaped("Align", "en");
    FlowSettings f;
    f.size = 40;
    t.Flow(f);
    // The box is centred on the origin, so the centred cases below need no box terms.
    const UiRect box{-200, -50, 400, 100};
    float w = t.Lines()[0].width, asc = t.Lines()[0].ascent, desc = t.Lines()[0].descent;
    // The enum is read as rows of three: a % 3 is left, centre, right and a / 3 is top, middle,
    // bottom. For 5 that is right and middle, so x is 200 - w.
    for (int a = 0; a < 9; ++a) {
        t.Place(box, static_cast<TextAlign>(a), TextOverflow::Overflow);
        const TextLine& l = t.Lines()[0];
        float wantX = a % 3 == 0 ? box.x : a % 3 == 1 ? -w / 2 : box.XMax() - w;
        // y grows upwards and descent is a positive length. The top row hangs the ascent from the
        // upper edge, and the bottom row rests the descent on the lower one.
        float wantBase = a / 3 == 0 ? box.YMax() - asc : a / 3 == 1 ? (asc + desc) / 2 - asc : box.y + desc;
        EXPECT_NEAR(l.x, wantX, 1e-3f) << a;
        EXPECT_NEAR(l.baseline, wantBase, 1e-3f) << a;
    }
}

TEST(Text, OverflowModesKeepWhatFits) {
    TextLayout t = Shaped("one\ntwo\nthree\nfour", "en");
    FlowSettings f;
    f.size = 40;
    t.Flow(f);
    // Taken from the layout's own metrics, so the box follows the font instead of fixed numbers.
    float twoLines =
        t.Lines()[0].ascent + t.Lines()[0].descent + t.Lines()[0].advance + t.Lines()[1].ascent + t.Lines()[1].descent;
    UiRect box{0, 0, 500, twoLines + 1};
    t.Place(box, TextAlign::TopLeft, TextOverflow::Overflow);
    EXPECT_EQ(t.VisibleLines(), 4u);
    t.Place(box, TextAlign::TopLeft, TextOverflow::Truncate);
    EXPECT_EQ(t.VisibleLines(), 2u);
    // "one" is 0 to 2, "two" is 4 to 6 and the second line feed is 7, so anything from 7 on
    // belongs to a dropped line.
    for (auto& g : t.Placed()) EXPECT_LT(g.cluster, 7u);   // nothing of "three" or "four"

    t.Place(box, TextAlign::TopLeft, TextOverflow::Ellipsis);
    // back() on an empty list is undefined, so the test stops here if nothing was placed.
    ASSERT_FALSE(t.Placed().empty());
    EXPECT_EQ(t.Placed().back().glyph, Body()->Face()->GlyphFor(U'…'));

    // A single line too wide for its box ends in an ellipsis inside the box.
    TextLayout wide = Shaped("A RATHER LONG SINGLE LINE", "en");
    wide.Flow(f);
    wide.Place({0, 0, 200, 60}, TextAlign::Left, TextOverflow::Ellipsis);
    const PlacedGlyph& last = wide.Placed().back();
    EXPECT_EQ(last.glyph, Body()->Face()->GlyphFor(U'…'));
    EXPECT_LE(last.origin.x, 200);
}

TEST(Text, MissingFontWarnsOnceAndFallsBack) {
    LogCapture log;
    FontRequest r;
    r.family = "Quellbrook Missing Sans";
    Font* a = Font::Find(r);
    Font* b = Font::Find(r);
    // Equal requests give the same Font object, and the second lookup adds no warning.
    EXPECT_EQ(a, b);
    EXPECT_EQ(log.Warnings(), 1);
    EXPECT_TRUE(log.Contains("Quellbrook Missing Sans"));
    EXPECT_FALSE(a->Missing());

    FontRequest file;
    file.file = "/nonexistent/font.ttf";
    Font* f = Font::Find(file);
    // The count runs on from the family above: one for that, one for this file.
    EXPECT_EQ(log.Warnings(), 2);
    TextLayout t;
    ShapeSettings s;
    s.font = f;
    t.Shape("ABC", s);
    ASSERT_EQ(t.Glyphs().size(), 3u);
    for (auto& g : t.Glyphs()) EXPECT_NE(g.glyph, 0u);   // drawn by the stand-in face
    Font::Find(file);
    EXPECT_EQ(log.Warnings(), 2);
}

TEST(Text, GlyphAtlasRasterisesOncePerSize) {
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    FontFace* face = Body()->Face();
    uint32_t g = face->GlyphFor(U'Q');
    // Read before the first Get. Q at size 40 must not be in the shared atlas yet, or the count
    // would not rise by one.
    uint64_t before = atlas.Rasterized();
    const GlyphSlot& a = atlas.Get(*face, g, 40);
    ASSERT_NE(a.page, nullptr);
    EXPECT_GT(a.pixels.width, 10);
    EXPECT_GT(a.pixels.height, 20);
    const GlyphSlot& again = atlas.Get(*face, g, 40);
    // The same address, not just equal contents: the second request finds the stored slot.
    EXPECT_EQ(&a, &again);
    EXPECT_EQ(atlas.Rasterized(), before + 1);
    // Something was drawn into the page where the slot says.
    const UiTexture& page = *a.page;
    int ink = 0;
    for (int y = 0; y < a.pixels.height; ++y)
        for (int x = 0; x < a.pixels.width; ++x)
            ink += page.Row(static_cast<int>(a.pixels.y) + y)[static_cast<int>(a.pixels.x) + x] > 128;
    // Each pixel above 128 adds one, so this asks for more than 50 well covered pixels inside the
    // slot's rectangle.
    EXPECT_GT(ink, 50);
    EXPECT_EQ(atlas.Get(*face, face->GlyphFor(U' '), 40).page, nullptr);   // a space has no pixels

    struct Q {
        float px;
        int want;
    };
    // Small sizes go to the nearest whole pixel and larger ones to coarser steps, such as 61 to 62
    // and 300 to 304. Zero becomes 1, so a size is never empty.
    for (auto [px, want] : {Q{20.4f, 20}, {47.6f, 48}, {61, 62}, {150, 152}, {300, 304}, {0, 1}})
        EXPECT_EQ(GlyphAtlas::QuantizeSize(px), want) << px;
}
