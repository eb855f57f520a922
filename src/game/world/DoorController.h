#pragma once
// One door of the house. Its node sits at the hinge on the floor; the node's forward axis runs
// along the leaf from the hinge to the free edge and its right axis points across the doorway,
// into the two rooms the door joins. The node turns with the leaf. The house loader creates the
// door with its authored values; swinging, breaching and traps build on these.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"

class Collider;

class DoorController : public Component {
public:
    /// The leaf's current midpoint: hinge + forward × width / 2.
    glm::vec3 Center() const { return GetNode().Position() + GetNode().Forward() * (width * 0.5f); }
    /// The leaf as a plan segment (hinge.x, hinge.z, free edge.x, free edge.z).
    glm::vec4 Segment() const {
        glm::vec3 h = GetNode().Position(), f = GetNode().Forward() * width;
        return {h.x, h.z, h.x + f.x, h.z + f.z};
    }

    void Arm() {   ///< a booby trap, not yet seen
        Trapped = true;
        TrapKnown = false;
    }
    void RevealTrap() { TrapKnown = Trapped; }   ///< the under-door camera saw it
    void Disarm() { Trapped = TrapKnown = false; }

    // authored
    float width = 0.86f;                ///< m, leaf width
    Collider* leafCollider = nullptr;   ///< on the leaf's node, a child of the hinge
    int cutId = 0;                      ///< cut-away id of the wall piece it sits in
    bool exterior = false;              ///< leads outside: never trapped
    bool locked = false;                ///< never trapped
    // trap
    bool Trapped = false;
    bool TrapKnown = false;
};
