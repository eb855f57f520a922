// A small canvas rendered for real (offscreen GL on Mesa) and compared with a stored picture.
// Without a GPU the test skips. QB_UPDATE_GOLDEN=1 writes the picture anew.
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>

#include "GoldenCompare.h"
#include "engine/app/App.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "support/TestSupport.h"

namespace {
// BuildCanvas sets this while the app is up and the test reads it after the run, because an exit
// code of 0 does not tell whether anything could be drawn.
bool sawGpu = false;

// Both anchors get the same point, so the size delta is the box's whole size and pos runs from
// that point to the pivot. The panel below, at (12, 12) with size 150 × 70, covers x 12 to 162 and
// y 12 to 82.
RectTransform* Box(Scene& s, RectTransform* parent, const char* name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos,
                   glm::vec2 size) {
    Node* n = s.CreateNode(name, parent ? parent->NodePtr() : nullptr);
    auto* r = n->AddComponent<RectTransform>();
    r->SetAnchors(anchor, anchor);
    r->SetPivot(pivot);
    r->SetAnchoredPosition(pos);
    r->SetSizeDelta(size);
    return r;
}

// Pins the label by its top-left corner to the parent's top-left. The y axis points up, so a
// negative y moves the label down.
Label* Text(Scene& s, RectTransform* parent, const char* name, Font* font, float size, const char* text,
            const char* lang, glm::vec2 pos, glm::vec2 box) {
    RectTransform* r = Box(s, parent, name, {0, 1}, {0, 1}, pos, box);
    auto* l = r->GetNode().AddComponent<Label>();
    l->SetFont(font);
    l->SetFontSize(size);
    l->SetText(text);
    l->SetLanguage(lang);
    // These OpenType features place marks on their base letter and on other marks. The Thai line
    // needs both, with a vowel sign and a tone mark stacked on its first letter.
    l->SetFeatures({"mark", "mkmk"});
    return l;
}

// Lives until the program exits, so the sprite pointers that BuildCanvas keeps in statics do not
// depend on one scene's lifetime.
SpriteAtlas& Atlas() {
    static SpriteAtlas atlas(256);
    return atlas;
}

void BuildCanvas(Scene& s) {
    sawGpu = App::HasGpu();
    static Sprite *ring = nullptr, *panel = nullptr;
    // A second build in the same process reuses the sprites instead of adding the same names to
    // the atlas again.
    if (!ring) {
        SpritePaint::ImageRgba r(64, 64), p(24, 24);
        SpritePaint::Ring(r, 32, 32, 24, 31);
        SpritePaint::RoundRect(p, 0, 0, 24, 24, 8);
        ring = Atlas().Add("ring", 64, 64, r.pixels);
        // Borders of 8 on each side leave an 8 px middle of the 24 px sprite. That middle takes up
        // the extra size at 150 × 70 while the corners keep their shape.
        panel = Atlas().Add("panel", 24, 24, p.pixels, {8, 8, 8, 8});
    }
    std::vector<Font*> fallbacks{Font::ForScript(FontScript::Korean), Font::ForScript(FontScript::Japanese),
                                 Font::ForScript(FontScript::ChineseSimplified),
                                 Font::ForScript(FontScript::ChineseTraditional), Font::ForScript(FontScript::Thai)};
    Font* body = Font::ForRole(FontRole::Body);
    Font* display = Font::ForRole(FontRole::Display);
    // The labels below name just these two fonts, so any glyph their own faces lack has to come
    // from this list.
    body->SetFallbacks(fallbacks);
    display->SetFallbacks(fallbacks);

    Node* cn = s.CreateNode("Canvas");
    RectTransform* root = cn->AddComponent<RectTransform>();
    cn->AddComponent<Canvas>()->scaleFactor = 1;
    // Created first so that it lies under its later siblings. At one unit per pixel it covers the
    // whole 400 × 260 shot.
    auto* back = Box(s, root, "Back", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 260})->GetNode().AddComponent<Image>();
    back->color = {0.05f, 0.06f, 0.08f, 1};

    auto* p = Box(s, root, "Panel", {0, 0}, {0, 0}, {12, 12}, {150, 70})->GetNode().AddComponent<Image>();
    p->sprite = panel;
    p->type = ImageType::Sliced;
    p->color = {0.3f, 0.5f, 0.9f, 0.8f};
    Text(s, p->Rect(), "Ammo", display, 40, "30", "en", {12, -10}, {80, 50});

    // Centred at (350, 50). An amount of 0.6 sweeps 216 degrees, starting from the top.
    auto* fill = Box(s, root, "Ring", {1, 0}, {0.5f, 0.5f}, {-50, 50}, {72, 72})->GetNode().AddComponent<Image>();
    fill->sprite = ring;
    fill->type = ImageType::Filled;
    fill->fillOrigin = FillOrigin::Top;
    fill->fillAmount = 0.6f;
    fill->color = {1, 0.74f, 0.26f, 1};

    // The image's own colour is opaque, so its transparency comes from the group on the same node.
    RectTransform* faded = Box(s, root, "Faded", {1, 0}, {0.5f, 0.5f}, {-130, 50}, {60, 60});
    faded->GetNode().AddComponent<CanvasGroup>()->alpha = 0.35f;
    faded->GetNode().AddComponent<Image>()->color = {0.45f, 0.95f, 0.66f, 1};

    // Every script the game ships, each in its own face.
    Text(s, root, "Ko", body, 22, "돌입 · 확보", "ko", {12, -8}, {200, 30});
    Text(s, root, "Ja", body, 22, "突入 · 確保", "ja", {12, -36}, {200, 30});
    Text(s, root, "Hans", body, 22, "房间已清理", "zh-Hans", {12, -64}, {200, 30});
    // Shares a row with the simplified line, whose box runs on to x = 212. The texts stay apart
    // because five full-width characters at size 22 take about 110 of the 130 units between their
    // starts.
    Text(s, root, "Hant", body, 22, "房間已清理", "zh-Hant", {142, -64}, {200, 30});
    Text(s, root, "Th", body, 22, "ปี่ บุกเข้า", "th", {12, -92}, {200, 34});
    Text(s, root, "Ru", body, 20, "ДОМ ЗАЧИЩЕН", "ru", {142, -94}, {200, 30});
    Text(s, root, "Vi", body, 20, "Đột nhập · mọi phòng", "vi", {12, -122}, {220, 30});
    Text(s, root, "Rich", body, 20, "NORMAL <size=70%>×1.5</size> <u>go</u>", "en", {12, -150}, {220, 30});

    // Covers x 278 to 388. The label inside starts at 282 and its box is 300 wide, so the mask has
    // to cut the text after 106 units.
    RectTransform* view = Box(s, root, "View", {1, 1}, {1, 1}, {-12, -12}, {110, 60});
    view->GetNode().AddComponent<RectMask>();
    view->GetNode().AddComponent<Image>()->color = {1, 1, 1, 0.08f};
    Label* clipped = Text(s, view, "Clipped", body, 26, "MASKED TEXT RUNS ON", "en", {4, -4}, {300, 40});
    clipped->color = {1, 0.32f, 0.26f, 1};
}

int RunCanvas(const std::string& shot) {
    AppConfig config;
    config.program = "test_ui";
    config.defaultScene = "Golden";
    config.onStart = [] {
        // Returning false leaves every other scene name unhandled; "Golden" has to match
        // config.defaultScene for the canvas to be built.
        SceneManager::AddLoader([](const std::string& name, SceneBuild& build) {
            if (name != "Golden") return false;
            build.Step(BuildCanvas);
            return true;
        });
    };
    std::vector<std::string> words{"test_ui", "--headless", "--size", "400x260", "--frames", "3", "--screenshot", shot};
    std::vector<const char*> argv;
    // The pointers refer to the strings in words, so words must neither change nor go away before
    // App::Run returns.
    for (auto& w : words) argv.push_back(w.c_str());
    return App::Run(static_cast<int>(argv.size()), argv.data(), config);
}
}   // namespace

TEST(Golden, SmallCanvasMatchesItsPicture) {
    TempDir dir;
    std::string shot = dir.File("canvas.png");
    ASSERT_EQ(RunCanvas(shot), 0);
    // The run has to end with 0 even without a GPU, since that is asserted before the skip is
    // considered.
    if (!sawGpu || !std::filesystem::exists(shot)) GTEST_SKIP() << "no GL ES 3.0 context here";

    GoldenDiff diff = CompareWithGolden(shot, std::string(QB_TEST_DIR) + "/fixtures/ui/canvas.png", 24);
    ASSERT_EQ(diff.error, "");
    // Small differences (a driver's rounding) pass; a moved glyph, box or fill does not.
    EXPECT_LT(diff.off, diff.channels / 500) << "channels that differ by more than 24";
    // Catches a slight shift over the whole picture: channels that are each off by 1 stay under
    // the limit of 24 but give a mean of 1.
    EXPECT_LT(diff.mean, 0.5) << "mean difference per channel";
}
