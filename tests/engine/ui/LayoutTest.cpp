/*
 * Checks where rects land on the screen for given anchors, pivots, offsets, scales and rotations.
 * Each test hangs boxes under the fixture's canvas root and reads them back, mostly as screen
 * pixels counted from the lower-left corner. A parent's rect and the anchors give a base span, the
 * size delta and pivot turn it into a box, and the canvas scale turns units into pixels. Several
 * tests change a parent, the canvas or the screen and read a child straight after, so such a read
 * has to reflect the change without a layout call in between. The scaler modes are checked as
 * plain numbers first and then through the size of the root.
 */
#include <glm/gtc/quaternion.hpp>

#include "UiTestSupport.h"
#include "engine/ui/Canvas.h"

namespace {
// The label goes into each message because the callers run through many cases with the same four
// checks.
void ExpectRect(const UiRect& r, UiRect want, const char* what) {
    EXPECT_NEAR(r.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(r.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(r.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(r.height, want.height, 1e-3f) << what;
}
}   // namespace

TEST_F(UiFixture, AnchorsPivotsAndStretchPlaceRectsOnScreen) {
    // Canvas at scale 1 on 1920 × 1080; a parent box 800 × 400 at the screen centre.
    RectTransform* parent = Rect(root, "Parent", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 400});
    struct Case {
        const char* what;
        glm::vec2 aMin, aMax, pivot, pos, size;
        UiRect screen;
    };
    // The parent covers x 560 to 1360 and y 340 to 740. With equal anchors, a corner is anchor
    // point + position - pivot · size: the top-right case gives 1360 - 10 - 100 = 1250 and 740 -
    // 20 - 50 = 670. With split anchors, size is added to the span between them, so -40 turns 800
    // into 760 and the centred pivot leaves 20 on each side.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {910, 515, 100, 50}},
        {"bottom-left corner, pivot at its own corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {570, 360, 100, 50}},
        {"top-right, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1250, 670, 100, 50}},
        {"bottom-right, centred on (-50, 40)", {1, 0}, {1, 0}, {0.5f, 0.5f}, {-50, 40}, {60, 60}, {1280, 350, 60, 60}},
        {"stretched over the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {560, 340, 800, 400}},
        {"stretched with a 20 inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {580, 360, 760, 360}},
        {"top strip, 30 high", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {560, 710, 800, 30}},
        {"left half", {0, 0}, {0.5f, 1}, {0, 0.5f}, {0, 0}, {0, 0}, {560, 340, 400, 400}},
    };
    // Boxes from earlier cases stay under the same parent, and siblings must not move one another.
    for (const Case& c : cases) {
        RectTransform* r = Rect(parent, c.what, c.aMin, c.aMax, c.pivot, c.pos, c.size);
        ExpectRect(r->ScreenRect(), c.screen, c.what);
    }
}

TEST_F(UiFixture, CanvasScaleAndScreenSizeReachEveryRect) {
    // A HUD element anchored bottom-right with its centre at (-92, 416) on a 1728 × 1080 layout.
    RectTransform* safe = Rect(root, "Safe", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Anchored to the lower-right corner of the safe node, so it moves with the safe area without
    // being changed itself.
    RectTransform* reload = Rect(safe, "Reload", {1, 0}, {1, 0}, {0.5f, 0.5f}, {-92, 416}, {124, 124});
    struct Case {
        int w, h;
        float scale;
        ScreenRect safeArea;
        glm::vec2 centre;
    };
    // The expected centre is the safe area's lower-right corner plus the scaled offset. In the
    // second case that is 2560 - 92 · 1.481 = 2423.7, and in the third the right edge lies at 100
    // + 2200 = 2300.
    const Case cases[] = {
        {1728, 1080, 1.0f, {0, 0, 1728, 1080}, {1636, 416}},
        {2560, 1600, 1.481f, {0, 0, 2560, 1600}, {2560 - 92 * 1.481f, 416 * 1.481f}},
        // A notch on the left and a home bar at the bottom: the safe node shrinks, the button follows.
        {2400, 1080, 1.0f, {100, 40, 2200, 1040}, {2300 - 92, 40 + 416}},
    };
    for (const Case& c : cases) {
        SetScreen(c.w, c.h);
        canvas->scaleFactor = c.scale;
        // Anchors are fractions of the parent, so pixels over the screen size hold for any canvas
        // scale: 100 / 2400 is about 0.0417.
        glm::vec2 lo{c.safeArea.x / c.w, c.safeArea.y / c.h};
        glm::vec2 hi{(c.safeArea.x + c.safeArea.width) / c.w, (c.safeArea.y + c.safeArea.height) / c.h};
        safe->SetAnchors(lo, hi);
        glm::vec2 p = reload->ScreenPosition();
        EXPECT_NEAR(p.x, c.centre.x, 0.05f) << c.w << "x" << c.h;
        EXPECT_NEAR(p.y, c.centre.y, 0.05f) << c.w << "x" << c.h;
        EXPECT_NEAR(reload->ScreenRect().width, 124 * c.scale, 0.05f);
    }
}

TEST_F(UiFixture, ScalerModes) {
    struct Case {
        CanvasScaleMode mode;
        float match;
        float w, h, dpi;
        float want;
    };
    // The expected values rest on a 1920 × 1080 reference. Halfway between a width ratio of 2 and
    // a height ratio of 1 is √2 in log space, where a plain mean would give 1.5. A density of 192
    // gives 2, so 96 counts as 1.
    const Case cases[] = {
        {CanvasScaleMode::ScaleWithScreenSize, 1, 1920, 1080, 0, 1},
        {CanvasScaleMode::ScaleWithScreenSize, 1, 2400, 1080, 0, 1},   // height decides
        {CanvasScaleMode::ScaleWithScreenSize, 1, 1280, 720, 0, 720 / 1080.0f},
        {CanvasScaleMode::ScaleWithScreenSize, 0, 3840, 1080, 0, 2},                    // width decides
        {CanvasScaleMode::ScaleWithScreenSize, 0.5f, 3840, 1080, 0, std::sqrt(2.0f)},   // log-space halfway
        {CanvasScaleMode::ConstantPhysicalSize, 0, 1920, 1080, 192, 2},
        {CanvasScaleMode::ConstantPhysicalSize, 0, 1920, 1080, 0, 1},   // unknown density: the fallback
        {CanvasScaleMode::ConstantPixelSize, 0, 1920, 1080, 300, 0.75f},
    };
    for (const Case& c : cases) {
        canvas->scaleMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        // Set for every mode, so a mode that wrongly used it would return 0.75 where the table
        // wants another value. The last case does use it and ignores the density of 300.
        canvas->scaleFactor = 0.75f;
        EXPECT_NEAR(canvas->ScaleFactorFor(c.w, c.h, c.dpi), c.want, 1e-4f) << static_cast<int>(c.mode) << " " << c.w;
    }
    // The canvas rectangle is the screen in canvas units.
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->matchWidthOrHeight = 1;
    // The factor is 720 / 1080 = 2/3, so the root measures 1280 / (2/3) = 1920 by 1080 units.
    SetScreen(1280, 720);
    EXPECT_NEAR(root->Rect().width, 1920, 1e-2f);
    EXPECT_NEAR(root->Rect().height, 1080, 1e-2f);
}

TEST_F(UiFixture, NodeScaleAndRotationApplyAboutThePivot) {
    RectTransform* box = Rect(root, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 40});
    box->GetNode().SetLocalScale({2, 2, 1});
    ExpectRect(box->ScreenRect(), {960, 540, 200, 80}, "scaled about its lower-left pivot");
    // Its centre is the parent's upper-right corner, (100, 40) in the parent's units. Doubled,
    // that is (1160, 620) on screen, and its own 10 units become 20 pixels.
    RectTransform* child = Rect(box, "Child", {1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    ExpectRect(child->ScreenRect(), {1150, 610, 20, 20}, "child follows the scale");

    box->GetNode().SetLocalScale({1, 1, 1});
    box->GetNode().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    // Turning about the lower-left pivot sends (x, y) to (-y, x), so the box reaches 40 to the
    // left of 960 and 100 up.
    ExpectRect(box->ScreenRect(), {920, 540, 40, 100}, "a quarter turn stands it up");
    // Relative to the pivot this point is (-30, 80), which turned back is (80, 30), inside the 100
    // × 40 box.
    EXPECT_TRUE(box->ContainsScreenPoint({930, 620}));
    EXPECT_FALSE(box->ContainsScreenPoint({990, 560}));   // where it lay before turning
    // Changing a parent is seen by the child's next read.
    box->GetNode().SetLocalRotation(glm::quat(1, 0, 0, 0));
    // The child was last read under a scale of 2 and no turn. Its centre is now 960 + 100 + 100 =
    // 1160 across and 540 + 40 = 580 up.
    box->SetAnchoredPosition({100, 0});
    ExpectRect(child->ScreenRect(), {1155, 575, 10, 10}, "child after the parent moved");
}

TEST_F(UiFixture, OffsetsKeepTheOtherCorner) {
    // The anchors span the whole bottom edge, so offsets count from (0, 0) and (1920, 0). The
    // corners become (20, 10) and (1900, 60), which makes 1880 × 50.
    RectTransform* r = Rect(root, "Strip", {0, 0}, {1, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    r->SetOffsetMin({20, 10});
    r->SetOffsetMax({-20, 60});
    ExpectRect(r->ScreenRect(), {20, 10, 1880, 50}, "offsets from the anchors");
    // Axis 0 is the width. The anchors already span 1920 units, so a width of 300 needs a size
    // delta of -1620.
    r->SetSize(0, 300);
    EXPECT_NEAR(r->Rect().width, 300, 1e-3f);
}
