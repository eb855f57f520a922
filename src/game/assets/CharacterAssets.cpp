#include "game/assets/CharacterAssets.h"

#include <array>
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "game/assets/FigureBuilder.h"
#include "game/assets/Figures.h"
#include "game/assets/GunBuilder.h"
#include "game/core/GameAssets.h"
#include "game/progression/Catalog.h"

namespace {
// What the templates draw with; it lives as long as the process, like the record.
struct Store {
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<Material>> materials;
    const Mesh* Keep(std::unique_ptr<Mesh> m) { return meshes.emplace_back(std::move(m)).get(); }
    Material* Keep(std::unique_ptr<Material> m) { return materials.emplace_back(std::move(m)).get(); }
};
Store& Kept() {
    static Store store;
    return store;
}

ModelTemplate Figure(Figures::Built built, Material* material) {
    const Mesh* mesh = Kept().Keep(std::move(built.mesh));
    return FigureBuilder::Template(built.name, mesh, material);
}

ModelTemplate Weapon(const std::string& name, GunBuilder::Gun gun, Material* material, Material* clip) {
    ModelTemplate t = GunBuilder::Template(name, gun, material, clip);
    Kept().Keep(std::move(gun.mesh));
    return t;
}
}   // namespace

void CharacterAssets::Build(GameAssets& a) {
    Store& store = Kept();
    Shader* lit = Shader::Find("lit");
    Material* skin = store.Keep(std::make_unique<Material>(lit, "Character"));
    skin->SetFloat("_Smoothness", 0.16f);
    Material* metal = store.Keep(std::make_unique<Material>(lit, "Weapon"));
    metal->SetFloat("_Smoothness", 0.42f);
    Material* clip = store.Keep(std::make_unique<Material>(lit, "WeaponClip"));
    clip->SetFloat("_Smoothness", 0.42f);

    Figures::Built op = Figures::Operator();
    a.operatorSlots = op.slots;
    a.operatorPrefab = Figure(std::move(op), skin);
    a.hostilePrefabs.clear();
    for (int look = 0; look < Figures::HostileLooks; ++look)
        a.hostilePrefabs.push_back(Figure(Figures::Hostile(look), skin));
    a.hostagePrefab = Figure(Figures::Hostage(), skin);

    // The carbine in each finish, by the finish's index.
    a.rifleFinishes.clear();
    for (const ItemDef* finish : Catalog::OfKind(ItemKind::Finish)) {
        if (finish->index < 0 || finish->colors.size() < 3) continue;
        auto index = static_cast<size_t>(finish->index);
        if (a.rifleFinishes.size() <= index) a.rifleFinishes.resize(index + 1);
        std::string name = "Carbine (" + finish->id + ")";
        std::array<uint32_t, 3> colours{finish->colors[0], finish->colors[1], finish->colors[2]};
        a.rifleFinishes[index] = Weapon(name, GunBuilder::Carbine(colours, name), metal, clip);
    }
    a.rifle = Weapon("Carbine", GunBuilder::Build(GunBuilder::Kind::Carbine), metal, clip);
    a.smg = Weapon("Smg", GunBuilder::Build(GunBuilder::Kind::Smg), metal, clip);
    a.shotgun = Weapon("Shotgun", GunBuilder::Build(GunBuilder::Kind::Shotgun), metal, clip);
    a.pistol = Weapon("Pistol", GunBuilder::Build(GunBuilder::Kind::Pistol), metal, clip);
    a.enemyRifle = Weapon("BattleRifle", GunBuilder::Build(GunBuilder::Kind::BattleRifle), metal, clip);
}
