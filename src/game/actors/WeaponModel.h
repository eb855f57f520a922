#pragma once
// The hand and magazine points of a weapon model, in the model's own space (+Z along the
// barrel, +Y up). The spawner copies them into the rig of whoever holds the weapon.
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

class Material;

class WeaponModel final : public Component {
public:
    glm::vec3 gripRight{0};             ///< where the right wrist sits on the grip
    glm::vec3 gripLeft{0};              ///< where the left wrist sits on the fore-end
    glm::vec3 magWell{0};               ///< where a magazine goes in
    Material* clipMaterial = nullptr;   ///< what a hostile's copy is drawn with; null: the model's own
};
