// The renderer's sample scene: a floor and bevelled boxes from the mesh forge, a two-bone
// skinned arm that bends, a spot light with a soft shadow and a cookie, a point light, a
// laser line, bursts of sparks and smoke, a render target filled through a command buffer
// and shown on a panel, room-light global values that tint and darken the floor, the post
// stack at visible strength, and render scale 0.74.
//     sandbox --scene render
// Everything moves with game time and every random draw is seeded, so a fixed time step
// gives the same picture every run.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <numbers>

#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Forge.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/PostProfile.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Time.h"
#include "sandbox/Sample.h"

namespace {
// What the scene's renderers draw with; it goes with the scene.
class ShowcaseAssets final : public Component {
public:
    Mesh* Keep(std::unique_ptr<Mesh> m) { return meshes.emplace_back(std::move(m)).get(); }
    Material* Keep(std::unique_ptr<Material> m) { return materials.emplace_back(std::move(m)).get(); }
    Texture* Keep(std::unique_ptr<Texture> t) { return textures.emplace_back(std::move(t)).get(); }
    void OnDestroy() override {
        // The globals point at our textures; leave them pointing nowhere.
        Shader::SetGlobalFloat("_QB_RoomLightOn", 0);
        Shader::SetGlobalTexture("_QB_RoomLightTex", nullptr);
        Graphics::renderScale = 1;
        RenderSettings::ambientLight = ambient;
    }
    glm::vec4 ambient = RenderSettings::ambientLight;
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<Texture>> textures;
    PostProfile profile;
};

// Bends the fore bone of the arm back and forth.
class Bender final : public Component {
public:
    void Update() override {
        float t = static_cast<float>(Time::time);
        if (fore)
            fore->SetLocalRotation(
                glm::angleAxis(glm::radians(20.0f + 55.0f * (0.5f + 0.5f * std::sin(t * 2.2f))), glm::vec3(0, 0, 1)));
        if (upper)
            upper->SetLocalRotation(glm::angleAxis(glm::radians(-15.0f * std::sin(t * 1.1f)), glm::vec3(1, 0, 0)));
    }
    Node* upper = nullptr;
    Node* fore = nullptr;
};

// Turns its node about the vertical axis.
class Spinner final : public Component {
public:
    void Update() override {
        GetNode().SetLocalRotation(glm::angleAxis(static_cast<float>(Time::time) * speed, glm::vec3(0, 1, 0)));
    }
    float speed = 0.6f;
};

// Sparks from the floor and a smoke puff every 0.4 s, from a seeded generator.
class Bursts final : public Component {
public:
    void Update() override {
        wait -= Time::deltaTime;
        if (wait > 0) return;
        wait += 0.4f;
        glm::vec3 at{1.8f + rng.Range(-0.3f, 0.3f), 0.02f, -1.2f + rng.Range(-0.3f, 0.3f)};
        for (int i = 0; i < 14; ++i) {
            EmitParams e;
            e.position = at;
            e.velocity = glm::normalize(glm::vec3(0, 1, 0) + rng.InsideUnitSphere() * 0.75f) * rng.Range(2.6f, 6.0f);
            e.size = rng.Range(0.02f, 0.04f);
            e.color = glm::vec4(1, 0.74f, 0.42f, 1);
            sparks->Emit(e);
        }
        EmitParams puff;
        puff.position = at + glm::vec3(0, 0.1f, 0);
        puff.velocity = glm::vec3(rng.Range(-0.1f, 0.1f), 0.35f, rng.Range(-0.1f, 0.1f));
        puff.size = rng.Range(0.9f, 1.3f);
        puff.color = glm::vec4(0.78f, 0.78f, 0.8f, 0.85f);
        smoke->Emit(puff);
    }
    ParticleEmitter* sparks = nullptr;
    ParticleEmitter* smoke = nullptr;
    Rng rng{31};
    float wait = 0;
};

// Fills a render target every frame through a command buffer: a turning fan of colours,
// drawn in its own plane coordinates.
class Panel final : public Component {
public:
    void LateUpdate() override {
        if (!target || !fan || !material) return;
        commands.Clear();
        commands.SetRenderTarget(target);
        commands.ClearRenderTarget(true, true, {0.05f, 0.07f, 0.12f, 1});
        commands.SetViewProjection(glm::mat4(1),
                                   Graphics::GpuProjection(glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f), true));
        glm::mat4 turn = glm::rotate(glm::mat4(1), static_cast<float>(Time::time) * 1.5f, glm::vec3(0, 0, 1));
        commands.DrawMesh(fan, turn, material);
        Graphics::Execute(commands);
    }
    RenderTarget* target = nullptr;
    const Mesh* fan = nullptr;
    const Material* material = nullptr;
    CommandBuffer commands{"Panel"};
};

std::unique_ptr<Mesh> FanMesh() {
    auto m = std::make_unique<Mesh>("PanelFan");
    std::vector<glm::vec3> v{{0, 0, 0}};
    std::vector<Color32> c{{255, 255, 255, 255}};
    std::vector<uint32_t> t;
    const int n = 6;
    for (int i = 0; i <= n * 2; ++i) {
        float a = std::numbers::pi_v<float> * static_cast<float>(i) / n;
        v.push_back({0.85f * std::cos(a), 0.85f * std::sin(a), 0});
        bool even = (i / 2) % 2 == 0;
        c.push_back(even ? Color32{255, 170, 40, 255} : Color32{40, 160, 255, 255});
    }
    for (uint32_t i = 1; i + 1 < v.size(); i += 2) t.insert(t.end(), {0, i, i + 1});
    m->SetVertices(v);
    m->SetColors(c);
    m->SetTriangles(std::span<const uint32_t>(t));
    m->RecalculateBounds();
    return m;
}

// A soft disc with a ring and a few dark slots, like a torch's reflector pattern.
std::unique_ptr<Texture> CookieTexture() {
    const int n = 64;
    auto t = std::make_unique<Texture>(n, n, TextureFormat::RGBA8, true, "Cookie");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float disc = std::clamp((1.0f - r) * 3.0f, 0.0f, 1.0f);
            float ring = 0.75f + 0.25f * std::cos(r * 22.0f);
            float slots = std::fmod(std::atan2(dy, dx) + 7.0f, 1.05f) < 0.12f && r > 0.35f ? 0.3f : 1.0f;
            auto v = static_cast<uint8_t>(std::clamp(disc * ring * slots, 0.0f, 1.0f) * 255);
            t->SetPixel(x, y, {v, v, v, 255});
        }
    t->wrap = WrapMode::Clamp;
    t->Apply();
    return t;
}

// A soft round puff for the smoke.
std::unique_ptr<Texture> PuffTexture() {
    const int n = 32;
    auto t = std::make_unique<Texture>(n, n, TextureFormat::RGBA8, true, "Puff");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            t->SetPixel(x, y, {255, 255, 255, static_cast<uint8_t>(a * a * 255)});
        }
    t->wrap = WrapMode::Clamp;
    t->Apply();
    return t;
}

// Lit on the left, dark on the right: the room-light texture the lit shader reads.
std::unique_ptr<Texture> RoomLights() {
    auto t = std::make_unique<Texture>(2, 1, TextureFormat::RG8, false, "RoomLights");
    t->SetPixel(0, 0, {255, 255, 0, 0});
    t->SetPixel(1, 0, {46, 0, 0, 0});
    t->filter = FilterMode::Bilinear;
    t->wrap = WrapMode::Clamp;
    t->Apply();
    return t;
}

MeshRenderer* Show(Scene& scene, const char* name, const Mesh* mesh, Material* m, glm::vec3 at,
                   Node* parent = nullptr) {
    Node* n = scene.CreateNode(name, parent);
    n->SetLocalPosition(at);
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->SetMaterial(m);
    return r;
}
}   // namespace

QB_SAMPLE(render) {
    auto* assets = scene.CreateNode("Assets")->AddComponent<ShowcaseAssets>();
    Material* lit = assets->Keep(std::make_unique<Material>(Shader::Find("lit"), "Lit"));
    Material* glossy = assets->Keep(std::make_unique<Material>(Shader::Find("lit"), "Glossy"));
    glossy->SetFloat("_Smoothness", 0.7f);

    // Floor and boxes.
    Forge floor;
    floor.Tint({150, 142, 128, 0}).Box({0, -0.05f, 0}, {10, 0.1f, 8}, 0);
    Show(scene, "Floor", assets->Keep(floor.ToMesh("Floor", false)), lit, {0, 0, 0});
    Forge crate;
    crate.Tint({196, 86, 58, 0}).Box({0, 0.45f, 0}, {0.9f, 0.9f, 0.9f}, 0.08f);
    crate.Tint({235, 210, 120, 255}).Box({0, 0.93f, 0}, {0.3f, 0.06f, 0.3f}, 0.01f);   // an emissive lid plate
    const Mesh* crateMesh = assets->Keep(crate.ToMesh("Crate", true));
    auto* spinning = Show(scene, "Crate", crateMesh, glossy, {-0.4f, 0, 0.3f});
    spinning->GetNode().AddComponent<Spinner>();
    Forge slab;
    slab.Tint({90, 120, 150, 0}).Box({0, 0.3f, 0}, {1.6f, 0.6f, 0.5f}, 0.05f);
    slab.Tint({60, 70, 80, 0}).Cylinder({-0.5f, 0.6f, 0}, {-0.5f, 1.3f, 0}, 0.12f, 0.04f, 14, false, true);
    auto* slabR = Show(scene, "Slab", assets->Keep(slab.ToMesh("Slab", true)), lit, {-2.6f, 0, 1.2f});
    slabR->GetNode().SetLocalRotation(glm::angleAxis(0.4f, glm::vec3(0, 1, 0)));

    // A two-bone arm: the forge tags each box with its bone; the weights and bind poses go on the mesh.
    Node* shoulder = scene.CreateNode("Shoulder");
    shoulder->SetLocalPosition({1.2f, 1.9f, 1.3f});
    Node* elbow = scene.CreateNode("Elbow", shoulder);
    elbow->SetLocalPosition({0, -0.8f, 0});
    Forge arm;
    arm.M = glm::translate(glm::mat4(1), shoulder->Position());
    arm.Bone = 0;
    arm.Tint({70, 160, 90, 0}).Box({0, -0.4f, 0}, {0.22f, 0.8f, 0.22f}, 0.04f);
    arm.Bone = 1;
    arm.Tint({230, 200, 80, 0}).Box({0, -1.2f, 0}, {0.2f, 0.8f, 0.2f}, 0.04f);
    arm.Cylinder({0, -1.6f, 0}, {0, -1.75f, 0}, 0.1f, 0.06f, 12, false, true);
    auto armMesh = arm.ToMesh("Arm", false);
    armMesh->SetBoneWeights(arm.Weights);
    const glm::mat4 bind[] = {glm::inverse(shoulder->LocalToWorld()), glm::inverse(elbow->LocalToWorld())};
    armMesh->SetBindPoses(bind);
    auto* skin = scene.CreateNode("Arm")->AddComponent<SkinnedMeshRenderer>();
    skin->sharedMesh = assets->Keep(std::move(armMesh));
    skin->bones = {shoulder, elbow};
    skin->rootBone = shoulder;
    skin->SetMaterial(lit);
    auto* bender = scene.CreateNode("Bender")->AddComponent<Bender>();
    bender->upper = shoulder;
    bender->fore = elbow;

    // Lights: a soft-shadowed spot with a cookie, a blue point light, a dim sun.
    Node* spotNode = scene.CreateNode("Spot");
    spotNode->SetLocalPosition({-3.2f, 4.2f, -2.6f});
    spotNode->LookAt({0.2f, 0, 0.4f});
    auto* spot = spotNode->AddComponent<Light>();
    spot->type = LightType::Spot;
    spot->color = {1, 0.955f, 0.86f, 1};
    spot->intensity = 30;
    spot->range = 14;
    spot->spotAngle = 64;
    spot->innerSpotAngle = 30;
    spot->shadows = LightShadows::Soft;
    spot->shadowStrength = 0.96f;
    spot->shadowNearPlane = 0.12f;
    spot->shadowBias = 0.03f;
    spot->shadowNormalBias = 0.3f;
    spot->cookie = assets->Keep(CookieTexture());
    Node* pointNode = scene.CreateNode("Point");
    pointNode->SetLocalPosition({2.6f, 0.9f, 1.4f});
    auto* point = pointNode->AddComponent<Light>();
    point->color = {0.45f, 0.6f, 1, 1};
    point->intensity = 2.5f;
    point->range = 4;
    Node* sunNode = scene.CreateNode("Sun");
    sunNode->LookAt(glm::vec3(0.3f, -1, 0.5f));
    auto* sun = sunNode->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->intensity = 0.25f;

    // A laser from the slab's post to the floor, fading along its length.
    Material* laserMat = assets->Keep(std::make_unique<Material>(Shader::Find("particleAdd"), "Laser"));
    laserMat->SetColor("_BaseColor", {1, 0.15f, 0.1f, 1});
    auto* laser = scene.CreateNode("Laser")->AddComponent<LineRenderer>();
    laser->SetPositions(std::vector<glm::vec3>{{-3.0f, 1.25f, 1.0f}, {0.9f, 0.02f, -1.6f}});
    laser->startWidth = 0.03f;
    laser->endWidth = 0.02f;
    Gradient fade;
    fade.SetKeys({{glm::vec3(1), 0}}, {{1, 0}, {0.6f, 0.45f}, {0.15f, 1}});
    laser->colorGradient = fade;
    laser->SetMaterial(laserMat);

    // Sparks and smoke.
    Material* sparkMat = assets->Keep(std::make_unique<Material>(Shader::Find("particleAdd"), "Spark"));
    Material* smokeMat = assets->Keep(std::make_unique<Material>(Shader::Find("particle"), "Smoke"));
    smokeMat->SetTexture("_MainTex", assets->Keep(PuffTexture()));
    auto* sparks = scene.CreateNode("Sparks")->AddComponent<ParticleEmitter>();
    sparks->maxParticles = 320;
    sparks->lifetime = {0.3f, 0.7f};
    sparks->gravityModifier = 1.2f;
    sparks->sizeOverLifetime = LifeCurve::Linear(1, 0.1f);
    sparks->renderMode = ParticleRenderMode::Stretched;
    sparks->velocityScale = 0.035f;
    sparks->lengthScale = 1.2f;
    sparks->SetMaterial(sparkMat);
    auto* smoke = scene.CreateNode("Smoke")->AddComponent<ParticleEmitter>();
    smoke->maxParticles = 80;
    smoke->lifetime = {2.2f, 2.2f};
    smoke->startRotation = {0, 6.28f};
    smoke->angularVelocity = {-0.5f, 0.5f};
    smoke->sizeOverLifetime = LifeCurve::EaseInOut(0.4f, 1.2f);
    Gradient puff;
    puff.SetKeys({}, {{0, 0}, {1, 0.1f}, {1, 0.5f}, {0, 1}});
    smoke->colorOverLifetime = puff;
    smoke->SetMaterial(smokeMat);
    sparks->Seed(7);
    smoke->Seed(8);
    auto* bursts = scene.CreateNode("Bursts")->AddComponent<Bursts>();
    bursts->sparks = sparks;
    bursts->smoke = smoke;

    // A panel showing a render target that a command buffer fills every frame.
    auto panelTarget = std::make_unique<RenderTarget>(128, 128, TextureFormat::RGBA8, false, "PanelTarget");
    Material* fanMat = assets->Keep(std::make_unique<Material>(Shader::Find("particle"), "PanelFan"));
    Material* screenMat = assets->Keep(std::make_unique<Material>(Shader::Find("unlit"), "PanelScreen"));
    screenMat->SetTexture("_MainTex", panelTarget.get());
    auto* panel = scene.CreateNode("Panel")->AddComponent<Panel>();
    panel->target = static_cast<RenderTarget*>(assets->Keep(std::move(panelTarget)));
    panel->fan = assets->Keep(FanMesh());
    panel->material = fanMat;
    auto* screen = Show(scene, "PanelQuad", Graphics::Quad(), screenMat, {2.9f, 1.2f, 2.2f});
    screen->GetNode().SetLocalScale({1.4f, 1.4f, 1});
    screen->GetNode().SetLocalRotation(glm::angleAxis(glm::radians(-20.0f), glm::vec3(0, 1, 0)));
    screen->castShadows = false;

    // Room lights: the left half of the floor lit and warmed by the fill colour, the right half dark.
    Texture* rooms = assets->Keep(RoomLights());
    Shader::SetGlobalTexture("_QB_RoomLightTex", rooms);
    Shader::SetGlobalVector("_QB_RoomLightST", {1.0f / 10, 1.0f / 8, 0.5f, 0.5f});
    Shader::SetGlobalColor("_QB_RoomFill", {0.42f, 0.26f, 0.1f, 0});
    Shader::SetGlobalFloat("_QB_RoomLightOn", 1);
    RenderSettings::ambientLight = {0.3f, 0.31f, 0.34f, 1};

    // Post stack and render scale.
    assets->profile.vignette = Vignette{0.36f, 0.35f, {0.1f, 0.02f, 0.03f, 1}, {0.5f, 0.5f}};
    assets->profile.chromaticAberration = ChromaticAberration{0.45f};
    assets->profile.colorAdjustments = ColorAdjustments{0.15f, 12, 18, {1, 0.97f, 0.92f, 1}};
    auto* volume = scene.CreateNode("PostVolume")->AddComponent<PostVolume>();
    volume->profile = &assets->profile;
    volume->priority = 10;
    Graphics::renderScale = 0.74f;

    Node* camNode = scene.CreateNode("Camera");
    camNode->SetLocalPosition({2.8f, 5.2f, -5.6f});
    camNode->LookAt({-0.2f, 0.5f, 0.3f});
    auto* cam = camNode->AddComponent<Camera>();
    cam->main = true;
    cam->fieldOfView = 52;
    cam->backgroundColor = {0.05f, 0.06f, 0.08f, 1};
}
