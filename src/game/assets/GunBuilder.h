#pragma once
// The guns, built with the mesh forge from boxes and tubes: the carbine (in any finish),
// the pistol, the pump shotgun, the SMG and the battle rifle the hostiles carry. Each model
// lies along +Z with +Y up, its origin at the top of the pistol grip; its template gives a
// node with the mesh, a WeaponModel with the hand and magazine points, and a "Muzzle" child at
// the barrel's end facing +Z.
#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "engine/render/Mesh.h"
#include "game/core/GameAssets.h"

class Material;

namespace GunBuilder {

enum class Kind : int32_t { Carbine = 0, Smg = 1, Shotgun = 2, Pistol = 3, BattleRifle = 4 };

/// A gun's mesh and its points.
struct Gun {
    std::unique_ptr<Mesh> mesh;
    glm::vec3 gripRight{0}, gripLeft{0}, magWell{0};
    glm::vec3 muzzle{0};   ///< the barrel's end
};

/// The carbine painted with a finish's three colours (receiver, furniture, metal details).
Gun Carbine(const std::array<uint32_t, 3>& finish, const std::string& name);
/// Any gun in its own colours (the carbine in the standard finish).
Gun Build(Kind kind);

/// A template that builds `gun`'s node (named `name`) drawn with `material`; `clip` becomes
/// the WeaponModel's clip material.
ModelTemplate Template(std::string name, const Gun& gun, Material* material, Material* clip);

}   // namespace GunBuilder
