// The spawner: actors dressed, armed, lit and bound to their motors; the hostile look and
// the reinforcement's name; which gun a loadout gets; the suppressor.
#include "game/core/Spawner.h"

#include <glm/geometric.hpp>

#include "MissionFixture.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/CharacterRig.h"
#include "game/actors/WeaponModel.h"
#include "game/progression/Catalog.h"

using Spawning = MissionFixture;

namespace {
/// A template that builds an empty node named `name`.
ModelTemplate Named(std::string name) {
    // The name is captured by value, since the template is called long after the argument is gone.
    return [name](Scene& scene) { return scene.CreateNode(name); };
}
}   // namespace

TEST_F(Spawning, TheMissionsActorsStandDressedArmedAndBoundToTheirMotors) {
    Start();
    PlayerController* player = Game::Player;
    ASSERT_NE(player, nullptr);
    Node& op = player->GetNode();
    EXPECT_EQ(op.Name(), "Operator");
    EXPECT_EQ(op.Layer(), Layers::Operator);
    ASSERT_TRUE(player->rig && player->motor);
    EXPECT_TRUE(player->motor->Ready());
    // The operator's own body casts no shadow, while the hostiles below do; the flat contact quad
    // marks where he stands instead.
    EXPECT_EQ(player->rig->skin->castShadows, false);
    EXPECT_TRUE(player->rig->skin->updateWhenOffscreen);
    ASSERT_NE(player->rig->weapon, nullptr);
    ASSERT_NE(player->rig->muzzle, nullptr);
    EXPECT_EQ(player->rig->weapon->Name(), "Carbine (finish.standard)") << "the equipped carbine in its finish";
    EXPECT_NE(player->rig->gripR, glm::vec3(0));
    ASSERT_NE(player->flashlight, nullptr);
    EXPECT_EQ(player->flashlight->GetNode().Name(), "Flashlight");
    // Hanging from the weapon makes the beam follow the gun and not the body.
    EXPECT_EQ(player->flashlight->GetNode().Parent(), player->rig->weapon);
    EXPECT_EQ(player->flashlight->type, LightType::Spot);
    EXPECT_FLOAT_EQ(player->flashlight->spotAngle, 86);
    ASSERT_NE(player->fillLight, nullptr);
    EXPECT_EQ(player->fillLight->GetNode().Name(), "Fill");
    EXPECT_EQ(op.Find("Suppressor"), nullptr);
    // The contact shadow lies flat just above the floor, 0.62 across.
    Node* blob = op.Find("Contact");
    ASSERT_NE(blob, nullptr);
    EXPECT_NEAR(blob->LocalPosition().y, 0.018f, 1e-6f);
    EXPECT_EQ(blob->LocalScale(), glm::vec3(0.62f, 0.62f, 1));
    EXPECT_NEAR(blob->Forward().y, -1, 1e-5f) << "the quad faces up";
    EXPECT_FALSE(blob->GetComponent<MeshRenderer>()->castShadows);

    // Without this the loop below would pass with no hostiles at all.
    ASSERT_FALSE(Game::Enemies.empty());
    for (size_t i = 0; i < Game::Enemies.size(); ++i) {
        EnemyBrain* e = Game::Enemies[i];
        EXPECT_EQ(e->GetNode().Name(), "Hostile" + std::to_string(i));
        ASSERT_TRUE(e->rig && e->motor);
        EXPECT_TRUE(e->motor->Ready());
        ASSERT_NE(e->rig->weapon, nullptr);
        auto* model = e->rig->weapon->GetComponent<WeaponModel>();
        EXPECT_EQ(e->rig->weapon->GetComponent<MeshRenderer>()->GetMaterial(), model->clipMaterial)
            << "hostile guns are drawn with the clip material";
        EXPECT_TRUE(e->rig->skin->castShadows);
        EXPECT_NE(e->GetNode().Find("Contact"), nullptr);
    }
    for (HostageBrain* h : Game::Hostages) {
        EXPECT_EQ(h->GetNode().Name(), "Hostage");
        ASSERT_TRUE(h->rig && h->motor);
        EXPECT_EQ(h->rig->weapon, nullptr);
        EXPECT_EQ(h->GetNode().Find("Contact"), nullptr) << "hostages get no contact shadow";
    }
    // Posed in the first frame: feet on the floor, head at an adult's height.
    Step();
    // Bone positions mean something only after a frame has posed the rig, hence the Step before
    // this.
    float head = player->rig->head->Position().y;
    EXPECT_GT(head, 1.45f);
    EXPECT_LT(head, 1.7f);
}

TEST_F(Spawning, AReinforcementIsNamedByItsPlaceInTheList) {
    Start();
    GameAssets assets;
    for (int i = 0; i < 5; ++i) assets.hostilePrefabs.push_back(Named("Look" + std::to_string(i)));
    EnemySpawn spawn;
    spawn.pos = map->playerSpawn;
    spawn.look = 7;
    // The index goes into the name only; 30 does not need to match a place in Game::Enemies.
    EnemyBrain* e = Spawner::SpawnEnemy(spawn, &assets, 30);
    EXPECT_EQ(e->GetNode().Name(), "Hostile30");
    EXPECT_EQ(e->rig, nullptr) << "a model without a rig gets no motor";
    EXPECT_EQ(e->motor, nullptr);

    // SpawnEnemy adds to this global list itself, so it is emptied to start the count below from
    // zero.
    Game::Enemies.clear();
    for (int i = 0; i < 9; ++i) Spawner::SpawnEnemy(spawn, &assets, i);
    // The name comes from the list's length before the newcomer is added: nine hostiles, 0 to 8,
    // make this one Hostile9.
    EnemyBrain* late = Spawner::SpawnReinforcement(spawn, &assets, map->playerSpawn);
    EXPECT_EQ(late->GetNode().Name(), "Hostile9");
    EXPECT_EQ(Game::Enemies.size(), 10u);
    EXPECT_EQ(Game::Enemies.back(), late);
}

TEST_F(Spawning, TheLookPicksTheModelByRemainderSoLook7Of5IsModel2) {
    Start();
    GameAssets assets;
    std::vector<std::string> built;
    for (int i = 0; i < 5; ++i)
        assets.hostilePrefabs.push_back([i, &built](Scene& scene) {
            // The nodes all get the same name, so each template records its own index when called;
            // `i` is copied and `built` is shared by reference.
            built.push_back("Look" + std::to_string(i));
            return scene.CreateNode("Look");
        });
    // 7 mod 5 is 2 and 5 mod 5 is 0. The remainder of -1 must come out as 4: plain % in C++ gives
    // -1, which would index before the start of the list.
    for (int look : {7, 2, 5, -1}) {
        EnemySpawn spawn;
        spawn.look = look;
        Spawner::SpawnEnemy(spawn, &assets, 0);
    }
    EXPECT_EQ(built, (std::vector<std::string>{"Look2", "Look2", "Look0", "Look4"}));
}

TEST_F(Spawning, GunsFollowTheWeaponItemAndTheCarbineFallsBackToThePlainRifle) {
    GameAssets a;
    a.rifle = Named("Rifle");
    a.smg = Named("Smg");
    a.pistol = Named("Pistol");
    a.enemyRifle = Named("Battle");
    // The finish chooses the slot: black is 1 and fde is 2, while gilded lies past these three
    // entries. An empty or absent slot falls back to the plain rifle.
    a.rifleFinishes = {Named("Standard"), Named("Black"), ModelTemplate{}};   // no FDE model
    auto gun = [](const char* id) { return Catalog::Item(id); };
    struct Case {
        const char* weapon;
        const char* finish;
        const ModelTemplate* expected;
    };
    const Case cases[] = {
        {"gun.carbine", "finish.black", &a.rifleFinishes[1]},
        {"gun.carbine", "finish.fde", &a.rifle},      // an empty entry
        {"gun.carbine", "finish.gilded", &a.rifle},   // past the list
        {"gun.carbine", nullptr, &a.rifle},
        {nullptr, "finish.black", &a.rifleFinishes[1]},
        {"gun.smg", "finish.black", &a.smg},
        {"gun.pistol", nullptr, &a.pistol},
        {"gun.battle", nullptr, &a.enemyRifle},
        {"gun.shotgun", "finish.black", &a.rifleFinishes[1]},   // no shotgun model: the carbine
    };
    // GunPrefab returns a pointer into the assets, so addresses are compared and no model is
    // built. The result is valid only as long as the assets are.
    for (const Case& c : cases)
        EXPECT_EQ(Spawner::GunPrefab(&a, c.weapon ? gun(c.weapon) : nullptr, c.finish ? gun(c.finish) : nullptr),
                  c.expected)
            << (c.weapon ? c.weapon : "none") << " / " << (c.finish ? c.finish : "none");
    // Without assets there is nothing to point into, so the answer is null even for a known gun.
    EXPECT_EQ(Spawner::GunPrefab(nullptr, gun("gun.smg"), nullptr), nullptr);
}

TEST_F(Spawning, TheSuppressorMovesTheMuzzleToItsEndAndItsMeshIsBuiltOnce) {
    // Set before Start, because the suppressor is fitted while the operator is being spawned.
    Profile::Data().muzzle = "muzzle.suppressor";
    ASSERT_TRUE(Spawner::OperatorSuppressed());
    Start();
    CharacterRig* rig = Game::Player->rig;
    ASSERT_TRUE(rig && rig->muzzle);
    Node* can = rig->weapon->Find("Suppressor");
    ASSERT_NE(can, nullptr);
    const Mesh* mesh = can->GetComponent<MeshRenderer>()->mesh;
    // SuppressorMesh hands out the same mesh on each call, so fitted weapons point at it and do
    // not own a copy.
    EXPECT_EQ(mesh, Spawner::SuppressorMesh());
    EXPECT_EQ(mesh->name, "Suppressor");
    EXPECT_GT(mesh->TriangleCount(), 50);
    // The suppressor borrows the weapon's materials and so matches its finish.
    EXPECT_EQ(can->GetComponent<MeshRenderer>()->materials, rig->weapon->GetComponent<MeshRenderer>()->materials);
    // On the bare weapon the muzzle sat where the suppressor starts, 0.17 short of where it is now.
    glm::vec3 start = can->LocalPosition();
    glm::vec3 now = rig->muzzle->LocalPosition();
    // The length and the z difference are both 0.17, so the muzzle moved straight forward with no
    // shift to the side.
    EXPECT_NEAR(glm::length(now - start), 0.17f, 1e-5f);
    EXPECT_NEAR((now - start).z, 0.17f, 1e-5f);

    // Another fitting shares the mesh; a weapon without a muzzle gets nothing.
    CharacterRig other;
    // This rig has neither weapon nor muzzle; the call must return without touching them.
    Spawner::FitSuppressor(other);
    // Null outfit, finish and gun are allowed; the last argument asks for the suppressor.
    Node* second = Spawner::OperatorFigure(scene, Game::Assets, {4, 0, 4}, 0, nullptr, nullptr, nullptr, true);
    // A deep search is needed because the suppressor hangs from the weapon, below the figure's
    // root.
    Node* secondCan = second->FindDeep("Suppressor");
    ASSERT_NE(secondCan, nullptr);
    EXPECT_EQ(secondCan->GetComponent<MeshRenderer>()->mesh, mesh);
}

TEST_F(Spawning, TheLobbyFigureWearsTheOutfitAndCarriesTheChosenGun) {
    Start();
    Node* fig = Spawner::OperatorFigure(scene, Game::Assets, {2, 0, 2}, 90, Catalog::Item("outfit.vanguard"),
                                        Catalog::Item("finish.gilded"), Catalog::Item("gun.carbine"), false);
    auto* rig = fig->GetComponent<CharacterRig>();
    ASSERT_NE(rig, nullptr);
    // The outfit's colours go into a copy owned by this figure's rig, so the model shared with
    // other figures keeps its own. The skin holds only a plain pointer to it, so the copy has to
    // live as long as the skin draws it.
    ASSERT_NE(rig->ownedMesh, nullptr) << "a recoloured copy for the outfit";
    EXPECT_EQ(rig->skin->sharedMesh, rig->ownedMesh.get());
    ASSERT_NE(rig->weapon, nullptr);
    EXPECT_EQ(rig->weapon->Name(), "Carbine (finish.gilded)");
    EXPECT_EQ(rig->weapon->GetComponent<MeshRenderer>()->GetMaterial(),
              rig->weapon->GetComponent<MeshRenderer>()->materials[0]);
    // The night outfit needs no recolouring, so no copy is made. The pistol's name carries no
    // finish, unlike the carbine's.
    Node* plain = Spawner::OperatorFigure(scene, Game::Assets, {3, 0, 2}, 90, Catalog::Item("outfit.night"), nullptr,
                                          Catalog::Item("gun.pistol"), false);
    EXPECT_EQ(plain->GetComponent<CharacterRig>()->ownedMesh, nullptr) << "the default outfit keeps the model";
    EXPECT_EQ(plain->GetComponent<CharacterRig>()->weapon->Name(), "Pistol");
}
