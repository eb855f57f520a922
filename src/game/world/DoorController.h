#pragma once
// One door of the house. Its node sits at the hinge, forward along the leaf, right across
// the doorway. The house loader creates it with its authored values; its swing, breaching
// and trap behaviour build on these.
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

class DoorController : public Component {
public:
    /// The middle of the doorway on the floor.
    glm::vec3 Center() const { return GetNode().TransformPoint({0, 0, width * 0.5f}) * glm::vec3(1, 0, 1); }

    void Arm() {   ///< a booby trap, not yet seen
        Trapped = true;
        TrapKnown = false;
    }
    void RevealTrap() { TrapKnown = Trapped; }          ///< the under-door camera saw it
    void Disarm() { Trapped = TrapKnown = false; }

    // authored
    float width = 0.9f;       ///< m
    bool exterior = false;    ///< leads outside: never trapped
    bool locked = false;
    int cutId = 0;            ///< the wall piece it sits in
    // trap
    bool Trapped = false;
    bool TrapKnown = false;
};
