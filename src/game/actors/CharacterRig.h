#pragma once
// The bones of one character figure and what it holds. The figure builder fills it when a
// figure is instantiated; the spawner adds the weapon. Limb bones hang along their own −Y
// with +Z in front; the bind pose is the figure standing with its arms at its sides.
#include <array>
#include <glm/vec3.hpp>
#include <memory>

#include "engine/scene/Component.h"

class Mesh;
class SkinnedMeshRenderer;

class CharacterRig final : public Component {
public:
    static constexpr int BoneCount = 17;
    /// Bone names in skinning order; the figure's bone nodes carry these names.
    static constexpr std::array<const char*, BoneCount> BoneNames{
        "Hips",  "Spine", "Chest",  "Neck",  "Head",  "ArmL",   "ForeL", "HandL", "ArmR",
        "ForeR", "HandR", "ThighL", "ShinL", "FootL", "ThighR", "ShinR", "FootR"};

    CharacterRig();
    ~CharacterRig() override;

    /// The bones in skinning order (the order of BoneNames); null where one is missing.
    std::array<Node*, BoneCount> Bones() const;
    /// Every bone is set.
    bool Complete() const;
    /// Fills the bone references from the named nodes under this rig's node.
    void FindBones();

    // bones
    Node* hips = nullptr;
    Node* spine = nullptr;
    Node* chest = nullptr;
    Node* neck = nullptr;
    Node* head = nullptr;
    Node* armL = nullptr;
    Node* foreL = nullptr;
    Node* handL = nullptr;
    Node* armR = nullptr;
    Node* foreR = nullptr;
    Node* handR = nullptr;
    Node* thighL = nullptr;
    Node* shinL = nullptr;
    Node* footL = nullptr;
    Node* thighR = nullptr;
    Node* shinR = nullptr;
    Node* footR = nullptr;
    SkinnedMeshRenderer* skin = nullptr;   ///< the body's skinned renderer
    // what it holds
    Node* weapon = nullptr;            ///< the attached weapon's node; null: empty-handed
    Node* muzzle = nullptr;            ///< the weapon's child "Muzzle"
    glm::vec3 gripR{0};                ///< right-hand grip, weapon space
    glm::vec3 gripL{0};                ///< left-hand grip, weapon space
    glm::vec3 magWell{0};              ///< magazine well, weapon space
    std::unique_ptr<Mesh> ownedMesh;   ///< a recoloured body mesh this figure wears, if any
};
