#pragma once
// The operator the player commands: registered as Game::Player by the spawner. Every frame it
// reads the merged input, walks the body on its capsule along the camera's flat axes with a
// speed curve and acceleration, turns the aim (smoothed, with aim assist, facing the travel
// when nothing else aims), runs the weapon (trigger, tap bursts, automatic fire with the
// hostage guard, spread and bloom, recoil, reload, dry fire), feeds the view to the vision
// system and trims the weapon light against near walls. It takes damage through the one
// damage path, goes down when the mission flow offers a revive and dies otherwise.
//
// Footfalls of the character motor become footstep noise; each shot makes gunshot noise, a
// camera recoil and a haptic pulse, and raises Shot.
#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "game/actors/HitInfo.h"
#include "game/actors/ThrowKind.h"
#include "game/progression/Catalog.h"

class Light;
class Node;
class CharacterController;
class CharacterRig;
class CharacterMotor;
class LaserSight;
class DoorController;
class HostageBrain;
class EnemyBrain;

class PlayerController final : public Component, public IDamageable {
public:
    static constexpr float FlashlightPower = 30;   ///< weapon light intensity at full trim
    static constexpr float QuickThrow = 0.45f;     ///< strength of an unaimed throw

    void Update() override;

    /// Once, by the spawner, after the references are set: the gun from the profile, full
    /// magazine, the aim at `yaw` degrees, the motor bound to the rig.
    void Init(float yaw);
    void TakeHit(HitInfo& hit) override;
    void Revive(float health);   ///< back up with `health`, two seconds of immunity
    void FinishDown();           ///< the downed operator dies
    /// The ammunition pickup: adds up to MaxReserve; false (nothing changes) when already full.
    bool AddAmmo(int rounds);

    // throwables
    int Left(ThrowKind kind) const;   ///< throwables of that kind left
    void Select(ThrowKind kind);      ///< when at least one is left
    /// The next kind after `kind` with one left (Frag only when `frags`); `kind` when none.
    ThrowKind NextKind(ThrowKind kind, bool frags) const;

    // actions (PlayerActions.cpp)
    static constexpr float KickTime = 0.46f;      ///< s
    static constexpr float ThrowTime = 0.62f;     ///< s
    static constexpr float PeekTime = 2.6f;       ///< s, the longest look under a door
    static constexpr float DisarmTime = 1.6f;     ///< s
    static constexpr float ReachDoor = 2.05f;     ///< m, from a door's centre
    static constexpr float ReachPerson = 1.8f;    ///< m, to secure or cuff
    static constexpr float ShoutReach = 9;        ///< m
    bool CanBreach() const;   ///< a charge left, a closed door in reach without one on it
    bool CanPeek() const;     ///< a closed door in reach and no other action running
    bool CanDisarm() const;   ///< a closed door in reach with its trap known, idle
    bool CanShout() const;    ///< a seen threat within 9 m
    float PeekProgress() const;
    float DisarmProgress() const;
    /// Fills `arc` with the flight of a throw along `stick` (screen axes) at `power` and
    /// returns where it lands.
    glm::vec3 PredictThrow(glm::vec2 stick, float power, std::vector<glm::vec3>& arc) const;
    /// The nearest usable door within 2.05 m (a closed one only in sight), or null.
    DoorController* FindDoor() const;
    void Shout();
    void Breach();
    void Peek();
    void StartDisarm();
    void StandUp();   ///< ends a peek (with its report) and cancels a disarm
    /// What the last look under a door showed, as the callout reads it.
    std::string PeekReport() const;
    /// The stick as a world direction on the ground plane (world forward when centred).
    static glm::vec3 FlatDir(glm::vec2 stick);

    // the per-frame steps, in the order the update runs them
    void Move(glm::vec2 stick, bool aiming, float dt);
    void Aim(bool live, float dt);
    void Weapon(bool live, float dt);
    void Actions(bool live, float dt);

    /// The aim pulled 70 % onto the threat seen within 17° and 0.4–16 m that lies nearest
    /// `yaw`; `yaw` itself when there is none.
    float ApplyAssist(float yaw) const;
    /// Automatic fire's test: a seen threat lies under the aim and no live hostage stands
    /// within 12° of it closer than that threat + 2 m.
    bool HostileUnderAim() const;
    /// Walking speed (m/s, before the gun's factor) for a stick pushed `m` (0..1).
    static float SpeedCurve(float m);

    bool Alive() const override { return Health > 0; }
    bool Reloading() const { return reloadT >= 0; }
    bool Peeking() const { return peekT >= 0; }
    bool Disarming() const { return disarmT >= 0; }
    float AimYaw() const { return aimYaw; }
    glm::vec3 AimDir() const;                         ///< horizontal unit vector of the aim
    glm::vec3 EyePos() const;                         ///< origin of the view cone
    glm::vec3 Velocity() const { return velocity; }   ///< commanded horizontal velocity, m/s
    int Charges() const { return charges; }

    Event<> Shot;   ///< after every shot

    // references, set by the spawner
    CharacterRig* rig = nullptr;
    CharacterMotor* motor = nullptr;
    Light* flashlight = nullptr;   ///< the spot light on the weapon
    Light* fillLight = nullptr;    ///< the point light above the operator
    Node* beam = nullptr;          ///< the visible light cone
    LaserSight* laser = nullptr;
    CharacterController* controller = nullptr;

    // stored properties
    float Health = 100;
    int Mag = 0;       ///< rounds in the magazine
    int Reserve = 0;   ///< spare rounds
    const GunDef* Gun = &Catalog::Guns()[0];
    bool Suppressed = false;
    ThrowKind Selected = ThrowKind::Flash;
    bool ControlsEnabled = false;   ///< set by the mission flow
    bool Downed = false;
    DoorController* NearDoor = nullptr;
    HostageBrain* NearHostage = nullptr;
    EnemyBrain* NearSuspect = nullptr;
    // mission statistics
    int ShotsFired = 0;
    int ShotsHit = 0;   ///< shots of which at least one pellet struck a live target
    float DamageTaken = 0;
    int Throws = 0;

    // movement and aim
    glm::vec3 velocity{0};
    float aimYaw = 0;           ///< degrees
    float aimYawVel = 0;        ///< degrees/s, of the smoothing
    float lastAimInput = -10;   ///< game time of the last explicit aim input
    // weapon
    float nextShot = 0;         ///< game time
    float bloom = 0;            ///< 0..1.6, recoil spread
    float reloadT = -1;         ///< 0..1; −1 not reloading
    float onTargetSince = -1;   ///< game time; −1 no target
    int tapBurst = 0;           ///< shots left of a tap burst
    // actions
    float throwT = -1, kickT = -1, peekT = -1, disarmT = -1;
    DoorController *kickDoor = nullptr, *peekDoor = nullptr, *disarmDoor = nullptr;
    std::array<int, 3> throwables{2, 2, 2};
    int charges = 2;
    glm::vec3 throwDir{0, 0, 1};
    float throwPower = QuickThrow;
    float nextShout = 0;
    float reviveShield = 0;   ///< s of damage immunity left
    HitInfo downHit;
    ThrowKind throwKind = ThrowKind::Flash;   ///< of the throw running
    bool throwReleased = false;
    std::vector<const EnemyBrain*> peekHostiles;    ///< seen by the running (or last) peek
    std::vector<const HostageBrain*> peekHostages;
    // footfalls and light
    float stepNoiseRadius = 1.4f;   ///< m, of the next footfall's noise
    float lightTrim = 1;            ///< 0.16..1

private:
    void StartReload();
    void FireShot();
    void StepPeek(float dt);
    void EndPeek();
    void StepDisarm(float dt);
    void ShowLaser(bool on);
    void OnFootfall(glm::vec3 at);
    void TrimFlashlight(float dt);
    void TraceState(const char* why) const;
    void GoDown(const HitInfo& hit);
    void Die(const HitInfo& hit);

    uint64_t footfallHandle = 0;
};
