#pragma once
// The renderer as the application runs it: every frame, after the after-update pass, it
// prepares the drawn components (particles step, skinned meshes pose), draws the spot lights'
// shadow maps, then every enabled camera lowest depth first — opaque draws sorted by shader,
// material and mesh, transparent ones back to front — and finally copies the screen cameras'
// picture to the screen through the post stack, scaled up from Graphics::renderScale.
//
// It runs on a GL device or, for --no-gpu, on the GL-less one; both count the same.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/app/AppModule.h"
#include "engine/render/PostProfile.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"

class Camera;
class Light;
class Material;
class Renderer;
class RenderTarget;
class Scene;

class RenderSystem final : public AppModule {
public:
    explicit RenderSystem(std::unique_ptr<RenderDevice> device);
    ~RenderSystem() override;

    /// A GL device when `gpu` and an ES 3.0 context is current, else the GL-less one (logged).
    static std::unique_ptr<RenderSystem> Create(bool gpu);

    const char* Name() const override { return "render"; }
    void BeginFrame() override;
    void Render(const std::vector<Scene*>& scenes) override;
    void EndFrame() override;
    void AddStats(nlohmann::json& stats) override;
    void Shutdown() override;

    /// Draws `scenes` onto a screen of `width` × `height` px (Render uses the window's size).
    void Draw(const std::vector<Scene*>& scenes, int width, int height);

    RenderDevice& Device() { return *device_; }
    /// The last frame's picture of the screen cameras before the post stack (null until drawn
    /// through it; the screen is drawn directly when render scale is 1 and no effect is on).
    const RenderTarget* SceneColor() const { return sceneColor_.get(); }
    /// The post values used in the last frame.
    const PostProfile& LastPost() const { return post_; }

private:
    struct Projector {
        Light* light = nullptr;
        glm::mat4 viewProj{1};
        bool shadows = false;
    };

    void DrawShadowMaps(const std::vector<Renderer*>& renderers, std::vector<Projector>& projectors);
    void DrawCamera(Camera& camera, const std::vector<Renderer*>& renderers, const std::vector<Light*>& lights,
                    const std::vector<Projector>& projectors, RenderTarget* screenTarget, int width, int height);
    void DrawItems(const std::vector<DrawItem>& items, const Shader* shaderOverride);
    void Composite(int width, int height);

    std::unique_ptr<RenderDevice> device_;
    std::unique_ptr<RenderTarget> sceneColor_;
    std::unique_ptr<RenderTarget> shadowMaps_[PassData::MaxProjectors];
    std::unique_ptr<Material> postMaterial_, shadowMaterial_;
    MaterialPropertyBlock postBlock_;
    PostProfile post_;
    std::vector<DrawItem> items_;
    std::vector<uint32_t> order_;
    // frame totals for --stats
    int64_t frames_ = 0, drawCallsTotal_ = 0, trianglesTotal_ = 0, stateChangesTotal_ = 0;
    int drawCallsMax_ = 0;
    float lastScale_ = 1;
    int64_t trianglesMax_ = 0, textureBytesPeak_ = 0, bufferBytesPeak_ = 0;
};
