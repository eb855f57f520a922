#pragma once
// A hostage: kneels where the map placed it, hands raised and trembling, and never moves,
// turns or hears anything. The operator secures it by using it at close range; anyone's fire
// or blast can kill it, a secured one too; the mission flow executes every unsecured hostage
// when the hostage clock runs out. Both ends are reported to the mission flow.
//
//   kneeling, hands up → (secured) kneeling, hands down → (health to 0) ragdoll
//   kneeling, hands up → (health to 0, or executed) ragdoll
#include "engine/scene/Component.h"
#include "game/actors/HitInfo.h"
#include "game/actors/MotorLink.h"
#include "game/world/MapRuntime.h"

class CharacterRig;
class CharacterMotor;

class HostageBrain final : public Component, public IDamageable {
public:
    void Update() override;   ///< the trembling

    void Setup(const HostageSpawn& s);
    void Secure();                         ///< ignored when already secured or dead
    void Execute();                        ///< ignored when dead or secured; always kills
    void TakeHit(HitInfo& hit) override;   ///< ignored when dead; a secured hostage can still be hurt

    bool Alive() const override { return health > 0; }
    bool Secured() const { return secured; }

    // set by the spawner (found on the node when not)
    CharacterRig* rig = nullptr;
    CharacterMotor* motor = nullptr;

    float health = 60;
    float shake = 0;         ///< phase of the trembling
    float yaw = 0;           ///< degrees, from the spawn
    bool executed = false;   ///< the death, if any, was an execution
    BodyInputs body;         ///< what the motor is told

private:
    bool secured = false;
};
