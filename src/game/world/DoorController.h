#pragma once
// One door of the house. Its node sits at the hinge on the floor; the node's forward axis runs
// along the leaf from the hinge to the free edge and its right axis points across the doorway,
// into the two rooms the door joins. The node turns with the leaf: its world heading is
// closedYaw + angle.
//
// The leaf swings on a damped spring between closed and ±128° (opened), ±138° (kicked) or
// ±150° (blown), always away from whoever moved it. While it is away from its frame it sits on
// the moving-door layer, which never pushes characters; settled closed it returns to the
// door-at-rest layer. A door may carry a booby trap: opening or kicking it as the operator lights
// a 0.6 s fuse, a hostile opening it loses it harmlessly, a breaching charge sets it off at once.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"

class Collider;

class DoorController : public Component {
public:
    void Awake() override;    ///< reads closedYaw from the hinge's heading
    void Update() override;   ///< the trap fuse, then the swing spring

    /// −1 or +1: multiplying a swing target by it turns the leaf away from `actor`.
    int SwingAwayFrom(glm::vec3 actor) const;
    /// Only while closed: swings to ±128° away from `actor`; a Door noise of 5 m unless quiet.
    void Open(glm::vec3 actor, bool quiet);
    void Close();   ///< back to 0°, from any position
    /// The operator's kick: bursts the leaf to ±138° and stuns hostiles within 2.4 m.
    void Kick(glm::vec3 actor);
    /// A breaching charge: bursts the leaf to ±150°, sets off a trap at once, hurts and stuns
    /// what stands behind the door and anyone at it.
    void Blow(glm::vec3 actor);
    void Arm();          ///< a booby trap, not yet seen
    void RevealTrap();   ///< the under-door camera saw it
    void Disarm();       ///< cut by the operator (who reports it)

    bool IsClosed() const;       ///< |angle| < 6 and |target| < 1
    float OpenAmount() const;    ///< |angle| / 100
    glm::vec3 Center() const;    ///< the leaf's current midpoint: hinge + forward × width / 2
    glm::vec3 Doorway() const;   ///< the leaf's midpoint as first asked (closed), cached
    /// The leaf as a plan segment (hinge.x, hinge.z, free edge.x, free edge.z).
    glm::vec4 Segment() const;
    /// Across the doorway when closed: the closed leaf's right axis.
    glm::vec3 ClosedRight() const;

    // authored
    float width = 0.86f;                ///< m, leaf width
    Collider* leafCollider = nullptr;   ///< on the leaf's node, a child of the hinge
    int cutId = 0;                      ///< cut-away id of the wall piece it sits in
    bool exterior = false;              ///< leads outside: never trapped
    bool locked = false;                ///< never trapped
    // swing
    float closedYaw = 0;   ///< degrees, world heading of the closed leaf
    float angle = 0;       ///< degrees from closed
    float target = 0;      ///< degrees the spring pulls towards
    float velocity = 0;    ///< deg/s
    float stiffness = 40;
    float damping = 9;   ///< 1/s
    bool Moving = false;
    bool Breached = false;   ///< kicked or blown; never resets
    // trap
    bool Trapped = false;
    bool TrapKnown = false;
    bool Peeked = false;   ///< the operator has looked under it
    float trapFuse = -1;   ///< s until a sprung trap blows; < 0 none

private:
    /// A trap set off by the door moving: a fuse when the operator moved it, gone otherwise.
    void Spring(glm::vec3 actor);
    void ApplyHeading();
    void SetSwingLayer(bool moving);
    int Index() const;   ///< in the map's door list; −1 when not listed

    mutable glm::vec3 doorway_{0};
    mutable bool doorwayKnown_ = false;
};
