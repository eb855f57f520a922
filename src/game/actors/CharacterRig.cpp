/*
 * Fills the seventeen bone references by name and hands them out in one fixed order; both lists
 * here must keep the order of BoneNames.
 */
#include "game/actors/CharacterRig.h"

#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"

CharacterRig::CharacterRig() = default;
CharacterRig::~CharacterRig() = default;

std::array<Node*, CharacterRig::BoneCount> CharacterRig::Bones() const {
    return {hips,  spine, chest,  neck,  head,  armL,   foreL, handL, armR,
            foreR, handR, thighL, shinL, footL, thighR, shinR, footR};
}

bool CharacterRig::Complete() const {
    for (Node* b : Bones())
        if (!b) return false;
    return true;
}

void CharacterRig::FindBones() {
    Node* const root = NodePtr();
    if (!root) return;
    // Addresses of the members, so the loop can assign them by index.
    Node** slots[BoneCount] = {&hips,  &spine, &chest,  &neck,  &head,  &armL,   &foreL, &handL, &armR,
                               &foreR, &handR, &thighL, &shinL, &footL, &thighR, &shinR, &footR};
    for (int i = 0; i < BoneCount; ++i) *slots[i] = root->FindDeep(BoneNames[static_cast<size_t>(i)]);
    // A renderer set beforehand is kept, while the bones are looked up again.
    if (!skin) skin = root->GetComponentInChildren<SkinnedMeshRenderer>();
}
