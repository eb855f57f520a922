#pragma once
// A hostage: kneels where the map placed it, hands up, and never moves. The operator secures
// it; anyone's fire can kill it; the mission flow executes it when the hostage clock runs out.
#include "engine/scene/Component.h"
#include "game/actors/HitInfo.h"
#include "game/world/MapRuntime.h"

class CharacterMotor;
class CharacterRig;

class HostageBrain final : public Component, public IDamageable {
public:
    void Setup(const HostageSpawn& s);
    void Secure();                         ///< ignored when already secured or dead
    void Execute();                        ///< ignored when dead or secured; always kills
    void TakeHit(HitInfo& hit) override;   ///< ignored when dead; a secured hostage can still be hurt

    bool Alive() const override { return health > 0; }
    bool Secured() const { return secured; }

    CharacterRig* rig = nullptr;   ///< the body's bones
    CharacterMotor* motor = nullptr;
    float health = 60;
    float yaw = 0;           ///< degrees, from the spawn
    bool executed = false;   ///< the death, if any, was an execution

private:
    bool secured = false;
};
