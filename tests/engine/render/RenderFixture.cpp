/*
 * Makes a hidden window and GL context on the first request, shares them between tests, and gives
 * each test its own render system and scene helpers. Ctx() holds the shared state: HasGl fills it
 * and GlEnvironment frees it after the tests. A test calls UseGl or UseNull first, adds cameras
 * and meshes, then calls Frame and reads the result with ReadScreen; both use the render system
 * without checking that there is one.
 */
#include "RenderFixture.h"

#include <SDL.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Forge.h"
#include "engine/render/Renderer.h"

namespace {
// `tried` tells a failed attempt from one not made yet, so a machine without GL pays for the
// attempt once and not in each test.
struct Context {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool tried = false;
};
Context& Ctx() {
    static Context c;
    return c;
}

class GlEnvironment : public ::testing::Environment {
public:
    // The order matters: shaders go while the context still exists, the context before its window,
    // and SDL last. The reset clears `tried` too, so a later HasGl would start afresh.
    void TearDown() override {
        auto& c = Ctx();
        Shader::UnloadAll();
        if (c.gl) SDL_GL_DeleteContext(c.gl);
        if (c.window) SDL_DestroyWindow(c.window);
        if (c.tried) SDL_Quit();
        c = Context{};
    }
};
// Registers during static initialisation, before the tests run. GoogleTest owns the environment
// and deletes it.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);
}   // namespace

bool RenderTest::HasGl() {
    auto& c = Ctx();
    if (!c.tried) {
        c.tried = true;
        // The 0 keeps a driver already set in the environment. SDL reads the variable in SDL_Init,
        // so it has to be set before.
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            // SDL applies these attributes when it creates the window and context, so they come
            // before both.
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
            c.window = SDL_CreateWindow("test", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (c.window) c.gl = SDL_GL_CreateContext(c.window);
        }
    }
    // Runs on each call, not just the first, so the context is current again even if something
    // else was made current in between.
    if (c.gl) SDL_GL_MakeCurrent(c.window, c.gl);
    return c.gl != nullptr;
}

glm::ivec4 Image::At(int x, int y) const {
    // Outside the image each channel is −1, which no real pixel can hold, so a comparison fails
    // instead of reading past the buffer. Inside, pixel (2, 1) of an image 3 wide starts at byte
    // (1 × 3 + 2) × 4 = 20.
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::ivec4(-1);
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool Image::ReadPng(const std::string& path) {
    int n = 0;
    // The flip is a setting of stb itself, so it is put back at once, before the failure check, or
    // other image loads would come out upside down. The 4 asks for RGBA whatever the file holds.
    stbi_set_flip_vertically_on_load(1);
    uint8_t* data = stbi_load(path.c_str(), &width, &height, &n, 4);
    stbi_set_flip_vertically_on_load(0);
    if (!data) return false;
    rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
    stbi_image_free(data);
    return true;
}

bool Image::WritePng(const std::string& path) const {
    stbi_flip_vertically_on_write(1);
    bool ok = stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
    stbi_flip_vertically_on_write(0);
    return ok;
}

// Nodes go first, while the render system and the kept meshes and materials they point to still
// exist; the kept resources go last.
RenderFixture::~RenderFixture() {
    scene.Clear();
    render.reset();
    kept_.clear();
}

void RenderFixture::UseGl() {
    if (!RenderTest::HasGl()) GTEST_SKIP() << "no OpenGL ES 3.0 context (SDL offscreen + llvmpipe)";
    render = std::make_unique<RenderSystem>(CreateGlDevice());
    ASSERT_TRUE(render->Device().Gpu());
}

void RenderFixture::UseNull() { render = std::make_unique<RenderSystem>(CreateNullDevice()); }

// The screen size is set before the step, so components see it in their updates, and the scene is
// drawn after the step, so the picture shows this frame's state.
void RenderFixture::Frame(int width, int height, float dt) {
    ::Screen::width = width;
    ::Screen::height = height;
    Step(dt);
    render->BeginFrame();
    render->Draw({&scene}, width, height);
    render->EndFrame();
}

// The size is not passed to ReadPixels; it only describes the result. Give the size of the frame
// just drawn, or At looks up the wrong bytes.
Image RenderFixture::ReadScreen(int width, int height) {
    Image img;
    img.width = width;
    img.height = height;
    render->Device().ReadPixels(nullptr, img.rgba);
    return img;
}

Camera* RenderFixture::AddCamera(glm::vec3 pos, glm::vec3 target, bool orthographic) {
    Node* n = scene.CreateNode("Camera");
    n->SetLocalPosition(pos);
    // An up vector parallel to the view gives no orientation. Looking from (0, 10, 0) to the
    // origin the direction is (0, −1, 0), so z serves as up instead. `pos` and `target` must
    // differ, or there is no direction to normalise.
    n->LookAt(target, std::abs(glm::normalize(target - pos).y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
    auto* cam = n->AddComponent<Camera>();
    cam->orthographic = orthographic;
    cam->backgroundColor = {0, 0, 0, 1};
    return cam;
}

MeshRenderer* RenderFixture::AddMesh(const char* name, const Mesh* mesh, Material* material, glm::vec3 pos) {
    Node* n = scene.CreateNode(name);
    n->SetLocalPosition(pos);
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->SetMaterial(material);
    return r;
}

const Mesh* RenderFixture::Plane(float size) {
    Forge f;
    int a = f.V({-size / 2, 0, -size / 2}, {0, 1, 0}, {0, 0});
    int b = f.V({size / 2, 0, -size / 2}, {0, 1, 0}, {1, 0});
    int c = f.V({size / 2, 0, size / 2}, {0, 1, 0}, {1, 1});
    int d = f.V({-size / 2, 0, size / 2}, {0, 1, 0}, {0, 1});
    f.Q(a, b, c, d);
    return Keep(f.ToMesh("Plane", false));
}

const Mesh* RenderFixture::Cube() {
    Forge f;
    f.Box({0, 0, 0}, {1, 1, 1}, 0);
    return Keep(f.ToMesh("Cube", false));
}
