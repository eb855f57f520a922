#pragma once
// The physics layers every mission scene uses, and the ray masks built from them.
// The numbers are fixed: baked houses carry 6 and 11 on their geometry.
#include <cstdint>

#include "engine/physics/Physics.h"

namespace Layers {

inline constexpr int Level = 6;         ///< solid level geometry authored in the scene
inline constexpr int DoorAtRest = 7;    ///< a door closed in its frame
inline constexpr int Operator = 8;      ///< the operator's body
inline constexpr int Actors = 9;        ///< hostiles and hostages
inline constexpr int Debris = 10;       ///< dropped weapons, ragdoll bodies
inline constexpr int LevelExtra = 11;   ///< further solid level geometry (panes, props)
inline constexpr int DoorMoving = 12;   ///< a door swinging, open or blown
/// A secured hostage: still struck by the operator's shots, no longer in anyone's way (one
/// kneeling in a hallway would otherwise close it for good).
inline constexpr int SecuredHostage = 13;

/// Eye height, weapon-light trim, throw prediction, grenade flight, blood decals, laser.
inline constexpr uint32_t WorldProbeMask = (1u << Level) | (1u << DoorAtRest) | (1u << LevelExtra) | (1u << DoorMoving);
/// What the operator's bullets can strike.
inline constexpr uint32_t OperatorShotMask = WorldProbeMask | (1u << Actors) | (1u << SecuredHostage);
/// What a hostile's bullets can strike.
inline constexpr uint32_t HostileShotMask = WorldProbeMask | (1u << Operator);

}   // namespace Layers
