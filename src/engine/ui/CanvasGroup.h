#pragma once
// Group alpha over a subtree: every graphic below draws with its alpha multiplied by the
// alphas of all groups above it. A group can also make its subtree ignore the pointer
// (blocksRaycasts false) or refuse interaction while still catching it (interactable false).
#include "engine/scene/Component.h"

class CanvasGroup final : public Component {
public:
    float alpha = 1;              ///< 0..1, multiplies with the groups above
    bool interactable = true;     ///< buttons below react to the pointer
    bool blocksRaycasts = true;   ///< graphics below can be hit by the pointer
    bool ignoreParentGroups = false;

    /// The product of the alphas of the enabled groups on `node` and above it.
    static float AlphaOf(const Node* node);
    /// No enabled group on `node` or above it turns raycasts off.
    static bool RaycastsAllowed(const Node* node);
    /// No enabled group on `node` or above it turns interaction off.
    static bool InteractionAllowed(const Node* node);
};
