#pragma once
// Rendering in tests: one hidden OpenGL ES 3.0 context for the whole program (SDL's offscreen
// driver on llvmpipe), and a scene fixture that steps frames and draws them with a render
// system on that context or on the GL-less device. Tests that need pixels skip when no
// context can be made.
#include <gmock/gmock.h>

#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"
#include "support/TestSupport.h"

namespace RenderTest {
/// Whether the shared context exists (made on first call) and is current. Its screen is
/// 640 × 480: frames drawn to the screen must fit in it.
bool HasGl();
}

/// A pixel's red, green and blue within one step of `expected`.
MATCHER_P(Rgb, expected, "") {
    return std::abs(arg.r - expected.r) <= 1 && std::abs(arg.g - expected.g) <= 1 && std::abs(arg.b - expected.b) <= 1;
}

#define QB_REQUIRE_GL() \
    if (!RenderTest::HasGl()) GTEST_SKIP() << "no OpenGL ES 3.0 context (SDL offscreen + llvmpipe)"

/// RGBA8 pixels, rows from the bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    glm::ivec4 At(int x, int y) const;   ///< x, y from the bottom-left
    bool ReadPng(const std::string& path);   ///< flips to rows from the bottom
    bool WritePng(const std::string& path) const;
};

class RenderFixture : public SceneFixture {
protected:
    ~RenderFixture() override;
    /// A render system on the GL device (skips the test without one) or on the GL-less one.
    void UseGl();
    void UseNull();
    /// Steps the scene by `dt` and draws one frame of `width` × `height`.
    void Frame(int width = 64, int height = 64, float dt = 1.0f / 60.0f);
    Image ReadScreen(int width = 64, int height = 64);

    /// Keeps a mesh, material or texture alive for the test.
    template <typename T>
    T* Keep(std::unique_ptr<T> p) {
        T* raw = p.get();
        kept_.push_back(std::shared_ptr<void>(p.release(), [](void* q) { delete static_cast<T*>(q); }));
        return raw;
    }
    /// A camera at `pos` looking at `target`.
    Camera* AddCamera(glm::vec3 pos, glm::vec3 target, bool orthographic = false);
    /// A node drawing `mesh` with `material`.
    MeshRenderer* AddMesh(const char* name, const Mesh* mesh, Material* material, glm::vec3 pos = glm::vec3(0));
    /// A flat quad of `size` in the xz plane facing up, and a unit cube.
    const Mesh* Plane(float size);
    const Mesh* Cube();

    std::unique_ptr<RenderSystem> render;

private:
    std::vector<std::shared_ptr<void>> kept_;
};
