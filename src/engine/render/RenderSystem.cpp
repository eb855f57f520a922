/*
 * Draws the scenes' cameras each frame through the render device. Draw gathers enabled cameras,
 * renderers and lights from the registries, prepares the renderers, gives shadow or cookie spot
 * lights a projector and draws their depth maps, then draws each camera, and last composites the
 * scaled or post-processed picture onto the screen. Shadow maps come first because the cameras'
 * passes read them. Shadow and camera passes both collect items into one shared list and send it
 * through DrawItems, so one pass must finish before the next collects. BeginFrame and EndFrame
 * enclose the drawing, the latter taking over the frame's counts.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/StableSort.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Registry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace {
bool InScenes(const Component* c, const std::vector<Scene*>& scenes) {
    if (!c->ActiveAndEnabled()) return false;
    Scene* s = c->GetNode().GetScene();
    return std::find(scenes.begin(), scenes.end(), s) != scenes.end();
}

// One bit per layer: a mask of 5 holds layers 0 and 2. The layer must lie in 0 to 31, as a larger
// shift of a 32-bit mask is undefined.
bool LayerIn(uint32_t mask, int layer) { return (mask >> static_cast<uint32_t>(layer)) & 1u; }

// World to view from position and rotation only; the node's scale is left out. The flip of z
// brings a point 5 units along the node's own +z to −5, the side that glm::perspective looks
// towards.
glm::mat4 PoseView(const Node& n) {
    glm::mat4 pose = glm::translate(glm::mat4(1), n.Position()) * glm::mat4_cast(n.Rotation());
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(pose);
}

// Used only to rank lights by brightness; the result never reaches a shader.
float Luminance(glm::vec4 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

glm::vec4 TimeVector() {
    return {static_cast<float>(Time::time), static_cast<float>(Time::unscaledTime), Time::deltaTime,
            static_cast<float>(Time::frameCount)};
}
}   // namespace

RenderSystem::RenderSystem(std::unique_ptr<RenderDevice> device) : device_(std::move(device)) {
    if (!device_) device_ = CreateNullDevice();
    device_->MakeCurrent();
    QB_INFO("Render", "device: {}", device_->Name());
}

RenderSystem::~RenderSystem() { Shutdown(); }

std::unique_ptr<RenderSystem> RenderSystem::Create(bool gpu) {
    std::unique_ptr<RenderDevice> device;
    if (gpu) device = CreateGlDevice();
    // Without a GL context the game still runs: the null device keeps the same tables and counts
    // but draws nothing.
    if (!device) device = CreateNullDevice();
    return std::make_unique<RenderSystem>(std::move(device));
}

void RenderSystem::Shutdown() {
    // The destructor calls this too, so a second call must find nothing left to do.
    if (!device_) return;
    // Our own resources go while the device (and its context) is still there.
    sceneColor_.reset();
    for (auto& s : shadowMaps_) s.reset();
    postMaterial_.reset();
    shadowMaterial_.reset();
    device_.reset();
}

void RenderSystem::BeginFrame() {
    if (device_) device_->BeginFrame();
}

void RenderSystem::Render(const std::vector<Scene*>& scenes) { Draw(scenes, Screen::width, Screen::height); }

// Must run after the frame's last draw and before the next BeginFrame, which sets the per-frame
// counts back to zero.
void RenderSystem::EndFrame() {
    if (!device_) return;
    const RenderStats& s = device_->Stats();
    Graphics::LastFrameStore() = s;
    ++frames_;
    drawCallsTotal_ += s.drawCalls;
    trianglesTotal_ += s.triangles;
    stateChangesTotal_ += s.stateChanges;
    drawCallsMax_ = std::max(drawCallsMax_, s.drawCalls);
    trianglesMax_ = std::max(trianglesMax_, s.triangles);
    textureBytesPeak_ = std::max(textureBytesPeak_, s.textureBytes);
    bufferBytesPeak_ = std::max(bufferBytesPeak_, s.bufferBytes);
}

void RenderSystem::AddStats(nlohmann::json& stats) {
    // Average per frame, rounded to the nearest whole number, and 0 before the first frame has
    // ended.
    auto mean = [&](int64_t total) {
        return frames_ > 0 ? static_cast<int64_t>(std::llround(double(total) / frames_)) : 0;
    };
    // Megabytes with one decimal: 5592405 bytes are 5.33 and come out as 5.3.
    auto mb = [](int64_t b) { return std::round(b / 1048576.0 * 10) / 10; };
    const RenderStats& last = Graphics::LastFrame();
    stats["draw_calls"] = mean(drawCallsTotal_);
    stats["triangles"] = mean(trianglesTotal_);
    stats["render"] = {
        {"render_scale", std::round(static_cast<double>(lastScale_) * 1000) / 1000},
        {"device", device_ ? device_->Name() : "none"},
        {"draw_calls_last", last.drawCalls},
        {"draw_calls_max", drawCallsMax_},
        {"triangles_last", last.triangles},
        {"triangles_max", trianglesMax_},
        {"state_changes", mean(stateChangesTotal_)},
        {"shadow_maps", last.shadowMaps},
        {"texture_mb_peak", mb(textureBytesPeak_)},
        {"buffer_mb_peak", mb(bufferBytesPeak_)},
    };
}

void RenderSystem::Draw(const std::vector<Scene*>& scenes, int width, int height) {
    if (!device_) return;
    device_->MakeCurrent();
    // A window of size zero would otherwise lead to divisions by zero in the pass's screen vector.
    width = std::max(1, width);
    height = std::max(1, height);

    // These lists are members, so their storage is kept from frame to frame and filling them
    // rarely allocates.
    auto& cameras = cameras_;
    cameras.clear();
    for (Camera* c : Registry<Camera>::Items())
        if (InScenes(c, scenes)) cameras.push_back(c);
    // Cameras of lower depth draw first, so those of higher depth land on top of them.
    StableSortSmall(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    auto& renderers = renderers_;
    renderers.clear();
    for (Renderer* r : Registry<Renderer>::Items())
        if (InScenes(r, scenes)) renderers.push_back(r);
    auto& lights = lights_;
    lights.clear();
    for (Light* l : Registry<Light>::Items())
        if (InScenes(l, scenes) && l->intensity > 0) lights.push_back(l);

    // Prepare: which renderers some camera sees, then let each step (particles, skinning).
    auto& views = views_;
    views.clear();
    for (Camera* c : cameras) views.emplace_back(Frustum::FromMatrix(c->ViewProjection()), c->cullingMask);
    // Every renderer is prepared once per frame, seen or not, before anything is collected. One
    // camera that has the layer in its mask and the bounds in its frustum is enough to count as
    // visible; shadow views are not asked.
    for (Renderer* r : renderers) {
        Bounds b = r->WorldBounds();
        bool visible = false;
        for (auto& [f, mask] : views)
            if (LayerIn(mask, r->GetNode().Layer()) && f.Intersects(b)) {
                visible = true;
                break;
            }
        r->visible_ = visible;
        r->Prepare(Time::deltaTime, visible);
    }

    // Spot lights with shadows or cookies, shadows first, then the brightest.
    auto& spots = spots_;
    spots.clear();
    for (Light* l : lights)
        if (l->type == LightType::Spot && l->range > 0 &&
            ((l->shadows != LightShadows::None && l->shadowStrength > 0) || l->cookie))
            spots.push_back(l);
    StableSortSmall(spots.begin(), spots.end(), [](Light* a, Light* b) {
        bool sa = a->shadows != LightShadows::None, sb = b->shadows != LightShadows::None;
        if (sa != sb) return sa;
        return a->intensity * Luminance(a->color) > b->intensity * Luminance(b->color);
    });
    auto& projectors = projectors_;
    projectors.clear();
    // The list is sorted, so the lights that miss out are those without shadows and then the
    // dimmer ones. A light's place in this list is also its shadow map's index.
    for (Light* l : spots) {
        if (projectors.size() >= PassData::MaxProjectors) break;
        Projector p;
        p.light = l;
        // The tangent of half the angle grows without bound towards 180 degrees, so the projection
        // stops at 170.
        float fov = std::clamp(l->spotAngle, 1.0f, 170.0f);
        // The near plane is at most half the range: with range 10 it can't pass 5. The 0.02 keeps
        // the upper bound above the lower one for tiny ranges, and the far plane below stays at
        // least 0.01 beyond the near one.
        float n = std::clamp(l->shadowNearPlane, 0.01f, std::max(0.02f, l->range * 0.5f));
        p.viewProj =
            glm::perspective(glm::radians(fov), 1.0f, n, std::max(l->range, n + 0.01f)) * PoseView(l->GetNode());
        // A spot light with only a cookie gets a projector as well, but no shadow map is drawn for
        // it.
        p.shadows = l->shadows != LightShadows::None && l->shadowStrength > 0;
        projectors.push_back(p);
    }
    DrawShadowMaps(renderers, projectors);

    // Screen cameras draw into the scene colour target when it is scaled or has effects.
    post_ = PostVolume::Resolve();
    float scale = std::clamp(Graphics::renderScale, 0.25f, 1.0f);
    lastScale_ = scale;
    bool anyScreen = false, anyPost = false;
    for (Camera* c : cameras)
        if (!c->targetTexture) anyScreen = true, anyPost |= c->postProcessing;
    // The extra target is needed only if a screen camera exists. A scale of 0.999 or more counts
    // as full size, and then only active effects on a camera that wants them call for it.
    bool offscreen = anyScreen && (scale < 0.999f || (anyPost && post_.Active()));
    RenderTarget* screenTarget = nullptr;
    if (offscreen) {
        // At scale 0.5 a 1920 × 1080 screen gives a target of 960 × 540; it never falls below one
        // pixel a side.
        int w = std::max(1, static_cast<int>(std::lround(width * scale)));
        int h = std::max(1, static_cast<int>(std::lround(height * scale)));
        if (!sceneColor_) sceneColor_ = std::make_unique<RenderTarget>(w, h, TextureFormat::RGBA8, true, "SceneColor");
        sceneColor_->Resize(w, h);
        sceneColor_->filter = FilterMode::Bilinear;
        screenTarget = sceneColor_.get();
    }
    // Cameras with their own target texture ignore screenTarget, so Composite concerns only those
    // that draw to the screen.
    for (Camera* c : cameras) DrawCamera(*c, renderers, lights, projectors, screenTarget, width, height);
    if (offscreen) Composite(width, height);
}

// Draws one depth map per projector that has shadows. Map i belongs to projector i, and DrawCamera
// looks it up by the same index, so the list must not be reordered between the two.
void RenderSystem::DrawShadowMaps(const std::vector<Renderer*>& renderers, std::vector<Projector>& projectors) {
    if (!shadowMaterial_) shadowMaterial_ = std::make_unique<Material>(Shader::Find("shadow"), "ShadowCaster");
    const Shader* caster = shadowMaterial_->GetShader();
    for (size_t i = 0; i < projectors.size(); ++i) {
        Projector& p = projectors[i];
        if (!p.shadows) continue;
        Light& l = *p.light;
        // DrawCamera repeats this clamp to work out the texel size; the two must stay the same or
        // the biases no longer fit the map.
        int res = std::clamp(l.shadowResolution, 128, 4096);
        auto& map = shadowMaps_[i];
        if (!map)
            map = std::make_unique<RenderTarget>(res, res, TextureFormat::Depth, true, "ShadowMap" + std::to_string(i));
        map->Resize(res, res);
        map->filter = l.shadows == LightShadows::Soft ? FilterMode::Bilinear : FilterMode::Point;
        // The screen size is given as zero because the device takes the size from the target and
        // leaves the remembered screen size alone.
        device_->SetTarget(map.get(), 0, 0, {0, 0, res, res});
        device_->Clear(false, true, glm::vec4(0));
        PassData pass;
        pass.viewProj = p.viewProj;
        pass.view = PoseView(l.GetNode());
        pass.cameraPos = glm::vec4(l.GetNode().Position(), 1);
        pass.time = TimeVector();
        pass.screen = {float(res), float(res), 1.0f / res, 1.0f / res};
        device_->SetPass(pass);
        ViewInfo view;
        view.position = l.GetNode().Position();
        view.forward = l.GetNode().Forward();
        view.right = l.GetNode().Right();
        view.up = l.GetNode().Up();
        view.shadowPass = true;
        Frustum f = Frustum::FromMatrix(p.viewProj);
        // Casters are chosen by the light's own mask and frustum, so an object outside every
        // camera's view can still throw a shadow into it.
        items_.clear();
        for (Renderer* r : renderers)
            if (r->castShadows && LayerIn(l.cullingMask, r->GetNode().Layer()) && f.Intersects(r->WorldBounds()))
                r->Collect(view, items_);
        // Only opaque materials whose shader casts shadows.
        std::erase_if(items_, [](const DrawItem& d) {
            // The material's own shader is asked here, since the depth shader that replaces it in
            // the draw says nothing about whether this object should cast.
            return d.queue >= RenderQueue::Transparent || !d.call.material->GetShader()->State().shadowCaster;
        });
        DrawItems(items_, caster);
        device_->CountShadowMap();
    }
}

// Draws one camera: target and clear, then the pass with its lights, then the visible items. The
// pass has to be set before DrawItems, as the device uses the last one set for each draw.
void RenderSystem::DrawCamera(Camera& cam, const std::vector<Renderer*>& renderers, const std::vector<Light*>& lights,
                              const std::vector<Projector>& projectors, RenderTarget* screenTarget, int width,
                              int height) {
    RenderTarget* target = cam.targetTexture ? cam.targetTexture : screenTarget;
    glm::ivec2 size = target ? glm::ivec2(target->Width(), target->Height()) : glm::ivec2(width, height);
    // The viewport is given in fractions of the target. On 1920 × 1080, (0.5, 0, 0.5, 1) becomes x
    // 960, y 0, width 960, height 1080. Width and height stay at least 1, so the divisions for the
    // pass's screen vector hold.
    glm::vec4 vp = glm::clamp(cam.viewport, glm::vec4(0), glm::vec4(1));
    glm::ivec4 px{static_cast<int>(std::lround(vp.x * size.x)), static_cast<int>(std::lround(vp.y * size.y)),
                  std::max(1, static_cast<int>(std::lround(vp.z * size.x))),
                  std::max(1, static_cast<int>(std::lround(vp.w * size.y)))};
    device_->SetTarget(target, width, height, px);
    // With other clear flags the target keeps both its colour and its depth.
    if (cam.clearFlags == CameraClear::Color)
        device_->Clear(true, true, cam.backgroundColor);
    else if (cam.clearFlags == CameraClear::Depth)
        device_->Clear(false, true, glm::vec4(0));

    // The camera's matrices follow the pixels it draws (the screen's size may differ from the
    // scaled target's only by the scale, so the aspect holds).
    glm::mat4 view = cam.ViewMatrix(), proj = cam.ProjectionMatrix();
    PassData pass;
    pass.view = view;
    pass.proj = proj;
    pass.viewProj = proj * view;
    pass.cameraPos = glm::vec4(cam.GetNode().Position(), cam.orthographic ? 0.0f : 1.0f);
    pass.time = TimeVector();
    pass.screen = {float(px.z), float(px.w), 1.0f / px.z, 1.0f / px.w};
    pass.ambient = RenderSettings::ambientLight;
    Frustum frustum = Frustum::FromMatrix(pass.viewProj);

    // The brightest directional light, then spot and point lights the view can reach.
    Light* sun = nullptr;
    auto& local = local_;
    local.clear();
    for (Light* l : lights) {
        if (l->type == LightType::Directional) {
            // Only a strictly brighter light replaces the current one, so among equals the first
            // in the list stays.
            if (!sun || l->intensity * Luminance(l->color) > sun->intensity * Luminance(sun->color)) sun = l;
        } else if (l->range > 0 && frustum.Intersects(l->GetNode().Position(), l->range)) {
            local.push_back(l);
        }
    }
    // Without a directional light the pass keeps its default black colour, which adds nothing.
    if (sun) {
        pass.dirColor = glm::vec4(glm::vec3(sun->color) * sun->intensity, 1);
        pass.dirDirection = glm::vec4(sun->GetNode().Forward(), 0);
    }
    // Gives the light's index in the projector list, or −1 when it has none.
    auto projectorOf = [&](const Light* l) {
        for (size_t i = 0; i < projectors.size(); ++i)
            if (projectors[i].light == l) return static_cast<int>(i);
        return -1;
    };
    glm::vec3 eye = cam.GetNode().Position();
    // Lights with a projector go first, so the cut at MaxLights can't drop them in favour of plain
    // ones. The rest go by distance to the edge of their range: a light 10 away with range 8
    // scores 2 and comes before one 5 away with range 1, which scores 4. Inside the range the
    // score is negative.
    StableSortSmall(local.begin(), local.end(), [&](Light* a, Light* b) {
        bool pa = projectorOf(a) >= 0, pb = projectorOf(b) >= 0;
        if (pa != pb) return pa;
        float da = glm::length(a->GetNode().Position() - eye) - a->range;
        float db = glm::length(b->GetNode().Position() - eye) - b->range;
        return da < db;
    });
    for (Light* l : local) {
        if (pass.lightCount >= PassData::MaxLights) break;
        int i = pass.lightCount++;
        bool spot = l->type == LightType::Spot;
        pass.lightPos[i] = glm::vec4(l->GetNode().Position(), l->range);
        pass.lightColor[i] = glm::vec4(glm::vec3(l->color) * l->intensity, spot ? 1.0f : 0.0f);
        pass.lightDir[i] = glm::vec4(l->GetNode().Forward(), 0);
        // The cone is stored as cosines of half angles: a spot angle of 60 gives cos 30, about
        // 0.866. The inner angle can't exceed the outer, so its cosine is never the smaller one.
        float outer = std::clamp(l->spotAngle, 1.0f, 179.0f);
        float inner = std::clamp(l->innerSpotAngle, 0.0f, outer);
        int p = spot ? projectorOf(l) : -1;
        pass.lightSpot[i] = {std::cos(glm::radians(outer * 0.5f)), std::cos(glm::radians(inner * 0.5f)), float(p), 0};
        // Projector data is stored at p, the light's place in the projector list, and not at i.
        // The two are linked both ways: lightSpot holds p, and projectorInfo holds i.
        if (p >= 0) {
            const Projector& pr = projectors[static_cast<size_t>(p)];
            pass.projector[p] = pr.viewProj;
            int res = std::clamp(l->shadowResolution, 128, 4096);
            // World size of one shadow texel at one metre from the light.
            float texel = 2.0f * std::tan(glm::radians(std::clamp(l->spotAngle, 1.0f, 170.0f) * 0.5f)) / res;
            // The biases are set in texels and scaled here to world units. At 90 degrees and 1024
            // pixels a texel is 2 × tan 45 / 1024, about 0.00195, so a bias of 2 becomes about
            // 0.0039.
            pass.shadowParams[p] = pr.shadows ? glm::vec4(std::clamp(l->shadowStrength, 0.0f, 1.0f),
                                                          l->shadows == LightShadows::Soft ? 1.0f : 0.0f,
                                                          l->shadowBias * texel, l->shadowNormalBias * texel)
                                              : glm::vec4(0);
            pass.projectorInfo[p] = {l->cookie ? 1.0f : 0.0f, 1.0f / res, float(i), 0};
            // The slot may still hold a map from an earlier frame's light, so the pointer is
            // passed on only if this projector has shadows now.
            pass.shadowMap[p] = pr.shadows ? shadowMaps_[p].get() : nullptr;
            pass.cookie[p] = l->cookie;
        }
    }
    device_->SetPass(pass);

    ViewInfo info;
    info.position = eye;
    info.forward = cam.GetNode().Forward();
    info.right = cam.GetNode().Right();
    info.up = cam.GetNode().Up();
    info.orthographic = cam.orthographic;
    items_.clear();
    // Tested again for this camera alone, because the visible flag set in Draw only says that some
    // camera sees the renderer.
    for (Renderer* r : renderers)
        if (LayerIn(cam.cullingMask, r->GetNode().Layer()) && frustum.Intersects(r->WorldBounds()))
            r->Collect(info, items_);
    DrawItems(items_, nullptr);
}

// Sorts indices rather than the items, which are large to move, and leaves the caller's list as it
// was. With a shader override each draw still uses its own material's values.
void RenderSystem::DrawItems(const std::vector<DrawItem>& items, const Shader* shaderOverride) {
    order_.resize(items.size());
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    // std::sort doesn't keep the order of equal elements, so each branch ends by comparing the
    // indices; without that, equal items could swap places between frames.
    std::sort(order_.begin(), order_.end(), [&](uint32_t ia, uint32_t ib) {
        const DrawItem& a = items[ia];
        const DrawItem& b = items[ib];
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue >= RenderQueue::Transparent) {
            // Blended surfaces must go from far to near to cover each other properly. The sorting
            // order decides only between items at exactly the same distance.
            if (a.distance != b.distance) return a.distance > b.distance;
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            return ia < ib;
        }
        // Opaque items can go in any order thanks to the depth test, so they are grouped by
        // shader, then material, then mesh to keep state changes few.
        uint64_t sa = a.call.material->GetShader()->Serial(), sb = b.call.material->GetShader()->Serial();
        if (sa != sb) return sa < sb;
        uint64_t ma = a.call.material->Serial(), mb = b.call.material->Serial();
        if (ma != mb) return ma < mb;
        uint64_t ea = a.call.mesh->Serial(), eb = b.call.mesh->Serial();
        if (ea != eb) return ea < eb;
        return ia < ib;
    });
    for (uint32_t i : order_) {
        DrawCall call = items[i].call;
        call.shaderOverride = shaderOverride;
        device_->Draw(call);
    }
}

// Draws the scene colour target over the whole screen with the post effects applied. It needs
// sceneColor_ to exist, so Draw calls it only when it has rendered offscreen.
void RenderSystem::Composite(int width, int height) {
    if (!postMaterial_) postMaterial_ = std::make_unique<Material>(Shader::Find("post"), "Post");
    device_->SetTarget(nullptr, width, height, {0, 0, width, height});
    PassData pass;
    pass.time = TimeVector();
    pass.screen = {float(width), float(height), 1.0f / width, 1.0f / height};
    device_->SetPass(pass);
    // An effect that no volume sets falls back to its struct's default values, so the shader gets
    // a full set of properties each time.
    Vignette v = post_.vignette.value_or(Vignette{});
    ChromaticAberration ca = post_.chromaticAberration.value_or(ChromaticAberration{});
    ColorAdjustments c = post_.colorAdjustments.value_or(ColorAdjustments{});
    postBlock_.Clear();
    postBlock_.SetTexture("_MainTex", sceneColor_.get());
    // Smoothness stops at 0.01 and so never reaches the shader as zero.
    postBlock_.SetVector("_Vignette",
                         {std::clamp(v.intensity, 0.0f, 1.0f), std::clamp(v.smoothness, 0.01f, 1.0f), 0, 0});
    postBlock_.SetVector("_VignetteCenter", {v.center.x, v.center.y, 0, 0});
    postBlock_.SetColor("_VignetteColor", v.color);
    postBlock_.SetFloat("_Aberration", std::clamp(ca.intensity, 0.0f, 1.0f));
    // Exposure counts in stops, so 1 doubles the light and −1 halves it. Contrast and saturation
    // turn from −100..100 into factors of 0 to 2: 0 gives 1, which changes nothing, and 50 gives
    // 1.5.
    postBlock_.SetVector("_ColorAdjust",
                         {std::exp2(c.postExposure), std::clamp(c.contrast, -100.0f, 100.0f) / 100.0f + 1.0f,
                          std::clamp(c.saturation, -100.0f, 100.0f) / 100.0f + 1.0f, 0});
    postBlock_.SetColor("_ColorFilter", c.colorFilter);
    DrawCall call;
    call.mesh = Graphics::FullscreenTriangle();
    call.material = postMaterial_.get();
    call.block = &postBlock_;
    call.receiveShadows = false;
    device_->Draw(call);
}
