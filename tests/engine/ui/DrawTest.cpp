/*
 * Builds small UI trees and inspects the vertices and draw commands they produce, without
 * rendering a picture. Tests arrange nodes under the fixture's canvas, call Draw to lay out and
 * batch them, and then check colours, clips, order, culling and text sizes. Each quad is four
 * vertices, so vertex counts stand for quads. Draw fills the same batcher each time, and tests
 * that change a node must call it again to see the effect.
 */
#include <glm/gtc/quaternion.hpp>

#include "UiTestSupport.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/SpriteAtlas.h"

namespace {
class DrawFixture : public UiFixture {
protected:
    // Rebuilds the list from the current tree and returns a reference into batcher, so a list kept
    // from an earlier call does not preserve the earlier result.
    const UiDrawList& Draw() {
        UiSystem::Build(batcher, Screen::width, Screen::height);
        return batcher.List();
    }
    // Anchors and pivot are all zero, so pos is the box's minimum corner measured from the
    // parent's minimum corner.
    Image* Box(RectTransform* parent, const std::string& name, glm::vec2 pos, glm::vec2 size,
               glm::vec4 color = glm::vec4(1)) {
        RectTransform* r = Rect(parent, name, {0, 0}, {0, 0}, {0, 0}, pos, size);
        auto* img = Add<Image>(r);
        img->color = color;
        return img;
    }
    UiBatcher batcher;
};
}   // namespace

TEST_F(DrawFixture, GroupAlphaMultipliesDownTheTree) {
    RectTransform* outer = Rect(root, "Outer", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* inner = Rect(outer, "Inner", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Add<CanvasGroup>(outer)->alpha = 0.5f;
    auto* innerGroup = Add<CanvasGroup>(inner);
    innerGroup->alpha = 0.5f;
    Box(inner, "A", {0, 0}, {10, 10}, {1, 1, 1, 0.8f});
    ASSERT_EQ(Draw().vertices.size(), 4u);
    // In bytes: 0.2 × 255 = 51.
    EXPECT_EQ(Draw().vertices[0].color.a, 51);   // 0.8 × 0.5 × 0.5
    // Covers the groups alone, 0.5 × 0.5, without the image's own 0.8.
    EXPECT_NEAR(CanvasGroup::AlphaOf(inner->NodePtr()), 0.25f, 1e-6f);

    // Takes the outer 0.5 out of the product while the inner group's own alpha still counts.
    innerGroup->ignoreParentGroups = true;
    EXPECT_EQ(Draw().vertices[0].color.a, 102);   // 0.8 × 0.5
    innerGroup->ignoreParentGroups = false;
    innerGroup->alpha = 0;
    EXPECT_TRUE(Draw().vertices.empty());   // an invisible subtree emits nothing
}

TEST_F(DrawFixture, HiddenNodesDisabledGraphicsAndCanvasesDrawNothing) {
    Image* a = Box(root, "A", {0, 0}, {10, 10});
    Image* b = Box(root, "B", {20, 0}, {10, 10});
    EXPECT_EQ(Draw().vertices.size(), 8u);
    // Hides the whole node, whereas SetEnabled below switches off one component; both must remove
    // the quad.
    b->GetNode().SetActive(false);
    EXPECT_EQ(Draw().vertices.size(), 4u);
    a->SetEnabled(false);
    EXPECT_TRUE(Draw().vertices.empty());
    // Switched back on so that the empty list below can only come from the canvas.
    a->SetEnabled(true);
    canvas->SetEnabled(false);
    EXPECT_TRUE(Draw().vertices.empty());
    // Switched off, it still lays out: buttons keep their screen rectangles.
    EXPECT_EQ(a->Rect()->ScreenRect(), (UiRect{0, 0, 10, 10}));
}

TEST_F(DrawFixture, MasksClipAndCullWhatLiesOutside) {
    // Covers x 100 to 300 and y 100 to 200 on screen.
    RectTransform* view = Rect(root, "View", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100});
    Add<RectMask>(view);
    Box(view, "Inside", {10, 10}, {50, 50});
    // Spans x 280 to 330 across the mask's edge at 300, so it keeps its full quad and leaves the
    // cutting to the clip.
    Box(view, "Straddling", {180, 10}, {50, 50});
    // Starts at x 500, wholly past the edge at 300.
    Box(view, "Outside", {400, 10}, {50, 50});
    // Spans 250 to 350 by 150 to 250; the part shared with the outer mask is 250 to 300 by 150 to
    // 200, hence the 50 × 50 clip below.
    RectTransform* inner = Rect(view, "Inner", {0, 0}, {0, 0}, {0, 0}, {150, 50}, {100, 100});
    Add<RectMask>(inner);
    Box(inner, "Nested", {0, 0}, {100, 100});
    Image* free = Box(root, "Unmasked", {0, 0}, {10, 10});
    (void)free;
    const UiDrawList& list = Draw();
    // Inside, Straddling, Nested and Unmasked remain, four vertices each.
    EXPECT_EQ(list.vertices.size(), 4u * 4);   // the outside box is culled
    ASSERT_EQ(list.commands.size(), 3u);       // view clip, nested clip, then unclipped
    EXPECT_TRUE(list.commands[0].clipped);
    EXPECT_EQ(list.commands[0].clip, (UiRect{100, 100, 200, 100}));
    EXPECT_EQ(list.commands[1].clip, (UiRect{250, 150, 50, 50}));   // the two masks intersected
    EXPECT_FALSE(list.commands[2].clipped);
}

TEST_F(DrawFixture, AHudWorthOfElementsDrawsInAHandfulOfCalls) {
    // Both sprites go into one atlas, so switching between them need not start a new command.
    SpriteAtlas atlas(256);
    SpritePaint::ImageRgba ring(64, 64), disc(64, 64);
    SpritePaint::Ring(ring, 32, 32, 26, 31);
    SpritePaint::Disc(disc, 32, 32, 31);
    Sprite* ringSprite = atlas.Add("ring", 64, 64, ring.pixels);
    Sprite* discSprite = atlas.Add("disc", 64, 64, disc.pixels);
    Font* font = Font::ForRole(FontRole::Mono);
    for (int i = 0; i < 100; ++i) {
        // Lays the hundred groups out in a grid of ten by ten.
        glm::vec2 p{static_cast<float>(i % 10) * 150, static_cast<float>(i / 10) * 100};
        Image* back = Box(root, "Back", p, {80, 80}, {0, 0, 0, 0.4f});
        back->sprite = discSprite;
        Image* r = Box(root, "Ring", p, {80, 80});
        r->sprite = ringSprite;
        r->type = ImageType::Filled;
        // Runs from 1/101 to 100/101, so no ring is quite empty or quite full.
        r->fillAmount = static_cast<float>(i + 1) / 101;
        Box(root, "Plain", p + glm::vec2(0, 82), {80, 6});
        RectTransform* lr = Rect(root, "Label", {0, 0}, {0, 0}, {0, 0}, p + glm::vec2(90, 0), {60, 30});
        auto* l = Add<Label>(lr);
        l->SetFont(font);
        l->SetFontSize(22);
        l->SetText(std::to_string(i));
    }
    const UiDrawList& list = Draw();
    EXPECT_LE(list.commands.size(), 2u) << "sprites, plain colour and glyphs share commands";
    // Four graphics in each of the 100 groups: disc, ring, plain bar and label. The count comes
    // from the latest build, so it is read after Draw.
    EXPECT_EQ(UiSystem::Stats().graphics, 400);
}

TEST_F(DrawFixture, CanvasesDrawBySortOrder) {
    Box(root, "Low", {0, 0}, {10, 10}, {1, 0, 0, 1});
    Node* top = scene.CreateNode("Top");
    RectTransform* topRoot = top->AddComponent<RectTransform>();
    top->AddComponent<Canvas>()->sortingOrder = -5;   // made later, drawn first
    Box(topRoot, "High", {0, 0}, {10, 10}, {0, 1, 0, 1});
    const UiDrawList& list = Draw();
    ASSERT_EQ(list.vertices.size(), 8u);
    // The first quad is the green one from Top, whose order of -5 puts it ahead; the red quad
    // follows from vertex 4.
    EXPECT_EQ(list.vertices[0].color.g, 255);
    EXPECT_EQ(list.vertices[4].color.r, 255);
}

TEST_F(DrawFixture, LabelsDrawTheirGlyphsAtScreenPixels) {
    // Doubles every unit on screen: the label's corner at (10, 10) lands on pixel (20, 20) and its
    // height of 60 becomes 120, which explains the offsets in the last checks.
    canvas->scaleFactor = 2;
    RectTransform* r = Rect(root, "Label", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {400, 60});
    auto* l = Add<Label>(r);
    l->SetFont(Font::ForRole(FontRole::Body));
    l->SetFontSize(30);
    l->SetText("Hi <u>there</u>");
    const UiDrawList& list = Draw();
    // "Hi" and "there": seven glyph quads and one underline bar.
    ASSERT_EQ(list.vertices.size(), 8u * 4);
    int glyphs = 0;
    float top = 0;
    for (auto& v : list.vertices) {
        // Adds one for each vertex filled from a glyph; the underline bar has another fill, so 28
        // of the 32 vertices count.
        glyphs += v.fill == static_cast<uint8_t>(UiFill::Glyph);
        top = std::max(top, v.pos.y);
    }
    EXPECT_EQ(glyphs, 7 * 4);
    // Rasterised at 60 px (30 units × scale 2): the cap height reaches well above 30 px.
    EXPECT_GT(top - 20, 40);
    EXPECT_LE(top, 20 + 120);
}

TEST_F(DrawFixture, AutoSizeFindsTheLargestFittingSize) {
    RectTransform* r = Rect(root, "Label", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 40});
    auto* l = Add<Label>(r);
    l->SetFont(Font::ForRole(FontRole::Body));
    l->SetText("AUTO SIZED");
    l->SetAutoSize(true);
    l->SetSizeRange(10, 80);
    float fitted = l->RenderedSize();
    EXPECT_LT(fitted, 80);
    EXPECT_GT(fitted, 10);
    // Fixes the size that was found, so PreferredSize measures the text at exactly that size.
    l->SetAutoSize(false);
    l->SetFontSize(fitted);
    glm::vec2 at = l->PreferredSize();
    EXPECT_LE(at.x, 200.01f);
    EXPECT_LE(at.y, 40.01f);
    // Width or height must nearly reach its limit of 200 or 40; otherwise a larger size would
    // still have fitted.
    EXPECT_TRUE(at.x > 195 || at.y > 38) << "the largest size, not just any that fits";

    // Wrapped: more lines at a smaller size; never below the minimum.
    l->SetAutoSize(true);
    l->SetWordWrap(true);
    l->SetText("A LONGER TEXT THAT HAS TO WRAP OVER SEVERAL LINES TO FIT");
    r->SetSizeDelta({200, 120});
    float wrapped = l->RenderedSize();
    EXPECT_GE(l->Layout().Lines().size(), 2u);
    EXPECT_LE(l->Layout().Extent().y, 120.01f);
    EXPECT_GE(wrapped, 10);
    // The text cannot fit 20 × 10 at any allowed size, so the lower limit of 10 wins over fitting.
    r->SetSizeDelta({20, 10});
    EXPECT_FLOAT_EQ(l->RenderedSize(), 10);
}

TEST_F(DrawFixture, CustomGraphicsRebuildOnlyWhenAsked) {
    // With the pivot in the middle, a 40 × 20 box at (100, 100) has its minimum corner at (80,
    // 90).
    RectTransform* r = Rect(root, "Plan", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {40, 20});
    auto* g = Add<CustomGraphic>(r);
    int builds = 0;
    g->populate = [&](VertexHelper& vh, const UiRect& rect) {
        // Counts the calls, which shows whether stored geometry was used again.
        ++builds;
        vh.AddQuad(rect.Min(), {rect.XMax(), rect.y}, rect.Max(), {rect.x, rect.YMax()}, {1, 0, 0, 0.5f});
    };
    g->color = {1, 1, 1, 0.5f};
    // The first Draw calls populate; the second must reuse its result, so the count stays at 1.
    Draw();
    const UiDrawList& list = Draw();
    EXPECT_EQ(builds, 1);
    ASSERT_EQ(list.vertices.size(), 4u);
    EXPECT_EQ(list.vertices[0].pos, glm::vec2(80, 90));
    // Alpha is 0.5 × 0.5 × 255 = 63.75, rounded to 64.
    EXPECT_EQ(list.vertices[0].color, glm::u8vec4(255, 0, 0, 64));   // its colour × the graphic's
    r->SetAnchoredPosition({300, 100});                              // moving needs no rebuild
    // The stored geometry is only shifted: 300 - 20 = 280.
    EXPECT_EQ(Draw().vertices[0].pos, glm::vec2(280, 90));
    EXPECT_EQ(builds, 1);
    r->SetSizeDelta({50, 20});   // a new size does
    Draw();
    EXPECT_EQ(builds, 2);
    // Asks for a rebuild explicitly, for changes in what populate draws that the graphic cannot
    // notice itself.
    g->SetVerticesDirty();
    Draw();
    EXPECT_EQ(builds, 3);
}

TEST_F(DrawFixture, LongTextInAScrollViewEmitsOnlyVisibleLines) {
    RectTransform* view = Rect(root, "View", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {600, 200});
    Add<RectMask>(view);
    // Anchor and pivot at the top left hang the text from the view's upper edge, so its first
    // lines are the visible ones.
    RectTransform* r = Rect(view, "Text", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {600, 10});
    auto* l = Add<Label>(r);
    l->SetFont(Font::ForRole(FontRole::Body));
    l->SetFontSize(20);
    l->SetWordWrap(true);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "Line " + std::to_string(i) + " of the licence text\n";
    l->SetText(text);
    float height = l->PreferredHeight();
    EXPECT_GT(height, 200 * 20);
    // The box takes the height of the whole text, so it is the mask and not the label's own size
    // that limits what shows.
    r->SetSizeDelta({600, height});
    size_t glyphs = Draw().vertices.size() / 4;
    EXPECT_GT(glyphs, 100u);
    // The 200 lines hold 4490 characters besides spaces, so staying below 400 shows that lines
    // outside the mask are skipped before quads are made.
    EXPECT_LT(glyphs, 400u) << "about eight lines of some 25 glyphs are in view";
}
