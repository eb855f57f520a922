// Shader values reach the pixels by name: material values, per-object blocks, shader
// defaults and the global values, in that order of precedence; and they stay right when
// they change between frames (the device caches what it sent).
#include <glm/gtc/matrix_transform.hpp>

#include "RenderFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace {
// qb_ViewProj and qb_Model are used without being declared here; they come from the included
// common.glsl.
const char* kTintVert = R"(
#include "common.glsl"
in vec3 qb_Position;
void main() { gl_Position = qb_ViewProj * (qb_Model * vec4(qb_Position, 1.0)); }
)";
// Two different programs that both read the same global.
const char* kTintFragA = R"(
uniform vec4 _QB_TestTint;
uniform vec4 _BaseColor;
#pragma qb default _BaseColor 1 1 1 1
out vec4 qb_FragColor;
void main() { qb_FragColor = _QB_TestTint * _BaseColor; }
)";
// Ignores _BaseColor and fixes alpha at 1, so its colour depends on the tint alone.
const char* kTintFragB = R"(
uniform vec4 _QB_TestTint;
out vec4 qb_FragColor;
void main() { qb_FragColor = vec4(_QB_TestTint.rgb, 1.0); }
)";

// The camera looks straight down at a view 2 units high, so objects laid out along x appear side
// by side and can be told apart by a pixel from each.
class MaterialPixels : public RenderFixture {
protected:
    void SetUp() override {
        UseGl();
        if (IsSkipped()) return;
        cam = AddCamera({0, 10, 0}, {0, 0, 0}, true);
        cam->orthographicSize = 1;
    }
    // Projects with the camera's current screen size and reads back the last frame, so Frame()
    // must have run since the latest change.
    glm::ivec4 PixelAt(glm::vec3 world) {
        glm::vec3 s = cam->WorldToScreenPoint(world);
        return ReadScreen().At(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    Camera* cam = nullptr;
};
}  // namespace

TEST_F(MaterialPixels, ValuesBindByNameAndBlocksOverrideOneObject) {
    Shader* unlit = Shader::Find("unlit");
    // Stops here with the shader's own error text; otherwise a shader that did not compile would
    // show up as a puzzling wrong colour.
    ASSERT_FALSE(unlit->Broken()) << unlit->Error();
    auto* red = Keep(std::make_unique<Material>(unlit, "Red"));
    auto* blue = Keep(std::make_unique<Material>(unlit, "Blue"));
    red->SetColor("_BaseColor", {1, 0, 0, 1});
    blue->SetColor("_BaseColor", {0, 0, 1, 1});
    const Mesh* plane = Plane(0.5f);
    AddMesh("A", plane, red, {-0.6f, 0, 0});
    AddMesh("B", plane, blue, {0, 0, 0});
    // A and C share the red material on purpose: a block on C must change C alone, and dropping it
    // must bring C back to whatever that material holds by then.
    auto* c = AddMesh("C", plane, red, {0.6f, 0, 0});
    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", {0, 1, 0, 1});
    c->SetPropertyBlock(block);
    Frame();
    EXPECT_THAT(PixelAt({-0.6f, 0, 0}), Rgb(glm::ivec4(255, 0, 0, 255)));
    EXPECT_THAT(PixelAt({0, 0, 0}), Rgb(glm::ivec4(0, 0, 255, 255)));
    EXPECT_THAT(PixelAt({0.6f, 0, 0}), Rgb(glm::ivec4(0, 255, 0, 255))) << "the block wins over the material";
    EXPECT_EQ(red->GetColor("_BaseColor"), glm::vec4(1, 0, 0, 1)) << "the shared material is untouched";

    // Changing a material between frames reaches the pixels, as does dropping the block.
    red->SetColor("_BaseColor", {1, 1, 0, 1});
    c->ClearPropertyBlock();
    Frame();
    EXPECT_THAT(PixelAt({-0.6f, 0, 0}), Rgb(glm::ivec4(255, 255, 0, 255)));
    EXPECT_THAT(PixelAt({0.6f, 0, 0}), Rgb(glm::ivec4(255, 255, 0, 255)));
}

TEST_F(MaterialPixels, GlobalValuesReachEveryShaderUnlessAMaterialSetsItsOwn) {
    auto a = Shader::FromSource("tintA", kTintVert, kTintFragA);
    auto b = Shader::FromSource("tintB", kTintVert, kTintFragB);
    ASSERT_TRUE(a && b);
    auto* ma = Keep(std::make_unique<Material>(a.get()));
    auto* mb = Keep(std::make_unique<Material>(b.get()));
    auto* own = Keep(std::make_unique<Material>(b.get()));
    // Sets the same name as the global, on a material that shares its shader with mb. The two must
    // differ in one frame, so the value cannot be kept per shader alone.
    own->SetColor("_QB_TestTint", {0, 0, 1, 1});
    const Mesh* plane = Plane(0.5f);
    AddMesh("A", plane, ma, {-0.6f, 0, 0});
    AddMesh("B", plane, mb, {0, 0, 0});
    AddMesh("Own", plane, own, {0.6f, 0, 0});

    // The global is set after the materials were made, so it has to be looked up when drawing, not
    // copied at creation.
    Shader::SetGlobalColor("_QB_TestTint", {1, 0, 0, 1});
    Frame();
    EXPECT_THAT(PixelAt({-0.6f, 0, 0}), Rgb(glm::ivec4(255, 0, 0, 255))) << "shader default _BaseColor × global";
    EXPECT_THAT(PixelAt({0, 0, 0}), Rgb(glm::ivec4(255, 0, 0, 255)));
    EXPECT_THAT(PixelAt({0.6f, 0, 0}), Rgb(glm::ivec4(0, 0, 255, 255))) << "the material's own value wins";

    // Nothing else changes between the frames. GL keeps uniform values per program, so the new
    // value must reach both programs, even where the device believes it has already sent the
    // material.
    Shader::SetGlobalColor("_QB_TestTint", {0, 1, 0, 1});
    Frame();
    EXPECT_THAT(PixelAt({-0.6f, 0, 0}), Rgb(glm::ivec4(0, 255, 0, 255))) << "a changed global is sent again";
    EXPECT_THAT(PixelAt({0, 0, 0}), Rgb(glm::ivec4(0, 255, 0, 255)));
    // Globals outlast the test, so they are cleared to keep the tint out of later ones.
    Shader::Globals().Clear();
}

TEST_F(MaterialPixels, TexturePropertiesSampleByNameAndAGoneTextureReadsWhite) {
    auto* tex = Keep(std::make_unique<Texture>(2, 1, TextureFormat::RGBA8, false, "Two"));
    tex->SetPixel(0, 0, {255, 0, 0, 255});
    tex->SetPixel(1, 0, {0, 0, 255, 255});
    tex->Apply();
    // Point filtering keeps the two texels from blending, and clamping stops the edges from
    // picking up the opposite colour, so the pixels can be compared with pure red and blue.
    tex->filter = FilterMode::Point;
    tex->wrap = WrapMode::Clamp;
    auto* m = Keep(std::make_unique<Material>(Shader::Find("unlit")));
    m->SetTexture("_MainTex", tex);
    AddMesh("P", Plane(1.6f), m);
    Frame();
    // The plane's uv runs along +x: u < 0.5 samples the red texel, u > 0.5 the blue one.
    EXPECT_THAT(PixelAt({-0.5f, 0, 0}), Rgb(glm::ivec4(255, 0, 0, 255)));
    EXPECT_THAT(PixelAt({0.5f, 0, 0}), Rgb(glm::ivec4(0, 0, 255, 255)));

    // Held by the test and not by Keep, so that it can be destroyed while the material still
    // refers to it.
    auto r8 = std::make_unique<Texture>(1, 1, TextureFormat::R8, false, "Grey");
    // A one-channel texture stores the red value; when sampled, GL supplies 0 for green and blue
    // and 1 for alpha.
    r8->SetPixel(0, 0, {128, 0, 0, 0});
    r8->Apply();
    m->SetTexture("_MainTex", r8.get());
    Frame();
    EXPECT_THAT(PixelAt({0, 0, 0}), Rgb(glm::ivec4(128, 0, 0, 255))) << "single channel: red, no green or blue";
    // The material is not told to drop the texture. The next draw has to notice that it is gone
    // and use white, which the default white base colour leaves as 255 in each channel.
    r8.reset();
    Frame();
    EXPECT_THAT(PixelAt({0, 0, 0}), Rgb(glm::ivec4(255, 255, 255, 255))) << "a destroyed texture reads as unset";
}
