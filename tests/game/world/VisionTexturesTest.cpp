// The vision textures drawn for real (SDL's offscreen driver, GL ES 3.0 on llvmpipe): outdoor
// ground starts remembered, the cone is lit, what was seen stays as memory when the operator
// moves on, and the world shading turns that into a lit room beside dark ones. Skipped without
// a GL context.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "VisionFixture.h"
#include "engine/core/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace {
struct GlContext {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool tried = false;
};
GlContext& Gl() {
    static GlContext c;
    return c;
}

class GlEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        GlContext& c = Gl();
        Shader::UnloadAll();
        if (c.gl) SDL_GL_DeleteContext(c.gl);
        if (c.window) SDL_DestroyWindow(c.window);
        if (c.tried) SDL_Quit();
        c = GlContext{};
    }
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

bool HasGl() {
    GlContext& c = Gl();
    if (!c.tried) {
        c.tried = true;
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            c.window = SDL_CreateWindow("vision", 0, 0, 320, 180, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (c.window) c.gl = SDL_GL_CreateContext(c.window);
        }
    }
    if (c.gl) SDL_GL_MakeCurrent(c.window, c.gl);
    return c.gl != nullptr;
}

class VisionTextures : public VisionFixture {
protected:
    void SetUp() override {
        if (!HasGl()) GTEST_SKIP() << "no OpenGL ES 3.0 context (SDL offscreen + llvmpipe)";
        render = std::make_unique<RenderSystem>(CreateGlDevice());
        ASSERT_TRUE(render->Device().Gpu());
        // the vision system again, now drawing with the content's shaders on the GL device
        vision->GetNode().SetActive(false);
        vision = scene.CreateNode("Vision GL")->AddComponent<VisionSystem>();
        vision->Init(map, Shader::Find("visionFan"), Shader::Find("visionBlend"));
        Game::Vision = vision;
    }
    void TearDown() override {
        scene.Clear();
        render.reset();
    }
    /// The last history texture's texel under a plan point.
    glm::ivec4 Texel(glm::vec2 p) {
        const RenderTarget* rt = vision->History();
        std::vector<uint8_t> px;
        EXPECT_TRUE(rt->ReadPixels(px));
        const PlanRect& r = map->worldRect;
        int x = static_cast<int>((p.x - r.x) / r.width * rt->Width());
        int y = static_cast<int>((p.y - r.z) / r.height * rt->Height());
        const uint8_t* t = &px[(static_cast<size_t>(y) * rt->Width() + x) * 4];
        return {t[0], t[1], t[2], t[3]};
    }

    std::unique_ptr<RenderSystem> render;
};
}   // namespace

TEST_F(VisionTextures, ConeIsLitSightIsRememberedAndTheRestStaysDark) {
    EXPECT_EQ(Texel({6, 1}).b, 255) << "outdoor ground starts remembered";
    EXPECT_EQ(Texel({8, 5}), glm::ivec4(0, 0, 0, 0)) << "indoor rooms start unseen";

    // at the lounge's east end, looking west down its length
    Look({11, 5}, {-1, 0});
    StepFor(1);
    glm::ivec4 ahead = Texel({6, 5}), aside = Texel({9.5f, 7.8f}), hall = Texel({2, 5});
    EXPECT_GT(ahead.r, 240) << "in the cone";
    EXPECT_GT(ahead.g, 240);
    EXPECT_LT(aside.r, 60) << "in sight but off the cone, beyond the near ring";
    EXPECT_GT(aside.g, 200) << "...and seen";
    EXPECT_EQ(hall, glm::ivec4(0, 0, 0, 255)) << "behind the wall and the closed door";
    EXPECT_GT(Texel({11.8f, 5}).r, 170) << "the near ring is lit whatever the aim";

    // he goes into the hall: the lounge leaves his sight and stays as memory
    Look({2, 5}, {1, 0});
    StepFor(1);
    ahead = Texel({6, 5});
    EXPECT_LT(ahead.r, 5);
    EXPECT_GT(ahead.g, 240) << "what was seen is remembered";
    EXPECT_GT(Texel({3, 5}).r, 240) << "the cone is where he is now";

    vision->ClearMemory();
    EXPECT_EQ(Texel({10, 5}), glm::ivec4(0, 0, 0, 0));
    EXPECT_EQ(Texel({6, 1}).b, 255);
    EXPECT_EQ(Shader::GetGlobalTexture("_QB_VisionTex"), vision->History());
}

TEST_F(VisionTextures, WorldShadingLightsTheConeAndDarkensTheUnseen) {
    // the house from above, as the world shader shades it
    Node* n = scene.CreateNode("Top Camera");
    n->SetLocalPosition({6, 30, 5});
    n->LookAt({6, 0, 5}, {0, 0, 1});
    auto* cam = n->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 4.5f;
    cam->backgroundColor = {0, 0, 0, 1};
    cam->main = true;
    for (Camera* other : scene.FindComponents<Camera>())
        if (other != cam) other->GetNode().SetActive(false);
    Shader::SetGlobalTexture("_QB_WallCutTex", nullptr);
    Shader::SetGlobalFloat("_QB_WallCutMax", 0);
    Shader::SetGlobalFloat("_QB_RoomLightOn", 0);
    Shader::SetGlobalFloat("_QB_Blackout", 0);

    const int w = 160, h = 120;
    auto frame = [&] {
        ::Screen::width = w;
        ::Screen::height = h;
        Step();
        render->BeginFrame();
        render->Draw({&scene}, w, h);
        render->EndFrame();
        std::vector<uint8_t> px;
        render->Device().ReadPixels(nullptr, px);
        return px;
    };
    // a plan point's brightness on screen (the view spans x 0..12 and z 0.5..9.5, rows from the bottom)
    auto brightness = [&](const std::vector<uint8_t>& px, glm::vec2 p) {
        int x = static_cast<int>(p.x / 12 * w);
        int y = static_cast<int>((p.y - 0.5f) / 9 * h);
        const uint8_t* t = &px[(static_cast<size_t>(y) * w + x) * 4];
        return t[0] + t[1] + t[2];
    };
    Look({6, 5}, {1, 0});
    vision->RevealAll = 0;
    std::vector<uint8_t> px;
    for (int i = 0; i < 40; ++i) px = frame();
    int cone = brightness(px, {9.5f, 5}), unseen = brightness(px, {2, 5});
    EXPECT_GT(cone, 3 * unseen + 30) << "the lit cone against the unseen hall: " << cone << " vs " << unseen;

    // everything shows while the reveal is on
    vision->RevealAll = 1;
    px = frame();
    int revealed = brightness(px, {2, 5});
    EXPECT_GT(revealed, 3 * unseen + 30) << revealed << " vs " << unseen;
}
