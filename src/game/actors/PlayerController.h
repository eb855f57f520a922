#pragma once
// The operator the player commands: registered as Game::Player by the spawner. It takes
// damage through the one damage path, goes down when the mission flow offers a revive and
// dies otherwise, and feeds its view to the vision system every frame.
//
// Walking, aiming, the weapon and the actions ride on the character motor, the physics world
// and the catalog; until those exist the operator stands where it was spawned.
#include <glm/vec3.hpp>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "game/actors/HitInfo.h"

class CharacterMotor;
class CharacterRig;
class Light;
class Node;

class PlayerController final : public Component, public IDamageable {
public:
    void Update() override;

    void Init(float yaw);
    void TakeHit(HitInfo& hit) override;
    void Revive(float health);   ///< back up with `health`, two seconds of immunity
    void FinishDown();           ///< the downed operator dies

    bool Alive() const override { return Health > 0; }
    float AimYaw() const { return aimYaw; }
    glm::vec3 AimDir() const;                         ///< horizontal unit vector of the aim
    glm::vec3 EyePos() const;                         ///< origin of the view cone
    glm::vec3 Velocity() const { return velocity; }   ///< commanded horizontal velocity, m/s

    Event<> Shot;   ///< after every shot

    Light* flashlight = nullptr;   ///< the spot light on the weapon
    Light* fillLight = nullptr;    ///< the soft point light over the operator
    Node* beam = nullptr;          ///< the weapon light's visible cone
    CharacterRig* rig = nullptr;   ///< the body's bones and weapon
    CharacterMotor* motor = nullptr;

    float Health = 100;
    bool ControlsEnabled = false;   ///< set by the mission flow
    bool Downed = false;
    // mission statistics
    int ShotsFired = 0;
    int ShotsHit = 0;
    float DamageTaken = 0;
    int Throws = 0;
    int charges = 2;   ///< breaching charges left

    glm::vec3 velocity{0};
    float aimYaw = 0;         ///< degrees
    float reviveShield = 0;   ///< s of damage immunity left
    HitInfo downHit;

private:
    void GoDown(const HitInfo& hit);
    void Die(const HitInfo& hit);
};
