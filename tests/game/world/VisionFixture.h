#pragma once
// A small baked house with a vision system, for the sight, smoke, room and wall tests:
//
//   z=8 +-----------+-----------------------+
//       |   HALL    |        LOUNGE         |
//       |   (2)     D1 (4, 5)  hinge below   |
//       |           |          (3)          |
//   z=2 +---- D0 ---+-----------------------+
//       |         YARD (1), outdoor         |
//   z=0 +-----------------------------------+
//       x=0         4                       12
//
// D0 (2, 2) leads outside; D1 joins the hall and the lounge. The scene steps frames in the
// application's order; Game::Map and Game::Vision point at this house.
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "HouseBaker.h"
#include "game/core/Game.h"
#include "game/world/DoorController.h"
#include "game/world/HouseBehaviours.h"
#include "game/world/HouseLoader.h"
#include "game/world/MapRuntime.h"
#include "game/world/VisionSystem.h"
#include "support/TestSupport.h"

inline const BakedHouse& VisionHouse() {
    static const BakedHouse house = [] {
        Diagnostics d;
        BakedHouse h = HouseBaker::BakeFile(std::string(QB_TEST_DIR) + "/fixtures/houses/vision_house.json", d);
        EXPECT_TRUE(d.Ok()) << (d.errors.empty() ? "" : d.errors.front());
        return h;
    }();
    return house;
}

class VisionFixture : public SceneFixture {
protected:
    static constexpr int Yard = 1, Hall = 2, Lounge = 3;

    VisionFixture() {
        HouseBehaviours::Reset();
        Game::Reset();
        map = HouseLoader::BuildScene(scene, VisionHouse());
        Game::Map = map;
        vision = scene.CreateNode("Vision")->AddComponent<VisionSystem>();
        vision->Init(map, nullptr, nullptr);
        Game::Vision = vision;
    }
    ~VisionFixture() override {
        scene.Clear();
        Game::Reset();
        HouseBehaviours::Reset();
    }

    /// Swings door i a quarter turn about its hinge: its leaf leaves the doorway.
    void OpenDoor(int i) {
        Node& hinge = map->doors[i]->GetNode();
        hinge.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) * hinge.LocalRotation());
    }
    void Look(glm::vec2 eye, glm::vec2 aim) { vision->SetView({eye.x, 1.5f, eye.y}, {aim.x, 0, aim.y}); }

    MapRuntime* map = nullptr;
    VisionSystem* vision = nullptr;
};
