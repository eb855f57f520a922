/*
 * Sets up the lobby around one point and one heading: the map's player spawn and yaw, or fixed
 * defaults when the scene has no map. Awake runs the whole setup in dependency order, handing that
 * point and heading to the figure and the camera, while BuildStage reads them back from the figure
 * to place the lights, shaft and dust. The white textures and the shaft material are owned here
 * and lent out as raw pointers to the shader globals and a renderer, so OnDestroy takes the
 * textures back out of the globals. LateUpdate switches the camera off and on as the fader covers
 * and uncovers the screen.
 */
#include "game/lobby/LobbyBootstrap.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/core/Game.h"
#include "game/core/GameAssets.h"
#include "game/core/QualityGovernor.h"
#include "game/core/Settings.h"
#include "game/lobby/LobbyCamera.h"
#include "game/lobby/LobbyUi.h"
#include "game/lobby/OperatorDisplay.h"
#include "game/platform/Platform.h"
#include "game/presentation/AudioDirector.h"
#include "game/presentation/Fader.h"
#include "game/presentation/PostFx.h"
#include "game/progression/Loc.h"
#include "game/world/MapRuntime.h"

namespace {
glm::quat YawRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// A strip `w` pixels wide and one high, filled with opaque white. Every sample gives the same
// value, so whatever reads it sees a constant.
std::unique_ptr<Texture> Plain(int w, const char* name) {
    auto t = std::make_unique<Texture>(w, 1, TextureFormat::RGBA8, false, name);
    t->filter = FilterMode::Point;
    t->wrap = WrapMode::Clamp;
    t->Fill({255, 255, 255, 255});
    t->Apply();
    return t;
}
}   // namespace

// Defaulted here rather than in the header, where Texture and Material are just declared:
// destroying the unique_ptr members needs the full types.
LobbyBootstrap::LobbyBootstrap() = default;
LobbyBootstrap::~LobbyBootstrap() = default;

void LobbyBootstrap::Awake() {
    // Comes before Game::Assets, Game::Audio and Game::Post are filled in below, so the reset
    // can't wipe them.
    Game::Reset();
    Device::targetFrameRate = 60;
    Device::vSyncCount = 0;
    Screen::neverSleep = false;   // the screen may dim and sleep as the device's setting says
    Time::SetTimeScale(1);
    AudioDirector::SetPaused(false);
    AudioDirector::SetMasterVolume(Settings::Sound() ? 1.0f : 0.0f);

    // The record may be null, and the setup goes on without it: the uses in this class test the
    // pointer or pass it along. Fonts are applied before the interface that shows text is built.
    GameAssets* assets = GameAssets::Load();
    if (assets) Loc::ApplyFonts(*assets);
    Game::Assets = assets;
    Platform::Ensure();

    // Neutral world shading: no wall is cut, nothing is dark, everything counts as seen.
    textures.push_back(Plain(256, "LobbyOpen"));
    // The global gets a raw pointer while `textures` keeps ownership. The second push_back may
    // move the unique_ptrs inside the vector, but the Texture objects stay where they are, so this
    // pointer remains valid.
    Shader::SetGlobalTexture("_QB_WallCutTex", textures.back().get());
    Shader::SetGlobalFloat("_QB_WallCutMax", 100);
    Shader::SetGlobalFloat("_QB_Blackout", 0);
    Shader::SetGlobalFloat("_QB_RoomLightOn", 0);
    textures.push_back(Plain(4, "LobbyVision"));
    Shader::SetGlobalTexture("_QB_VisionTex", textures.back().get());
    Shader::SetGlobalVector("_QB_VisionST", {0, 0, 0.5f, 0.5f});
    Shader::SetGlobalVector("_QB_VisionTune", {0, 1, 1, 1});
    Shader::SetGlobalVector("_QB_MemoryTint", {1, 1, 1, 1});

    MapRuntime* map = GetScene().FindComponent<MapRuntime>();
    Game::Map = nullptr;   // the lobby's house only places the figure
    if (map && map->bakeOnly) map->bakeOnly->SetActive(true);
    if (map && map->roofVisual) map->roofVisual->SetActive(false);
    RenderSettings::ambientLight = {0.2f, 0.21f, 0.24f, 1};

    Node& self = GetNode();
    Game::Audio = self.AddComponent<AudioDirector>();
    Game::Audio->Init(assets);
    Game::Post = self.AddComponent<PostFx>();
    Game::Post->Init(assets ? assets->postProfile : nullptr);

    // Without a map the figure stands at the origin facing 180 degrees. The same two values go to
    // the figure and the camera, which keeps the framing lined up with the operator.
    glm::vec3 spot = map ? map->playerSpawn : glm::vec3(0);
    float facing = map ? map->playerYaw : 180.0f;
    Node* figure = GetScene().CreateNode("OperatorDisplay");
    display = figure->AddComponent<OperatorDisplay>();
    // Must come before BuildStage, which asks the display for its spot and facing.
    display->Init(assets, spot, facing);

    BuildStage();

    // Uses the node of the wired camera, or creates a node and a main camera when none is wired.
    // From here on `mainCamera` is set.
    Node* camNode = mainCamera ? mainCamera->NodePtr() : GetScene().CreateNode("Main Camera");
    if (!mainCamera) {
        mainCamera = camNode->AddComponent<Camera>();
        mainCamera->main = true;
    }
    mainCamera->backgroundColor = {0.02f, 0.025f, 0.03f, 1};
    camera = camNode->AddComponent<LobbyCamera>();
    camera->Init(mainCamera, spot, facing);

    Node* uiNode = GetScene().CreateNode("LobbyUi");
    ui = uiNode->AddComponent<LobbyUi>();
    // Built after the figure and the camera because it takes pointers to both.
    ui->Build(assets, display, camera);

    self.AddComponent<QualityGovernor>()->Init();
    QB_INFO("Lobby", "ready: {} operations, the operator at ({:.2f}, {:.2f}) facing {:.0f}",
            ui->catalog ? ui->catalog->missions.size() : 0, spot.x, spot.z, facing);
}

// Places everything relative to the operator: F is forward, R is right and U is up. With a facing
// of 180, F is (0, 0, -1) and R is (-1, 0, 0), so the key light lands at spot + (2.3, 3.2, -1.1).
// Turning the spawn turns the whole stage with it.
void LobbyBootstrap::BuildStage() {
    GameAssets* assets = Game::Assets;
    glm::vec3 spot = display->Spot();
    glm::quat facing = YawRotation(display->Facing());
    glm::vec3 F = facing * glm::vec3(0, 0, 1), R = facing * glm::vec3(1, 0, 0), U{0, 1, 0};
    // The point the lamps aim at, 1.25 above the operator's spot.
    glm::vec3 T = spot + 1.25f * U;

    struct SpotDef {
        const char* name;
        glm::vec3 pos, target, color;
        float intensity, range, angle;
    };
    const SpotDef spots[] = {
        {"Key", spot + 1.1f * F - 2.3f * R + 3.2f * U, T, {1, 0.88f, 0.74f}, 10, 9, 46},
        {"RimCool", spot - 0.75f * F + 1.25f * R + 2.5f * U, T + 0.15f * U, {0.52f, 0.68f, 1}, 11, 4.5f, 60},
        {"RimWarm", spot - 0.7f * F - 1.2f * R + 2.2f * U, T, {1, 0.7f, 0.42f}, 6, 4, 60},
    };
    for (const SpotDef& s : spots) {
        Node* n = GetScene().CreateNode(s.name, &GetNode());
        n->SetPosition(s.pos);
        n->LookAt(s.target, U);
        auto* l = n->AddComponent<Light>();
        l->type = LightType::Spot;
        l->color = glm::vec4(s.color, 1);
        l->intensity = s.intensity;
        l->range = s.range;
        l->spotAngle = s.angle;
        // The full-strength cone is a fixed share of the outer one: 46 degrees gives 20.7, and 60
        // gives 27.
        l->innerSpotAngle = 0.45f * s.angle;
        // Picked out by its name in the table, so renaming that row would drop its shadow
        // settings.
        if (std::string_view(s.name) == "Key") {
            l->shadows = LightShadows::Soft;
            l->shadowStrength = 0.92f;
            l->shadowBias = 0.03f;
            l->shadowNormalBias = 0.3f;
        }
    }
    // A weak light in front and on the opposite side from the key, 1.1 against the key's 10, which
    // lifts the shadowed side without flattening it.
    Node* fill = GetScene().CreateNode("Fill", &GetNode());
    fill->SetPosition(spot + 2.6f * F + 1.8f * R + 1.5f * U);
    auto* fl = fill->AddComponent<Light>();
    fl->type = LightType::Point;
    fl->color = {0.55f, 0.66f, 0.9f, 1};
    fl->intensity = 1.1f;
    fl->range = 5;

    if (assets && assets->beamMesh && assets->beam) {
        Node* shaft = GetScene().CreateNode("Shaft", &GetNode());
        shaft->SetPosition(spot - 0.35f * R + 3.3f * U);
        // U can't serve as the up vector here because it is parallel to the view direction, which
        // would leave the roll undefined.
        shaft->LookAt(shaft->Position() - U, F);   // pointing straight down, its up along F
        shaft->SetLocalScale({0.3f, 0.3f, 0.31f});
        auto* r = shaft->AddComponent<MeshRenderer>();
        r->mesh = assets->beamMesh;
        // A private copy, so the tint and intensity set here don't reach the shared asset. The
        // renderer gets a raw pointer, and `shaftMaterial` has to live as long as it draws.
        shaftMaterial = assets->beam->Clone("LobbyShaft");
        shaftMaterial->SetColor("_BaseColor", {1, 0.9f, 0.76f, 1});
        shaftMaterial->SetFloat("_Intensity", 0.06f);
        r->SetMaterial(shaftMaterial.get());
        r->castShadows = false;
        r->receiveShadows = false;
    }

    Node* dust = GetScene().CreateNode("Dust", &GetNode());
    dust->SetPosition(spot - 0.35f * R + 1.6f * U);
    auto* e = dust->AddComponent<ParticleEmitter>();
    e->maxParticles = 70;
    e->lifetime = {8, 14};
    e->startSpeed = {0, 0};
    e->startSize = {0.008f, 0.02f};
    e->startColor = {1, 0.92f, 0.8f, 0.5f};
    e->worldSpace = true;
    e->emission = true;
    // Six a second with lifetimes around 11 s keeps about 66 motes alive, just under the cap of
    // 70.
    e->rateOverTime = 6;
    e->shapeBox = {2.4f, 3, 2.4f};
    e->noiseStrength = 0.05f;
    e->noiseFrequency = 0.25f;
    e->noiseScrollSpeed = 0.05f;
    // Alpha as value and time: it rises over the first quarter of a mote's life and falls over the
    // last, so motes neither pop in nor vanish. A mote living 8 s takes 2 s for each.
    e->colorOverLifetime.SetKeys({}, {{0, 0}, {1, 0.25f}, {1, 0.75f}, {0, 1}});
    e->renderMode = ParticleRenderMode::Billboard;
    e->castShadows = false;
    e->receiveShadows = false;
    if (assets && assets->fxGlowDim) e->SetMaterial(assets->fxGlowDim);
    e->Play();
    // At 6 a second these steps release about 60 motes, so the air is already full when the lobby
    // first shows.
    for (int i = 0; i < 100; ++i) e->Simulate(0.1f);   // pre-warmed: a full cycle of 10 s
}

void LobbyBootstrap::LateUpdate() {
    // The fader must be both busy and fully opaque; during a partial fade the stage is still
    // visible and has to be drawn.
    bool covered = Fader::Busy() && Fader::Instance().group >= 1;
    // Acts on a change of state alone, so the camera's enabled flag is left alone between
    // transitions.
    if (!mainCamera || covered == hidden) return;
    hidden = covered;
    if (covered) {
        // Remembers the state found, so uncovering doesn't switch on a camera that was already
        // off.
        wasDrawing = mainCamera->Enabled();
        mainCamera->SetEnabled(false);
    } else {
        mainCamera->SetEnabled(wasDrawing);
    }
}

// Compares before clearing: a global that already points at somebody else's texture is left as it
// is. This runs while `textures` still owns its contents, so the addresses are valid to compare.
void LobbyBootstrap::OnDestroy() {
    // the textures go with the scene; nothing may keep pointing at them
    for (const char* name : {"_QB_WallCutTex", "_QB_VisionTex"})
        for (auto& t : textures)
            if (Shader::GetGlobalTexture(name) == t.get()) Shader::SetGlobalTexture(name, nullptr);
}
