/*
 * Checks the toolkit the UI is built with: colours, density, scale factors, node builders, labels
 * that shrink to fit and the HUD button. Density comes from the command line or the device and
 * feeds the control scale. The switch is parsed once and kept, so Launch clears the stored result
 * whenever it sets new words. Label fitting happens during a frame, so those tests change text or
 * width, step and then read the font size. Screen, device and command line are shared state, which
 * the fixture puts back.
 */
#include <gtest/gtest.h>

#include "engine/core/CommandLine.h"
#include "engine/core/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "game/presentation/FitWidth.h"
#include "game/presentation/HudButton.h"
#include "game/presentation/Pal.h"
#include "game/presentation/Ui.h"
#include "support/TestSupport.h"

namespace {
class UiToolkit : public SceneFixture {
protected:
    UiToolkit() {
        Screen::width = 1728, Screen::height = 1080;
        Node* n = scene.CreateNode("Canvas");
        root = n->AddComponent<RectTransform>();
        n->AddComponent<Canvas>();
    }
    ~UiToolkit() override {
        // These values are static and would leak into whichever test runs next.
        Screen::width = 1920, Screen::height = 1080, Screen::dpi = 96;
        Device::isMobilePlatform = false;
        Ui::dpiOverride = -1, Ui::dpiParsed = false;
        CommandLine::Set(std::vector<std::string>{"test"});
    }
    static void Launch(std::vector<std::string> words) {
        // The first word stands for the program's name, as in argv, so the switches start at index
        // 1.
        words.insert(words.begin(), "quellbrook");
        CommandLine::Set(words);
        // Without clearing the parsed flag, Dpi would answer from the previous words.
        Ui::dpiOverride = -1, Ui::dpiParsed = false;
    }
    RectTransform* root = nullptr;
};
}   // namespace

TEST(Pal, HexAndScale) {
    glm::u8vec4 c = Pal::Hex(0x1C1E22, 0);
    // The number holds red, green and blue from high to low byte; alpha is passed separately.
    EXPECT_EQ(c, glm::u8vec4(0x1C, 0x1E, 0x22, 0));
    EXPECT_EQ(Pal::Hex(0xFF8000, 200), glm::u8vec4(255, 128, 0, 200));
    struct Case {
        glm::u8vec4 in;
        float k;
        glm::u8vec4 out;
    };
    // Results are held within 0 to 255: 200 * 2 = 400 becomes 255, and a negative factor gives 0.
    // Alpha is left as it was.
    for (auto [in, k, out] : {Case{{200, 100, 10, 7}, 2, {255, 200, 20, 7}},
                              {{100, 51, 3, 0}, 0.5f, {50, 25, 1, 0}},   // truncated, not rounded
                              {{100, 100, 100, 9}, -1, {0, 0, 0, 9}}})
        EXPECT_EQ(Pal::Scale(in, k), out) << k;
}

TEST_F(UiToolkit, DpiComesFromTheSwitchThenTheDevice) {
    struct Case {
        std::vector<std::string> words;
        bool mobile;
        float screenDpi, want;
    };
    // A positive number after the switch wins on phones and desktops alike. Otherwise a phone
    // reports its screen's density and a desktop 0, meaning unknown, even if the screen claims 96
    // or 160.
    const Case cases[] = {
        {{"-qbdpi", "320"}, false, 96, 320},
        {{"-qbdpi", "2.5"}, true, 400, 2.5f},
        {{"-qbdpi", "0"}, true, 400, 400},    // no override: the phone's own density
        {{"-qbdpi", "-30"}, false, 96, 0},    // no override, and a desktop knows none
        {{"-qbdpi"}, false, 96, 0},           // the switch without a value
        {{"-qbdpi", "lots"}, false, 96, 0},   // not a number: warned, ignored
        {{}, false, 160, 0},
        {{}, true, 460, 460},
    };
    for (const Case& c : cases) {
        Launch(c.words);
        Device::isMobilePlatform = c.mobile;
        Screen::dpi = c.screenDpi;
        EXPECT_FLOAT_EQ(Ui::Dpi(), c.want) << (c.words.empty() ? "" : c.words.back());
    }
}

TEST_F(UiToolkit, ControlScaleKeepsThumbSizedControlsOnTablets) {
    struct Case {
        int w, h;
        std::vector<std::string> words;
        float want;
    };
    // The scale is the smaller of the screen fit and a physical size of density * 3.1 / 1080. At
    // 460 the physical size is about 1.32, so the fit of 1 wins. For 100 by 60 the fit is about
    // 0.056, below the floor of 0.1.
    const Case cases[] = {
        {2560, 1600, {"-qbdpi", "320"}, 320 * 3.1f / 1080},   // fit 1.481, physical 0.919
        {2560, 1600, {}, 1600 / 1080.0f},                     // desktop without density: pure fit
        {1728, 1080, {"-qbdpi", "460"}, 1},                   // a phone: the fit is smaller
        {2400, 1080, {"-qbdpi", "950"}, 1},                   // density out of range: ignored
        {100, 60, {}, 0.1f},                                  // floored
    };
    for (const Case& c : cases) {
        Launch(c.words);
        Screen::width = c.w, Screen::height = c.h;
        EXPECT_NEAR(Ui::ControlScale(), c.want, 1e-4f) << c.w << "x" << c.h;
    }
    Screen::width = 2560, Screen::height = 1600;
    EXPECT_NEAR(Ui::PageScale(), 1600 / 1080.0f, 1e-5f);
    // 50 / 1080 is about 0.046, so the page scale meets the same floor.
    Screen::height = 50;
    EXPECT_FLOAT_EQ(Ui::PageScale(), 0.1f);
}

TEST_F(UiToolkit, BuildersMakeNodesWithTheStandardSettings) {
    RectTransform* box = Ui::Place(Ui::Node(root, "Box"), {1, 0}, {0.5f, 0.5f}, {-92, 416}, {124, 124});
    EXPECT_EQ(box->GetNode().Name(), "Box");
    EXPECT_EQ(box->GetNode().Parent(), root->NodePtr());
    // The anchor (1, 0) is the lower right corner and the pivot is the centre, so the box's centre
    // lies at 1728 - 92 = 1636 across and 416 up.
    EXPECT_EQ(box->ScreenPosition(), glm::vec2(1728 - 92, 416));
    RectTransform* fill = Ui::Fill(Ui::Node(box, "Fill"));
    EXPECT_EQ(fill->ScreenRect(), box->ScreenRect());

    Image* img = Ui::Img(box, "Ring", nullptr, Ui::Dim);
    // Images and labels start out ignoring the pointer, so decoration laid over a control does not
    // catch its touches.
    EXPECT_FALSE(img->raycastTarget);
    EXPECT_EQ(img->color, Ui::Dim);
    EXPECT_EQ(img->sprite, nullptr);

    Label* l = Ui::Text(box, "Label", Font::ForRole(FontRole::Mono), 26, Ui::Ink, TextAlign::Right, "30");
    EXPECT_FALSE(l->raycastTarget);
    EXPECT_FALSE(l->WordWrap());
    EXPECT_EQ(l->Overflow(), TextOverflow::Overflow);
    EXPECT_EQ(l->Features(), Ui::Marks);
    EXPECT_EQ(l->Alignment(), TextAlign::Right);
    EXPECT_EQ(l->FontSize(), 26);
    EXPECT_EQ(l->Text(), "30");
    // The builder attaches FitWidth itself; the fitting tests below rely on it.
    EXPECT_NE(l->GetComponent<FitWidth>(), nullptr);
}

TEST_F(UiToolkit, FitWidthShrinksToAFloorAndRestoresFirst) {
    Label* l = Ui::Text(root, "Label", Font::ForRole(FontRole::Body), 40, Ui::Ink, TextAlign::Left, "FITS");
    float fits = l->PreferredWidth();
    Ui::Place(l->Rect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {fits * 2, 50});
    Step();
    EXPECT_FLOAT_EQ(l->FontSize(), 40);

    // Needing 1.5 times the box: shrunk to two thirds; needing 2.5 times: floored at 60 %.
    l->SetText("A LONGER LINE OF TEXT");
    // Measured before the frame, while the font is still at 40. After a fit it would be the
    // shrunken width.
    float need = l->PreferredWidth();
    l->Rect()->SetSizeDelta({need / 1.5f, 50});
    Step();
    // 40 / 1.5 is about 26.7, above the floor of 24.
    EXPECT_NEAR(l->FontSize(), 40 / 1.5f, 0.01f);
    EXPECT_LE(l->PreferredWidth(), need / 1.5f + 0.01f);
    l->Rect()->SetSizeDelta({need / 2.5f, 50});
    Step();
    // Fitting would need 40 / 2.5 = 16, but 60 % of 40 is 24.
    EXPECT_FLOAT_EQ(l->FontSize(), 24);
    EXPECT_GT(l->PreferredWidth(), need / 2.5f);   // and overflows

    // Back to a short text: the designed size again. Then a long one: shrunk from the designed size.
    l->SetText("FITS");
    Step();
    EXPECT_FLOAT_EQ(l->FontSize(), 40);
    l->SetText("A LONGER LINE OF TEXT");
    l->Rect()->SetSizeDelta({need / 1.25f, 50});
    Step();
    // This gives 32. Starting from an already shrunken size would make labels smaller with each
    // change of text.
    EXPECT_NEAR(l->FontSize(), 40 / 1.25f, 0.01f);

    // Wrapping or self-sizing labels are left alone.
    l->SetWordWrap(true);
    l->SetText("ANOTHER TEXT THAT IS FAR TOO LONG FOR THE BOX");
    Step();
    EXPECT_NEAR(l->FontSize(), 40 / 1.25f, 0.01f);
}

TEST_F(UiToolkit, FitWidthMeasuresOnlyWhenTextOrWidthChange) {
    Label* l = Ui::Text(root, "Label", Font::ForRole(FontRole::Body), 40, Ui::Ink, TextAlign::Left, "STATIC");
    // Ten units are far too few, so the size lands on the floor. Eleven are too few as well, which
    // is why the last check can expect the same size.
    Ui::Place(l->Rect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 50});
    Step();
    // Shaping is the costly part of measuring, so an unchanged count shows that idle frames do not
    // measure.
    uint64_t shaped = TextLayout::ShapeCount();
    float size = l->FontSize();
    l->SetFontSize(40);   // someone else changes the size: not refitted until text or width change
    StepFor(0.5f);
    EXPECT_EQ(TextLayout::ShapeCount(), shaped);
    EXPECT_FLOAT_EQ(l->FontSize(), 40);
    l->Rect()->SetSizeDelta({11, 50});
    Step();
    EXPECT_FLOAT_EQ(l->FontSize(), size);
}

TEST_F(UiToolkit, HudButtonPulsesAndHides) {
    HudButton b;
    b.rect = Ui::Place(Ui::Node(root, "Reload"), {1, 0}, {0.5f, 0.5f}, {-92, 416}, {124, 124});
    b.scale = 1.5f;
    b.pressPulse = 1;
    // Zero time applies the scale without fading the pulse: 1.12 * 1.5 = 1.68, so 124 units become
    // about 208.3.
    b.Tick(0);
    EXPECT_NEAR(b.rect->GetNode().LocalScale().x, 1.12f * 1.5f, 1e-5f);
    EXPECT_NEAR(b.rect->ScreenRect().width, 124 * 1.12f * 1.5f, 1e-3f);
    // The pulse falls by 6 per second, so a twelfth of a second takes off 0.5.
    b.Tick(1 / 12.0f);
    EXPECT_NEAR(b.pressPulse, 0.5f, 1e-5f);
    b.Tick(1);   // never past zero
    EXPECT_EQ(b.pressPulse, 0);
    EXPECT_EQ(b.rect->GetNode().LocalScale(), glm::vec3(1.5f, 1.5f, 1));
    EXPECT_TRUE(b.Contains({1728 - 92, 416}));

    b.SetVisible(false);
    EXPECT_FALSE(b.Shown());
    // Hiding twice must have the same effect as hiding once.
    b.SetVisible(false);
    EXPECT_FALSE(b.rect->GetNode().ActiveSelf());
    b.SetVisible(true);
    EXPECT_TRUE(b.Shown());
}
