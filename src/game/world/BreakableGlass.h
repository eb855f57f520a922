#pragma once
// A breakable window pane on an outer wall. Its node sits at the pane's centre; the node's right
// axis runs along the wall and its up axis is world up. The house loader creates it with its
// size, pane and blocker; breaking builds on these.
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

class Collider;
class Renderer;

class BreakableGlass : public Component {
public:
    bool Alive() const { return !Broken; }

    Renderer* pane = nullptr;      ///< the glass
    Collider* blocker = nullptr;   ///< stops shots and bodies while intact; on a child of the window
    glm::vec3 size{1, 1, 0.02f};   ///< m: width (x), height (y), thickness (z)
    bool Broken = false;
};
