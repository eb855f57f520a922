#pragma once
// A breakable window pane on an outer wall. Its node sits at the pane's centre; the node's right
// axis runs along the wall and its up axis is world up. Intact, its blocker stops shots and
// bodies; the first hit of any kind (a shot, a blast) shatters it for good, with the sound and
// a glass noise hostiles hear 9 m away.
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "game/actors/HitInfo.h"

class Collider;
class Renderer;

class BreakableGlass : public Component, public IDamageable {
public:
    bool Alive() const override { return !Broken; }
    /// Breaks the pane once; a broken window ignores every later hit.
    void TakeHit(HitInfo& hit) override;

    Renderer* pane = nullptr;      ///< the glass
    Collider* blocker = nullptr;   ///< stops shots and bodies while intact; on a child of the window
    glm::vec3 size{1, 1, 0.02f};   ///< m: width (x), height (y), thickness (z)
    bool Broken = false;
};
