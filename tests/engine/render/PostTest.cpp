// The post stack and render scale: what the copy to the screen does to the picture.
#include <glm/gtc/matrix_transform.hpp>

#include "RenderFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/PostProfile.h"
#include "engine/render/Renderer.h"

// Resolve takes no scene, so it looks up the enabled volumes by itself. The profiles are locals
// declared after the scene and are destroyed before it, and the volumes hold plain pointers to
// them; the Clear on the last line removes the volumes while the profiles still exist.
TEST(PostProfile, VolumesBlendByPriorityAndWeight) {
    Scene scene("Post");
    PostProfile base, hurt;
    base.vignette = Vignette{0.2f};
    base.colorAdjustments = ColorAdjustments{};
    base.colorAdjustments->saturation = -10;
    hurt.vignette = Vignette{0.6f};
    hurt.chromaticAberration = ChromaticAberration{0.5f};
    auto* high = scene.CreateNode("High")->AddComponent<PostVolume>();
    high->profile = &hurt;
    high->priority = 10;
    high->weight = 0.5f;
    auto* low = scene.CreateNode("Low")->AddComponent<PostVolume>();
    low->profile = &base;
    PostProfile r = PostVolume::Resolve();
    ASSERT_TRUE(r.vignette && r.chromaticAberration && r.colorAdjustments);
    // The low volume sets 0.2 first, then the high one moves it half the way to its own 0.6: 0.2 +
    // (0.6 − 0.2) × 0.5 = 0.4. The fringes have no value below them, so they blend up from zero:
    // 0.5 × 0.5 = 0.25.
    EXPECT_FLOAT_EQ(r.vignette->intensity, 0.4f) << "the higher priority volume over the lower, by its weight";
    EXPECT_FLOAT_EQ(r.chromaticAberration->intensity, 0.25f);
    EXPECT_FLOAT_EQ(r.colorAdjustments->saturation, -10) << "only the volume that has an effect changes it";

    PostProfile copy = base;   // a copy holds its own effects
    copy.vignette->intensity = 0.9f;
    EXPECT_FLOAT_EQ(base.vignette->intensity, 0.2f);
    low->SetEnabled(false);
    high->SetEnabled(false);
    EXPECT_FALSE(PostVolume::Resolve().Active());
    scene.Clear();
}

namespace {
class PostPixels : public RenderFixture {
protected:
    void SetUp() override {
        UseGl();
        // A skip inside UseGl returns from UseGl alone, so SetUp has to stop by itself.
        if (IsSkipped()) return;
        cam = AddCamera({0, 10, 0}, {0, 0, 0}, true);
        cam->orthographicSize = 1;
        cam->backgroundColor = {0.6f, 0.3f, 0.15f, 1};
        volume = scene.CreateNode("Volume")->AddComponent<PostVolume>();
        volume->profile = &profile;
    }
    // The scale is a static setting that outlives the fixture; left at 0.5 it would change the
    // pictures of later tests.
    void TearDown() override { Graphics::renderScale = 1; }
    Camera* cam = nullptr;
    PostVolume* volume = nullptr;
    PostProfile profile;
};
}  // namespace

TEST_F(PostPixels, ColourAdjustmentsChangeTheWholePicture) {
    Frame();
    EXPECT_THAT(ReadScreen().At(32, 32), Rgb(glm::ivec4(153, 77, 38, 255)));
    EXPECT_EQ(render->SceneColor(), nullptr) << "no effect, full scale: drawn straight to the screen";

    profile.colorAdjustments = ColorAdjustments{};
    profile.colorAdjustments->saturation = -100;
    Frame();
    glm::ivec4 grey = ReadScreen().At(32, 32);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    // Grey is the weighted sum of the channels: 32.5 + 55.1 + 2.7, about 90. The margin of 2
    // allows for rounding on the way.
    EXPECT_NEAR(grey.r, 0.2126 * 153 + 0.7152 * 77 + 0.0722 * 38, 2);

    // Saturation goes back to 0 first, so that the exposure is the only change: 153 doubles to 306
    // and stops at 255, 0.3 becomes 0.6 (153) and 0.15 becomes 0.3 (77).
    profile.colorAdjustments->saturation = 0;
    profile.colorAdjustments->postExposure = 1;
    Frame();
    EXPECT_THAT(ReadScreen().At(32, 32), Rgb(glm::ivec4(255, 153, 77, 255))) << "one stop doubles, clamped";
    volume->weight = 0;
    Frame();
    EXPECT_THAT(ReadScreen().At(32, 32), Rgb(glm::ivec4(153, 77, 38, 255))) << "weight 0: no effect";
}

TEST_F(PostPixels, VignetteDarkensTowardsItsColourAtTheCorners) {
    profile.vignette = Vignette{};
    profile.vignette->intensity = 0.6f;
    profile.vignette->color = {1, 0, 0, 1};
    Frame();
    Image img = ReadScreen();
    EXPECT_THAT(img.At(32, 32), Rgb(glm::ivec4(153, 77, 38, 255))) << "the centre is untouched";
    // With a red vignette the corner moves towards red instead of black, so red rises above the
    // background's 153 while green falls.
    glm::ivec4 corner = img.At(1, 1);
    EXPECT_GT(corner.r, 153);
    EXPECT_LT(corner.g, 40);

    profile.vignette.reset();
    profile.chromaticAberration = ChromaticAberration{1};
    Frame();
    EXPECT_THAT(ReadScreen().At(32, 32), Rgb(glm::ivec4(153, 77, 38, 255))) << "a flat picture shows no fringes";
}

// An orthographic size of 1 shows two units from bottom to top, so the square of size 1 covers the
// middle half, pixels 16 to 48 of 64. Pixel (32, 32) lies inside it and (4, 4) on the background.
TEST_F(PostPixels, RenderScaleDrawsSmallerAndScalesUp) {
    auto* m = Keep(std::make_unique<Material>(Shader::Find("unlit")));
    m->SetColor("_BaseColor", {0, 1, 0, 1});
    AddMesh("Square", Plane(1), m);
    Graphics::renderScale = 0.5f;
    Frame(64, 64);
    // A scale below 1 needs a target of its own even without any effect: 64 × 0.5 gives 32 pixels
    // a side, and the copy brings it back to 64.
    ASSERT_NE(render->SceneColor(), nullptr);
    EXPECT_EQ(render->SceneColor()->Width(), 32);
    EXPECT_EQ(render->SceneColor()->Height(), 32);
    Image img = ReadScreen(64, 64);
    EXPECT_THAT(img.At(32, 32), Rgb(glm::ivec4(0, 255, 0, 255))) << "the square still fills the middle";
    EXPECT_THAT(img.At(4, 4), Rgb(glm::ivec4(153, 77, 38, 255)));
    EXPECT_EQ(render->Device().Stats().drawCalls, 2) << "the square, then the copy to the screen";
}
