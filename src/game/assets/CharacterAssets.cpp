/*
 * Build makes the shared materials, then turns each figure and gun into a template that the asset
 * record holds and the spawner can call later. The templates refer to meshes and materials by
 * plain pointer, so everything they draw with is first handed to one process-wide store that owns
 * it. Two textures, the contact shadow and the weapon light's pattern, are computed pixel by
 * pixel. The quad, shadow and light pattern are made only where the record has none yet, while the
 * models are replaced on each call.
 */
#include "game/assets/CharacterAssets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "game/assets/FigureBuilder.h"
#include "game/assets/Figures.h"
#include "game/assets/GunBuilder.h"
#include "game/core/GameAssets.h"
#include "game/progression/Catalog.h"

namespace {
// What the templates draw with; it lives as long as the process, like the record.
struct Store {
    // Each object has its own allocation, so the plain pointers that Keep returns stay valid when
    // the vectors grow.
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<Texture>> textures;
    Mesh* Keep(std::unique_ptr<Mesh> m) { return meshes.emplace_back(std::move(m)).get(); }
    Material* Keep(std::unique_ptr<Material> m) { return materials.emplace_back(std::move(m)).get(); }
    Texture* Keep(std::unique_ptr<Texture> t) { return textures.emplace_back(std::move(t)).get(); }
};
// The store is created on first use. Nothing is removed from it, so templates from an earlier
// Build keep their meshes and materials.
Store& Kept() {
    static Store store;
    return store;
}

ModelTemplate Figure(Figures::Built built, Material* material) {
    // Only the mesh is moved out; the name is still intact for the next line. The mesh keeps its
    // address under its new owner.
    const Mesh* mesh = Kept().Keep(std::move(built.mesh));
    return FigureBuilder::Template(built.name, mesh, material);
}

/// A 1 × 1 quad in the XY plane facing −Z, white.
std::unique_ptr<Mesh> Quad() {
    auto mesh = std::make_unique<Mesh>("Quad");
    const glm::vec3 v[] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const glm::vec3 n[] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const glm::vec2 uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Color32 c[] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    // The winding agrees with the normals: for 0, 2, 1 the cross product of the edges (1, 1, 0)
    // and (1, 0, 0) points along −Z. Swapping two indices would turn the face away from its
    // normals.
    const uint32_t tri[] = {0, 2, 1, 0, 3, 2};
    mesh->SetVertices(v);
    mesh->SetNormals(n);
    mesh->SetUvs(0, uv);
    mesh->SetColors(c);
    mesh->SetTriangles(std::span<const uint32_t>(tri));
    mesh->RecalculateBounds();
    return mesh;
}

/// The soft dark pool under a character: darkest in the middle, gone at the rim.
std::unique_ptr<Texture> ContactShadow() {
    const int n = 64;
    auto t = std::make_unique<Texture>(n, n, TextureFormat::RGBA8, true, "Contact");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Sampling at pixel centres keeps the disc symmetric: columns 0 and 63 land at −0.984
            // and +0.984.
            float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp(1 - r, 0.0f, 1.0f);
            // The pixels are black and only alpha varies, along a smoothstep curve that is flat at
            // the centre and at the rim. Halfway out a is 0.5 and alpha 128; in the corners r
            // exceeds 1 and the clamp gives 0.
            t->SetPixel(x, y, {0, 0, 0, static_cast<uint8_t>(std::lround(a * a * (3 - 2 * a) * 255))});
        }
    t->wrap = WrapMode::Clamp;
    t->Apply();
    return t;
}

/// The weapon light's pattern: a bright centre, a soft ring round it, a dim falloff to the rim.
std::unique_ptr<Texture> FlashlightCookie() {
    const int n = 128;
    auto t = std::make_unique<Texture>(n, n, TextureFormat::RGBA8, true, "FlashlightCookie");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float hot = std::exp(-r * r * 18.0f);
            float ring = 0.22f * std::exp(-(r - 0.42f) * (r - 0.42f) * 90.0f);
            // The spill stays at its full 0.38 out to r = 0.375, then falls in a straight line to
            // zero at r = 1.
            float spill = 0.38f * std::clamp((1 - r) * 1.6f, 0.0f, 1.0f);
            // The sum must be clamped before it becomes a byte, since the centre reaches about
            // 1.38. On the ring at r = 0.42 the parts are 0.042, 0.22 and 0.353, which gives 157.
            auto v = static_cast<uint8_t>(std::lround(std::clamp(hot + ring + spill, 0.0f, 1.0f) * 255));
            t->SetPixel(x, y, {v, v, v, 255});
        }
    t->wrap = WrapMode::Clamp;
    t->Apply();
    return t;
}

ModelTemplate Weapon(const std::string& name, GunBuilder::Gun gun, Material* material, Material* clip) {
    // The template is made while the gun still holds its mesh; the store takes ownership
    // afterwards, and the move leaves the mesh at the same address.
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
    // The slots are copied out before the operator is moved into Figure on the next line.
    a.operatorSlots = op.slots;
    a.operatorPrefab = Figure(std::move(op), skin);
    a.hostilePrefabs.clear();
    for (int look = 0; look < Figures::HostileLooks; ++look)
        a.hostilePrefabs.push_back(Figure(Figures::Hostile(look), skin));
    a.hostagePrefab = Figure(Figures::Hostage(), skin);

    // The carbine in each finish, by the finish's index.
    a.rifleFinishes.clear();
    for (const ItemDef* finish : Catalog::OfKind(ItemKind::Finish)) {
        // Three colours are read below, so a finish with fewer is skipped, as is one with a
        // negative index.
        if (finish->index < 0 || finish->colors.size() < 3) continue;
        auto index = static_cast<size_t>(finish->index);
        // Finishes may come in any order: index 4 arriving first makes five entries, and 0 to 3
        // hold default templates until their own finish is reached. With a repeated index the
        // later finish wins.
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

    // What the spawner puts under and on a character: the contact shadow and the weapon
    // light's pattern (left to any other builder that fills them first).
    if (!a.quadMesh) a.quadMesh = store.Keep(Quad());
    // The shadow texture is made together with its material, so a material already in the record
    // keeps whatever texture it has.
    if (!a.blobMaterial) {
        a.blobMaterial = store.Keep(std::make_unique<Material>(Shader::Find("particle"), "Contact"));
        a.blobMaterial->SetTexture("_MainTex", store.Keep(ContactShadow()));
        a.blobMaterial->SetColor("_BaseColor", {1, 1, 1, 0.55f});
    }
    if (!a.flashlightCookie) a.flashlightCookie = store.Keep(FlashlightCookie());
}
