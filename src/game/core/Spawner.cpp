/*
 * Builds each character in stages: instantiate the model and set its layer, find the rig on it,
 * hang the weapon and its extras on the rig, then add the motor and the behaviour and hand over
 * the spawn data. The order matters, because later stages use what earlier ones left in the rig:
 * the suppressor needs the muzzle that AttachWeapon found. Finished actors are registered in Game,
 * where the length of the hostile list also numbers reinforcements. A missing asset or rig
 * shortens the chain instead of stopping it, so behaviours can receive a null rig or motor.
 */
#include "game/core/Spawner.h"

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/Forge.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CharacterRig.h"
#include "game/actors/EnemyBrain.h"
#include "game/actors/HostageBrain.h"
#include "game/actors/OperatorPaint.h"
#include "game/actors/PlayerController.h"
#include "game/actors/WeaponModel.h"
#include "game/core/Deployment.h"
#include "game/core/Game.h"
#include "game/core/Round.h"
#include "game/presentation/LaserSight.h"
#include "game/progression/Catalog.h"
#include "game/progression/Profile.h"

namespace {
std::unique_ptr<Mesh> suppressorMesh;   // built on first use, kept for the process

// Prefers the scene that holds the map, so actors land beside it even when another scene is
// active. The fallback covers a null map or one without a node, and needs an active scene because
// the result is a reference.
Scene& SceneOf(const MapRuntime* map) {
    if (map && map->NodePtr() && map->GetNode().GetScene()) return *map->GetNode().GetScene();
    return *SceneManager::Active();
}

// An empty template and one that returns null both end in a bare node. The layer is set once the
// model's children exist; nodes attached later are not covered by it.
Node* Instantiate(Scene& scene, const ModelTemplate& model, glm::vec3 position, float yaw, int layer) {
    Node* node = model ? model(scene) : nullptr;
    if (!node) node = scene.CreateNode("Body");
    node->SetPositionAndRotation(position, glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    node->SetLayerRecursive(layer);
    return node;
}

/// A motor bound to the body's rig, aimed along `yaw`; null when the body has no complete rig.
CharacterMotor* AddMotor(Node& node, CharacterRig* rig, float yaw) {
    if (!rig || !rig->Complete()) return nullptr;
    auto* motor = node.AddComponent<CharacterMotor>();
    motor->AimYaw = yaw;
    motor->Bind(rig);
    return motor;
}

// Null without a weapon or without a mesh renderer under it, so callers test the result.
MeshRenderer* WeaponRenderer(const CharacterRig& rig) {
    return rig.weapon ? rig.weapon->GetComponentInChildren<MeshRenderer>() : nullptr;
}
}   // namespace

Node* Spawner::Body(Scene& scene, const ModelTemplate& model, glm::vec3 position, float yaw, int layer, float radius) {
    Node* node = Instantiate(scene, model, position, yaw, layer);
    // Height comes before radius here. Half of 1.8 is 0.9, so a centre at 0.92 leaves the
    // capsule's foot 0.02 above the node's origin, equal to skinWidth below; change these numbers
    // together.
    auto* capsule = node->AddComponent<CharacterController>(1.8f, radius, glm::vec3(0, 0.92f, 0));
    capsule->slopeLimit = 10;
    capsule->stepOffset = 0.05f;
    capsule->skinWidth = 0.02f;
    capsule->minMoveDistance = 0;
    return node;
}

// The operator comes first, so Game::Player is set before the hostiles and hostages are set up.
void Spawner::SpawnAll(MapRuntime& map, GameAssets* assets, const Round& round) {
    SpawnOperator(map, assets);
    std::vector<EnemySpawn> enemies;
    std::vector<HostageSpawn> hostages;
    Deployment::Build(map, round, enemies, hostages);
    for (size_t i = 0; i < enemies.size(); ++i) SpawnEnemy(enemies[i], assets, static_cast<int>(i));
    for (const auto& h : hostages) SpawnHostage(h, assets);
}

// ---- the operator --------------------------------------------------------------------------

PlayerController* Spawner::SpawnOperator(MapRuntime& map, GameAssets* assets) {
    Node* node = Body(SceneOf(&map), assets ? assets->operatorPrefab : ModelTemplate{}, map.playerSpawn, map.playerYaw,
                      OperatorLayer, 0.27f);
    node->SetName("Operator");
    // Null on a bare body. Clothing, weapon, motor and flashlight are then skipped, while the
    // player component, fill light and contact shadow are still added.
    auto* rig = node->GetComponent<CharacterRig>();
    if (rig) {
        Dress(*rig, assets, &Profile::EquippedItem(ItemKind::Outfit));
        if (rig->skin) {
            rig->skin->updateWhenOffscreen = true;
            rig->skin->castShadows = false;
        }
        // The weapon goes on before AddMotor, so the rig already carries the gun's grips, magazine
        // well and muzzle when the motor binds to it.
        AttachWeapon(
            *rig, GunPrefab(assets, &Profile::EquippedItem(ItemKind::Weapon), &Profile::EquippedItem(ItemKind::Finish)),
            false);
        // Must precede FitSuppressor, which copies this flag; in the other order the suppressor
        // would take the gun's earlier setting.
        if (MeshRenderer* w = WeaponRenderer(*rig)) w->castShadows = false;
        if (OperatorSuppressed()) FitSuppressor(*rig);
    }
    CharacterMotor* motor = AddMotor(*node, rig, map.playerYaw);
    auto* player = node->AddComponent<PlayerController>();
    player->rig = rig;
    player->motor = motor;

    // The light hangs on the weapon and therefore follows its aim. Without a weapon there is
    // neither flashlight nor beam.
    if (rig && rig->weapon) {
        Node* torch = node->GetScene()->CreateNode("Flashlight", rig->weapon);
        torch->SetLocalPosition({0, 0.035f, 0.36f});
        auto* spot = torch->AddComponent<Light>();
        spot->type = LightType::Spot;
        spot->color = {1, 0.955f, 0.86f, 1};
        spot->range = 19;
        spot->spotAngle = 86;
        spot->innerSpotAngle = 34;
        spot->intensity = 30;
        // This light casts shadows and sits on the gun; body, gun and suppressor have theirs
        // turned off, so they do not block its cone.
        spot->shadows = LightShadows::Soft;
        spot->shadowStrength = 0.96f;
        spot->shadowNearPlane = 0.12f;
        spot->shadowBias = 0.03f;
        spot->shadowNormalBias = 0.3f;
        spot->cookie = assets ? assets->flashlightCookie : nullptr;
        player->flashlight = spot;
        if (assets && assets->beamMesh && assets->beam) {
            Node* beam = node->GetScene()->CreateNode("Beam", torch);
            auto* r = beam->AddComponent<MeshRenderer>();
            r->mesh = assets->beamMesh;
            r->SetMaterial(assets->beam);
            r->castShadows = false;
            r->receiveShadows = false;
            player->beam = beam;
        }
    }
    // Attached to the body, not the gun, so it exists for an unarmed operator too. At 1.9 up it
    // sits just above the capsule's top, 0.92 + 0.9 = 1.82.
    Node* fillNode = node->GetScene()->CreateNode("Fill", node);
    fillNode->SetLocalPosition({0, 1.9f, 0.7f});
    auto* fill = fillNode->AddComponent<Light>();
    fill->type = LightType::Point;
    fill->color = {0.8f, 0.86f, 1, 1};
    fill->range = 3.6f;
    fill->intensity = 0.42f;
    fill->shadows = LightShadows::None;
    player->fillLight = fill;

    AddBlob(*node, assets, 0.62f);
    // Init runs once rig, motor and lights are assigned, the laser is attached to an initialised
    // player, and Game::Player is published last.
    player->Init(map.playerYaw);
    LaserSight::Attach(*player, assets);
    Game::Player = player;
    return player;
}

// ---- hostiles and hostages -----------------------------------------------------------------

EnemyBrain* Spawner::SpawnEnemy(const EnemySpawn& spawn, GameAssets* assets, int index) {
    ModelTemplate model;
    if (assets && !assets->hostilePrefabs.empty()) {
        auto count = static_cast<int32_t>(assets->hostilePrefabs.size());
        // Wraps any look number into the list, negatives included. With 3 prefabs, look 7 gives 1,
        // and look -1 gives -1 % 3 = -1, then +3 = 2. The count is made signed first, because an
        // unsigned one would spoil the negative case.
        model = assets->hostilePrefabs[static_cast<size_t>(((spawn.look % count) + count) % count)];
    }
    Node* node = Body(SceneOf(Game::Map), model, spawn.pos, spawn.yaw, ActorLayer, 0.3f);
    node->SetName("Hostile" + std::to_string(index));
    auto* rig = node->GetComponent<CharacterRig>();
    if (rig) {
        if (rig->skin) {
            rig->skin->updateWhenOffscreen = true;
            rig->skin->castShadows = true;
        }
        const ModelTemplate* gun = nullptr;
        if (assets) {
            // Every kind other than Pistol and Shotgun gets the enemy rifle. The pointer may lead
            // to an empty template, in which case AttachWeapon leaves the hostile unarmed.
            gun = spawn.kind == EnemyKind::Pistol    ? &assets->pistol
                  : spawn.kind == EnemyKind::Shotgun ? &assets->shotgun
                                                     : &assets->enemyRifle;
        }
        AttachWeapon(*rig, gun, true);
    }
    CharacterMotor* motor = AddMotor(*node, rig, spawn.yaw);
    auto* brain = node->AddComponent<EnemyBrain>();
    brain->rig = rig;
    brain->motor = motor;
    AddBlob(*node, assets, 0.62f);
    // Setup needs rig and motor assigned beforehand, and the brain joins the list only after it,
    // so the list holds hostiles that have their spawn data.
    brain->Setup(spawn);
    Game::Enemies.push_back(brain);
    return brain;
}

// Goes through Instantiate rather than Body, so a hostage has no character controller, and it gets
// no weapon or contact shadow either.
HostageBrain* Spawner::SpawnHostage(const HostageSpawn& spawn, GameAssets* assets) {
    Node* node = Instantiate(SceneOf(Game::Map), assets ? assets->hostagePrefab : ModelTemplate{}, spawn.pos, spawn.yaw,
                             ActorLayer);
    node->SetName("Hostage");
    // Radius comes before height here, the reverse of the controller in Body. A height of 1.2
    // centred at 0.6 reaches from the node's origin to 1.2 up.
    node->AddComponent<CapsuleCollider>(0.3f, 1.2f, glm::vec3(0, 0.6f, 0));   // a hostage never walks
    auto* rig = node->GetComponent<CharacterRig>();
    if (rig && rig->skin) rig->skin->updateWhenOffscreen = true;
    CharacterMotor* motor = AddMotor(*node, rig, spawn.yaw);
    auto* brain = node->AddComponent<HostageBrain>();
    brain->rig = rig;
    brain->motor = motor;
    brain->Setup(spawn);
    Game::Hostages.push_back(brain);
    return brain;
}

EnemyBrain* Spawner::SpawnReinforcement(const EnemySpawn& spawn, GameAssets* assets, glm::vec3 toward) {
    // The size is read before SpawnEnemy appends, so with 6 hostiles listed (Hostile0 to Hostile5)
    // the new one is Hostile6. Names stay distinct only while entries are not removed from the
    // list.
    EnemyBrain* brain = SpawnEnemy(spawn, assets, static_cast<int>(Game::Enemies.size()));
    brain->Reinforce(toward);
    return brain;
}

// ---- dress and weapons ---------------------------------------------------------------------

bool Spawner::OperatorSuppressed() { return Profile::Data().muzzle == "muzzle.suppressor"; }

// The rig owns the recoloured mesh, so the returned pointer is valid only while the rig keeps it.
// With no copy made, ownedMesh is left as it was.
Mesh* Spawner::Dress(CharacterRig& rig, const GameAssets* assets, const ItemDef* outfit) {
    if (!assets) return nullptr;
    auto copy = OperatorPaint::Apply(rig.skin, assets->operatorSlots, outfit);
    if (!copy) return nullptr;
    rig.ownedMesh = std::move(copy);
    return rig.ownedMesh.get();
}

// A null finish, an index outside the list and an empty variant all lead to the plain rifle. That
// template may itself be empty, which AttachWeapon accepts.
const ModelTemplate* Spawner::FinishPrefab(const GameAssets* assets, const ItemDef* finish) {
    if (!assets) return nullptr;
    if (finish && finish->index >= 0 && static_cast<size_t>(finish->index) < assets->rifleFinishes.size() &&
        assets->rifleFinishes[static_cast<size_t>(finish->index)])
        return &assets->rifleFinishes[static_cast<size_t>(finish->index)];
    return &assets->rifle;
}

// The finish matters only for the carbine, which is also the choice for a null weapon or an
// unlisted index. A listed gun whose template is empty falls back to the same path, so a gap in
// the assets still arms the character.
const ModelTemplate* Spawner::GunPrefab(const GameAssets* assets, const ItemDef* weapon, const ItemDef* finish) {
    if (!assets) return nullptr;
    const ModelTemplate* chosen = nullptr;
    switch (weapon ? static_cast<GunKind>(weapon->index) : GunKind::Carbine) {
    case GunKind::Smg: chosen = &assets->smg; break;
    case GunKind::Shotgun: chosen = &assets->shotgun; break;
    case GunKind::Pistol: chosen = &assets->pistol; break;
    case GunKind::BattleRifle: chosen = &assets->enemyRifle; break;
    default: break;
    }
    if (chosen && *chosen) return chosen;
    return FinishPrefab(assets, finish);
}

Node* Spawner::AttachWeapon(CharacterRig& rig, const ModelTemplate* weapon, bool clip) {
    if (!weapon || !*weapon) return nullptr;
    Node* node = (*weapon)(*rig.GetNode().GetScene());
    if (!node) return nullptr;
    node->SetParent(&rig.GetNode(), false);
    // The body's recursive layer was set before the gun existed, so the gun needs its own pass.
    node->SetLayerRecursive(rig.GetNode().Layer());
    rig.weapon = node;
    rig.muzzle = node->FindDeep("Muzzle");
    // Without a WeaponModel the gun is still attached, but the rig's grips and magazine well keep
    // their previous values.
    if (auto* model = node->GetComponent<WeaponModel>()) {
        rig.gripR = model->gripRight;
        rig.gripL = model->gripLeft;
        rig.magWell = model->magWell;
        if (clip && model->clipMaterial) {
            std::vector<MeshRenderer*> renderers;
            node->GetComponentsInChildren(renderers);
            for (MeshRenderer* r : renderers) r->SetMaterial(model->clipMaterial);
        }
    }
    return node;
}

// The tube runs from the origin along +Z for 0.17, the distance FitSuppressor moves the muzzle;
// keep the two equal.
const Mesh* Spawner::SuppressorMesh() {
    if (suppressorMesh) return suppressorMesh.get();
    Forge f;
    f.Slot = -1;
    f.Tint({28, 29, 32, 0}).Cylinder({0, 0, 0}, {0, 0, 0.17f}, 0.021f, 0.021f, 14, true, true);
    f.Tint({48, 50, 58, 0});
    f.Cylinder({0, 0, -0.014f}, {0, 0, 0.01f}, 0.016f, 0.016f, 10, true, true);
    // The front ring is 0.0005 wider than the tube and ends 0.004 beyond it, so their surfaces do
    // not coincide and flicker.
    f.Cylinder({0, 0, 0.16f}, {0, 0, 0.174f}, 0.0215f, 0.0215f, 14, true, true);
    suppressorMesh = f.ToMesh("Suppressor", true);
    return suppressorMesh.get();
}

// Needs AttachWeapon to have filled rig.muzzle. The suppressor becomes a sibling of the muzzle and
// takes its pose before the muzzle moves; as a child it would be carried forward too.
void Spawner::FitSuppressor(CharacterRig& rig) {
    Node* muzzle = rig.muzzle;
    if (!muzzle) return;
    Node* parent = muzzle->Parent();
    Node* can = rig.GetNode().GetScene()->CreateNode("Suppressor", parent);
    can->SetLocalPosition(muzzle->LocalPosition());
    can->SetLocalRotation(muzzle->LocalRotation());
    can->SetLayer(muzzle->Layer());
    auto* r = can->AddComponent<MeshRenderer>();
    r->mesh = SuppressorMesh();
    if (MeshRenderer* w = WeaponRenderer(rig)) {
        r->materials = w->materials;
        r->castShadows = w->castShadows;
    }
    // The offset is rotated into the parent's space, so the muzzle advances along its own +Z
    // whatever its rotation. Each call adds another 0.17, so fit a weapon once.
    muzzle->SetLocalPosition(muzzle->LocalPosition() + muzzle->LocalRotation() * glm::vec3(0, 0, 0.17f));
}

Node* Spawner::AddBlob(Node& parent, const GameAssets* assets, float size) {
    if (!assets || !assets->quadMesh || !assets->blobMaterial) return nullptr;
    Node* blob = parent.GetScene()->CreateNode("Contact", &parent);
    // Raised slightly so the quad does not fight with the floor for depth; the quarter turn about
    // X lays it flat.
    blob->SetLocalPosition({0, 0.018f, 0});
    blob->SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    blob->SetLocalScale({size, size, 1});
    auto* r = blob->AddComponent<MeshRenderer>();
    r->mesh = assets->quadMesh;
    r->SetMaterial(assets->blobMaterial);
    r->castShadows = false;
    r->receiveShadows = false;
    return blob;
}

// Uses Instantiate on layer 0, so the figure has no capsule or motor and is not registered in
// Game. What it wears comes from the arguments, not the stored profile, so a display can show
// items that are not equipped. Without a rig the bare node is returned.
Node* Spawner::OperatorFigure(Scene& scene, const GameAssets* assets, glm::vec3 position, float yaw,
                              const ItemDef* outfit, const ItemDef* finish, const ItemDef* weapon, bool suppressed) {
    Node* node = Instantiate(scene, assets ? assets->operatorPrefab : ModelTemplate{}, position, yaw, 0);
    node->SetName("Operator");
    auto* rig = node->GetComponent<CharacterRig>();
    if (!rig) return node;
    Dress(*rig, assets, outfit);
    if (rig->skin) rig->skin->updateWhenOffscreen = true;
    AttachWeapon(*rig, GunPrefab(assets, weapon, finish), false);
    if (suppressed) FitSuppressor(*rig);
    return node;
}
