#include "game/core/Spawner.h"

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/PlayerController.h"
#include "game/core/Deployment.h"
#include "game/core/Game.h"
#include "game/core/Round.h"
#include "game/presentation/LaserSight.h"

namespace {
Scene& SceneOf(const MapRuntime* map) {
    if (map && map->NodePtr() && map->GetNode().GetScene()) return *map->GetNode().GetScene();
    return *SceneManager::Active();
}
}   // namespace

namespace {
Node* Instantiate(Scene& scene, const ModelTemplate& model, glm::vec3 position, float yaw, int layer) {
    Node* node = model ? model(scene) : nullptr;
    if (!node) node = scene.CreateNode("Body");
    node->SetPositionAndRotation(position, glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    node->SetLayerRecursive(layer);
    return node;
}
}   // namespace

Node* Spawner::Body(Scene& scene, const ModelTemplate& model, glm::vec3 position, float yaw, int layer, float radius) {
    Node* node = Instantiate(scene, model, position, yaw, layer);
    auto* capsule = node->AddComponent<CharacterController>(1.8f, radius, glm::vec3(0, 0.92f, 0));
    capsule->slopeLimit = 10;
    capsule->stepOffset = 0.05f;
    capsule->skinWidth = 0.02f;
    capsule->minMoveDistance = 0;
    return node;
}

void Spawner::SpawnAll(MapRuntime& map, GameAssets* assets, const Round& round) {
    SpawnOperator(map, assets);
    std::vector<EnemySpawn> enemies;
    std::vector<HostageSpawn> hostages;
    Deployment::Build(map, round, enemies, hostages);
    for (size_t i = 0; i < enemies.size(); ++i) SpawnEnemy(enemies[i], assets, static_cast<int>(i));
    for (const auto& h : hostages) SpawnHostage(h, assets);
}

PlayerController* Spawner::SpawnOperator(MapRuntime& map, GameAssets* assets) {
    Node* node = Body(SceneOf(&map), assets ? assets->operatorPrefab : ModelTemplate{}, map.playerSpawn, map.playerYaw,
                      OperatorLayer, 0.27f);
    node->SetName("Operator");
    auto* player = node->AddComponent<PlayerController>();
    player->Init(map.playerYaw);
    LaserSight::Attach(*player, assets);
    Game::Player = player;
    return player;
}

EnemyBrain* Spawner::SpawnEnemy(const EnemySpawn& spawn, GameAssets* assets, int index) {
    ModelTemplate model;
    if (assets && !assets->hostilePrefabs.empty()) {
        auto count = static_cast<int32_t>(assets->hostilePrefabs.size());
        model = assets->hostilePrefabs[((spawn.look % count) + count) % count];
    }
    Node* node = Body(SceneOf(Game::Map), model, spawn.pos, spawn.yaw, ActorLayer, 0.3f);
    node->SetName("Hostile" + std::to_string(index));
    auto* brain = node->AddComponent<EnemyBrain>();
    brain->Setup(spawn);
    Game::Enemies.push_back(brain);
    return brain;
}

HostageBrain* Spawner::SpawnHostage(const HostageSpawn& spawn, GameAssets* assets) {
    Node* node = Instantiate(SceneOf(Game::Map), assets ? assets->hostagePrefab : ModelTemplate{}, spawn.pos, spawn.yaw,
                             ActorLayer);
    node->SetName("Hostage");
    node->AddComponent<CapsuleCollider>(0.3f, 1.2f, glm::vec3(0, 0.6f, 0));   // a hostage never walks
    auto* brain = node->AddComponent<HostageBrain>();
    brain->Setup(spawn);
    Game::Hostages.push_back(brain);
    return brain;
}

EnemyBrain* Spawner::SpawnReinforcement(const EnemySpawn& spawn, GameAssets* assets, glm::vec3 toward) {
    EnemyBrain* brain = SpawnEnemy(spawn, assets, static_cast<int>(Game::Enemies.size()));
    brain->Reinforce(toward);
    return brain;
}
