// The small fixture house built into a scene: what stands where, on which layer, with which tags,
// and what the physics world and the map component make of it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "HouseBaker.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "game/actors/SurfaceTag.h"
#include "game/core/Layers.h"
#include "game/world/BreakableGlass.h"
#include "game/world/DoorController.h"
#include "game/world/HouseBehaviours.h"
#include "game/world/HouseLoader.h"
#include "game/world/MapRuntime.h"
#include "support/TestSupport.h"

namespace {
// Returns a fresh copy for each caller, so a test may change its house before building it. The
// check is an EXPECT because ASSERT does not compile in a function returning a value.
BakedHouse SmallHouse() {
    Diagnostics d;
    BakedHouse h = HouseBaker::BakeFile(std::string(QB_TEST_DIR) + "/fixtures/houses/small_house.json", d);
    EXPECT_TRUE(d.Ok()) << (d.errors.empty() ? "" : d.errors.front());
    return h;
}

class HouseScene : public SceneFixture {
protected:
    HouseScene() {
        // The factories are static and outlive a test, and the ones set here capture locals of the
        // test body by reference. Resetting before and after each test keeps a factory from
        // running once those locals are gone.
        HouseBehaviours::Reset();
        house = SmallHouse();
    }
    ~HouseScene() override { HouseBehaviours::Reset(); }

    // Kept out of the constructor so that a test can first add to house or register factories;
    // neither would affect a scene that is already built.
    MapRuntime& Build() {
        map = HouseLoader::BuildScene(scene, house);
        return *map;
    }
    // Casts along the segment between two points: the direction is their difference, and the
    // length limits the cast so that nothing beyond the end point counts as a hit.
    bool Ray(glm::vec3 from, glm::vec3 to, RaycastHit& hit, uint32_t mask = Physics::AllLayers) {
        return PhysicsWorld::Of(scene).Raycast(from, to - from, hit, glm::length(to - from), mask);
    }

    BakedHouse house;
    // Null until Build has run; points to a component that lives in the scene.
    MapRuntime* map = nullptr;
};
}   // namespace

TEST_F(HouseScene, MapComponentCarriesTheBakedDescription) {
    MapRuntime& m = Build();
    EXPECT_EQ(scene.FindComponent<MapRuntime>(), &m);
    EXPECT_EQ(m.mapId, "small_house");
    EXPECT_EQ(m.roomGrid, house.map.roomGrid);
    EXPECT_EQ(m.walkGrid, house.map.walkGrid);
    EXPECT_EQ(m.chunks.size(), house.map.chunks.size());
    // The source's third room, moved up by one because entry 0 is the outside.
    EXPECT_EQ(m.RoomAt({4, 0, 3}), 3);
    ASSERT_EQ(m.doors.size(), 2u);
    ASSERT_EQ(m.windows.size(), 1u);
    ASSERT_NE(m.roofVisual, nullptr);
    // No bootstrap is registered in this test, so the loader sets up its own view from above. With
    // a bootstrap the roof stays active, as a later test checks.
    EXPECT_FALSE(m.roofVisual->ActiveSelf()) << "the overview hides the roof";
    EXPECT_EQ(m.bakeOnly, nullptr) << "the fixture has no authoring-only dressing";
}

TEST_F(HouseScene, DoorsStandAtTheirHingesAcrossTheirDoorways) {
    MapRuntime& m = Build();
    // Scene doors keep the order of the baked ones, so the same index can be used for both.
    for (size_t i = 0; i < m.doors.size(); ++i) {
        DoorController* d = m.doors[i];
        ASSERT_NE(d, nullptr);
        const BakedDoor& b = house.doors[i];
        EXPECT_NEAR(glm::distance(d->GetNode().Position(), b.hinge), 0.0f, 1e-5f);
        EXPECT_EQ(d->GetNode().Layer(), Layers::DoorAtRest);
        EXPECT_EQ(d->cutId, b.cutId);
        EXPECT_FLOAT_EQ(d->width, 0.86f);
        // right points across the doorway, into the two rooms the door joins
        glm::vec3 c = d->Center(), r = d->GetNode().Right() * 0.4f;
        int a = m.RoomAt(c + r), z = m.RoomAt(c - r);
        EXPECT_TRUE((a == b.roomA && z == b.roomB) || (a == b.roomB && z == b.roomA)) << i;
        ASSERT_NE(d->leafCollider, nullptr);
        // The leaf hangs under the hinge node and so turns with it. It carries its own layer and
        // wall tag because a ray reports the node of the collider it meets, not the parent.
        EXPECT_EQ(d->leafCollider->GetNode().Parent(), &d->GetNode());
        EXPECT_EQ(d->leafCollider->GetNode().Layer(), Layers::DoorAtRest);
        ASSERT_NE(d->leafCollider->GetComponent<WallTag>(), nullptr);
        EXPECT_EQ(d->leafCollider->GetComponent<WallTag>()->cutId, b.cutId);
    }
    // the inner door's leaf closes the gap its wall's sight segments leave
    glm::vec4 s = m.doors[1]->Segment();
    EXPECT_NEAR(s.x, 2.5f, 1e-5f);
    EXPECT_NEAR(s.y, 2.57f, 1e-5f);
    EXPECT_NEAR(s.z, 2.5f, 1e-5f);
    EXPECT_NEAR(s.w, 3.43f, 1e-5f);
    EXPECT_TRUE(m.doors[0]->exterior);
}

TEST_F(HouseScene, CollidersLieOnTheLevelLayersWithTheirTags) {
    Build();
    int walls = 0, furniture = 0;
    for (BoxCollider* c : scene.FindComponents<BoxCollider>()) {
        int layer = c->GetNode().Layer();
        // Doors and windows are recognized by a component further up, since their colliders sit on
        // child nodes. What remains is plain level geometry, and each such collider needs a
        // SurfaceTag.
        bool door = c->GetNode().GetComponentInParent<DoorController>() != nullptr;
        bool window = c->GetNode().GetComponentInParent<BreakableGlass>() != nullptr;
        if (door) {
            EXPECT_EQ(layer, Layers::DoorAtRest);
        } else if (window) {
            EXPECT_EQ(layer, Layers::LevelExtra);
        } else {
            EXPECT_TRUE(layer == Layers::Level || layer == Layers::LevelExtra)
                << c->GetNode().Name() << " on " << layer;
            EXPECT_NE(c->GetComponent<SurfaceTag>(), nullptr) << c->GetNode().Name();
        }
        if (c->GetNode().Name() == "Wall") {
            ++walls;
            ASSERT_NE(c->GetComponent<WallTag>(), nullptr);
            EXPECT_GT(c->GetComponent<WallTag>()->cutId, 0);
        }
        // Window blockers share the LevelExtra layer with the furniture, so they have to be left
        // out. What is counted is boxes, and two means one each for the table and the bookshelf.
        if (layer == Layers::LevelExtra && !window) ++furniture;
    }
    EXPECT_GT(walls, 7);
    EXPECT_EQ(furniture, 2);
}

TEST_F(HouseScene, ShotsMeetWallsDoorsGlassAndFloorsAsAuthored) {
    MapRuntime& m = Build();
    RaycastHit hit;
    // hall to room through the inner wall: the wall piece of chunk 2, plaster
    ASSERT_TRUE(Ray({1.5f, 1.3f, 2.0f}, {3.5f, 1.3f, 2.0f}, hit));
    // The ray comes from the hall side and meets the near face of the wall: its center is at x =
    // 2.5 and it is 0.15 m thick, so the face is at 2.425.
    EXPECT_NEAR(hit.point.x, 2.5f - 0.075f, 1e-3f);
    ASSERT_NE(hit.node->GetComponent<WallTag>(), nullptr);
    EXPECT_EQ(hit.node->GetComponent<WallTag>()->cutId, 2);
    EXPECT_EQ(hit.node->GetComponent<SurfaceTag>()->kind, SurfaceKind::Plaster);
    // through the closed inner door: its leaf, at rest
    ASSERT_TRUE(Ray({1.5f, 1.0f, 3.0f}, {3.5f, 1.0f, 3.0f}, hit));
    EXPECT_EQ(hit.node->Layer(), Layers::DoorAtRest);
    EXPECT_EQ(hit.collider, m.doors[1]->leafCollider);
    // through the window from the yard: the blocker, whose window is found up its parents
    ASSERT_TRUE(Ray({4.5f, 1.4f, 0.5f}, {4.5f, 1.4f, 2.5f}, hit));
    EXPECT_EQ(hit.node->GetComponentInParent<BreakableGlass>(), m.windows[0]);
    // below the sill the wall is solid
    ASSERT_TRUE(Ray({4.5f, 0.5f, 0.5f}, {4.5f, 0.5f, 2.5f}, hit));
    EXPECT_NE(hit.node->GetComponent<WallTag>(), nullptr);
    // down onto the room's carpet, and onto the table from above
    ASSERT_TRUE(Ray({4.5f, 1.0f, 2.5f}, {4.5f, -1.0f, 2.5f}, hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_EQ(hit.node->GetComponent<SurfaceTag>()->kind, SurfaceKind::Fabric);
    ASSERT_TRUE(Ray({4.0f, 2.0f, 3.25f}, {4.0f, -1.0f, 3.25f}, hit));
    EXPECT_EQ(hit.node->Layer(), Layers::LevelExtra);
    // The top of the table. The ray starts above it at 2 m and would go on to the floor if the
    // table had no collider.
    EXPECT_NEAR(hit.point.y, 0.76f, 1e-3f);
    EXPECT_EQ(hit.node->GetComponent<SurfaceTag>()->kind, SurfaceKind::Wood);
    // the front doorway is open above the door's head only as far as the lintel
    ASSERT_TRUE(Ray({1.25f, 2.4f, 0.5f}, {1.25f, 2.4f, 2.5f}, hit));
    EXPECT_EQ(hit.node->Name(), "Lintel");
}

TEST_F(HouseScene, WindowsAndTelevisionsGetTheirParts) {
    // The fixture has no television, so one is added before the build: at z = 4.3, close to the
    // north wall at 4.5, and turned by 180 to look back into the room.
    house.tvs.push_back({{4, 1.0f, 4.3f}, 180, {1.1f, 0.62f}});
    std::vector<TvParts> tvs;
    int windows = 0;
    HouseBehaviours::SetTvFactory([&](const TvParts& p) { tvs.push_back(p); });
    // A window factory has to create the component itself, fill in the parts it is handed and
    // return it; the returned pointer is what ends up in the map's window list.
    HouseBehaviours::SetWindowFactory([&](const WindowParts& p) {
        ++windows;
        auto* g = p.node->AddComponent<BreakableGlass>();
        g->pane = p.pane;
        g->blocker = p.blocker;
        g->size = p.baked->size;
        return g;
    });
    MapRuntime& m = Build();
    EXPECT_EQ(windows, 1);
    BreakableGlass* w = m.windows.at(0);
    // Width, height and thickness of the glass.
    EXPECT_EQ(w->size, glm::vec3(1.2f, 1.1f, 0.02f));
    ASSERT_NE(w->pane, nullptr);
    ASSERT_NE(w->blocker, nullptr);
    // The window's wall follows x, so right must be +x. A dot product of 1 also rules out the
    // opposite direction.
    EXPECT_NEAR(glm::dot(w->GetNode().Right(), glm::vec3(1, 0, 0)), 1.0f, 1e-5f) << "right runs along the wall";
    ASSERT_EQ(tvs.size(), 1u);
    ASSERT_NE(tvs[0].screen, nullptr);
    ASSERT_NE(tvs[0].glow, nullptr);
    EXPECT_EQ(tvs[0].screen->GetNode().Parent(), tvs[0].node);
    // Forward z is the cosine of the yaw, and cos(180) is -1.
    EXPECT_NEAR(tvs[0].node->Forward().z, -1.0f, 1e-5f) << "the screen faces its yaw";
}

TEST_F(HouseScene, RegisteredFactoriesReplaceThePlainDoors) {
    struct SwingingDoor final : DoorController {};
    std::vector<int> cutIds;
    // The factory gets the hinge node and the finished leaf collider and has to link the two
    // itself. Its derived type lets the test tell this door from a plain one.
    HouseBehaviours::SetDoorFactory([&](const DoorParts& p) -> DoorController* {
        cutIds.push_back(p.baked->cutId);
        auto* d = p.hinge->AddComponent<SwingingDoor>();
        d->leafCollider = p.leafCollider;
        return d;
    });
    MapRuntime& m = Build();
    // One call for each door, in baked order.
    EXPECT_EQ(cutIds, (std::vector<int>{house.doors[0].cutId, house.doors[1].cutId}));
    for (auto* d : m.doors) EXPECT_NE(dynamic_cast<SwingingDoor*>(d), nullptr);
}

namespace {
/// A stand-in start-up component: records what it found when the scene woke.
class ProbeBootstrap final : public Component {
public:
    // Runs when the scene is activated, not when the component is added, and records what is there
    // at that moment. A map with a grid and both doors shows that building was finished before
    // anything woke.
    void Awake() override {
        auto* map = GetScene().FindComponent<MapRuntime>();
        mapReady = map && map->gridW > 0 && map->doors.size() == 2;
        // Position 1 in the scene's component order, right after the camera. The size is checked
        // first so that indexing is valid.
        first = GetScene().FindComponents<Component>().size() > 1 &&
                GetScene().FindComponents<Component>()[1] == static_cast<Component*>(this);
    }
    Camera* camera = nullptr;
    bool mapReady = false, first = false;
};
}   // namespace

TEST(HouseLoader, TheBootstrapComesFirstAndFindsTheMapComplete) {
    HouseBehaviours::Reset();
    ProbeBootstrap* probe = nullptr;
    // Registered under the name that the baked house carries in its bootstrap field; the loader
    // uses that name to find the callback. It must be set before BuildScene.
    HouseBehaviours::SetBootstrap("GameBootstrap", [&](Node& node, Camera& cam) {
        probe = node.AddComponent<ProbeBootstrap>();
        probe->camera = &cam;
    });
    {
        // Being inactive holds back Awake, which makes the two checks of mapReady meaningful:
        // false after building, true after Activate.
        Scene scene("Loading", false);   // as the scene manager builds it: awake only when activated
        LogCapture log;
        MapRuntime* map = HouseLoader::BuildScene(scene, SmallHouse());
        ASSERT_NE(probe, nullptr);
        EXPECT_FALSE(probe->mapReady);
        scene.Activate();
        EXPECT_TRUE(probe->mapReady);
        EXPECT_TRUE(probe->first) << "only the camera it is wired to comes before it";
        EXPECT_EQ(probe->camera, scene.FindComponent<Camera>());
        EXPECT_TRUE(map->roofVisual->ActiveSelf()) << "with a bootstrap the roof is the flow's to hide";
        EXPECT_FALSE(log.Contains("from above"));
        scene.Clear();
    }
    // The registered callback refers to probe, a local of this test, so it must not outlive it.
    HouseBehaviours::Reset();
}

TEST(HouseLoader, FindsBakedScenesByNameAndWarnsAboutDamagedOnes) {
    TempDir dir;
    BakedHouse house = SmallHouse();
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before the loader reads them.
    std::ofstream(dir.File("small_house.json")) << BakedHouseIo::Write(house);
    std::ofstream(dir.File("broken.json")) << "{ \"format\": 1, \"scene\": ";
    std::ofstream(dir.File("scenes.json"))
        << R"({"scenes": {"SmallHouse": "small_house.json", "Broken": "broken.json", "Escape": "../etc/passwd"}})";
    // Set before Register so that the loader finds this folder instead of the usual one; the 1
    // overwrites an existing value.
    setenv("QB_HOUSE_DIR", dir.Path().c_str(), 1);
    HouseBehaviours::Reset();
    SceneManager::Shutdown(true);
    HouseLoader::Register();
    {
        LogCapture log;
        EXPECT_TRUE(SceneManager::Knows("SmallHouse"));
        // A scene list may name only plain files. An entry with a path leading out of the folder
        // is dropped with a warning, and its scene stays unknown.
        EXPECT_FALSE(SceneManager::Knows("Escape"));
        EXPECT_TRUE(log.Contains("names no plain file"));
        EXPECT_FALSE(SceneManager::Knows("Lobby"));
        ASSERT_TRUE(SceneManager::Load("SmallHouse"));
        auto* map = SceneManager::Active()->FindComponent<MapRuntime>();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->mapId, "small_house");
        EXPECT_EQ(map->doors.size(), 2u);
        // After the reset no bootstrap is registered, so the loader falls back to its own view
        // from above, which needs a light as well.
        EXPECT_TRUE(log.Contains("showing the house from above"));
        EXPECT_NE(SceneManager::Active()->FindComponent<Light>(), nullptr);
    }
    {
        // A new capture starts from zero, so the count below covers this load alone.
        LogCapture log;
        // Loading succeeds even though the file breaks off in the middle. The result is a scene
        // with a camera but no map, and one warning that names the file.
        ASSERT_TRUE(SceneManager::Load("Broken"));
        EXPECT_TRUE(log.Contains("broken.json"));
        EXPECT_EQ(log.Warnings(), 1);
        EXPECT_EQ(SceneManager::Active()->FindComponent<MapRuntime>(), nullptr);
        EXPECT_NE(SceneManager::Active()->FindComponent<Camera>(), nullptr) << "still a scene to look at";
    }
    // The state built on the temporary folder is shut down before the variable is removed, so
    // later tests start without either.
    SceneManager::Shutdown(true);
    unsetenv("QB_HOUSE_DIR");
}
