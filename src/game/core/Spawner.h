#pragma once
// Turns spawn records into live actors: the operator, the hostiles and the hostages. Each
// body gets its model, layer and behaviour, is registered in Game and handed its spawn
// record. The mission flow calls SpawnAll once at start; the reinforcement wave calls
// SpawnReinforcement.
//
// A model template the asset record does not carry yet leaves an empty body node (with its
// capsule); weapons, lights and the character motor join as their systems do.
#include <glm/vec3.hpp>

#include "game/core/GameAssets.h"
#include "game/core/Layers.h"
#include "game/world/MapRuntime.h"

class Round;
class Scene;
class EnemyBrain;
class HostageBrain;
class PlayerController;

class Spawner {
public:
    Spawner() = delete;

    static constexpr int OperatorLayer = Layers::Operator;
    static constexpr int ActorLayer = Layers::Actors;

    /// The operator, then the round's deployment of hostiles and hostages, in list order.
    static void SpawnAll(MapRuntime& map, GameAssets* assets, const Round& round);
    /// A hostile appended to Game::Enemies and sent towards `toward`.
    static EnemyBrain* SpawnReinforcement(const EnemySpawn& spawn, GameAssets* assets, glm::vec3 toward);

    static PlayerController* SpawnOperator(MapRuntime& map, GameAssets* assets);
    /// Named "Hostile" + index.
    static EnemyBrain* SpawnEnemy(const EnemySpawn& spawn, GameAssets* assets, int index);
    static HostageBrain* SpawnHostage(const HostageSpawn& spawn, GameAssets* assets);

    /// A body from `model` (an empty node without one) at `position`, turned by `yaw` degrees,
    /// on `layer`, with a character capsule of height 1.8 and `radius`, centred 0.92 up.
    static Node* Body(Scene& scene, const ModelTemplate& model, glm::vec3 position, float yaw, int layer, float radius);
};
