/*
 * Turns a baked house file into a live scene. A scene name is looked up in a cached index to get
 * its file, the file is parsed into a BakedHouse, and the build then runs in a fixed order: camera
 * and bootstrap, geometry, then the map with its doors, windows and televisions. BuildMap works on
 * the root that BuildGeometry returns, from which it takes the shared materials and the roof and
 * dressing nodes. When no bootstrap is registered for the scene, the house is shown from above
 * instead. Meshes, materials and the texture made here belong to a component on the root.
 */
#include "game/world/HouseLoader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Forge.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "game/actors/SurfaceTag.h"
#include "game/core/Layers.h"
#include "game/world/BreakableGlass.h"
#include "game/world/DoorController.h"
#include "game/world/HouseBehaviours.h"
#include "game/world/MapRuntime.h"
#include "game/world/TvFlicker.h"

#ifndef QB_BAKED_HOUSE_DIR
#define QB_BAKED_HOUSE_DIR "houses"
#endif

namespace fs = std::filesystem;

namespace {
/// Keeps one house scene's meshes, materials and textures for as long as the scene.
class HouseAssets final : public Component {
public:
    // Takes ownership and returns a plain pointer for renderers and the fields below. The vectors
    // may reallocate as they grow, but that moves the unique_ptrs and not the objects, so earlier
    // pointers stay valid.
    Mesh* Keep(std::unique_ptr<Mesh> m) { return meshes.emplace_back(std::move(m)).get(); }
    Material* Keep(std::unique_ptr<Material> m) { return materials.emplace_back(std::move(m)).get(); }
    Texture* Keep(std::unique_ptr<Texture> t) { return textures.emplace_back(std::move(t)).get(); }

    Material* structure = nullptr;   // walls cut away by the per-vertex cut id
    Material* furniture = nullptr;
    Material* glass = nullptr;
    Material* screen = nullptr;

    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<Texture>> textures;
};

/// Until a scene's own camera work exists: frames the whole house from above, tilted towards
/// the north, under flat light, with the walls kept low so the floor plan reads.
class HouseOverview final : public Component {
public:
    void LateUpdate() override { Frame(); }
    void Frame() {
        auto* cam = GetComponent<Camera>();
        if (!cam) return;
        const float pitch = glm::radians(62.0f);
        glm::vec3 forward{0, -std::sin(pitch), std::cos(pitch)};
        glm::vec3 c{rect.x + rect.width / 2, 0.6f, rect.z + rect.height / 2};
        float aspect = std::max(cam->Aspect(), 0.1f);
        // Height of the picture the house needs: its depth foreshortened by the tilt plus the part
        // of the 1.2 m walls seen from the side. A house 10 m deep needs 8.83 + 0.56 = 9.39 m.
        float tall = rect.height * std::sin(pitch) + 1.2f * std::cos(pitch);
        cam->orthographic = true;
        // The size is half the picture's height, with 4% to spare. If that house is 16 m wide at
        // aspect 1.6, the width asks for 10 m against 9.39, so the size is 5.2.
        cam->orthographicSize = std::max(tall, rect.width / aspect) * 0.5f * 1.04f;
        cam->nearClip = 1;
        cam->farClip = 200;
        GetNode().SetPosition(c - forward * 80.0f);
        GetNode().LookAt(c, {0, 1, 0});
    }
    PlanRect rect;
};

std::unique_ptr<Material> MakeMaterial(const char* shader, const char* name) {
    return std::make_unique<Material>(Shader::Find(shader), name);
}

// Turns about the shape's own origin first and moves it after; the other order would swing it
// around the world's origin. Yaw below must keep the same axis and sign, or colliders would no
// longer match the drawn boxes.
glm::mat4 Pose(glm::vec3 p, float yaw) {
    return glm::rotate(glm::translate(glm::mat4(1), p), glm::radians(yaw), glm::vec3(0, 1, 0));
}
glm::quat Yaw(float yaw) { return glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)); }

// The cut id and tint are state of the Forge, which many pieces share, so they are set before each
// shape. A cylinder's ends are already world points and need no pose; a box is built at the origin
// and posed.
void AddShape(Forge& f, const BakedShape& s, const glm::mat4& parentInverse, float cut) {
    f.CutInfo = {cut, 0};
    f.Tint(Color32::From(s.color));
    if (s.kind == BakedShape::Kind::Cylinder) {
        f.M = parentInverse;
        f.Cylinder(s.a, s.b, s.ra, s.rb, s.segments, true, true);
    } else {
        f.M = parentInverse * Pose(s.center, s.yaw);
        f.Box({0, 0, 0}, s.size, s.bevel);
    }
}

MeshRenderer* Draw(Node& node, HouseAssets& assets, Forge& f, const std::string& name, Material* material) {
    // No vertices means no renderer, and callers must expect null. BuildMap uses this to tell
    // whether the house has a roof.
    if (f.VertexCount() == 0) return nullptr;
    auto* r = node.AddComponent<MeshRenderer>();
    r->mesh = assets.Keep(f.ToMesh(name, false));
    r->SetMaterial(material);
    return r;
}

Node* Group(Scene& scene, Node* root, const char* name, int layer) {
    Node* n = scene.CreateNode(name, root);
    n->SetLayer(layer);
    return n;
}

struct Index {
    fs::file_time_type stamp{};
    std::string dir;
    std::map<std::string, std::string> scenes;
};

// Keeps the index between calls and parses the file again only when the folder or the file's time
// stamp has changed. The reference points to that one static object, so its contents can change at
// the next call.
Index& SceneIndex() {
    static Index index;
    std::string dir = HouseLoader::BakedDir();
    fs::path path = fs::path(dir) / "scenes.json";
    std::error_code ec;
    auto stamp = fs::last_write_time(path, ec);
    if (ec) {
        index.scenes.clear();
        index.dir = dir;
        return index;
    }
    if (index.dir == dir && index.stamp == stamp) return index;
    // Stamped before parsing, so a malformed index is warned about once per version of the file
    // and not at each lookup.
    index = {stamp, dir, {}};
    std::ifstream in(path, std::ios::binary);
    // With exceptions off, bad or unreadable text gives a discarded value, which fails the
    // is_object test below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_object()) {
        QB_WARN("House", "{}: not a scene index; no houses can be loaded", path.string());
        return index;
    }
    // "house.json" is kept, while "sub/house.json" or a name starting with two dots is skipped and
    // the remaining scenes still load.
    for (auto& [scene, file] : j["scenes"].items()) {
        // only plain file names of the baked folder
        if (!file.is_string() || file.get<std::string>().find_first_of("/\\") != std::string::npos ||
            file.get<std::string>().rfind("..", 0) == 0) {
            QB_WARN("House", "{}: scene \"{}\" names no plain file; skipped", path.string(), scene);
            continue;
        }
        index.scenes[scene] = file.get<std::string>();
    }
    return index;
}
}   // namespace

// --- registry -----------------------------------------------------------------------------------

namespace {
std::map<std::string, HouseBehaviours::BootstrapFactory>& Bootstraps() {
    static std::map<std::string, HouseBehaviours::BootstrapFactory> b;
    return b;
}
}   // namespace

void HouseBehaviours::SetBootstrap(const std::string& name, BootstrapFactory f) { Bootstraps()[name] = std::move(f); }

DoorController* HouseBehaviours::MakeDoor(const DoorParts& parts) {
    // A factory replaces the default entirely and has to copy the baked values itself. closedYaw
    // is not among them, since DoorController reads it from the hinge.
    if (door_) return door_(parts);
    auto* d = parts.hinge->AddComponent<DoorController>();
    d->width = parts.baked->width;
    d->leafCollider = parts.leafCollider;
    d->cutId = parts.baked->cutId;
    d->exterior = parts.baked->exterior;
    d->locked = parts.baked->locked;
    return d;
}

BreakableGlass* HouseBehaviours::MakeWindow(const WindowParts& parts) {
    if (window_) return window_(parts);
    auto* g = parts.node->AddComponent<BreakableGlass>();
    g->pane = parts.pane;
    g->blocker = parts.blocker;
    g->size = parts.baked->size;
    return g;
}

void HouseBehaviours::MakeTv(const TvParts& parts) {
    if (tv_) {
        tv_(parts);
        return;
    }
    auto* tv = parts.node->AddComponent<TvFlicker>();
    tv->glow = parts.glow;
    tv->screen = parts.screen;
}

bool HouseBehaviours::StartBootstrap(const std::string& name, Node& node, Camera& camera) {
    auto it = Bootstraps().find(name);
    // An entry may hold an empty function, which would throw when called; it counts as not
    // registered.
    if (it == Bootstraps().end() || !it->second) return false;
    it->second(node, camera);
    return true;
}

void HouseBehaviours::Reset() {
    door_ = {};
    window_ = {};
    tv_ = {};
    Bootstraps().clear();
}

// --- loading ------------------------------------------------------------------------------------

std::string HouseLoader::BakedDir() {
    // The environment variable wins if it is not empty, then a houses folder beside the executable
    // that holds a scenes.json, then the folder set at compile time.
    if (const char* env = std::getenv("QB_HOUSE_DIR"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::is_regular_file(exe.parent_path() / "houses" / "scenes.json", ec))
        return (exe.parent_path() / "houses").string();
    return QB_BAKED_HOUSE_DIR;
}

// An empty string stands for an unknown scene; Register takes it as a sign that the scene is not
// this loader's.
std::string HouseLoader::FileOf(const std::string& scene) {
    Index& index = SceneIndex();
    auto it = index.scenes.find(scene);
    return it == index.scenes.end() ? std::string() : (fs::path(index.dir) / it->second).string();
}

std::unique_ptr<BakedHouse> HouseLoader::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        QB_WARN("House", "{}: cannot be read", path);
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto house = BakedHouseIo::Read(text.str(), error);
    if (!house) {
        QB_WARN("House", "{}: {}; rebuild to bake it again", path, error);
        return nullptr;
    }
    return std::make_unique<BakedHouse>(std::move(*house));
}

Node* HouseLoader::BuildGeometry(Scene& scene, const BakedHouse& house) {
    Node* root = scene.CreateNode("House");
    root->SetLayer(Layers::Level);
    auto* assets = root->AddComponent<HouseAssets>();
    assets->structure = assets->Keep(MakeMaterial("lit", "House Structure"));
    assets->structure->SetFloat("_WallCut", 1);
    assets->furniture = assets->Keep(MakeMaterial("lit", "House Furniture"));
    assets->furniture->SetFloat("_Smoothness", 0.3f);
    assets->glass = assets->Keep(MakeMaterial("glass", "House Glass"));
    assets->screen = assets->Keep(MakeMaterial("lit", "House Screen"));
    assets->screen->SetFloat("_Smoothness", 0.8f);

    struct G {
        BakedGroup group;
        const char* name;
        int layer;
        Material* material;
        Node* node = nullptr;
        Forge forge;
        int pieces = 0;
    };
    // The entries must stand in the order of the BakedGroup values, because the enum is used as
    // the index below: Roof = 2 picks the third.
    G groups[] = {{BakedGroup::Structure, "Structure", Layers::Level, assets->structure, nullptr, {}, 0},
                  {BakedGroup::Furniture, "Furniture", Layers::LevelExtra, assets->furniture, nullptr, {}, 0},
                  {BakedGroup::Roof, "Roof", Layers::Level, assets->furniture, nullptr, {}, 0},
                  {BakedGroup::BakeOnly, "BakeOnly", Layers::LevelExtra, assets->furniture, nullptr, {}, 0}};
    for (auto& g : groups) g.node = Group(scene, root, g.name, g.layer);

    for (const BakedPiece& piece : house.pieces) {
        G& g = groups[static_cast<int>(piece.group)];
        ++g.pieces;
        for (const BakedShape& s : piece.shapes) AddShape(g.forge, s, glm::mat4(1), static_cast<float>(piece.cutId));
        for (const BakedCollider& c : piece.colliders) {
            // One node per collider, so a ray that strikes it finds the surface kind and cut id on
            // the same node. The baked world centre can serve as the local position because the
            // root and group nodes are never moved or turned here.
            Node* n = scene.CreateNode(piece.name, g.node);
            n->SetLayer(piece.layer);
            n->SetLocalPosition(c.center);
            n->SetLocalRotation(Yaw(c.yaw));
            n->AddComponent<BoxCollider>(c.size);
            n->AddComponent<SurfaceTag>()->kind = static_cast<SurfaceKind>(std::clamp(piece.surface, 0, 5));
            if (piece.cutId > 0) n->AddComponent<WallTag>()->cutId = piece.cutId;
        }
    }
    for (auto& g : groups) {
        auto* r = Draw(*g.node, *assets, g.forge, std::string("House ") + g.name, g.material);
        if (r && g.group == BakedGroup::Roof) r->castShadows = false;
    }
    return root;
}

MapRuntime* HouseLoader::BuildMap(Scene& scene, Node& root, const BakedHouse& house) {
    auto* assets = root.GetComponent<HouseAssets>();
    auto* map = scene.CreateNode("Map")->AddComponent<MapRuntime>();
    // Copies the MapData part through a base reference; the lists and nodes that MapRuntime adds
    // are filled in below.
    static_cast<MapData&>(*map) = house.map;
    if (Node* roof = root.Find("Roof"); roof && roof->GetComponent<MeshRenderer>()) map->roofVisual = roof;
    if (Node* dressing = root.Find("BakeOnly"); dressing && dressing->ChildCount() + dressing->ComponentCount() > 0)
        map->bakeOnly = dressing;

    Node* doors = Group(scene, &root, "Doors", 7);
    for (const BakedDoor& d : house.doors) {
        Node* hinge = scene.CreateNode("Door", doors);
        hinge->SetLayer(Layers::DoorAtRest);
        hinge->SetLocalPosition(d.hinge);
        // The heading must be set before MakeDoor, since DoorController takes its closed yaw from
        // the hinge in Awake.
        hinge->SetLocalRotation(Yaw(d.yaw));
        Node* leaf = scene.CreateNode("Leaf", hinge);
        leaf->SetLayer(Layers::DoorAtRest);
        // the hinge's forward runs along the leaf, its right across the doorway
        glm::vec3 size{d.thickness, d.height - 0.02f, d.width - 0.01f};
        // The leaf hangs off the hinge by half its width, so turning the hinge swings it about its
        // edge. A doorway of 0.86 by 2.05 m gets a leaf of 0.85 by 2.03 m, centred, with 1 cm free
        // above and below.
        leaf->SetLocalPosition({0, d.height / 2, d.width / 2});
        Forge f;
        f.CutInfo = {static_cast<float>(d.cutId), 0};
        f.Tint(Color32::From(d.color)).Box({0, 0, 0}, size, 0.008f);
        f.Tint({200, 196, 186, 0});
        // A handle on each face, 1 m above the floor and 8 cm short of the doorway's free side: y
        // is measured from the leaf's centre, so a height of 2.05 gives 1 - 1.025 = -0.025.
        for (float side : {-1.0f, 1.0f})
            f.Cylinder({side * d.thickness / 2, 1.0f - d.height / 2, d.width / 2 - 0.08f},
                       {side * (d.thickness / 2 + 0.05f), 1.0f - d.height / 2, d.width / 2 - 0.08f}, 0.02f, 0.02f, 8,
                       false, true);
        DoorParts parts;
        parts.hinge = hinge;
        parts.leaf = leaf;
        parts.leafRenderer = Draw(*leaf, *assets, f, "Door", assets->structure);
        parts.leafCollider = leaf->AddComponent<BoxCollider>(size);
        leaf->AddComponent<SurfaceTag>()->kind = SurfaceKind::Wood;
        leaf->AddComponent<WallTag>()->cutId = d.cutId;
        parts.baked = &d;
        // Pushed in baked order, which DoorController::Index later reports as the door's number.
        map->doors.push_back(HouseBehaviours::MakeDoor(parts));
    }

    Node* windows = Group(scene, &root, "Windows", 11);
    for (const BakedWindow& w : house.windows) {
        Node* node = scene.CreateNode("Window", windows);
        node->SetLayer(Layers::LevelExtra);
        node->SetLocalPosition(w.center);
        node->SetLocalRotation(Yaw(w.yaw));
        Node* paneNode = scene.CreateNode("Pane", node);
        paneNode->SetLayer(Layers::LevelExtra);
        Forge f;
        f.CutInfo = {static_cast<float>(w.cutId), 0};
        f.Tint({255, 255, 255, 0}).Box({0, 0, 0}, {w.size.x, w.size.y, std::max(w.size.z, 0.01f)}, 0);
        Node* blockerNode = scene.CreateNode("Blocker", node);
        blockerNode->SetLayer(Layers::LevelExtra);
        WindowParts parts;
        parts.node = node;
        parts.pane = Draw(*paneNode, *assets, f, "Window", assets->glass);
        if (parts.pane) parts.pane->castShadows = false;
        // The blocker is 8 cm deep whatever the pane's own thickness, by default 2 cm, and keeps
        // the pane's width and height.
        parts.blocker = blockerNode->AddComponent<BoxCollider>(glm::vec3(w.size.x, w.size.y, 0.08f));
        parts.baked = &w;
        map->windows.push_back(HouseBehaviours::MakeWindow(parts));
    }

    Node* tvs = Group(scene, &root, "Televisions", 11);
    for (const BakedTv& t : house.tvs) {
        Node* node = scene.CreateNode("Television", tvs);
        node->SetLayer(Layers::LevelExtra);
        node->SetLocalPosition(t.center);
        node->SetLocalRotation(Yaw(t.yaw));
        Node* screenNode = scene.CreateNode("Screen", node);
        screenNode->SetLayer(Layers::LevelExtra);
        Forge f;
        f.Tint({255, 255, 255, 255}).Box({0, 0, 0}, {t.size.x, t.size.y, 0.01f}, 0);
        TvParts parts;
        parts.node = node;
        parts.screen = Draw(*screenNode, *assets, f, "Screen", assets->screen);
        // The screen material is shared by the televisions, so the tint goes into a block of this
        // renderer alone: (0.22, 0.33, 0.55, 0.55) after scaling.
        MaterialPropertyBlock block;
        block.SetColor("_BaseColor", glm::vec4(0.4f, 0.6f, 1.0f, 1.0f) * 0.55f);   // a picture, dimmed
        parts.screen->SetPropertyBlock(block);
        Node* glowNode = scene.CreateNode("Glow", node);
        glowNode->SetLocalPosition({0, 0, 0.5f});
        parts.glow = glowNode->AddComponent<Light>();
        parts.glow->type = LightType::Point;
        parts.glow->color = {0.4f, 0.6f, 1, 1};
        parts.glow->intensity = 1.5f;
        parts.glow->range = 4.5f;
        parts.baked = &t;
        HouseBehaviours::MakeTv(parts);
    }
    return map;
}

namespace {
/// The scene's camera, placed over the house as the title view would see it.
Camera* MakeCamera(Scene& scene, const BakedHouse& house) {
    Node* node = scene.CreateNode("Main Camera");
    auto* cam = node->AddComponent<Camera>();
    cam->main = true;
    glm::vec3 focus = house.map.menuCameraFocus;
    glm::quat rot = Yaw(-33.0f) * glm::angleAxis(glm::radians(57.0f), glm::vec3(1, 0, 0));
    // Steps back 30 m from the focus along the view direction, so the focus sits in the middle of
    // the picture. Pitched 57° down, that is about 25.2 m up.
    node->SetPositionAndRotation(focus - rot * glm::vec3(0, 0, 1) * 30.0f, rot);
    cam->fieldOfView = 25;
    cam->nearClip = 2;
    cam->farClip = 120;
    return cam;
}

/// A flat, shadowless light over the whole house and the walls kept low, for the overview.
void ShowOverview(Scene& scene, Camera& cam, MapRuntime& map, Node& root) {
    auto* overview = cam.GetNode().AddComponent<HouseOverview>();
    overview->rect = map.worldRect;
    overview->Frame();
    if (map.roofVisual) map.roofVisual->SetActive(false);
    if (map.bakeOnly) map.bakeOnly->SetActive(true);
    RenderSettings::ambientLight = {0.6f, 0.6f, 0.62f, 1};
    Node* sun = scene.CreateNode("Overview Light");
    sun->LookAt(glm::vec3(-0.35f, -1.0f, 0.55f));
    auto* light = sun->AddComponent<Light>();
    light->type = LightType::Directional;
    light->intensity = 0.5f;
    light->color = {1, 0.97f, 0.92f, 1};
    // every wall piece kept at 1.2 m: the cut-away's texture, filled by hand
    int largest = 0;
    for (auto& c : map.chunks) largest = std::max(largest, c.id);
    // One texel per cut id including 0, rounded up to a power of two: a largest id of 9 goes 4, 8,
    // 16.
    int n = 4;
    while (n < largest + 1) n *= 2;
    auto tex = std::make_unique<Texture>(n, 1, TextureFormat::RGBA8, false, "WallCut");
    tex->filter = FilterMode::Point;
    tex->wrap = WrapMode::Clamp;
    // Height is stored as a share of 3.2 m: 1.2 / 3.2 × 255 = 95.6, rounded to 96. The same 3.2
    // goes to _QB_WallCutMax below, and the two must change together.
    uint8_t v = static_cast<uint8_t>(std::lround(1.2f / 3.2f * 255.0f));
    tex->Fill({v, v, v, 255});
    tex->Apply();
    // The root's assets own the texture, since the global setting is given a plain pointer.
    Shader::SetGlobalTexture("_QB_WallCutTex", root.GetComponent<HouseAssets>()->Keep(std::move(tex)));
    Shader::SetGlobalFloat("_QB_WallCutMax", 3.2f);
}
}   // namespace

namespace {
/// What the first build step leaves for the last: the camera and whether a bootstrap started.
struct Opening {
    Camera* cam = nullptr;
    bool started = false;
};

/// The camera first, then the bootstrap, before every other component of the scene.
Opening Open(Scene& scene, const BakedHouse& house) {
    Opening o;
    o.cam = MakeCamera(scene, house);
    o.started = HouseBehaviours::StartBootstrap(house.bootstrap, *scene.CreateNode("Bootstrap"), *o.cam);
    return o;
}

MapRuntime* Close(Scene& scene, Node& root, const BakedHouse& house, const Opening& o) {
    // The map comes first because the overview needs its rectangle, chunks and roof node.
    MapRuntime* map = HouseLoader::BuildMap(scene, root, house);
    if (!o.started) {
        QB_INFO("House", "{}: no \"{}\" yet; showing the house from above", house.scene, house.bootstrap);
        ShowOverview(scene, *o.cam, *map, root);
    }
    return map;
}
}   // namespace

MapRuntime* HouseLoader::BuildScene(Scene& scene, const BakedHouse& house) {
    Opening o = Open(scene, house);
    Node* root = BuildGeometry(scene, house);
    return Close(scene, *root, house, o);
}

void HouseLoader::Register() {
    SceneManager::AddLoader([](const std::string& name, SceneBuild& build) {
        std::string file = FileOf(name);
        if (file.empty()) return false;
        // read; then the camera, the bootstrap and the geometry; then everything that refers to
        // the geometry: one step a frame
        struct State {
            std::unique_ptr<BakedHouse> house;
            Opening opening;
            Node* root = nullptr;
        };
        // Shared by the three steps, which run after this function has returned.
        auto state = std::make_shared<State>();
        build.Step([state, file](Scene&) { state->house = Read(file); });
        build.Step([state](Scene& scene) {
            if (!state->house) return;
            state->opening = Open(scene, *state->house);
            state->root = BuildGeometry(scene, *state->house);
        });
        build.Step([state](Scene& scene) {
            if (!state->house) {
                // an unreadable house still gives a scene to look at; the warning said why
                scene.CreateNode("Main Camera")->AddComponent<Camera>()->main = true;
                return;
            }
            Close(scene, *state->root, *state->house, state->opening);
            // The baked data is no longer needed: the map holds its own copy and the parts handed
            // to the factories were valid during their call only.
            state->house.reset();
        });
        return true;
    });
}
