#pragma once
// Turns spawn records into live actors: the operator with his weapon, lights and laser, the
// hostiles with theirs, and the hostages. Each body gets its model, capsule, layer, character
// motor and behaviour, is registered in Game and handed its spawn record. The mission flow
// calls SpawnAll once at start; the reinforcement wave calls SpawnReinforcement. The lobby's
// operator display dresses and arms its figure with the same calls (OperatorFigure).
//
// A model template the asset record does not carry leaves an empty body node (with its
// capsule) and no motor.
#include <glm/vec3.hpp>

#include "game/core/GameAssets.h"
#include "game/core/Layers.h"
#include "game/world/MapRuntime.h"

class CharacterRig;
class Mesh;
class Round;
class Scene;
struct ItemDef;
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

    /// The stored profile's muzzle item is the suppressor.
    static bool OperatorSuppressed();
    /// Recolours the rig's body by `outfit` (a private copy the rig keeps); the copy, or null
    /// when the outfit keeps the model's colours.
    static Mesh* Dress(CharacterRig& rig, const GameAssets* assets, const ItemDef* outfit);
    /// The weapon template for a weapon item (its index is its gun kind) and a finish item.
    static const ModelTemplate* GunPrefab(const GameAssets* assets, const ItemDef* weapon, const ItemDef* finish);
    /// The carbine in `finish`, or the plain rifle when there is no such variant.
    static const ModelTemplate* FinishPrefab(const GameAssets* assets, const ItemDef* finish);
    /// Instantiates `weapon` under the character's node and hands its points to the rig;
    /// `clip`: draw it with the model's clip material (hostiles). The weapon's node, or null.
    static Node* AttachWeapon(CharacterRig& rig, const ModelTemplate* weapon, bool clip);
    /// A suppressor on the rig's muzzle, which moves to its end. Nothing without a muzzle.
    static void FitSuppressor(CharacterRig& rig);
    /// The shared suppressor mesh, built on first use and kept for the process.
    static const Mesh* SuppressorMesh();
    /// The contact shadow under a character.
    static Node* AddBlob(Node& parent, const GameAssets* assets, float size);

    /// The operator's figure without behaviour or lights (the lobby's display): the operator
    /// model at `position` turned by `yaw`, dressed in `outfit`, holding the weapon for `weapon`
    /// and `finish`, with the suppressor when `suppressed`. Its CharacterRig is on the returned node.
    static Node* OperatorFigure(Scene& scene, const GameAssets* assets, glm::vec3 position, float yaw,
                                const ItemDef* outfit, const ItemDef* finish, const ItemDef* weapon, bool suppressed);
};
