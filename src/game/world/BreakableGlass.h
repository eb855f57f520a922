#pragma once
// A breakable window pane on an outer wall. The house loader creates it with its size; the
// breaking behaviour builds on these.
#include <glm/vec2.hpp>

#include "engine/scene/Component.h"

class BreakableGlass : public Component {
public:
    glm::vec2 size{1.2f, 1.2f};   ///< m, width × height of the pane
    bool broken = false;
};
