#pragma once
// The fixture house as a mission scene: a main camera and the game's bootstrap, for the tests
// that play the real mission flow in the small house.
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "game/core/FixtureHouse.h"
#include "game/core/GameBootstrap.h"

namespace fixture {

/// Builds the house, its camera and the bootstrap node, and returns that node still inactive:
/// the caller adds its own director to it, then `SetActive(true)` wakes them together.
inline Node* BuildMissionScene(Scene& scene) {
    BuildHouse(scene);
    Camera* camera = scene.CreateNode("Main Camera")->AddComponent<Camera>();
    camera->main = true;
    Node* node = scene.CreateNode("Bootstrap");
    node->SetActive(false);
    node->AddComponent<GameBootstrap>()->mainCamera = camera;
    return node;
}

}   // namespace fixture
