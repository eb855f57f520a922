#pragma once
// One hostile: a state machine that idles, patrols, investigates noises, engages the operator
// with aimed bursts while side-stepping, searches where it last saw him, holds an angle, and
// reacts to hits, stuns and shouted commands. It may surrender, be arrested, or die into a
// ragdoll. Perception is sampled every 0.09 s (staggered between hostiles) and fills an
// awareness meter; accuracy grows with exposure, the time the operator has been in its sight.
// The spawner builds it and calls Setup; the mission flow hears of its downs, surrenders,
// arrests and of excessive force through its event methods.
//
//   Idle / Patrol ──noise──▶ Investigate ──arrived──▶ Search ──swept──▶ Hold
//        │  └──────noise (footstep, no path, 45 %)───────────────────▶ Hold
//        └──── awareness 1, a hit, a failed shout ──▶ Engage ──lost, reached──▶ Search
//   any live state ──stun──▶ Stunned ──over──▶ Engage;  ──shout──▶ Surrendered ──cuffed──▶ Arrested
//   any but Arrested ──health 0──▶ Dead
#include <glm/vec3.hpp>
#include <vector>

#include "engine/scene/Component.h"
#include "game/actors/HitInfo.h"
#include "game/actors/MotorLink.h"
#include "game/core/NoiseKind.h"
#include "game/world/MapRuntime.h"

class CharacterController;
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

    static constexpr int PathCapacity = 32;

    void Update() override;
    void LateUpdate() override;   ///< ends the hit flash

    void Setup(const EnemySpawn& s);
    void HearNoise(glm::vec3 pos, float radius, NoiseKind kind);
    void Reinforce(glm::vec3 target);   ///< sends a fresh reinforcement towards the operator
    /// Flashbang, revive shock wave, blasts. A new stun replaces the running one.
    void Stun(float seconds, glm::vec3 from);
    void Shouted(glm::vec3 from);   ///< the operator's shout reached it
    void Surrender();
    void Arrest();   ///< only from Surrendered
    void TakeHit(HitInfo& hit) override;
    void Spot();   ///< marked by the door camera for 4 s
    void SetFlash(bool on);

    bool Alive() const override { return state != State::Arrested && state != State::Dead; }
    bool Threat() const { return Alive() && state != State::Surrendered; }
    bool Surrendered() const { return state == State::Surrendered; }
    bool Stunned() const { return state == State::Stunned; }
    bool Engaged() const { return state == State::Engage; }
    bool SeesPlayer() const { return canSee; }
    int ClipSize() const;
    /// Whether the operator, `to` away (horizontal) at `dist`, is in its sight now.
    bool CheckSight(glm::vec3 to, float dist) const;
    /// The surrender chance of a shout now (before the draw).
    float ShoutChance() const;
    /// Half-angle of the view cone in the current state, degrees.
    float ConeHalfAngle() const;
    static const char* StateName(State s);

    // what the HUD, audio and flow read
    bool SeenByPlayer = false;
    glm::vec3 SpottedAt{0};
    float SpottedUntil = -1;   ///< game time

    // set by the spawner (found on the node when not)
    CharacterRig* rig = nullptr;
    CharacterMotor* motor = nullptr;
    EnemySpawn spawn;
    CharacterController* controller = nullptr;

    State state = State::Idle;
    float health = 100;
    float yaw = 0;         ///< degrees, the facing
    float awareness = 0;   ///< ≥ 1: the operator is detected
    float exposure = 0;    ///< s of accumulated sight of the operator in combat
    float losTimer = 0;    ///< s since sight was lost
    float stunTimer = 0;   ///< s
    float waitTimer = 0;   ///< s
    float nextShot = 0;    ///< game time
    int burstLeft = 0;
    int magLeft = 0;
    float reloadTimer = 0;   ///< s left of a reload; ≤ 0 not reloading
    float strafeTimer = 0;   ///< s to the next side-step decision
    float nextThink = 0;     ///< game time of the next perception sample
    float nextPathAt = 0;    ///< game time of the next chase re-path
    bool canSee = false;     ///< the last perception sample
    glm::vec3 lastKnown{0};
    glm::vec3 goal{0};
    bool hasGoal = false;   ///< a path is being followed
    int routeIndex = 0;
    float walkSpeed = 1.5f;   ///< m/s
    std::vector<glm::vec3> path;
    int pathIndex = 0;
    glm::vec3 velocity{0};   ///< path-following velocity
    float hitFlash = 0;      ///< s of hit flash left (real time)
    float yawTarget = 0;     ///< degrees; 0 stands for the spawn yaw
    bool shotAfterSurrender = false;
    int shoutedAt = 0;
    BodyInputs body;   ///< what the motor is told

private:
    void SetState(State s);
    void Perceive(float dt, float dist, glm::vec3 playerPos);
    void EnterEngage();
    void Idle(float dt);
    void Patrol(float dt);
    void Investigate(float dt);
    void Search(float dt);
    void Hold(float dt);
    void Engage(float dt, glm::vec3 to, float dist);
    void Shoot(float dt, float wantYaw);
    /// One shot of the kind: its rays along the facing, the recoil, flash, sound and noise.
    void FireShot();
    void PickStrafe(glm::vec3 to, float dist);
    void Die(const HitInfo& hit);
    bool SetGoal(glm::vec3 p);
    bool FollowPath(float speed, float dt, bool faceTravel);
    void OpenDoorsAhead();
    void Stop();
    void TurnTo(float target, float rate, float dt);
    void Step(glm::vec3 motion);   ///< moves the body on its capsule (or plainly without one)
    int Index() const;             ///< in Game::Enemies; −1 when not listed
};
