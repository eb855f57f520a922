#pragma once
// One hostile: a state machine that idles, patrols, investigates noises, engages, searches
// and holds, and reacts to hits, stuns and shouted commands. It may surrender, be arrested or
// die. The spawner builds it and calls Setup; the mission flow hears of its downs, surrenders,
// arrests and of excessive force through its event methods.
//
// Movement, aim and shooting ride on the character motor and the path finder; until those
// exist a hostile keeps its state, senses and reactions in place without moving.
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "game/actors/HitInfo.h"
#include "game/core/NoiseKind.h"
#include "game/world/MapRuntime.h"

class CharacterMotor;
class CharacterRig;

class EnemyBrain final : public Component, public IDamageable {
public:
    enum class State : int32_t {
        Idle = 0,
        Patrol = 1,
        Investigate = 2,
        Engage = 3,
        Search = 4,
        Hold = 5,
        Stunned = 6,
        Surrendered = 7,
        Arrested = 8,
        Dead = 9,
    };

    void Update() override;

    void Setup(const EnemySpawn& s);
    void HearNoise(glm::vec3 pos, float radius, NoiseKind kind);
    void Reinforce(glm::vec3 target);   ///< sends a fresh reinforcement towards the operator
    void Stun(float seconds, glm::vec3 from);
    void Shouted(glm::vec3 from);
    void Surrender();
    void Arrest();   ///< only from Surrendered
    void TakeHit(HitInfo& hit) override;
    void Spot();   ///< marked by the door camera for 4 s

    bool Alive() const override { return state != State::Arrested && state != State::Dead; }
    bool Threat() const { return Alive() && state != State::Surrendered; }
    bool Surrendered() const { return state == State::Surrendered; }
    bool Stunned() const { return state == State::Stunned; }
    bool Engaged() const { return state == State::Engage; }
    bool SeesPlayer() const { return canSee; }
    int ClipSize() const;

    // what the HUD, audio and flow read
    bool SeenByPlayer = false;
    glm::vec3 SpottedAt{0};
    float SpottedUntil = -1;   ///< game time

    CharacterRig* rig = nullptr;   ///< the body's bones and weapon
    CharacterMotor* motor = nullptr;
    EnemySpawn spawn;
    State state = State::Idle;
    float health = 100;
    float yaw = 0;         ///< degrees
    float awareness = 0;   ///< ≥ 1: the operator is detected
    float exposure = 0;    ///< s of accumulated sight of the operator in combat
    float stunTimer = 0;   ///< s
    float nextShot = 0;    ///< game time
    int magLeft = 0;
    float walkSpeed = 1.5f;   ///< m/s
    float nextThink = 0;      ///< game time of the next perception sample
    bool canSee = false;
    glm::vec3 lastKnown{0};
    float yawTarget = 0;   ///< degrees; 0 stands for the spawn yaw
    bool hasGoal = false;
    bool shotAfterSurrender = false;
    int shoutedAt = 0;

private:
    void Die(const HitInfo& hit);
    void EnterEngage();
    /// A path to `goal`; false while no path finder can give one (the caller falls back).
    bool SetGoal(glm::vec3 goal);
};
